// Result actions of the home panel: the path of a location, the checks and codes before a
// file or folder is handed to the desktop, and the panel's open, open-folder, preview and
// print actions. A URL handler stands in for the desktop and records what would open.
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/preview/kxpreviewdialog.h"
#include "gui/results/resultactions.h"

#include "core/rdstorage.h"
#include "search/resultviews.h"
#include "search/searchengine.h"
#include "tests/common/testutil.h"
#include "tests/gui/guifixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWaitCondition>
#include <QDeadlineTimer>

#include <memory>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using resultactions::locationFilePath;
using resultactions::shellExecute;

namespace {

// QDesktopServices calls its handler by method name through the meta-object, which is why this
// needs Q_OBJECT, a slot, and the moc file included at the end.
class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    // Desktop names this slot in a string: a rename here would compile and fail only when a URL is
    // opened.
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

// The desktop as the tests see it: file URLs are recorded, and the default program of
// every type is what the case sets.
class Desktop
{
public:
    // Handler and lookup are both global to the process, so a test keeps one Desktop alive for as
    // long as it opens anything, and two at once would replace each other's settings.
    explicit Desktop(const QString &program = QStringLiteral("viewer.desktop"))
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        setProgram(program);
    }
    // Takes back both global settings. The lookup set by setProgram captures this object and must
    // not stay installed after it.
    ~Desktop()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        resultactions::setDefaultProgramLookup({});
    }
    // The lookup runs on the opening's worker thread.
    void setProgram(const QString &program)
    {
        // Each call replaces the lookup, with its own copy of the answer, while the recorded types
        // go on adding up over the calls.
        resultactions::setDefaultProgramLookup([this, program](const QString &type) {
            // Two openings have a worker each and may ask at the same moment, so the list is
            // appended to under the lock.
            QMutexLocker lock(&typesLock);
            types << type;
            return program;
        });
    }
    // An opener that refuses: the handler names no method it has.
    void refuse() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "noSuchMethod"); }

    UrlRecorder recorder;
    QMutex typesLock;
    QStringList types;
};

// Records and closes the modal boxes that come up.
class BoxRecorder
{
public:
    // A modal box blocks its caller in a nested event loop, where timers still fire. Every 20 ms
    // the timer looks for such a window and closes it, so the blocked call returns and the test
    // goes on.
    BoxRecorder()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                // The three lists run in parallel: entry i of each is about the same box.
                boxes << QStringList{box->windowTitle(), box->text()};
                icons << box->icon();
                defaults << (static_cast<QAbstractButton *>(box->defaultButton()) == box->button(QMessageBox::Ok));
            }
            // Any modal widget is closed, though only message boxes are recorded, so an unexpected
            // dialog cannot block the test.
            w->close();
        });
        timer_.start(20);
    }
    QList<QStringList> boxes;
    QList<QMessageBox::Icon> icons;
    QList<bool> defaults;

private:
    // Declared last and so destroyed first: its callback writes to the lists above.
    QTimer timer_;
};

// f's answer as an unprivileged user: in a child process that drops root first.
int asUnprivilegedUser(const std::function<int()> &f)
{
    // Without root the file permissions already bind this process, and f can run in place.
    if (getuid() != 0)
        return f();
    // Root given up cannot be taken back, so it is dropped in a child and the test process keeps
    // its rights.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user is changed, the process no longer has the right to
        // change its group. 200 reports a failed drop, so that f is not run as root by mistake.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(200);
        // _exit leaves out the exit handlers and the buffered output copied from the parent. The
        // answer travels as an exit status, which holds 0 to 255 only, so f has to return a small
        // code.
        _exit(f());
    }
    int status = 0;
    // A failed fork or wait, or a child ended by a signal, gives -1, which an exit status cannot
    // be.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), path);
    return loc;
}

// The location is taken by value, so the caller's own stays without the added hop.
vfs::VFSLoc withHop(vfs::VFSLoc loc, const char *scheme, const char *id)
{
    loc.append(vfs::VFSLocElement(scheme, id));
    return loc;
}

} // namespace

// A location has a path only if all its elements lie in the file system: one hop into an archive
// or a mail empties the result, and the container's path is not given in its place. For "wa" the
// first element must be a full path: "/home/u/Documents" works, the bare "Documents" does not.
TEST(ResultActions, LocationFilePath)
{
    vfs::VFSLoc wa(QStringLiteral("wa"), QString());
    wa.append(vfs::VFSLocElement(QByteArray(), "/home/u/Documents"));
    wa.append(vfs::VFSLocElement(QByteArray(), "plan.odt"));
    vfs::VFSLoc waBare(QStringLiteral("wa"), QString());
    waBare.append(vfs::VFSLocElement(QByteArray(), "Documents"));
    waBare.append(vfs::VFSLocElement(QByteArray(), "plan.odt"));
    vfs::VFSLoc share;
    share.setPath(QStringLiteral("unc"), QStringLiteral("//srv/share/dir/a.txt"));
    vfs::VFSLoc stick(QStringLiteral("file"), QString());
    // The medium is named by its serial in decimal, here 2882400001. That is above the signed
    // 32-bit maximum of 2147483647, so the row also shows that the number is read as unsigned.
    stick.append(vfs::VFSLocElement(QByteArray(), QByteArray::number(0xABCDEF01u)));
    stick.append(vfs::VFSLocElement(QByteArray(), "dir"));
    stick.append(vfs::VFSLocElement(QByteArray(), "a.txt"));
    // Links the serial to a mount folder, which then takes the place of the first element: serial,
    // "dir", "a.txt" becomes "/media/u/STICK/dir/a.txt".
    RdStorage::instance().addDrive(QStringLiteral("/media/u/STICK"), 0xABCDEF01u);

    const struct
    {
        const char *what;
        vfs::VFSLoc location;
        const char *path;
    } cases[] = {
        {"plain file", fileLoc("/home/u/a.txt"), "/home/u/a.txt"},
        {"folder", fileLoc("/home/u/docs"), "/home/u/docs"},
        {"archive entry", withHop(fileLoc("/home/u/a.zip"), "7zip", "inner.txt"), ""},
        {"mail attachment", withHop(fileLoc("/home/u/Inbox"), "mailattachment", "1"), ""},
        {"personal documents", wa, "/home/u/Documents/plan.odt"},
        {"personal folder by bare name", waBare, ""},
        {"network share", share, "//srv/share/dir/a.txt"},
        {"removable medium by serial", stick, "/media/u/STICK/dir/a.txt"},
        {"other plug-in", vfs::VFSLoc(QStringLiteral("lotusNotes"), QStringLiteral("mail.nsf")), ""},
        {"empty", vfs::VFSLoc(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(locationFilePath(c.location), QString::fromUtf8(c.path)) << c.what;

    // RdStorage is shared by the whole process, so the removal also keeps the drive out of later
    // tests.
    RdStorage::instance().removeDrive(QStringLiteral("/media/u/STICK"));
    EXPECT_EQ(locationFilePath(stick), "") << "a medium that is not mounted has no path";
}

// Calls shellExecute directly, so each code is there on return and no waiting is needed. A missing
// last part gives FileNotFound, a missing folder above it PathNotFound.
TEST(ResultActions, CodesFoundBeforeOpening)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testutil::writeFile(dir.path() + "/note.txt", "text"));
    Desktop desktop;

    const struct
    {
        const char *what;
        QString path;
        int code;
    } cases[] = {
        {"a file", dir.path() + "/note.txt", resultactions::Opened},
        {"a folder", dir.path(), resultactions::Opened},
        {"no such file", dir.path() + "/gone.txt", resultactions::FileNotFound},
        {"no such folder", dir.path() + "/gone/note.txt", resultactions::PathNotFound},
        {"a relative path", QStringLiteral("note.txt"), resultactions::FileNotFound},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shellExecute(c.path), c.code) << c.what;
    ASSERT_EQ(desktop.recorder.opened.size(), 2);
    EXPECT_EQ(desktop.recorder.opened.at(0), QUrl::fromLocalFile(dir.path() + "/note.txt"));
    EXPECT_EQ(desktop.recorder.opened.at(1), QUrl::fromLocalFile(dir.path()));
    // Two types for five paths: the three that fail are turned away before the lookup is asked.
    EXPECT_EQ(desktop.types, (QStringList{"text/plain", "inode/directory"}));

    // No read access: for another user when the tests run as root, who reads everything;
    // in a folder that user can reach.
    QTemporaryDir shared(QStringLiteral("/tmp/trx-access-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    // A QTemporaryDir is open to its owner alone. Without these rights the other user would be
    // stopped at the outer folder, and the two entries inside would not be what is tested.
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(testutil::writeFile(shared.path() + "/secret.txt", "text"));
    ASSERT_TRUE(QFile::setPermissions(shared.path() + "/secret.txt", QFile::WriteOwner));
    ASSERT_TRUE(QDir().mkpath(shared.path() + "/closed"));
    // The owner keeps reading and loses only the right to enter. When the tests do not run as root
    // this row therefore shows that a folder which can be read but not entered is denied too.
    ASSERT_TRUE(QFile::setPermissions(shared.path() + "/closed", QFile::ReadOwner | QFile::WriteOwner));
    for (const QString &closed : {shared.path() + "/secret.txt", shared.path() + "/closed"})
        EXPECT_EQ(asUnprivilegedUser([&] { return shellExecute(closed); }), resultactions::AccessDenied)
            << closed.toStdString();

    desktop.setProgram(QStringLiteral("")); // xdg-mime names no program for the type
    EXPECT_EQ(shellExecute(dir.path() + "/note.txt"), resultactions::NoAssociation);
    desktop.setProgram(QString()); // no xdg-mime: the opener is asked anyway
    EXPECT_EQ(shellExecute(dir.path() + "/note.txt"), resultactions::Opened);
    desktop.refuse();
    EXPECT_EQ(shellExecute(dir.path() + "/note.txt"), resultactions::OpenFailed);
    // Two from the table and one from the second call above; the calls that ended in a code other
    // than Opened handed nothing on.
    EXPECT_EQ(desktop.recorder.opened.size(), 3);
    QFile::setPermissions(shared.path() + "/closed", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The codes are given as plain numbers, so a changed value is noticed here. 2 and 3 share a text
// although shellExecute tells them apart, as do 27 and 31; 0 and 8 show the text for codes without
// one of their own.
TEST(ResultActions, MessagesOfTheCodes)
{
    const QString association = "There is no application associated with the given file name extension\n"
                                "or the file name association is incomplete or invalid.";
    const struct
    {
        int code;
        QString message;
    } cases[] = {
        {2, "File not found."},  {3, "File not found."}, {5, "Access denied."}, {27, association},
        {31, association},       {0, "Failed."},         {8, "Failed."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resultactions::shellErrorMessage(c.code), c.message) << c.code;
}

namespace {

// Starts each test with one indexed document, docs/report.txt, and a fresh panel, so a search for
// one of its words has exactly one hit.
class ResultPanelTest : public HomePanelFixture
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves only the function it stands in. The wrapper makes SetUp stop as
        // well, instead of going on without a base or an index.
        ASSERT_NO_FATAL_FAILURE(HomePanelFixture::SetUp());
        ASSERT_TRUE(testutil::writeFile(path("docs/report.txt"), "quarterly figures"));
        ASSERT_NO_FATAL_FAILURE(indexIntoPool(path("docs")));
        makePanel(path("data"));
    }
    // Made by hand rather than by a search, so the actions can be given locations that are in no
    // index, such as missing files and archive entries.
    static QKXSearchEngineResult result(const vfs::VFSLoc &location)
    {
        return QKXSearchEngineResult(location, QStringLiteral("text/plain"), 17, 0, 100.0, false,
                                     SearchSnippet(), true);
    }
    // Two preview windows of the report, opened by the panel's action.
    QList<KXPreviewDialog *> openTwoPreviews()
    {
        const QKXSearchEngineResult r = result(fileLoc(path("docs/report.txt")));
        // The same result twice on purpose: each call opens a window of its own and does not bring
        // the first one back.
        panel_->result_action("previewastext", r);
        panel_->result_action("previewastext", r);
        EXPECT_EQ(panel_->openDialogCount(), 2);
        return panel_->findChildren<KXPreviewDialog *>();
    }
    // A real search for the report, its hit made the file page's current row.
    void chooseReportOnFilePage()
    {
        panel_->comboSearch()->setEditText("quarterly");
        panel_->m_buttonSearch_clicked(false, panel_->buttonSearch());
        // At most 1200 turns of 50 ms, one minute, and the events are handled meanwhile.
        for (int i = 0; i < 1200 && engine_->isSearching(); ++i)
            QTest::qWait(50);
        QTest::qWait(100);
        auto *page = qobject_cast<QKXContentPageSearchEngineTableResult *>(panel_->contentPages().at(0));
        ASSERT_TRUE(page && page->resultView());
        QAbstractItemModel *model = page->resultView()->model();
        ASSERT_EQ(model->rowCount(), 1);
        page->resultView()->setCurrentIndex(model->index(0, 0));
        ASSERT_FALSE(page->currentResult().isNull());
    }
};

} // namespace

TEST_F(ResultPanelTest, OpenAndOpenFolderHandTheFileURLOn)
{
    Desktop desktop;
    BoxRecorder boxes;
    const vfs::VFSLoc report = fileLoc(path("docs/report.txt"));
    panel_->result_action("open", result(report));
    panel_->result_action("openfolder", result(report));
    panel_->result_action("Open", result(report)); // names compare exactly
    panel_->result_action("print", result(report));
    ASSERT_TRUE(testutil::waitUntil([&] { return desktop.recorder.opened.size() >= 2; }, 30000));
    // Time for a third URL to arrive, should "Open" or "print" have started an opening: the wait
    // above ends as soon as two are there.
    QTest::qWait(100);
    ASSERT_EQ(desktop.recorder.opened.size(), 2);
    // Each is checked on a worker of its own: either may come first.
    EXPECT_TRUE(desktop.recorder.opened.contains(QUrl::fromLocalFile(path("docs/report.txt"))));
    EXPECT_TRUE(desktop.recorder.opened.contains(QUrl::fromLocalFile(path("docs"))));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(ResultPanelTest, NothingHappensWhereNoFileIs)
{
    Desktop desktop;
    BoxRecorder boxes;
    // Inside an archive: neither the entry nor the archive opens.
    ASSERT_TRUE(testutil::writeFile(path("docs/a.zip"), "PK"));
    const vfs::VFSLoc entry = withHop(fileLoc(path("docs/a.zip")), "7zip", "inner.txt");
    panel_->result_action("open", result(entry));
    panel_->result_action("openfolder", result(entry));
    // A file that is gone, a folder that is gone, a null result.
    panel_->result_action("open", result(fileLoc(path("docs/gone.txt"))));
    panel_->result_action("openfolder", result(fileLoc(path("gone/report.txt"))));
    panel_->result_action("open", QKXSearchEngineResult());
    panel_->result_action("openfolder", QKXSearchEngineResult());
    panel_->result_action("previewastext", QKXSearchEngineResult());
    // The preview button while the mail page is shown.
    chooseReportOnFilePage();
    // The file page keeps its chosen row behind the mail page. The button goes by the page that is
    // shown, so that row must not open.
    panel_->setCurrentPage(1);
    panel_->m_buttonPreview_clicked(false, panel_->buttonPreview());
    // Openings finish on workers, so a wrong one would show up only after a while; checking at
    // once would prove nothing.
    QTest::qWait(300);
    EXPECT_TRUE(desktop.recorder.opened.isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(panel_->openDialogCount(), 0);

    panel_->setCurrentPage(0);
    // Showing the page again fills it from the engine's results: the row is chosen anew.
    chooseReportOnFilePage();
    // The counterpart of the silent click above: with the file page shown, the same button and row
    // do open the file.
    panel_->m_buttonPreview_clicked(false, panel_->buttonPreview());
    ASSERT_TRUE(testutil::waitUntil([&] { return !desktop.recorder.opened.isEmpty(); }, 30000));
    ASSERT_EQ(desktop.recorder.opened.size(), 1) << "the preview button opens the file page's current row";
    EXPECT_EQ(desktop.recorder.opened.at(0), QUrl::fromLocalFile(path("docs/report.txt")));
}

TEST_F(ResultPanelTest, AFailureShowsItsMessage)
{
    Desktop desktop(QStringLiteral("")); // no default program for the type
    BoxRecorder boxes;
    panel_->result_action("open", result(fileLoc(path("docs/report.txt"))));
    // The first opening has to be finished before the desktop is changed below, or its worker
    // could meet the new settings and fail with the other message.
    ASSERT_TRUE(testutil::waitUntil([&] { return boxes.boxes.size() == 1; }, 30000));
    desktop.setProgram(QStringLiteral("viewer.desktop"));
    desktop.refuse();
    panel_->result_action("openfolder", result(fileLoc(path("docs/report.txt"))));
    ASSERT_TRUE(testutil::waitUntil([&] { return boxes.boxes.size() == 2; }, 30000));
    EXPECT_EQ(boxes.boxes.at(0), (QStringList{"Preview error", resultactions::shellErrorMessage(31)}));
    EXPECT_EQ(boxes.boxes.at(1), (QStringList{"Open directory error", "Failed."}));
    EXPECT_EQ(boxes.icons, (QList<QMessageBox::Icon>{QMessageBox::Critical, QMessageBox::Critical}));
    EXPECT_EQ(boxes.defaults, (QList<bool>{true, true}));
    EXPECT_TRUE(desktop.recorder.opened.isEmpty());
}

TEST_F(ResultPanelTest, OpenAsksTheDesktopOffTheWindowsThread)
{
    // A type lookup (xdg-mime) that hangs until the test lets it go.
    Desktop desktop;
    BoxRecorder boxes;
    QMutex lock;
    QWaitCondition released;
    bool go = false;
    // Counted on the workers and read on the test's thread, hence atomic.
    QAtomicInt asked = 0;
    QAtomicInt answered = 0;
    // Takes the place of the lookup set by Desktop. It counts the call before it waits, and the
    // wait gives the mutex up, so both workers can hang here together while the test can still
    // take the lock to let them go. After a minute it gives up by itself.
    resultactions::setDefaultProgramLookup([&](const QString &) {
        asked.fetchAndAddOrdered(1);
        QMutexLocker l(&lock);
        QDeadlineTimer limit(60000);
        while (!go && released.wait(&lock, limit))
            ;
        answered.fetchAndAddOrdered(1);
        return QStringLiteral("viewer.desktop");
    });
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(50);

    const vfs::VFSLoc report = fileLoc(path("docs/report.txt"));
    panel_->result_action("open", result(report));
    panel_->result_action("openfolder", result(report));
    ASSERT_TRUE(testutil::waitUntil([&] { return asked.loadAcquire() == 2; }, 30000))
        << "both lookups run at once, neither behind the other";
    // Three more beats of 50 ms must come after both lookups are known to hang; beats from before
    // that do not count.
    const int before = ticks;
    EXPECT_TRUE(testutil::waitUntil([&] { return ticks >= before + 3; }, 30000))
        << "the event loop turns while the lookups hang";
    EXPECT_TRUE(desktop.recorder.opened.isEmpty());
    {
        // Set under the lock, so that no worker can check the flag, find it false, and miss the
        // wake-up before it starts to wait.
        QMutexLocker l(&lock);
        go = true;
        released.wakeAll();
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return desktop.recorder.opened.size() == 2; }, 30000));
    EXPECT_TRUE(desktop.recorder.opened.contains(QUrl::fromLocalFile(path("docs/report.txt"))));
    EXPECT_TRUE(desktop.recorder.opened.contains(QUrl::fromLocalFile(path("docs"))));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // A panel that goes while a lookup hangs is never called back.
    go = false;
    asked = 0;
    panel_->result_action("open", result(report));
    ASSERT_TRUE(testutil::waitUntil([&] { return asked.loadAcquire() == 1; }, 30000));
    // The panel goes while its worker still hangs: the lookup is let go only after this returns.
    panel_.reset();
    {
        QMutexLocker l(&lock);
        go = true;
        released.wakeAll();
    }
    // This counter was not reset as the other was: two answers from the first part and one from
    // this.
    ASSERT_TRUE(testutil::waitUntil([&] { return answered.loadAcquire() == 3; }, 30000));
    QTest::qWait(200);
    EXPECT_EQ(desktop.recorder.opened.size(), 2);
    // The lookup refers to the mutex, the condition and the flag of this test. Desktop's
    // destructor would clear it too late: declared first, it is destroyed after them.
    resultactions::setDefaultProgramLookup({});
}

TEST_F(ResultPanelTest, PreviewWindowsAreModelessAndGoWithThePanel)
{
    BoxRecorder boxes;
    QList<KXPreviewDialog *> windows = openTwoPreviews();
    ASSERT_EQ(windows.size(), 2);
    for (KXPreviewDialog *w : windows) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->isModal());
        EXPECT_TRUE(w->isWindow());
    }
    // Only the first window's text is waited for; the other may still be loading when the panel
    // closes.
    ASSERT_TRUE(windows.first()->waitForWholeText(30000));
    delete windows.takeFirst();
    EXPECT_EQ(panel_->openDialogCount(), 1);
    // Turns null when the window is deleted. It is read right after close() with no turn of the
    // event loop between, so a deferred deletion would not pass.
    QPointer<KXPreviewDialog> last = windows.first();
    panel_->close();
    EXPECT_TRUE(last.isNull()) << "closing the panel deletes the windows still open";
    EXPECT_EQ(panel_->openDialogCount(), 0);
}

TEST_F(ResultPanelTest, PreviewWindowsStillOpenGoWithAPanelDeletedUnclosed)
{
    // As when the program ends without closing its window first.
    BoxRecorder boxes;
    // Guarded pointers, because plain ones could not tell after the reset whether the windows are
    // gone.
    QList<QPointer<KXPreviewDialog>> windows;
    for (KXPreviewDialog *w : openTwoPreviews())
        windows << w;
    ASSERT_EQ(windows.size(), 2);
    panel_.reset();
    for (const QPointer<KXPreviewDialog> &w : windows)
        EXPECT_TRUE(w.isNull());
}

TEST_F(ResultPanelTest, PrintGoesThroughAPreviewWindowOfTheCurrentRow)
{
    // Records the class of each modal window and closes it (the print dialog cancelled).
    QStringList modals;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            modals << w->metaObject()->className();
            w->close();
        }
    });
    poll.start(5);
    panel_->m_buttonPrint_clicked(false, panel_->buttonPrint()); // no current row: nothing
    QTest::qWait(100);
    EXPECT_TRUE(modals.isEmpty());
    chooseReportOnFilePage();
    // Had the click itself run the dialog, the timer would have recorded it in the dialog's own
    // event loop, and the list would not be empty on return.
    panel_->m_buttonPrint_clicked(false, panel_->buttonPrint());
    // The print waits for the text in the event loop, not in the click.
    EXPECT_TRUE(modals.isEmpty());
    ASSERT_TRUE(testutil::waitUntil([&] { return !modals.isEmpty(); }, 30000));
    EXPECT_EQ(modals, QStringList{"QPrintDialog"}) << "the print dialog came up for the text";
    // Closing the dialog cancels the print, and the preview window must go in that case too. It
    // may need further turns of the event loop, hence the wait.
    EXPECT_TRUE(testutil::waitUntil([&] { return panel_->findChildren<KXPreviewDialog *>().isEmpty(); }, 10000))
        << "the window lives only for the print";
    EXPECT_EQ(panel_->openDialogCount(), 0);
}

#include "test_resultactions.moc"
