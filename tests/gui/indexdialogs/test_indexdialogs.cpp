// The index dialogs: the yes/no window, the index selection, the update list and the
// heavy-file parameters with the payload they send to the agent.
#include "tests/gui/modalanswer.h"

#include "gui/indexdialogs/indexingparams.h"
#include "gui/indexdialogs/kxselectindex.h"
#include "gui/indexdialogs/kxyesnowindow.h"
#include "gui/indexdialogs/updateindicesdialog.h"

#include "ui_indexingparams.h"
#include "ui_kxyesnowindow.h"

#include "core/heavyfiles.h"
#include "core/namedhandle.h"
#include "core/settingsfiles.h"
#include "indexing/indexdata.h"
#include "ipc/endpoints.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Shared fixture: each test gets its own temporary directory, but the user settings are common to
// all of them. They are emptied both before and after a test, because the dialogs read their index
// list, defaults and geometry from there and would otherwise pick up what an earlier test stored.
class IndexDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with paths
        // in a directory that could not be created.
        ASSERT_TRUE(dir_.isValid());
        SettingsPtr user = userSettings();
        user->clear();
        user->sync();
    }
    void TearDown() override
    {
        SettingsPtr user = userSettings();
        user->clear();
        user->sync();
    }
    // Only builds a name inside the temporary directory; no file is created, so tests can also use
    // it for files that must not exist yet.
    QString path(const QString &name) const { return dir_.filePath(name); }
    // An index settings file with its identifier.
    IndexDataStorage makeIndex(const QString &name, bool active)
    {
        // Path and active flag have to be set before the IndexDataBase is built from the entry.
        // Building it puts the settings file on disk and supplies the identifier that is copied
        // back. The entry is not put into the working list; a test does that itself with
        // saveWorkingIndices.
        IndexDataStorage entry;
        entry.path = path(name);
        entry.active = active;
        IndexDataBase data(entry);
        entry.id = data.id();
        return entry;
    }
    static QStringList texts(QListWidget *list)
    {
        // Returns every row in list order, checked or not, so comparing the result also verifies
        // order and duplicates.
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    QTemporaryDir dir_;
};

// Builds locations the same way for adding entries and for looking them up with stateOf, so both
// sides of a check refer to the same file.
vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), path);
    return loc;
}

// What a heavy-files-changed payload holds.
struct Decoded
{
    QList<QPair<QString, int>> entries; // location text, state
    qint16 timeLimit = 0;
    int defaultState = 0;
    bool askUser = false;
    qint32 marker = 0;
    // True only when the stream read without error and the marker was the last thing in it.
    bool whole = false;
};

// Reads a payload back in the order it is laid out: first the HeavyFiles data, then a 32-bit
// marker. A change to what changePayload writes has to be mirrored here, or the marker is read
// from the wrong bytes.
Decoded decode(const QByteArray &payload)
{
    HeavyFiles files;
    QDataStream in(payload);
    files.read(in);
    Decoded d;
    in >> d.marker;
    // Both conditions are needed. A payload that is too short leaves the stream at its end but
    // with an error status, while surplus bytes leave the status Ok but the stream not at its end.
    d.whole = in.status() == QDataStream::Ok && in.atEnd();
    for (int i = 0; i < files.count(); ++i)
        d.entries.append({vfs::VFSLoc::displayText(files.at(i).location.toString(2)), files.at(i).state});
    d.timeLimit = files.timeLimit();
    d.defaultState = files.defaultState();
    d.askUser = files.askUser();
    return d;
}

} // namespace

// ---------------------------------------------------------------- yes/no window

TEST_F(IndexDialogs, YesNoWindowAnswersNoOnEnterAndOnClose)
{
    {
        // In these blocks the action is queued with a zero timer before exec(), because exec()
        // blocks until the window closes. The timer fires once exec() runs its own event loop.
        kxYesNoWindow w("Clear Index-Database", "Would you like to clear your index database now?");
        EXPECT_EQ(w.windowTitle(), "Clear Index-Database");
        EXPECT_EQ(w.form().lbText->text(), "Would you like to clear your index database now?");
        QTimer::singleShot(0, &w, [&w] {
            // The key goes to the widget that has the focus, as a real key press would. The window
            // itself is the fallback when nothing is focused, since focusWidget() may return null.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Return);
        });
        EXPECT_EQ(w.exec(), 0) << "No holds the focus";
    }
    {
        kxYesNoWindow w("t", "q");
        QTimer::singleShot(0, &w, [&w] { w.close(); });
        EXPECT_EQ(w.exec(), 0);
    }
    {
        kxYesNoWindow w("t", "q");
        QTimer::singleShot(0, &w, [&w] { w.form().btYes->click(); });
        EXPECT_EQ(w.exec(), 1);
        EXPECT_EQ(w.result(), 1);
    }
}

// ---------------------------------------------------------------- index selection

// Linux file names are case-sensitive: two paths that differ only in case are two
// indexes; only the very same path is listed once.
TEST_F(IndexDialogs, SelectionKeepsPathsThatDifferOnlyInCase)
{
    const IndexDataStorage upper = makeIndex("Docs.dat", true);
    const IndexDataStorage lower = makeIndex("docs.dat", false);
    ASSERT_NE(upper.id, lower.id);
    // The first path is saved twice on purpose: the dialog must show two rows, not three, and keep
    // the order of first appearance.
    cmnt::saveWorkingIndices({upper, lower, upper});

    KXSelectIndex dialog;
    EXPECT_EQ(texts(dialog.list()), QStringList({upper.path, lower.path}));
    EXPECT_EQ(dialog.list()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.list()->item(1)->checkState(), Qt::Unchecked);

    // Browsing to a listed file adds nothing; the other case of it is another file.
    EXPECT_EQ(dialog.addIndexFile(upper.path), nullptr);
    // "Docs" is completed to "Docs.dat", which is already listed, so the duplicate check has to
    // run on the completed path and not on the name as chosen.
    EXPECT_EQ(dialog.addIndexFile(path("Docs")), nullptr) << "completed to a listed path";
    QListWidgetItemIndex *added = dialog.addIndexFile(path("DOCS.dat"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.list()->count(), 3);

    // Select writes all three, each with its own identifier.
    dialog.list()->item(2)->setCheckState(Qt::Checked);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>("btSelect"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const IndexDataBaseStorageList stored = cmnt::loadWorkingIndices();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].path, upper.path);
    EXPECT_EQ(stored[1].path, lower.path);
    EXPECT_EQ(stored[2].path, path("DOCS.dat"));
    EXPECT_EQ(stored[0].id, upper.id);
    EXPECT_EQ(stored[1].id, lower.id);
    // No file was made for DOCS.dat beforehand, so its identifier has to come into being during
    // Select, while the two listed entries keep the ones they were saved with.
    EXPECT_FALSE(stored[2].id.isNull());
    EXPECT_NE(stored[2].id, upper.id);
    EXPECT_EQ(QList<bool>({stored[0].active, stored[1].active, stored[2].active}),
              QList<bool>({true, false, true}));
}

// The suffix is added only when the path has no dot, or completed when the dot is the last
// character. The last case shows that the whole path counts: the dot in "/x.y" leaves "index"
// without a suffix. Tests that browse to a bare name such as path("Docs") therefore rely on a
// temporary directory whose path has no dot.
TEST_F(IndexDialogs, BrowsedNamesAreCompletedToDatFiles)
{
    const struct
    {
        const char *chosen, *path;
    } cases[] = {{"/x/index", "/x/index.dat"},
                 {"/x/index.", "/x/index.dat"},
                 {"/x/index.dat", "/x/index.dat"},
                 {"/x/my.index.bak", "/x/my.index.bak"},
                 {"/x.y/index", "/x.y/index"}};
    for (const auto &c : cases)
        EXPECT_EQ(KXSelectIndex::completedIndexPath(c.chosen), QString(c.path)) << c.chosen;
}

// Nothing checked: the warning, the dialog stays open and nothing is written.
TEST_F(IndexDialogs, SelectionWarnsWhenNothingIsChecked)
{
    const IndexDataStorage one = makeIndex("one.dat", true);
    cmnt::saveWorkingIndices({one});

    KXSelectIndex dialog;
    dialog.list()->item(0)->setCheckState(Qt::Unchecked);
    dialog.show();
    // Has to exist before the call that raises the warning, since a modal box would otherwise wait
    // for a user. It records each box as its kind, a bar and the text.
    ModalAnswer answer;
    dialog.select_clicked(false);
    EXPECT_EQ(answer.boxes, QStringList({"Warning|Active indices list must be not empty."}));
    EXPECT_TRUE(dialog.isVisible());
    // Zero is also the value of QDialog::Rejected, so this check alone would not tell an open
    // dialog from a cancelled one. The visibility check before it does, and that in turn needs the
    // earlier show().
    EXPECT_EQ(dialog.result(), 0);
    const IndexDataBaseStorageList stored = cmnt::loadWorkingIndices();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].active) << "the stored list is unchanged";
}

// A list kept only under the legacy key is read as one active index; every Select writes
// the first active path back under that key.
TEST_F(IndexDialogs, SelectionRewritesTheLegacyKey)
{
    const IndexDataStorage old = makeIndex("old.dat", true);
    const IndexDataStorage other = makeIndex("other.dat", false);
    {
        // Only the legacy key is written, with no index list beside it, so the single row seen
        // below can come from nowhere else.
        SettingsPtr user = userSettings();
        user->setValue("indexpath/path", old.path);
        user->sync();
    }
    KXSelectIndex dialog;
    ASSERT_EQ(texts(dialog.list()), QStringList({old.path}));
    EXPECT_EQ(dialog.list()->item(0)->checkState(), Qt::Checked);
    ASSERT_NE(dialog.addIndexFile(other.path), nullptr);
    // The ticks are swapped so that the first active entry is the second row. Writing the first
    // row's path to the legacy key, whatever its state, would then fail the check on other.path.
    dialog.list()->item(0)->setCheckState(Qt::Unchecked);
    dialog.list()->item(1)->setCheckState(Qt::Checked);
    dialog.select_clicked(false);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(userSettings()->value("indexpath/path").toString(), other.path);
    const IndexDataBaseStorageList stored = cmnt::loadWorkingIndices();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].path, old.path);
    EXPECT_FALSE(stored[0].active) << "an unchecked index stays in the list";
    EXPECT_EQ(stored[0].id, old.id);
    EXPECT_TRUE(stored[1].active);

    // Listed again, unchecked, the next time; Cancel writes nothing.
    KXSelectIndex again;
    EXPECT_EQ(texts(again.list()), QStringList({old.path, other.path}));
    EXPECT_EQ(again.list()->item(0)->checkState(), Qt::Unchecked);
    again.list()->item(0)->setCheckState(Qt::Checked);
    again.cancel_clicked(false);
    EXPECT_EQ(again.result(), QDialog::Rejected);
    // The row was checked before Cancel, so a stored active flag here would mean that the
    // cancelled change had leaked into the settings.
    EXPECT_FALSE(cmnt::loadWorkingIndices()[0].active);
}

// Browse and the opening of the dialog read; only Select writes, and only what the user
// confirmed.
TEST_F(IndexDialogs, SelectionWritesNothingBeforeSelect)
{
    // The ASSERT macros return from the enclosing function, which here is only the lambda. Callers
    // wrap it in ASSERT_NO_FATAL_FAILURE so that a failed write also ends the test.
    auto write = [](const QString &file, const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // A file that cannot be opened reads as empty. As the expected contents are not empty, the
    // comparisons below also fail if a file has vanished.
    auto read = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // An index's settings still without an identifier, a binary file of another program
    // under the same extension, and a working index whose settings the user deleted.
    const QString plain = path("plain.dat");
    const QByteArray plainBytes = "[INDEX_VERSION]\nversion=1\n";
    ASSERT_NO_FATAL_FAILURE(write(plain, plainBytes));
    const QString binary = path("other.dat");
    QByteArray binaryBytes;
    // The cast keeps only the low byte, so the values wrap: i = 37 gives 259, stored as 3. As 7
    // and 256 share no factor, 600 steps run through every byte value, zero included, which no
    // text settings file would hold.
    for (int i = 0; i < 600; ++i)
        binaryBytes.append(char(i * 7));
    ASSERT_NO_FATAL_FAILURE(write(binary, binaryBytes));
    const IndexDataStorage gone = makeIndex("gone.dat", true);
    // makeIndex left a file on disk; removing it gives a working list that names a missing file
    // but still carries its identifier.
    ASSERT_TRUE(QFile::remove(gone.path));
    cmnt::saveWorkingIndices({gone});

    {
        // The dialog lives in its own block so that the files are compared after it has been
        // destroyed, which would also reveal a write made on the way out.
        KXSelectIndex dialog;
        dialog.show();
        EXPECT_EQ(texts(dialog.list()), QStringList({gone.path}));
        ASSERT_NE(dialog.addIndexFile(plain), nullptr);
        ASSERT_NE(dialog.addIndexFile(path("fresh")), nullptr) << "a new name is an index to be";
        ModalAnswer answer;
        EXPECT_EQ(dialog.addIndexFile(binary), nullptr);
        EXPECT_EQ(answer.boxes, QStringList({"Warning|" + binary + " is not an index settings file."}));
        // The three rows are the listed gone.dat, plain.dat and the completed fresh.dat; the
        // refused binary file has left no row behind.
        EXPECT_EQ(dialog.list()->count(), 3);
        dialog.cancel_clicked(false);
    }
    EXPECT_EQ(read(plain), plainBytes);
    EXPECT_EQ(read(binary), binaryBytes);
    EXPECT_FALSE(QFile::exists(path("fresh.dat")));
    EXPECT_FALSE(QFile::exists(gone.path)) << "opening the dialog recreates nothing";

    // Select: the browsed index is completed now; the listed one is kept as listed.
    KXSelectIndex dialog;
    // The cancelled dialog stored nothing, so this one starts again with gone.dat alone. That is
    // why two entries are expected after Select, and not three or four.
    QListWidgetItemIndex *added = dialog.addIndexFile(plain);
    ASSERT_NE(added, nullptr);
    added->setCheckState(Qt::Checked);
    dialog.select_clicked(false);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const IndexDataBaseStorageList stored = cmnt::loadWorkingIndices();
    ASSERT_EQ(stored.size(), 2);
    // The file of this entry no longer exists, so the identifier can only have been carried over
    // from the stored list.
    EXPECT_EQ(stored[0].id, gone.id);
    EXPECT_EQ(stored[1].path, plain);
    EXPECT_FALSE(stored[1].id.isNull());
    // The file started without an identifier and Select gave it one, so its contents must now
    // differ from what was written above.
    EXPECT_NE(read(plain), plainBytes);
    EXPECT_FALSE(QFile::exists(gone.path));
}

// ---------------------------------------------------------------- update list

TEST_F(IndexDialogs, UpdateListHandsOverTheTickedActiveIndexes)
{
    // The inactive entry sits between active ones so that dialog rows and working-list positions
    // differ: row 1 is b, although position 1 of the list is off. Unticking row 1 must therefore
    // leave a and c; using the row as a list position would give a wrong result.
    const IndexDataStorage a = makeIndex("a.dat", true);
    const IndexDataStorage off = makeIndex("off.dat", false);
    const IndexDataStorage b = makeIndex("b.dat", true);
    const IndexDataStorage c = makeIndex("c.dat", true);
    cmnt::saveWorkingIndices({a, off, b, c});

    {
        UpdateIndicesDialog dialog;
        EXPECT_EQ(texts(dialog.list()), QStringList({a.path, b.path, c.path}))
            << "inactive entries never appear";
        for (int i = 0; i < dialog.list()->count(); ++i)
            EXPECT_EQ(dialog.list()->item(i)->checkState(), Qt::Checked);
        dialog.list()->item(1)->setCheckState(Qt::Unchecked);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>("btUpdate")->click(); });
        EXPECT_EQ(dialog.exec(), 1);
        EXPECT_EQ(dialog.chosenIndices(), cmnt::IndexIdList({a.id, c.id}));
    }
    {
        UpdateIndicesDialog dialog;
        // Two rows are still ticked when Cancel is pressed, so the empty result shows that the
        // choice is taken over only on Update.
        dialog.list()->item(0)->setCheckState(Qt::Unchecked);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>("btCancel")->click(); });
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_TRUE(dialog.chosenIndices().isEmpty());
    }
    {
        UpdateIndicesDialog dialog;
        for (int i = 0; i < dialog.list()->count(); ++i)
            dialog.list()->item(i)->setCheckState(Qt::Unchecked);
        dialog.show();
        ModalAnswer answer;
        dialog.updateButtonClicked(false);
        EXPECT_EQ(answer.boxes, QStringList({"Warning|Indices for update list must be not empty."}));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.chosenIndices().isEmpty());
    }
}

// ---------------------------------------------------------------- indexing parameters

namespace {

// An index whose settings file lists three heavy files: the first and third to be
// indexed, the second skipped; limit 5, new heavy files indexed, warnings off.
struct HeavyIndex
{
    // Writes the list to the settings file straight away, so a test only has to construct this
    // before opening the dialog on the same path.
    explicit HeavyIndex(const QString &path) : path(path)
    {
        HeavyFiles files;
        files.add(fileLoc("/data/a.pdf"), HeavyFiles::IndexAnyway);
        files.add(fileLoc("/data/b.pdf"), HeavyFiles::Skip);
        files.add(fileLoc("/data/c.pdf"), HeavyFiles::IndexAnyway);
        files.setTimeLimit(5);
        files.setDefaultState(HeavyFiles::IndexAnyway);
        files.setAskUser(false);
        files.saveForIndex(path);
    }
    QString path;
    // A fixed identifier, so that a test can recognise it when it comes back with a received
    // message.
    cmnt::IndexId id{QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"))};
};

QString locText(const char *path)
{
    return QString::fromLatin1(path);
}

} // namespace

TEST_F(IndexDialogs, ParametersLoadTheIndexsHeavyFiles)
{
    HeavyIndex index(path("heavy.dat"));
    // The title is kept outside the dialog and has to be set before one is constructed. The
    // ampersand that marks a menu shortcut must not show up in the window title.
    setIndexingParamsTitle("Indexing &parameters");
    IndexingParams dialog(index.path, index.id);
    EXPECT_EQ(dialog.windowTitle(), "Indexing parameters");
    Ui::IndexingParams &f = dialog.form();
    ASSERT_EQ(texts(f.lstHeavyFiles),
              QStringList({locText("/data/a.pdf"), locText("/data/b.pdf"), locText("/data/c.pdf")}));
    EXPECT_EQ(f.lstHeavyFiles->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(f.lstHeavyFiles->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.leIndexingTimeLimit->text(), "5");
    // This box is checked when the default state is Skip, so IndexAnyway leaves it clear. The next
    // box is the inverse of askUser: warnings off means that it is checked.
    EXPECT_FALSE(f.chkSkipFiles->isChecked());
    EXPECT_TRUE(f.chkNoShowWarnDlg->isChecked());

    // An index without a list shows the defaults.
    IndexingParams empty(path("empty.dat"), cmnt::IndexId());
    EXPECT_EQ(empty.form().lstHeavyFiles->count(), 0);
    EXPECT_EQ(empty.form().leIndexingTimeLimit->text(), "2");
    EXPECT_TRUE(empty.form().chkSkipFiles->isChecked());
    EXPECT_FALSE(empty.form().chkNoShowWarnDlg->isChecked());
}

// The payload carries only changed entries with the three settings, then 19 after Clear
// or -1.
TEST_F(IndexDialogs, ParametersPayloadDecodes)
{
    HeavyIndex index(path("heavy.dat"));
    {
        IndexingParams dialog(index.path, index.id);
        // The payload is built directly from the dialog's current data, so its contents can be
        // checked without pressing OK or having an agent.
        const Decoded d = decode(IndexingParams::changePayload(dialog.heavyFiles(), dialog.isCleared()));
        EXPECT_TRUE(d.whole);
        EXPECT_TRUE(d.entries.isEmpty()) << "nothing changed";
        EXPECT_EQ(d.marker, -1);
        EXPECT_EQ(d.timeLimit, 5);
        EXPECT_EQ(d.defaultState, 1);
        EXPECT_FALSE(d.askUser);
    }
    {
        IndexingParams dialog(index.path, index.id);
        // Changes are measured against the state at opening, not against each click. Entry b goes
        // from skipped to indexed and back to skipped, so it is left out; a and c end up different
        // from how they started and are sent with state 2.
        dialog.btnSelectAll_onClicked();
        dialog.btnDeselectAll_onClicked();
        // The fixture starts with new files indexed and warnings off, so one click on each box
        // turns the default state from 1 to 2 and askUser from false to true.
        dialog.form().chkSkipFiles->click();
        dialog.form().chkNoShowWarnDlg->click();
        const Decoded d = decode(IndexingParams::changePayload(dialog.heavyFiles(), dialog.isCleared()));
        EXPECT_TRUE(d.whole);
        const QList<QPair<QString, int>> expected = {{locText("/data/a.pdf"), 2},
                                                     {locText("/data/c.pdf"), 2}};
        EXPECT_EQ(d.entries, expected) << "the entries checked when it opened, now skipped";
        EXPECT_EQ(d.marker, -1);
        EXPECT_EQ(d.defaultState, 2);
        EXPECT_TRUE(d.askUser);
    }
    {
        IndexingParams dialog(index.path, index.id);
        dialog.form().lstHeavyFiles->item(1)->setCheckState(Qt::Checked);
        const Decoded d = decode(IndexingParams::changePayload(dialog.heavyFiles(), dialog.isCleared()));
        EXPECT_EQ(d.entries, (QList<QPair<QString, int>>{{locText("/data/b.pdf"), 1}}));
    }
    {
        IndexingParams dialog(index.path, index.id);
        // Clear leaves no entries to send, so the entry list looks the same as when nothing was
        // changed. Only the marker, 19 instead of -1, tells the receiver that the list was
        // emptied.
        dialog.btnClear_onClicked();
        EXPECT_EQ(dialog.form().lstHeavyFiles->count(), 0);
        const Decoded d = decode(IndexingParams::changePayload(dialog.heavyFiles(), dialog.isCleared()));
        EXPECT_TRUE(d.whole);
        EXPECT_TRUE(d.entries.isEmpty());
        EXPECT_EQ(d.marker, 19);
    }
}

// Enter in the time-limit field takes the value and does not press OK.
TEST_F(IndexDialogs, EnterInTheTimeLimitFieldKeepsTheDialogOpen)
{
    HeavyIndex index(path("heavy.dat"));
    IndexingParams dialog(index.path, index.id);
    // These are filled in while exec() is running and checked after it has returned, when the
    // dialog's visibility could no longer be observed.
    bool stillOpen = false;
    qint16 limit = 0;
    QTimer::singleShot(0, &dialog, [&] {
        QLineEdit *field = dialog.form().leIndexingTimeLimit;
        field->setFocus();
        // With the old text selected, the typed digits replace it; otherwise they would be added
        // to the 5 already in the field.
        field->selectAll();
        QTest::keyClicks(field, "17");
        QTest::keyClick(field, Qt::Key_Return);
        // Lets any close request that the key press may have queued take effect before the
        // visibility is sampled.
        QApplication::processEvents();
        stillOpen = dialog.isVisible();
        limit = dialog.heavyFiles().timeLimit();
        // Out of range: the edit is not finished with it, the limit stays.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "99");
        // The keypad Enter has its own key code, so the test covers both keys that a line edit
        // treats as the end of an edit.
        QTest::keyClick(field, Qt::Key_Enter);
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(limit, 17);
    EXPECT_EQ(dialog.heavyFiles().timeLimit(), 17);
}

TEST_F(IndexDialogs, ClickingALabelTogglesItsBox)
{
    HeavyIndex index(path("heavy.dat"));
    IndexingParams dialog(index.path, index.id);
    dialog.show();
    Ui::IndexingParams &f = dialog.form();
    EXPECT_FALSE(f.chkSkipFiles->isChecked());
    // Two labels belong to the same box: a click on one turns it on and a click on the other turns
    // it off again. The state is also checked in heavyFiles(), because the label has to change the
    // data and not just the tick.
    QTest::mouseClick(f.lbSkipFiles2, Qt::LeftButton);
    EXPECT_TRUE(f.chkSkipFiles->isChecked());
    EXPECT_EQ(dialog.heavyFiles().defaultState(), 2);
    QTest::mouseClick(f.lbSkipFiles1, Qt::LeftButton);
    EXPECT_FALSE(f.chkSkipFiles->isChecked());
    EXPECT_TRUE(f.chkNoShowWarnDlg->isChecked());
    QTest::mouseClick(f.lbNoShowWarnDlg, Qt::LeftButton);
    EXPECT_FALSE(f.chkNoShowWarnDlg->isChecked());
    EXPECT_TRUE(dialog.heavyFiles().askUser());
}

// Without an agent OK stores the whole list; Set Default writes the user's defaults only.
TEST_F(IndexDialogs, ParametersWithoutAgentAreStoredInTheIndexFile)
{
    HeavyIndex index(path("heavy.dat"));
    // With an agent counted as running, OK would send the changes instead of storing them. Tests
    // that create the agent's mutex close it again for this reason.
    ASSERT_FALSE(snd::SenderAgent::isPeerStarted());
    {
        IndexingParams dialog(index.path, index.id);
        dialog.form().lstHeavyFiles->item(0)->setCheckState(Qt::Unchecked);
        // Setting the text from code does not emit editingFinished, so the dialog's own limit
        // stays at 5. Set Default takes the 9 from the field itself, which is why the user's
        // default and the index file differ below.
        dialog.form().leIndexingTimeLimit->setText("9");
        dialog.btnSetDefault_onClicked();
        dialog.btnOk_onClicked();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    HeavyFiles stored;
    stored.loadForIndex(index.path);
    ASSERT_EQ(stored.count(), 3);
    EXPECT_EQ(stored.stateOf(fileLoc("/data/a.pdf")), 2);
    EXPECT_EQ(stored.stateOf(fileLoc("/data/c.pdf")), 1);
    EXPECT_EQ(stored.timeLimit(), 5) << "the field's edit never finished";
    SettingsPtr user = userSettings();
    EXPECT_EQ(user->value("HEAVY_FILES_DEFAULT/timeout").toInt(), 9);
    EXPECT_EQ(user->value("HEAVY_FILES_DEFAULT/default_state").toInt(), 1);
    EXPECT_EQ(user->value("HEAVY_FILES_DEFAULT/show_dialog").toBool(), false);
    EXPECT_TRUE(user->contains("SIZE_POS/ip_geometry")) << "written when the dialog went";

    {
        IndexingParams dialog(index.path, index.id);
        dialog.btnClear_onClicked();
        dialog.btnOk_onClicked();
    }
    // The same object is loaded a second time, so the count also shows that loading replaces the
    // three earlier entries and does not add to them.
    stored.loadForIndex(index.path);
    EXPECT_EQ(stored.count(), 0);
}

TEST_F(IndexDialogs, StoredGeometryAtZeroCentresTheDialog)
{
    {
        SettingsPtr user = userSettings();
        // A stored position of 0,0 counts as no position: the size of 500 by 450 is kept, but the
        // dialog is placed in the middle of the screen.
        user->setValue("SIZE_POS/ip_geometry", QRect(0, 0, 500, 450));
        user->sync();
    }
    IndexingParams dialog(path("x.dat"), cmnt::IndexId());
    EXPECT_EQ(dialog.size(), QSize(500, 450));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The tolerance of two pixels, horizontal and vertical deviation added together, absorbs the
    // rounding of centres when sizes are even.
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 2);
}

// With the agent running, OK sends the changes through a real pipe receiver.
TEST_F(IndexDialogs, ParametersGoToTheRunningAgent)
{
    HeavyIndex index(path("heavy.dat"));
    // The receiver is obtained before the mutex announces an agent, so there is something to take
    // the message by the time OK sends it. The reference is given back at the end of the test.
    snd::ReceiverAgent *receiver = snd::ReceiverAgent::instanceRef();
    QList<QPair<cmnt::IndexId, QByteArray>> got;
    QObject::connect(receiver, &snd::ReceiverAgent::heavyFilesChanged, receiver,
                     [&got](cmnt::IndexId id, QByteArray bytes) {
                         got.append({id, bytes});
                     });
    NamedHandle started;
    // Holding this named mutex is what makes the dialog take the agent for running; no agent
    // process is involved.
    ASSERT_NE(started.createMutex(nullptr, false, snd::kAgentStartedMutex), nullptr);
    {
        IndexingParams dialog(index.path, index.id);
        dialog.form().lstHeavyFiles->item(1)->setCheckState(Qt::Checked);
        ModalAnswer answer;
        dialog.btnOk_onClicked();
        // An empty list means that sending succeeded, since a failed transfer raises a warning.
        EXPECT_TRUE(answer.boxes.isEmpty());
    }
    // The message arrives through the event loop, so it has to be pumped here. The loop ends with
    // the first message and gives up after 30 seconds, in which case the size check below fails.
    QDeadlineTimer deadline(30000);
    while (got.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].first, index.id);
    const Decoded d = decode(got[0].second);
    EXPECT_EQ(d.entries, (QList<QPair<QString, int>>{{locText("/data/b.pdf"), 1}}));
    EXPECT_EQ(d.marker, -1);
    HeavyFiles stored;
    stored.loadForIndex(index.path);
    // The file still holds the old state 2 although 1 was sent: on this path the dialog must not
    // write the file itself.
    EXPECT_EQ(stored.stateOf(fileLoc("/data/b.pdf")), 2) << "the agent saves its own list";
    started.close();
    snd::ReceiverAgent::releaseRef();
}

// The agent is said to run but takes nothing: the user is told, and the changes go into
// the index's file, where the agent reads them at its next start.
TEST_F(IndexDialogs, ParametersThatCannotBeSentAreSavedAndReported)
{
    HeavyIndex index(path("heavy.dat"));
    NamedHandle started;
    // Only the mutex exists and nothing is receiving, so the dialog takes the sending path and
    // then fails on it.
    ASSERT_NE(started.createMutex(nullptr, false, snd::kAgentStartedMutex), nullptr);
    {
        IndexingParams dialog(index.path, index.id);
        dialog.form().lstHeavyFiles->item(1)->setCheckState(Qt::Checked);
        dialog.show();
        ModalAnswer answer;
        dialog.btnOk_onClicked();
        ASSERT_EQ(answer.boxes.size(), 1);
        EXPECT_TRUE(answer.boxes[0].startsWith("Warning|The indexing agent could not be reached."))
            << answer.boxes[0].toStdString();
        // The failed transfer does not keep the dialog open, because the changes have been saved
        // in another way.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    HeavyFiles stored;
    stored.loadForIndex(index.path);
    // The opposite of the successful case: here the dialog writes the new state itself. The count
    // of 3 shows that the whole list was saved and not just the changed entry.
    EXPECT_EQ(stored.stateOf(fileLoc("/data/b.pdf")), 1);
    EXPECT_EQ(stored.count(), 3);
    started.close();
}
