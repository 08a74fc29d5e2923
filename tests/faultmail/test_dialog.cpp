/*
 * Drives the crash-report dialog through its widgets and checks what it lists, sends, saves and
 * deletes. In all but the last test, CrashSetup puts a pair of crash files and a settings file
 * into temporary folders, and the dialog is built from file names and the path of that settings
 * file. Where a test sends, a capture server or a closed port takes the other end, and a
 * BoxCatcher must be alive by then, because the result box waits for an OK that only its timer
 * gives. Afterwards the tests compare the box, the widgets, the files on disk and the received
 * bytes.
 */
#include "faultmail/faultmail.h"
#include "tests/common/testutil.h"
#include "tests/faultmail/fmtest.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

const char *const kConnectFailed = "Could not connect to server. Please try again later.";
const char *const kSent = "The data was successfully sent!";

// The dialog with the folder chooser answered by the test.
class TestDialog : public faultmail
{
public:
    using faultmail::faultmail;
    // Stays empty unless a test sets it, and an empty answer counts as a cancelled choice.
    QString saveFolder;
    int chooserCalls = 0;

protected:
    QString chooseSaveFolder() override
    {
        ++chooserCalls;
        return saveFolder;
    }
};

// Answers the result box with OK and remembers what it showed.
struct BoxCatcher
{
    QTimer timer;
    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    // Runs after the fields above are filled and before OK is clicked, so a test can look at files
    // and widgets while the dialog is still held up by the box.
    std::function<void()> whileShown;

    BoxCatcher()
    {
        // The modal box runs its own event loop, which keeps this timer firing although the code
        // that opened the box is blocked. Ticks without a message box in front do nothing.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++count;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            format = box->textFormat();
            if (whileShown)
                whileShown();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start(10);
    }
};

// A settings file and a private crash folder named through %TMPDIR%, with one crash's two files.
struct CrashSetup
{
    QTemporaryDir dir;
    QTemporaryDir crash;
    // The initializers run in declaration order, and the paths are built from dir, crash, guid and
    // the two names, so those members must stay above their users.
    QString ini = dir.filePath("faultmail.ini");
    QString guid = fmtest::newGuid();
    QString dmpName = guid + ".dmp";
    QString errName = guid + ".err";
    QString dmp = crash.path() + "/" + dmpName;
    QString err = crash.path() + "/" + errName;

    // Only the last part of the crash folder's path is stored after %TMPDIR%, so the setting leads
    // back to the folder only if TMPDIR names its parent. For a folder /tmp/abc the value is
    // %TMPDIR%/abc.
    CrashSetup(const QByteArray &dmpData = "MDMP crash record", const QByteArray &errData = "Unknown error")
    {
        set("FAULTMAIL/crash_dir", "%TMPDIR%/" + QFileInfo(crash.path()).fileName());
        testutil::writeFile(dmp, dmpData);
        testutil::writeFile(err, errData);
    }
    void set(const QString &key, const QVariant &value)
    {
        // The QSettings object lives only for this call, and its destructor writes the change out,
        // so the value is in the file before the dialog looks for it.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(key, value);
    }
    void server(quint16 port)
    {
        set("CONNECTION_SETTINGS/host_name", "127.0.0.1");
        set("CONNECTION_SETTINGS/port", port);
    }
};

// Finds a widget by object name and type at any depth. A miss is recorded under its name but null
// is still returned, so callers must ask for widgets that exist.
template <class T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Clicks Send and waits until a new box has been answered and the dialog is idle again. The count
// is compared with its value before the click because one BoxCatcher serves several sends: for a
// second send it must rise from 1 to 2.
bool sendAndAnswer(faultmail &dlg, BoxCatcher &box)
{
    const int before = box.count;
    child<QPushButton>(dlg, "btnSend")->click();
    return fmtest::waitUntil([&] { return box.count > before && !dlg.isSending(); });
}

} // namespace

TEST(Dialog, ListsTheNamedCrashFilesInArgumentOrder)
{
    CrashSetup s;
    // The crash folder lies directly in the temporary folder, so ../secret.dmp names a file that
    // does exist. It is left out for where it lies, not for being missing.
    ASSERT_TRUE(testutil::writeFile(QDir::tempPath() + "/secret.dmp", "secret"));
    // The link has a well-formed crash-file name and a readable target, which leaves being a link
    // as the reason to drop it.
    const QString linkName = fmtest::newGuid() + ".dmp";
    ASSERT_TRUE(QFile::link(QDir::tempPath() + "/secret.dmp", s.crash.path() + "/" + linkName));

    TestDialog dlg({s.errName, fmtest::newGuid() + ".dmp", "../secret.dmp", linkName, s.dmpName, s.errName},
                   s.ini);
    // Missing, outside and linked files are left out without a message; duplicates stay.
    EXPECT_EQ(dlg.reportFiles(), QStringList({s.err, s.dmp, s.err}));
    EXPECT_EQ(dlg.sender().fileList(), dlg.reportFiles());
    EXPECT_EQ(child<QTextEdit>(dlg, "txtReportFiles")->toPlainText(), s.err + "\n" + s.dmp + "\n" + s.err);
    EXPECT_TRUE(child<QPushButton>(dlg, "btnSend")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dlg, "btnSave")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dlg, "btnExit")->isEnabled());
    EXPECT_TRUE(child<QLabel>(dlg, "label")->text().isEmpty());
    EXPECT_TRUE(child<QProgressBar>(dlg, "prBarStatus")->isHidden());
    EXPECT_EQ(dlg.windowTitle(), "Error reporting");
    EXPECT_EQ(dlg.size(), QSize(610, 314));
}

TEST(Dialog, WithoutReportFilesOnlyCloseIsLeft)
{
    CrashSetup s;
    s.set("FAULTMAIL/caption", "<b>Sorry</b>");
    // No arguments at all and a well-formed name without a file must both end in an empty list.
    for (const QStringList &args : {QStringList(), QStringList({fmtest::newGuid() + ".err"})}) {
        TestDialog dlg(args, s.ini);
        EXPECT_TRUE(dlg.reportFiles().isEmpty());
        EXPECT_FALSE(child<QPushButton>(dlg, "btnSend")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(dlg, "btnSave")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(dlg, "btnExit")->isEnabled());
        EXPECT_EQ(child<QLabel>(dlg, "label")->text(), "<b>Sorry</b>");
    }
}

TEST(Dialog, SuccessfulSendDeletesTheFilesAfterwardsAndClosesWhenAsked)
{
    fmtest::CaptureServer server;
    CrashSetup s;
    s.server(server.port());
    s.set("AUTO_EXECUTED/close", 1);
    QTemporaryDir saveDir;
    // Save later has to replace this older file of the same name.
    ASSERT_TRUE(testutil::writeFile(saveDir.filePath(s.dmpName), "old copy"));

    TestDialog dlg({s.dmpName, s.errName}, s.ini);
    dlg.saveFolder = saveDir.path();
    dlg.show();
    child<QTextEdit>(dlg, "txtComments")->setPlainText("It crashed\nwhile indexing.");
    child<QLineEdit>(dlg, "leMail")->setText("me@example.org");
    BoxCatcher box;
    bool filesDuringBox = false;
    // Records that both files still exist while the success box is up, which places their deletion
    // after it.
    box.whileShown = [&] { filesDuringBox = QFile::exists(s.dmp) && QFile::exists(s.err); };

    // The click only starts the sending. The checks that follow run before the test waits on the
    // event loop, so they see the dialog in its connecting state.
    child<QPushButton>(dlg, "btnSend")->click();
    // Sending: the inputs and Close are locked, Save is not, and closing is refused.
    EXPECT_TRUE(dlg.isSending());
    EXPECT_FALSE(child<QPushButton>(dlg, "btnSend")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dlg, "btnExit")->isEnabled());
    EXPECT_FALSE(child<QTextEdit>(dlg, "txtComments")->isEnabled());
    EXPECT_FALSE(child<QTextEdit>(dlg, "txtReportFiles")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dlg, "leMail")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dlg, "btnSave")->isEnabled());
    EXPECT_TRUE(child<QProgressBar>(dlg, "prBarStatus")->isVisible());
    EXPECT_EQ(child<QLabel>(dlg, "lbStatus")->text(), "Connecting to server ...");
    QTest::keyClick(&dlg, Qt::Key_Escape);
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    child<QPushButton>(dlg, "btnSave")->click();
    EXPECT_EQ(testutil::readFile(saveDir.filePath(s.dmpName)), QByteArray("MDMP crash record"));
    EXPECT_EQ(testutil::readFile(saveDir.filePath(s.errName)), QByteArray("Unknown error"));

    // The dialog must go away without a further click, because AUTO_EXECUTED/close is 1.
    ASSERT_TRUE(fmtest::waitUntil([&] { return box.count == 1 && !dlg.isVisible(); }));
    EXPECT_EQ(box.title, "Error reporting");
    EXPECT_EQ(box.text, kSent);
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_TRUE(filesDuringBox);
    EXPECT_FALSE(QFile::exists(s.dmp));
    EXPECT_FALSE(QFile::exists(s.err));
    EXPECT_TRUE(QFile::exists(saveDir.filePath(s.dmpName)));

    // The dialog can finish before the server has read everything. The connection count is needed
    // as well, since allClosed() is also true while there are no connections.
    ASSERT_TRUE(fmtest::waitUntil([&] { return server.connections() == 1 && server.allClosed(); }));
    const fmtest::Report r = fmtest::parseReport(server.data());
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.names, QStringList({s.dmpName, s.errName}));
    EXPECT_EQ(r.contents, QList<QByteArray>({"MDMP crash record", "Unknown error"}));
    EXPECT_EQ(r.email, "me@example.org");
    EXPECT_EQ(r.comments, "It crashed\nwhile indexing.");
}

TEST(Dialog, FailedSendKeepsTheFilesAndTheDialog)
{
    fmtest::CaptureServer server;
    CrashSetup s;
    s.server(fmtest::closedPort());
    // Closing is requested here too, so that the dialog staying open shows that a failure
    // overrides the setting.
    s.set("AUTO_EXECUTED/close", 1);
    TestDialog dlg({s.dmpName, s.errName}, s.ini);
    dlg.show();
    BoxCatcher box;

    ASSERT_TRUE(sendAndAnswer(dlg, box));
    EXPECT_EQ(box.text, kConnectFailed);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(QFile::exists(s.dmp));
    EXPECT_TRUE(QFile::exists(s.err));
    // Gives a close that was only queued the chance to run before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(child<QPushButton>(dlg, "btnSend")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dlg, "btnExit")->isEnabled());
    EXPECT_TRUE(child<QProgressBar>(dlg, "prBarStatus")->isHidden());
    EXPECT_TRUE(child<QLabel>(dlg, "lbStatus")->isHidden());

    // The files are still there for a second try.
    s.server(server.port());
    // The dialog was built while the file named the closed port, so the success below shows that
    // the connection settings are read again for a new send.
    s.set("AUTO_EXECUTED/close", 0);
    ASSERT_TRUE(sendAndAnswer(dlg, box));
    EXPECT_EQ(box.text, kSent);
    ASSERT_TRUE(fmtest::waitUntil([&] { return server.connections() == 1 && server.allClosed(); }));
    EXPECT_EQ(fmtest::parseReport(server.data()).names, QStringList({s.dmpName, s.errName}));

    // Once the result is shown, Escape closes the dialog again.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(Dialog, SecondSendAfterSuccessNamesTheFirstFileAndProgressStartsOver)
{
    fmtest::CaptureServer server;
    // 808 bytes in all: 100 progress reports, so the bar ends on 99.
    CrashSetup s(QByteArray(600, 'd'), "err");
    s.server(server.port());
    TestDialog dlg({s.dmpName, s.errName}, s.ini);
    dlg.show();
    BoxCatcher box;
    // The bar is read while the box is up, because the dialog hides it when idle. The starting
    // value -1 cannot be mistaken for a reading.
    int barAtBox = -1;
    box.whileShown = [&] { barAtBox = child<QProgressBar>(dlg, "prBarStatus")->value(); };

    ASSERT_TRUE(sendAndAnswer(dlg, box));
    EXPECT_EQ(box.text, kSent);
    EXPECT_EQ(barAtBox, 99);
    EXPECT_FALSE(QFile::exists(s.dmp));

    // The first send deleted both files but the dialog still lists them, so this one fails on the
    // first name in the list.
    ASSERT_TRUE(sendAndAnswer(dlg, box));
    EXPECT_EQ(box.text, "File not found: " + s.dmp);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.format, Qt::PlainText);

    testutil::writeFile(s.dmp, QByteArray(600, 'd'));
    testutil::writeFile(s.err, "err");
    // Clears the earlier reading, so that the 99 below must come from the third send.
    barAtBox = -1;
    ASSERT_TRUE(sendAndAnswer(dlg, box));
    EXPECT_EQ(box.text, kSent);
    EXPECT_EQ(barAtBox, 99);
    // The failed second send also opened a connection, so the third report has index 2.
    ASSERT_TRUE(fmtest::waitUntil([&] { return server.connections() == 3 && server.allClosed(); }));
    // The header takes 8 + 1 + 4 = 13 bytes. Each name has 42 characters of 2 bytes and a 4-byte
    // length, 88, twice 176. The contents take 4 + 600 and 4 + 3, 611. The empty mail and comment
    // fields take 4 each: 13 + 176 + 611 + 8 = 808.
    EXPECT_EQ(server.data(0).size(), 808);
    // The files were written again with the same names and contents, so the two reports must agree
    // byte for byte.
    EXPECT_EQ(server.data(2), server.data(0));
}

TEST(Dialog, SaveCopiesIntoTheChosenFolder)
{
    CrashSetup s;
    QTemporaryDir target;
    TestDialog dlg({s.dmpName, s.errName}, s.ini);

    dlg.saveFolder.clear(); // cancelled
    child<QPushButton>(dlg, "btnSave")->click();
    EXPECT_EQ(dlg.chooserCalls, 1);
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    ASSERT_TRUE(testutil::writeFile(target.filePath(s.errName), "an older report"));
    // The folder is given without and with a closing slash. The first pass replaces the older
    // report, the second the copies made by the first.
    for (const QString &folder : {target.path(), target.path() + "/"}) {
        dlg.saveFolder = folder;
        child<QPushButton>(dlg, "btnSave")->click();
        EXPECT_EQ(testutil::readFile(target.filePath(s.dmpName)), QByteArray("MDMP crash record"));
        EXPECT_EQ(testutil::readFile(target.filePath(s.errName)), QByteArray("Unknown error"));
    }
    // Unlike a successful send, saving leaves the originals in place.
    EXPECT_TRUE(QFile::exists(s.dmp));
    EXPECT_TRUE(QFile::exists(s.err));
}

// Without a settings file: no caption, the crash handler's private folder, no server.
TEST(Dialog, WithoutSettingsFileUsesThePrivateCrashFolder)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The folder is derived from this variable, so the environment running the tests has to set
    // it.
    ASSERT_FALSE(runtime.isEmpty());
    const QString crash = runtime + "/trovarex/crash";
    ASSERT_TRUE(QDir().mkpath(crash));
    // Leaves access to the owner alone, whatever mode the umask gave the new folder.
    ASSERT_TRUE(
        QFile::setPermissions(runtime + "/trovarex", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString guid = fmtest::newGuid();
    ASSERT_TRUE(testutil::writeFile(crash + "/" + guid + ".dmp", "dump"));
    ASSERT_TRUE(testutil::writeFile(crash + "/" + guid + ".err", "text"));

    QTemporaryDir dir;
    // The path names a settings file that is never created here; the last check makes sure that
    // neither opening the dialog nor sending creates it.
    TestDialog dlg({guid + ".dmp", guid + ".err"}, dir.filePath("faultmail.ini"));
    dlg.show();
    EXPECT_EQ(dlg.reportFiles(), QStringList({crash + "/" + guid + ".dmp", crash + "/" + guid + ".err"}));
    EXPECT_TRUE(child<QLabel>(dlg, "label")->text().isEmpty());

    BoxCatcher box;
    ASSERT_TRUE(sendAndAnswer(dlg, box));
    // With no host or port configured, sending ends in the same message as a refused connection,
    // and the crash files are kept.
    EXPECT_EQ(box.text, kConnectFailed);
    EXPECT_TRUE(QFile::exists(crash + "/" + guid + ".dmp"));
    EXPECT_FALSE(QFile::exists(dir.filePath("faultmail.ini")));
}
