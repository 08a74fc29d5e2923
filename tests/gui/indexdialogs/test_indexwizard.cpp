// The index wizard, its network location form and its file-type dialog: proposed names,
// what Finish writes (and Cancel does not), paths that differ only in case, and the
// new index reaching the agent or the user being told it did not.

#include "core/namedhandle.h"
#include "core/settingsfiles.h"
#include "gui/browse/browsetask.h"
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/indexdialogs/indexwizardrun.h"
#include "gui/indexdialogs/kxfiletypeswizard.h"
#include "gui/indexdialogs/kxindexwizard.h"
#include "gui/indexdialogs/netlocationform.h"
#include "indexing/indexpool.h"
#include "ipc/endpoints.h"
#include "tests/common/testutil.h"
#include "vfs/deffilters.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The dialogs' widgets by their form names.
template <class T = QWidget> T *part(QWidget *dialog, const char *name)
{
    // The search covers nested children too, so widgets on a page of the stack are found by name
    // alone. A missing name fails the test without stopping it and null is returned, so the logged
    // name comes before the caller uses the pointer.
    T *w = dialog->findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Known built-in filters and extensions, so the dialog's lists do not depend on which
// plug-ins this program registered.
void useKnownDefaults()
{
    // The default filters live in a settings file that the tests of this program share, so one
    // write serves them. A test that removes or changes the file has to put its bytes back itself,
    // because a second call here returns at once; CancelWritesNothing does so.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The network alias and personal-documents roots need their plug-ins.
    registerLocationPlugins();
    VFSPluginRegistry::destroyInstance();
    BrowseTask::shutdown();
    auto make = [](int kind, const QStringList &masks) {
        FileFilterMask f(kind);
        f.setIncludeMasks(masks);
        return f;
    };
    // The position in this list matters: the test of named filters takes the image masks from
    // index 1. "*.doc" stands in two filters on purpose, as a mask may belong to more than one.
    const QList<FileFilterMask> set = {
        make(FileFilterMask::MaximumSpeed, {"*.txt", "*.doc", "*.pdf"}),
        make(FileFilterMask::ImageFiles, {"*.jpg", "*.png"}),
        make(FileFilterMask::AudioFiles, {"*.mp3"}),
        make(FileFilterMask::VideoFiles, {"*.avi"}),
        make(FileFilterMask::OfficeDocuments, {"*.doc", "*.xls"}),
    };
    // The sorted union of the masks above, eight in number with "*.doc" counted once.
    // checkedMasks() gives its answers in this order: Maximum speed is written as txt, doc, pdf
    // but reads back as doc, pdf, txt.
    const QStringList exts = {"*.avi", "*.doc", "*.jpg", "*.mp3", "*.pdf", "*.png", "*.txt", "*.xls"};
    ASSERT_TRUE(DefaultFilters::writeDefaultSet(defFiltersSettings(), set, exts));
    // Drops the set held in memory, so that the next use takes the one just written.
    DefaultFilters::forget();
}

// Runs action on the next modal window of that class that opens (any when null). The
// timer belongs to the application, as it may be dropped inside a nested event loop.
void onNextModal(const std::function<void(QWidget *)> &action, const char *className = nullptr)
{
    // The handler has to be armed before the call that opens the window, because that call blocks
    // in its own event loop and the timer fires inside it. The action is copied, but whatever it
    // captures by reference must still exist when the window appears.
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action, className] {
        QWidget *w = QApplication::activeModalWidget();
        // No window yet, or one of another class: the timer keeps running and looks again 20 ms
        // later.
        if (!w || (className && !w->inherits(className)))
            return;
        // Stopped before the action runs, since the action may open a further modal window, whose
        // event loop would let a running timer call it a second time. The timer is inside its own
        // signal here, hence deleteLater rather than delete.
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc l;
    l.setPath(QStringLiteral("file"), path);
    return l;
}

vfs::VFSLoc alias(const QString &share)
{
    // Built by the function that the form itself uses, so a test alias has the same shape and the
    // same cleaning as a typed one: "\\srv\share" and "srv\share" give equal aliases. If the
    // address leaves nothing, value(0) returns a default location instead of reading past the end.
    vfs::VFSLocQList out;
    netlocation::applyChoice({}, share, out);
    return out.value(0);
}

QStringList keys(const vfs::VFSLocQList &list)
{
    // Locations are compared by their keys, in list order, so the same locations in another order
    // count as different.
    QStringList out;
    for (const vfs::VFSLoc &l : list)
        out << l.key();
    return out;
}

// Ticks the locations, chooses "Image Files", and walks the wizard to its last page.
void fillWizard(KXIndexWizard &w, const QString &path, const vfs::VFSLocQList &ticked)
{
    // The slots are called directly, so a disabled Next button would not hold this walk back; the
    // button states have a test of their own. Page 0 leads to the path on page 1, the tree on page
    // 2 and the file types on page 3.
    w.on_btnNext_clicked();
    part<QLineEdit>(&w, "lePath")->setText(path);
    w.on_btnNext_clicked();
    // The value 2 is Qt::Checked. The ticks are set in the model, and the slot below is then
    // called with no index to let the wizard take note of them.
    for (const vfs::VFSLoc &l : ticked)
        w.locationModel()->folderAddedToIndex_setItemChecked(l, 2);
    w.onActivateTree(QModelIndex());
    w.on_btnNext_clicked();
    // A fatal failure here leaves this helper and not the test that called it, so the caller's own
    // checks still run afterwards.
    ASSERT_EQ(part<QStackedWidget>(&w, "stackWidget")->currentIndex(), 3);
}

QStringList workingPaths()
{
    // The list is loaded again on each call, so a test can take it before and after an action and
    // compare the two.
    QStringList out;
    for (const IndexDataStorage &e : cmnt::loadWorkingIndices())
        out << e.path;
    return out;
}

} // namespace

// Opening a temporary QFile for writing creates an empty file, and the object closes it at the end
// of the statement. The proposal looks at nothing but whether the name is taken, so empty files
// are enough.
TEST(IndexWizard, ProposesIndexDatThenTheFirstFreeNumber)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    EXPECT_EQ(KXIndexWizard::proposeSettingsPath(d), d + "/index.dat");
    // Linux names are case-sensitive: "Index.dat" does not take "index.dat".
    ASSERT_TRUE(QFile(d + "/Index.dat").open(QIODevice::WriteOnly));
    EXPECT_EQ(KXIndexWizard::proposeSettingsPath(d), d + "/index.dat");
    ASSERT_TRUE(QFile(d + "/index.dat").open(QIODevice::WriteOnly));
    EXPECT_EQ(KXIndexWizard::proposeSettingsPath(d), d + "/index1.dat");
    ASSERT_TRUE(QFile(d + "/index1.dat").open(QIODevice::WriteOnly));
    EXPECT_EQ(KXIndexWizard::proposeSettingsPath(d), d + "/index2.dat");
    // Now index, index1 and index3 exist. A count of the files or the highest number plus one
    // would give another name than index2, which is the free one.
    ASSERT_TRUE(QFile(d + "/index3.dat").open(QIODevice::WriteOnly));
    EXPECT_EQ(KXIndexWizard::proposeSettingsPath(d), d + "/index2.dat") << "the first gap is taken";

    // A new index's wizard shows the proposal for the data folder.
    useKnownDefaults();
    // The data folder is shared with the other tests, so the file placed in it to push the
    // proposal on to index1.dat is removed again at the end.
    QDir().mkpath(dataDirPath());
    QFile(dataDirPath() + "/index.dat").open(QIODevice::WriteOnly);
    KXIndexWizard w(cmnt::IndexId(), nullptr);
    EXPECT_EQ(part<QLineEdit>(&w, "lePath")->text(), dataDirPath() + "/index1.dat");
    QFile::remove(dataDirPath() + "/index.dat");
}

TEST(IndexWizard, ChosenFileNamesGetTheirSuffix)
{
    // The two names that end in a dot show the rule. "/home/u/idx/myindex." has its first dot at
    // the very end, so "dat" is put behind it. "/home/u/.config/x." has an earlier dot in the
    // folder name, so it stays as it is, final dot included.
    const struct
    {
        const char *chosen, *expected;
    } table[] = {
        {"/home/u/idx/myindex", "/home/u/idx/myindex.dat"},
        {"/home/u/idx/myindex.", "/home/u/idx/myindex.dat"},
        {"/home/u/idx/myindex.dat", "/home/u/idx/myindex.dat"},
        {"/home/u/idx/myindex.idx", "/home/u/idx/myindex.idx"},
        // A dot anywhere else, also in a folder name, leaves the name alone.
        {"/home/u/my.folder/myindex", "/home/u/my.folder/myindex"},
        {"/home/u/.config/x.", "/home/u/.config/x."},
    };
    for (const auto &row : table)
        EXPECT_EQ(KXIndexWizard::completeFileName(row.chosen), QString(row.expected)) << row.chosen;
}

TEST(IndexWizard, PagesEnableNextOnlyWithAPathAndACheckedLocation)
{
    useKnownDefaults();
    // A null id asks for a new index. The second argument is where Finish puts the chosen
    // locations; it may be null when the caller does not want them.
    KXIndexWizard w(cmnt::IndexId(), nullptr);
    EXPECT_EQ(part<QStackedWidget>(&w, "stackWidget")->currentIndex(), 0);
    EXPECT_FALSE(part<QPushButton>(&w, "btnBack")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(&w, "btnNext")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(&w, "btnNext")->isDefault());
    EXPECT_FALSE(part<QPushButton>(&w, "btnFinish")->isEnabled());
    // isHidden() tells whether the button was hidden explicitly. isVisible() would prove nothing
    // here, as it is false for every widget of a window that has not been shown yet.
    EXPECT_TRUE(part<QPushButton>(&w, "btSavedTypes")->isHidden());

    w.on_btnNext_clicked();
    // Changing the text from code is enough to update the Next button, with no further slot call.
    part<QLineEdit>(&w, "lePath")->clear();
    EXPECT_FALSE(part<QPushButton>(&w, "btnNext")->isEnabled()) << "an empty path cannot go on";
    part<QLineEdit>(&w, "lePath")->setText("/tmp/x.dat");
    EXPECT_TRUE(part<QPushButton>(&w, "btnNext")->isEnabled());

    w.on_btnNext_clicked();
    EXPECT_FALSE(part<QPushButton>(&w, "btnNext")->isEnabled()) << "nothing checked yet";
    w.locationModel()->folderAddedToIndex_setItemChecked(fileLoc("/tmp"), 2);
    w.onActivateTree(QModelIndex());
    EXPECT_TRUE(part<QPushButton>(&w, "btnNext")->isEnabled());
    // Unlike the tick above, this is not followed by a call of onActivateTree, so the wizard has
    // to learn of the change from the model itself.
    w.locationModel()->resetCheckStates();
    EXPECT_FALSE(part<QPushButton>(&w, "btnNext")->isEnabled()) << "a box unticked without a click";

    // Space on a row ticks it as a click would.
    QKXTreeView *view = part<QKXTreeView>(&w, "treeView");
    // The rows arrive while the event loop runs, so the test waits for the first one before it
    // sets the current row and sends the key.
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount() > 0; }, 10000));
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Space);
    // Exactly one, because the reset above has already cleared the tick on /tmp.
    EXPECT_EQ(w.locationModel()->checkedLocations().size(), 1);
    EXPECT_TRUE(part<QPushButton>(&w, "btnNext")->isEnabled());

    // The last page swaps the roles: Next is off, and Finish is enabled and becomes the default
    // button. Back returns to the tree on page 2.
    w.on_btnNext_clicked();
    EXPECT_FALSE(part<QPushButton>(&w, "btnNext")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(&w, "btnFinish")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(&w, "btnFinish")->isDefault());
    w.on_btnBack_clicked();
    EXPECT_EQ(part<QStackedWidget>(&w, "stackWidget")->currentIndex(), 2);
}

TEST(IndexWizard, FinishWritesLocationsAliasesAndFileTypesThatReadBack)
{
    useKnownDefaults();
    QTemporaryDir dir;
    const QString path = dir.path() + "/docs.dat";
    // The second location lies inside the first. It is there to show that ticking both stores the
    // outer one alone, while the separate third one stays.
    const vfs::VFSLoc a = fileLoc(dir.path() + "/a"), inner = fileLoc(dir.path() + "/a/b"),
                      c = fileLoc(dir.path() + "/c");
    vfs::VFSLocQList result;
    KXIndexWizard w(cmnt::IndexId(), &result);
    // The id exists from construction, before anything is saved. That is what lets an alias be
    // attached to the index while the wizard is still open.
    const cmnt::IndexId madeId = w.indexId();
    EXPECT_FALSE(madeId.isNull());
    EXPECT_EQ(part<QLabel>(&w, "lbSelectedTypes")->text(), "Maximum speed")
        << "known before the dialog is opened";

    fillWizard(w, path, {a, inner, c});
    w.locationModel()->addShareAliasLocations({alias("\\\\srv\\share")}, w.indexId());
    // "Image Files", then one mask unticked: an unnamed filter of the remaining masks.
    KXFileTypesWizard *types = w.fileTypesDialog();
    // The entry is chosen from code and not by a user, so the slot for a chosen mask is called by
    // hand right after it.
    part<QComboBox>(types, "cbSaved")
        ->setCurrentIndex(part<QComboBox>(types, "cbSaved")->findText("Image Files"));
    types->maskChanged("Image Files");
    EXPECT_EQ(types->checkedMasks(), QStringList({"*.jpg", "*.png"}));
    QTreeWidget *tree = part<QTreeWidget>(types, "tvRegisterExtension");
    QTreeWidgetItem *png = tree->findItems("*.png", Qt::MatchExactly).value(0);
    ASSERT_TRUE(png);
    // The check box sits in column 1. As with the combo box, setting the state from code is
    // followed by a direct call of the click slot.
    png->setCheckState(1, Qt::Unchecked);
    types->item_clicked(png, 1);
    // The remaining ticks no longer equal "Image Files", so the box shows neither an entry nor a
    // name. On OK that makes an unnamed filter, which the wizard labels "custom".
    EXPECT_EQ(part<QComboBox>(types, "cbSaved")->currentIndex(), -1);
    EXPECT_EQ(part<QComboBox>(types, "cbSaved")->currentText(), QString());
    types->ok_clicked(false);
    // 1 is QDialog::Accepted and 0 is QDialog::Rejected; the wizard's own results below are read
    // in the same way.
    EXPECT_EQ(types->result(), 1);
    EXPECT_EQ(part<QLabel>(&w, "lbSelectedTypes")->text(), "custom");

    EXPECT_FALSE(QFile::exists(path)) << "nothing is written before Finish";
    w.on_btnFinish_clicked();
    ASSERT_EQ(w.result(), 1);
    EXPECT_EQ(keys(result), keys({a, c})) << "the location nested in another is merged";

    // A fresh reader of the settings file sees what the wizard chose.
    IndexDataStorage entry;
    // The reader is given nothing but the path, so the id, the locations and the aliases compared
    // below must have come out of the file.
    entry.path = path;
    IndexDataBase back(entry);
    EXPECT_EQ(back.id(), w.indexId());
    EXPECT_EQ(keys(back.locations()), keys({a, c}));
    vfs::VFSLocQList aliases;
    back.readLocations("network/share/alias", aliases);
    EXPECT_EQ(keys(aliases), keys({alias("\\\\srv\\share")}));
    SettingsPtr settings = indexSettingsFile(path);
    QList<FileFilterMask> stored;
    QString current;
    DefaultFilters::readFilterSet(*settings, stored, current);
    // The file holds the filters and, apart from them, the id of the one in force. The unnamed
    // filter has the id "0"; elsewhere in these tests Maximum speed has "3" and a filter named
    // Mine has "1Mine".
    EXPECT_EQ(current, "0");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).includeList(), QStringList({"*.jpg"}));
    FileFilterMask inForce;
    // Looks up the filter in force by that id. Taking photo.jpg and refusing photo.png shows that
    // the unticked mask is gone from matching as well as from the stored list.
    ASSERT_TRUE(DefaultFilters::readCurrentFilter(*settings, inForce));
    EXPECT_TRUE(inForce.matches("photo.jpg"));
    EXPECT_FALSE(inForce.matches("photo.png"));

    // Finish leaves three more traces: the index in the pool, its path in the working list, and a
    // folder beside the settings file with the same base name, here docs.index for docs.dat.
    EXPECT_TRUE(IndexPool::instance()->find(w.indexId()));
    EXPECT_TRUE(workingPaths().contains(path));
    EXPECT_TRUE(QFileInfo(dir.path() + "/docs.index").isDir());

    // Editing it: the path is shown and cannot be browsed, the tree is checked as stored,
    // and the file-type dialog starts from the stored filter.
    vfs::VFSLocQList again;
    // Passing the id of an index that the pool holds opens the wizard for editing. It works
    // because the first wizard has just put the index there.
    KXIndexWizard edit(w.indexId(), &again);
    EXPECT_FALSE(edit.isCreating());
    EXPECT_EQ(part<QLineEdit>(&edit, "lePath")->text(), path);
    EXPECT_FALSE(part<QPushButton>(&edit, "btBrowse")->isEnabled());
    EXPECT_EQ(keys(edit.locationModel()->checkedLocations()), keys({a, c}));
    EXPECT_EQ(edit.fileTypesDialog()->checkedMasks(), QStringList({"*.jpg"}));
    EXPECT_EQ(part<QLabel>(&edit, "lbSelectedTypes")->text(), "custom");
    EXPECT_EQ(keys(edit.locationModel()->shareAliasLocations(w.indexId())), keys(aliases));

    // Cancelling an edit after changing everything leaves the settings file as it was.
    const QByteArray before = testutil::readFile(path);
    // Locations, aliases and file types are each changed, and the file-type dialog is even
    // confirmed with OK. Its OK hands the choice to the wizard; it does not write to the index
    // file.
    edit.locationModel()->resetCheckStates();
    edit.locationModel()->folderAddedToIndex_setItemChecked(fileLoc(dir.path() + "/other"), 2);
    edit.locationModel()->addShareAliasLocations({alias("srv\\more")}, w.indexId());
    part<QCheckBox>(edit.fileTypesDialog(), "chkAllFiles")->setChecked(true);
    edit.fileTypesDialog()->ok_clicked(false);
    edit.on_btnCancel_clicked();
    EXPECT_EQ(edit.result(), 0);
    EXPECT_TRUE(again.isEmpty());
    // The bytes are compared rather than the values read back, so a rewrite with equal contents
    // but another layout would fail too.
    EXPECT_EQ(testutil::readFile(path), before);
}

TEST(IndexWizard, CancelWritesNothing)
{
    useKnownDefaults();
    // No cache of the default filters yet: the file-types page builds the set, and a
    // cancelled wizard must not leave it behind.
    const QString cache = defFiltersSettings()->fileName();
    // Read before the file is removed, because useKnownDefaults() does its work once per program
    // and would not write the file again for later tests.
    const QByteArray cacheBytes = testutil::readFile(cache);
    ASSERT_TRUE(QFile::remove(cache));
    // Without this the set would still be in memory, and the file-types page would have no reason
    // to build it anew.
    DefaultFilters::forget();
    QTemporaryDir dir;
    const QString path = dir.path() + "/never.dat";
    const QStringList before = workingPaths();
    // Taken after the cache file was removed, so that its absence cannot show up as a difference
    // when the two lists are compared.
    const QStringList dataBefore = QDir(dataDirPath()).entryList(QDir::Files);
    vfs::VFSLocQList result;
    KXIndexWizard w(cmnt::IndexId(), &result);
    // The walk goes as far as the last page, and aliases and file types are chosen too, so Cancel
    // has something of every kind to throw away.
    fillWizard(w, path, {fileLoc(dir.path())});
    w.locationModel()->addShareAliasLocations({alias("srv\\x")}, w.indexId());
    part<QCheckBox>(w.fileTypesDialog(), "chkAllFiles")->setChecked(true);
    w.fileTypesDialog()->ok_clicked(false);
    w.on_btnCancel_clicked();
    EXPECT_EQ(w.result(), 0);
    EXPECT_TRUE(result.isEmpty());
    // The folder must be wholly empty: neither never.dat nor a never.index folder may be left in
    // it.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(workingPaths(), before);
    EXPECT_EQ(QDir(dataDirPath()).entryList(QDir::Files), dataBefore);
    EXPECT_FALSE(QFile::exists(cache));
    // The wizard had an id for the index all along, but the pool must not know it, since the index
    // was not finished.
    EXPECT_FALSE(IndexPool::instance()->find(w.indexId()));

    // The known defaults again, for the cases after this one.
    QFile restored(cache);
    // Puts the saved bytes back and then drops the set built in the meantime, so the next user
    // reads the file again.
    ASSERT_TRUE(restored.open(QIODevice::WriteOnly));
    restored.write(cacheBytes);
    restored.close();
    DefaultFilters::forget();
}

// Linux names are case-sensitive: "Index.dat" and "index.dat" are two indexes, each
// with its own folder, and both stay in the working list.
TEST(IndexWizard, PathsThatDifferOnlyInCaseStayTwoIndexes)
{
    useKnownDefaults();
    QTemporaryDir dir;
    const QString upper = dir.path() + "/Index.dat", lower = dir.path() + "/index.dat";
    // The ids are kept outside the loop because each wizard is gone at the end of its turn. The
    // second one therefore starts when the first index is fully saved.
    cmnt::IndexId ids[2];
    int i = 0;
    for (const QString &path : {upper, lower}) {
        KXIndexWizard w(cmnt::IndexId(), nullptr);
        // The first turn has i = 0 and stores /upper in Index.dat; the second has i = 1 and stores
        // /lower in index.dat. With different locations, one index overwriting the other would be
        // noticed below.
        fillWizard(w, path, {fileLoc(dir.path() + (i ? "/lower" : "/upper"))});
        w.on_btnFinish_clicked();
        ASSERT_EQ(w.result(), 1) << path.toStdString();
        ids[i++] = w.indexId();
    }
    EXPECT_NE(ids[0], ids[1]);
    IndexDataCPtr one = IndexPool::instance()->find(ids[0]), two = IndexPool::instance()->find(ids[1]);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->settingsPath(), upper);
    EXPECT_EQ(two->settingsPath(), lower);
    EXPECT_NE(keys(one->locations()), keys(two->locations()));
    // The folder takes its name from the settings file with the case unchanged, so there are two
    // folders as well.
    EXPECT_TRUE(QFileInfo(dir.path() + "/Index.index").isDir());
    EXPECT_TRUE(QFileInfo(dir.path() + "/index.index").isDir());
    const QStringList working = workingPaths();
    EXPECT_TRUE(working.contains(upper));
    EXPECT_TRUE(working.contains(lower));
}

TEST(IndexWizard, FinishForAnIndexThePoolLacksWarnsAndStaysOpen)
{
    useKnownDefaults();
    // A fresh random id is not null, so the wizard does not treat it as a new index, yet the pool
    // has no such index. The file-types button is off, and Finish has nothing to save to.
    KXIndexWizard w(QUuid::createUuid(), nullptr);
    EXPECT_FALSE(part<QPushButton>(&w, "btFileTypes")->isEnabled());
    // The message box blocks on_btnFinish_clicked() until the handler accepts it, so the text is
    // already set when that call returns.
    QString warning;
    onNextModal([&](QWidget *box) {
        if (auto *m = qobject_cast<QMessageBox *>(box)) {
            warning = m->windowTitle() + ": " + m->text();
            m->accept();
        }
    });
    w.on_btnFinish_clicked();
    EXPECT_EQ(warning, "Warning: Index is not set");
    EXPECT_NE(w.result(), 1);
}

TEST(IndexWizard, OwnAliasesCanBeDeletedGlobalOnesCannot)
{
    useKnownDefaults();
    {
        // The global alias is written to the user settings and synced before the wizard is built,
        // so that its tree can show it beside the wizard's own.
        SettingsPtr user = userSettings();
        IndexDataBase::saveLocations(1, *user, "network/share/alias", {alias("global\\share")});
        user->sync();
    }
    KXIndexWizard w(cmnt::IndexId(), nullptr);
    VFSBrowseModel *model = w.locationModel();
    // Attached to the id of the wizard's index, which is what makes this alias deletable here.
    model->addShareAliasLocations({alias("mine\\share")}, w.indexId());
    QKXTreeView *view = part<QKXTreeView>(&w, "treeView");
    // The items belong to the browse model, but the view works on its filter model, so the index
    // has to be mapped before the view can use it. No match gives an invalid index, which the
    // assertion below catches.
    auto rowOf = [&](const QString &text) {
        for (VFSBrowseItem *c : model->rootItem()->children())
            if (c->displayText().contains(text))
                return view->filter()->mapFromSource(model->indexOf(c));
        return QModelIndex();
    };
    const QModelIndex global = rowOf("global"), mine = rowOf("mine");
    ASSERT_TRUE(global.isValid() && mine.isValid());
    // Making a row current is enough to update the Delete button. The global alias turns it off,
    // the wizard's own turns it on.
    view->setCurrentIndex(global);
    EXPECT_FALSE(part<QPushButton>(&w, "btnDelNetLocation")->isEnabled());
    view->setCurrentIndex(mine);
    EXPECT_TRUE(part<QPushButton>(&w, "btnDelNetLocation")->isEnabled());
    w.on_btnDelNetLocation_clicked();
    // Aliases are looked up by index id, and the null id stands for the global ones. Deleting
    // empties the list of this index and leaves the global list with its one entry.
    EXPECT_TRUE(model->shareAliasLocations(w.indexId()).isEmpty());
    EXPECT_EQ(model->shareAliasLocations(cmnt::IndexId()).size(), 1);
    // The user settings outlive this test, so its alias is taken out again.
    SettingsPtr user = userSettings();
    user->remove("NETWORK_SHARE_ALIAS");
    user->sync();
}

TEST(NetLocationForm, TypedAddressesAreCleaned)
{
    // A scheme name in front, the leading separators, the outer blanks and one final separator are
    // dropped. "unca\\srv\share" becomes "\\srv\share" and then "srv\share". The plain "unca" must
    // give nothing: matching the shorter "unc" first would leave an "a" behind. The strings in the
    // table are C++ literals, so each doubled backslash is a single one.
    const struct
    {
        const char *typed, *share;
    } table[] = {
        {"\\\\srv\\share\\", "srv\\share"},
        {"unca\\\\srv\\share", "srv\\share"},
        {"unc\\\\srv\\share", "srv\\share"},
        {"  //srv/share/  ", "srv/share"},
        {"srv\\share", "srv\\share"},
        {"UNC\\\\srv", "UNC\\\\srv"},           // the scheme names are matched case-sensitively
        {"\\\\srv\\share\\\\", "srv\\share\\"}, // one final separator only
        {"", ""},
        {"   ", ""},
        {"\\\\", ""},
        {"unca", ""},
    };
    for (const auto &row : table)
        EXPECT_EQ(netlocation::cleanAddress(row.typed), QString(row.share)) << row.typed;
}

TEST(NetLocationForm, TickedSharesWinOverTheAddressAndAnEmptyAddressAddsNothing)
{
    // A typed address becomes a location of two elements: the scheme "unca" with an empty id, then
    // an element without a scheme that holds the whole cleaned share. Server and share name are
    // not split here, unlike in ticked shares.
    vfs::VFSLocQList result;
    netlocation::applyChoice({}, "\\\\srv\\share\\", result);
    ASSERT_EQ(result.size(), 1);
    ASSERT_EQ(result.at(0).count(), 2);
    EXPECT_EQ(result.at(0).at(0).scheme, "unca");
    EXPECT_TRUE(result.at(0).at(0).id.isEmpty());
    EXPECT_TRUE(result.at(0).at(1).scheme.isEmpty());
    EXPECT_EQ(result.at(0).at(1).id, "srv\\share");
    vfs::VFSLocQList again;
    netlocation::applyChoice({}, "unca\\\\srv\\share\\", again);
    EXPECT_EQ(keys(again), keys(result));

    // Inputs that are empty after cleaning. "unc/" loses its scheme name and then the separator,
    // so nothing is left to make an alias from.
    for (const char *empty : {"", "  ", "\\\\", "unc/"}) {
        vfs::VFSLocQList none;
        netlocation::applyChoice({}, empty, none);
        EXPECT_TRUE(none.isEmpty()) << empty;
    }

    // A ticked share carries the server and the share name as separate elements behind its "unc"
    // root. Its alias keeps the three elements and changes the scheme to "unca".
    vfs::VFSLoc s1(QStringLiteral("unc"), QString()), s2(QStringLiteral("unc"), QString());
    s1.appendElement(QString(), "srv1");
    s1.appendElement(QString(), "docs");
    s2.appendElement(QString(), "srv2");
    s2.appendElement(QString(), "data");
    // Starts with an entry of its own, so that replacing the list can be told from appending to
    // it: two entries at the end, not three.
    vfs::VFSLocQList ticked = {fileLoc("/old")};
    netlocation::applyChoice({s1, s2}, "\\\\typed\\share", ticked);
    ASSERT_EQ(ticked.size(), 2) << "the ticked shares replace the list; the address is ignored";
    for (const vfs::VFSLoc &l : ticked) {
        EXPECT_EQ(l.at(0).scheme, "unca");
        EXPECT_EQ(l.count(), 3);
    }
    EXPECT_EQ(ticked.at(1).at(1).id, "srv2");
}

TEST(NetLocationForm, TheTickedNetworkRootIsNoShare)
{
    // The network root has a single element and thus names no share. It is skipped, and so is an
    // empty location. If nothing else was ticked, the typed address counts; if a real share was
    // ticked as well, before or after the root, the address is ignored.
    const vfs::VFSLoc root(QStringLiteral("unc"), QString());
    vfs::VFSLoc share(QStringLiteral("unc"), QString());
    share.appendElement(QString(), "srv");
    share.appendElement(QString(), "docs");
    const struct
    {
        // The three fields are the ticked locations, the typed address, and the second element of
        // each alias expected. For a ticked share that element is the server, hence "srv"; for a
        // typed one it is the whole "typed\share".
        vfs::VFSLocQList ticked;
        const char *typed;
        QStringList shares; // the share element of each alias
    } table[] = {
        {{root}, "", {}},
        {{vfs::VFSLoc()}, "", {}},
        {{root}, "\\\\typed\\share", {"typed\\share"}},
        {{root, share}, "", {"srv"}},
        {{share, root}, "\\\\typed\\share", {"srv"}},
    };
    for (const auto &row : table) {
        vfs::VFSLocQList result;
        netlocation::applyChoice(row.ticked, row.typed, result);
        QStringList shares;
        for (const vfs::VFSLoc &l : result) {
            // Must be fatal, as the loop reads element 1 next and an alias without a share has no
            // such element.
            ASSERT_GE(l.count(), 2) << "an alias with no share: " << row.typed;
            EXPECT_EQ(l.at(0).scheme, "unca");
            shares << l.at(1).id;
        }
        EXPECT_EQ(shares, row.shares) << row.typed;
    }
}

TEST(NetLocationForm, TheDialogReturnsTheTypedShareAndCancelLeavesTheListAlone)
{
    vfs::VFSLocQList result;
    // Armed first, because browseNetworkNeighborhood() does not return until its dialog is closed.
    // The dialog is filled in and clicked from inside its own event loop.
    onNextModal([](QWidget *dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Add network location");
        dlg->findChild<QLineEdit *>("leAddres")->setText("\\\\nas\\music\\");
        dlg->findChild<QPushButton *>("btnOK")->click();
    });
    EXPECT_TRUE(browseNetworkNeighborhood(nullptr, result));
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.at(0).at(1).id, "nas\\music");

    // The list still holds nas\music from the first round. Cancel must leave that one entry in
    // place and must not add the address typed here.
    onNextModal([](QWidget *dlg) {
        dlg->findChild<QLineEdit *>("leAddres")->setText("\\\\nas\\video");
        dlg->findChild<QPushButton *>("btnCancel")->click();
    });
    EXPECT_FALSE(browseNetworkNeighborhood(nullptr, result));
    EXPECT_EQ(result.size(), 1);
}

TEST(FileTypesDialog, ANewIndexStartsWithMaximumSpeed)
{
    useKnownDefaults();
    // The second argument is the settings file to start from; an empty one means there is none
    // yet, as for a new index.
    KXFileTypesWizard d(nullptr, QString());
    EXPECT_EQ(part<QComboBox>(&d, "cbSaved")->currentText(), "Maximum speed");
    EXPECT_EQ(d.checkedMasks(), QStringList({"*.doc", "*.pdf", "*.txt"}));
    QSignalSpy masks(&d, &KXFileTypesWizard::result_mask);
    QSignalSpy saves(&d, &KXFileTypesWizard::data_for_save);
    // Sends the current choice through both signals without the dialog being shown or confirmed.
    d.reportCurrent();
    ASSERT_EQ(masks.size(), 1);
    EXPECT_EQ(masks.at(0).at(0).value<FileFilterMask>().kind(), FileFilterMask::MaximumSpeed);
    ASSERT_EQ(saves.size(), 1);
    // The first value is the id of the filter in force, the second the list of filters to save
    // with it. A built-in filter is named by its id alone, so that list is empty.
    EXPECT_EQ(saves.at(0).at(0).toString(), "3");
    EXPECT_TRUE(saves.at(0).at(1).value<QList<FileFilterMask>>().isEmpty());
}

TEST(FileTypesDialog, NamedFiltersAreAddedAndReplacedButBuiltInsStay)
{
    useKnownDefaults();
    KXFileTypesWizard d(nullptr, QString());
    QComboBox *combo = part<QComboBox>(&d, "cbSaved");
    // One signal carries the filter itself for the caller to use, the other what has to be stored;
    // a single OK sends both.
    QSignalSpy saves(&d, &KXFileTypesWizard::data_for_save);
    QSignalSpy masks(&d, &KXFileTypesWizard::result_mask);

    // A typed name with ticks, OK without Save: a named filter appended to the saved list.
    d.deselectAll_clicked(false);
    combo->setEditText("Mine");
    part<QTreeWidget>(&d, "tvRegisterExtension")
        ->findItems("*.txt", Qt::MatchExactly)
        .value(0)
        ->setCheckState(1, Qt::Checked);
    d.ok_clicked(false);
    ASSERT_EQ(masks.size(), 1);
    const FileFilterMask mine = masks.at(0).at(0).value<FileFilterMask>();
    EXPECT_EQ(mine.kind(), FileFilterMask::Named);
    EXPECT_EQ(mine.name(), "Mine");
    ASSERT_EQ(saves.size(), 1);
    // The id of a named filter contains its name. The saved list has one entry, the new filter, so
    // the built-in ones are not stored along with it.
    EXPECT_EQ(saves.at(0).at(0).toString(), "1Mine");
    EXPECT_EQ(saves.at(0).at(1).value<QList<FileFilterMask>>().size(), 1);

    // Save under a new name adds an entry; saving again under it replaces in place.
    d.selectAll_clicked(false);
    combo->setEditText("Pictures");
    d.save_clicked(false);
    // Counted after the first save under this name, so that the second save can be shown to
    // replace the entry and not add another.
    const int count = d.filters().size();
    EXPECT_EQ(combo->currentText(), "Pictures");
    d.deselectAll_clicked(false);
    part<QTreeWidget>(&d, "tvRegisterExtension")
        ->findItems("*.png", Qt::MatchExactly)
        .value(0)
        ->setCheckState(1, Qt::Checked);
    combo->setEditText("Pictures");
    d.save_clicked(false);
    EXPECT_EQ(d.filters().size(), count);
    // New filters go to the end of the list, so the last one is "Pictures". It now holds the
    // single mask ticked for the second save.
    EXPECT_EQ(d.filters().last().includeList(), QStringList({"*.png"}));

    // A built-in name only selects the built-in entry.
    const QStringList imageMasks = d.filters().at(1).includeList();
    combo->setEditText("Image Files");
    d.save_clicked(false);
    EXPECT_EQ(d.filters().size(), count);
    EXPECT_EQ(d.filters().at(1).includeList(), imageMasks);
    EXPECT_EQ(combo->currentText(), "Image Files");
}

TEST(FileTypesDialog, AnEmptySelectionIsRefusedAndAllFilesDisablesTheList)
{
    useKnownDefaults();
    KXFileTypesWizard d(nullptr, QString());
    QSignalSpy masks(&d, &KXFileTypesWizard::result_mask);
    d.deselectAll_clicked(false);
    QString error;
    onNextModal([&](QWidget *box) {
        if (auto *m = qobject_cast<QMessageBox *>(box)) {
            error = m->windowTitle() + " " + m->text();
            m->reject();
        }
    });
    // Blocks in the error box until the handler rejects it. The refusal has no side effects: no
    // filter is sent and the dialog is not accepted.
    d.ok_clicked(false);
    EXPECT_EQ(error, "Error! Filter list is empty. Select at least one item!");
    EXPECT_EQ(masks.size(), 0);
    EXPECT_NE(d.result(), 1);

    // The list still has no ticks, yet OK goes through now, because this box replaces the list as
    // the source of the filter.
    part<QCheckBox>(&d, "chkAllFiles")->setChecked(true);
    EXPECT_FALSE(part<QTreeWidget>(&d, "tvRegisterExtension")->isEnabled());
    EXPECT_FALSE(part<QComboBox>(&d, "cbSaved")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(&d, "btSave")->isEnabled());
    d.ok_clicked(false);
    ASSERT_EQ(masks.size(), 1);
    const FileFilterMask all = masks.at(0).at(0).value<FileFilterMask>();
    EXPECT_TRUE(all.allFiles());
    EXPECT_EQ(all.includeList(), QStringList({"*.*"}));
    EXPECT_EQ(all.displayName(), "All available files");

    // Stored in an index file, it comes back checked with the list disabled.
    QTemporaryDir dir;
    const QString path = dir.path() + "/all.dat";
    // Stored the way an index stores it: the list of filters and, next to it, the id of the one in
    // force. The dialog below gets nothing but the path.
    FileFilterMask::saveAll(indexSettingsFile(path), {all}, all.id());
    KXFileTypesWizard reopened(nullptr, path);
    EXPECT_TRUE(part<QCheckBox>(&reopened, "chkAllFiles")->isChecked());
    EXPECT_FALSE(part<QTreeWidget>(&reopened, "tvRegisterExtension")->isEnabled());
}

// The agent side of the wizard: after Finish the new index reaches the agent as a
// start-indexing message; an edited one as a change-index message.
TEST(IndexWizardAgent, TheNewIndexReachesTheAgent)
{
    useKnownDefaults();
    // This reference is given back at the end of the test. The handlers below write to a local
    // list, so it must stay alive until then.
    snd::ReceiverAgent *receiver = snd::ReceiverAgent::instanceRef();
    QStringList got;
    QObject::connect(receiver, &snd::ReceiverAgent::startIndexing, receiver,
                     [&got](cmnt::IndexIdList ids) { got << "start " + ids.value(0).toString(); });
    QObject::connect(receiver, &snd::ReceiverAgent::changeIndex, receiver,
                     [&got](cmnt::IndexIdList ids) { got << "change " + ids.value(0).toString(); });
    // Holding the mutex that marks a started agent makes the test program pass for one. It is
    // closed at the end, because the next test needs the agent to be absent.
    NamedHandle started;
    ASSERT_NE(started.createMutex(nullptr, false, snd::kAgentStartedMutex), nullptr);

    QTemporaryDir dir;
    // run() shows the wizard as a modal window and returns after it has closed, so the handler has
    // to be waiting before run() is called. It walks through the pages and finishes from inside.
    onNextModal([&](QWidget *w) {
        auto *wizard = qobject_cast<KXIndexWizard *>(w);
        ASSERT_TRUE(wizard);
        fillWizard(*wizard, dir.path() + "/told.dat", {fileLoc(dir.path())});
        wizard->on_btnFinish_clicked();
    });
    // Set from the callback, to show that run() hands the outcome to its caller's function as well
    // as returning it.
    bool refilled = false;
    const indexwizard::Outcome made = indexwizard::run(
        nullptr, cmnt::IndexId(), true, [&](const indexwizard::Outcome &o) { refilled = o.accepted; });
    EXPECT_TRUE(made.accepted);
    EXPECT_TRUE(refilled);
    EXPECT_TRUE(made.agentTold);
    EXPECT_EQ(keys(made.locations), keys({fileLoc(dir.path())}));

    // The same id is sent again, this time as an index that is not new, so it must arrive as a
    // change message and not as a second start.
    EXPECT_TRUE(indexwizard::tellAgent(nullptr, false, made.id, true));
    // Delivery needs the event loop, so the list is checked after a wait for both messages. Their
    // order counts too: start first, then change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 30000));
    EXPECT_EQ(got, QStringList({"start " + made.id.toString(), "change " + made.id.toString()}));
    started.close();
    snd::ReceiverAgent::releaseRef();
}

// Without an agent the send fails: the user is told, and the index stays saved.
TEST(IndexWizardAgent, AFailedSendIsReportedToTheUser)
{
    useKnownDefaults();
    // A mutex left over from another test, or a running agent, would let the send succeed and make
    // this case meaningless.
    ASSERT_FALSE(snd::SenderAgent::isPeerStarted());
    QTemporaryDir dir;
    const QString path = dir.path() + "/lonely.dat";
    bool told = false;
    onNextModal(
        [&](QWidget *w) {
            auto *wizard = qobject_cast<KXIndexWizard *>(w);
            ASSERT_TRUE(wizard);
            fillWizard(*wizard, path, {fileLoc(dir.path())});
            // Armed before Finish and limited to message boxes, because the wizard itself is still
            // the active modal window and would otherwise be taken for the box. This handler may
            // run after the outer one has returned, so it uses "told" from the test's scope and
            // not the wizard pointer.
            onNextModal(
                [&](QWidget *box) {
                    auto *m = qobject_cast<QMessageBox *>(box);
                    ASSERT_TRUE(m);
                    EXPECT_EQ(m->windowTitle(), "Warning");
                    EXPECT_TRUE(m->text().contains("could not be reached")) << m->text().toStdString();
                    told = true;
                    m->accept();
                },
                "QMessageBox");
            wizard->on_btnFinish_clicked();
        },
        "KXIndexWizard");
    const indexwizard::Outcome made = indexwizard::run(nullptr, cmnt::IndexId());
    // Saving and telling the agent are separate results: the wizard counts as accepted although
    // the message did not get through.
    EXPECT_TRUE(made.accepted);
    EXPECT_FALSE(made.agentTold);
    // The start of the agent is not waited for in the wizard's run: the box comes after.
    EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, 40000));
    EXPECT_TRUE(workingPaths().contains(path)) << "the index is kept for the agent's next start";
}

// The roots are added right after the model asks for the drives: the file system's
// root drive, which has no name of its own, still appears beside them.
TEST(IndexWizard, TheTreeShowsTheFileSystemBesideTheShortcuts)
{
    useKnownDefaults();
    KXIndexWizard w(cmnt::IndexId(), nullptr);
    VFSBrowseItem *root = w.locationModel()->rootItem();
    // Reads the children anew on each call, since the drives are added while the event loop runs
    // and the wait below has to see them come in.
    auto shown = [&] {
        QStringList out;
        for (const VFSBrowseItem *c : root->children())
            out << c->displayText();
        return out;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().contains("/"); }, 10000))
        << shown().join(", ").toStdString();
    EXPECT_TRUE(shown().contains("Network neighborhood"));
    EXPECT_TRUE(shown().contains("Personal documents"));
    EXPECT_FALSE(shown().contains("LotusNotes")) << "no plug-in, no root";
    // The drives come in later than the shortcuts are added, and still take the first place.
    EXPECT_EQ(root->children().first()->displayText(), "/") << "drives before the shortcuts";
}

// The wizard speaks Russian with the Russian file, and the English file turns the
// form's one Russian prompt into English.
TEST(IndexWizard, TextsFollowTheInterfaceLanguage)
{
    useKnownDefaults();
    // This prompt is Russian in the form itself, so the Russian file leaves it as it is and the
    // English one has to translate it.
    const QString prompt = QString::fromUtf8("Укажите путь для сохранения индексных файлов");
    {
        QTranslator ru;
        ASSERT_TRUE(ru.load(testutil::binDir() + "/Lang/zorvel/zorvel_ru.qm"));
        // Installed before the wizard is built, so that its texts are already translated when they
        // are set. It is removed before it goes out of scope, and the wizards of later tests are
        // not affected.
        QCoreApplication::installTranslator(&ru);
        KXIndexWizard w(cmnt::IndexId(), nullptr);
        EXPECT_EQ(part<QPushButton>(&w, "btnFinish")->text(), QString::fromUtf8("Запустить индексацию"));
        EXPECT_EQ(part<QLabel>(&w, "lbInputIndexPath")->text(), prompt);
        EXPECT_EQ(w.fileTypesDialog()->windowTitle(), QString::fromUtf8("Выбор типов файлов"));
        // The context and the text must equal those in the translation file to the letter. Without
        // a match translate() returns the English text, and the check of the beginning fails.
        const QString unsent = QCoreApplication::translate(
            "KXIndexWizard",
            "The index was saved, but the indexing agent could not be reached, so it is not being "
            "built yet. Start it later with \"Update index\".");
        EXPECT_TRUE(unsent.startsWith(QString::fromUtf8("Индекс сохранён"))) << unsent.toStdString();
        QCoreApplication::removeTranslator(&ru);
    }
    QTranslator en;
    ASSERT_TRUE(en.load(testutil::binDir() + "/Lang/zorvel/zorvel_en.qm"));
    QCoreApplication::installTranslator(&en);
    KXIndexWizard w(cmnt::IndexId(), nullptr);
    EXPECT_EQ(part<QLabel>(&w, "lbInputIndexPath")->text(), "Specify where to save the index files");
    EXPECT_EQ(part<QPushButton>(&w, "btnFinish")->text(), "Run index");
    QCoreApplication::removeTranslator(&en);
}

// "Browse..." through the save dialog, opened in the folder of the path shown: a name
// without a dot gets ".dat".
TEST(IndexWizard, BrowseCompletesTheChosenName)
{
    useKnownDefaults();
    QTemporaryDir dir;
    KXIndexWizard w(cmnt::IndexId(), nullptr);
    w.on_btnNext_clicked();
    // The dialog opens in the folder of this path, not in the one proposed for the data folder.
    part<QLineEdit>(&w, "lePath")->setText(dir.path() + "/index.dat");
    QString title;
    // Answered on every tick until the dialog has gone.
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!files)
            return;
        // The title and the folder are noted on the first tick that finds the dialog. Later ticks
        // just repeat the answer.
        if (title.isEmpty()) {
            title = files->windowTitle();
            EXPECT_EQ(QDir(files->directory()).absolutePath(), QDir(dir.path()).absolutePath());
        }
        // selectFile leaves the name field alone while it has the focus: type the name.
        auto *name = files->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setText("projects");
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(files, "accept");
    });
    answer.start();
    // Blocks until the dialog closes; the timer above answers it from inside the dialog's event
    // loop.
    w.showBrowseWindow(false);
    answer.stop();
    EXPECT_EQ(title, "Save Index File");
    // "projects" was typed without a dot and without a folder. The result has the dialog's folder
    // in front and ".dat" at the end, and replaces the index.dat shown before.
    EXPECT_EQ(part<QLineEdit>(&w, "lePath")->text(), dir.path() + "/projects.dat");
    EXPECT_TRUE(part<QPushButton>(&w, "btnNext")->isEnabled());
}
