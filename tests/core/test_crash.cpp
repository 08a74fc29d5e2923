// The crash handler seen from outside: a helper program fails in several ways, in its
// own runtime folder, with a stand-in sender beside it that records its arguments.
#include "tests/common/testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct CrashRun
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QString out;
    QString diagnostics; // the helper's standard error, shown when it ends wrongly
    QString crashDir;
    QString guid; // base name shared by the two crash files
    QByteArray err;
    QStringList senderLines;
};

mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

QStringList readLines(const QString &path)
{
    return QString::fromUtf8(testutil::readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs the helper and collects what it left. expectSender: wait for the stand-in's
// line (bounded); afterwards a short settle lets a wrongful second start show up.
CrashRun runHelper(const QTemporaryDir &home, const QString &program, const QStringList &args,
                   bool expectSender)
{
    CrashRun r;
    const QString log = home.path() + "/faultmail.log";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("TRX_FAKE_FAULTMAIL_LOG", log);
    // Our handlers must see the faults; a helper that dies on purpose leaks on purpose.
    env.insert("ASAN_OPTIONS", "allow_user_segv_handler=1:handle_segv=0:handle_abort=0:detect_leaks=0");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TRX_CRASHKIT_DIR) + "/" + program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    r.status = p.exitStatus();
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.diagnostics = QString::fromUtf8(p.readAllStandardError());

    r.crashDir = home.path() + "/trovarex/crash";
    const QStringList dumps = QDir(r.crashDir).entryList({"*.dmp"}, QDir::Files);
    const QStringList errs = QDir(r.crashDir).entryList({"*.err"}, QDir::Files);
    EXPECT_EQ(dumps.size(), 1) << dumps.join(' ').toStdString();
    EXPECT_EQ(errs.size(), 1) << errs.join(' ').toStdString();
    if (dumps.size() == 1 && errs.size() == 1) {
        r.guid = QFileInfo(dumps[0]).completeBaseName();
        EXPECT_EQ(QFileInfo(errs[0]).completeBaseName(), r.guid);
        r.err = testutil::readFile(r.crashDir + "/" + errs[0]);
    }
    if (expectSender) {
        for (int i = 0; i < 200 && readLines(log).isEmpty(); ++i)
            QThread::msleep(50);
    }
    QThread::msleep(300);
    r.senderLines = readLines(log);
    return r;
}

void expectPrivateFiles(const CrashRun &r)
{
    EXPECT_EQ(modeOf(r.crashDir), 0700u);
    EXPECT_EQ(modeOf(r.crashDir + "/" + r.guid + ".dmp"), 0600u);
    EXPECT_EQ(modeOf(r.crashDir + "/" + r.guid + ".err"), 0600u);
    EXPECT_TRUE(
        QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(r.guid).hasMatch())
        << r.guid.toStdString();
}

QString senderLine(const CrashRun &r)
{
    return QString("argc=3 %1.dmp %1.err").arg(r.guid);
}

} // namespace

// A worker that fails: its text and the filter's line, one record, one sender start
// with the two bare names; the other workers stop and the event loop ends. The second
// worker failing afterwards changes none of it.
TEST(CrashHandler, FailingWorkerLeavesReportAndEndsProgramInOrder)
{
    const struct
    {
        const char *how;
        const char *text;
    } cases[] = {
        {"std", "first failure"},
        {"kx", "struct except::KXExceptImpl\nWorker::tryRun\nindex is locked\n-1\n"},
        {"int", "Unknown error"},
        {"ptr", "failure by pointer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QTemporaryDir home;
        const CrashRun r = runHelper(home, "trovarexagent", {"throw", c.how}, true);
        EXPECT_EQ(r.status, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 0) << r.diagnostics.toStdString();
        EXPECT_TRUE(r.out.contains("event loop ended")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("queue worker ended")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("timer ended")) << r.out.toStdString();
        EXPECT_EQ(r.err, QByteArray(c.text) + "\nThread exception filter, SEH codes: 0xE06D7363");
        expectPrivateFiles(r);
        ASSERT_EQ(r.senderLines.size(), 1) << r.senderLines.join('|').toStdString();
        EXPECT_EQ(r.senderLines[0], senderLine(r));
    }
}

// Failures nobody catches: the process dies of its signal, the error file holds only
// the unhandled line (a worker's text first when a worker faulted), and the sender starts.
TEST(CrashHandler, UnhandledFailuresWriteUnhandledLineAndStartSender)
{
    const struct
    {
        const char *mode;
        int signal;
        const char *err;
    } cases[] = {
        {"segv", SIGSEGV, "\nUnhandled exception, SEH codes: 0xC0000005"},
        {"workersegv", SIGSEGV, "Unknown error\nUnhandled exception, SEH codes: 0xC0000005"},
        {"twosegv", SIGSEGV, "Unknown error\nUnhandled exception, SEH codes: 0xC0000005"},
        {"terminate", SIGABRT, "\nUnhandled exception, SEH codes: 0xE06D7363"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir home;
        const CrashRun r = runHelper(home, "trovarexagent", {c.mode}, true);
        EXPECT_EQ(r.status, QProcess::CrashExit);
        EXPECT_EQ(r.exitCode, c.signal);
        EXPECT_EQ(r.err, QByteArray(c.err));
        expectPrivateFiles(r);
        const QByteArray dump = testutil::readFile(r.crashDir + "/" + r.guid + ".dmp");
        EXPECT_TRUE(dump.contains("backtrace:")) << dump.left(400).toStdString();
        EXPECT_TRUE(dump.contains("maps:"));
        if (c.signal == SIGSEGV) {
            EXPECT_TRUE(dump.contains("signal: 11"));
            EXPECT_TRUE(dump.contains("address: 0x0\n"));
        }
        ASSERT_EQ(r.senderLines.size(), 1) << r.senderLines.join('|').toStdString();
        EXPECT_EQ(r.senderLines[0], senderLine(r));
    }
}

// A program of another name writes its crash files but starts no sender.
TEST(CrashHandler, OtherProgramNameStartsNoSender)
{
    QTemporaryDir home;
    const CrashRun r = runHelper(home, "crashdemo", {"segv"}, false);
    EXPECT_EQ(r.status, QProcess::CrashExit);
    EXPECT_EQ(r.err, QByteArray("\nUnhandled exception, SEH codes: 0xC0000005"));
    EXPECT_TRUE(r.senderLines.isEmpty()) << r.senderLines.join('|').toStdString();
}

// The sender is taken from beside the program only: a "faultmail" earlier on PATH is
// never run.
TEST(CrashHandler, SenderIsNeverFoundThroughThePath)
{
    QTemporaryDir home;
    QTemporaryDir planted;
    const QString trap = planted.path() + "/faultmail";
    ASSERT_TRUE(testutil::writeFile(trap, "#!/bin/sh\necho planted >> \"$TRX_FAKE_FAULTMAIL_LOG\"\n"));
    QFile::setPermissions(trap, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(planted.path()) + ":" + oldPath);
    const CrashRun r = runHelper(home, "trovarexagent", {"segv"}, true);
    qputenv("PATH", oldPath);
    ASSERT_EQ(r.senderLines.size(), 1);
    EXPECT_EQ(r.senderLines[0], senderLine(r));
}

// Runs the helper's failing worker with the environment changes given; the process
// must end normally, as a handled failure does.
QProcess::ExitStatus runWorkerFailure(const QMap<QString, QString> &vars, const QStringList &unset,
                                      int *exitCode, QString *out, QStringList *senderLines,
                                      const QString &log, bool expectSender)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = vars.begin(); it != vars.end(); ++it)
        env.insert(it.key(), it.value());
    for (const QString &name : unset)
        env.remove(name);
    env.insert("TRX_FAKE_FAULTMAIL_LOG", log);
    env.insert("ASAN_OPTIONS", "allow_user_segv_handler=1:handle_segv=0:handle_abort=0:detect_leaks=0");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TRX_CRASHKIT_DIR) + "/trovarexagent", {"throw", "std"});
    EXPECT_TRUE(p.waitForFinished(60000));
    *exitCode = p.exitCode();
    *out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    for (int i = 0; expectSender && i < 200 && readLines(log).isEmpty(); ++i)
        QThread::msleep(50);
    QThread::msleep(300);
    *senderLines = readLines(log);
    return p.exitStatus();
}

// A crash record that cannot be written (its folder is taken by a plain file) never
// turns a handled worker failure into an abort: the program ends as it would with the
// record, only no report is sent.
TEST(CrashHandler, UnwritableRecordNeverAborts)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir("trovarex"));
    ::chmod(QFile::encodeName(home.path() + "/trovarex").constData(), 0700);
    ASSERT_TRUE(testutil::writeFile(home.path() + "/trovarex/crash", "not a folder"));
    int code = -1;
    QString out;
    QStringList sender;
    const QProcess::ExitStatus status = runWorkerFailure({{"XDG_RUNTIME_DIR", home.path()}}, {}, &code, &out,
                                                         &sender, home.path() + "/fm.log", false);
    EXPECT_EQ(status, QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("event loop ended")) << out.toStdString();
    EXPECT_TRUE(sender.isEmpty()) << sender.join('|').toStdString();
}

// Without XDG_RUNTIME_DIR and with /tmp/trovarex-<uid> made first by another user, the
// failure is recorded in the private folder that takes its place.
TEST(CrashHandler, FolderOfAnotherUserStillGetsTheRecordElsewhere)
{
    QTemporaryDir tmp, home;
    const QString planted = tmp.path() + QStringLiteral("/trovarex-%1").arg(::getuid());
    ASSERT_TRUE(QDir().mkdir(planted));
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    }
    ::chmod(QFile::encodeName(planted).constData(), 0777);
    int code = -1;
    QString out;
    QStringList sender;
    const QProcess::ExitStatus status =
        runWorkerFailure({{"TMPDIR", tmp.path()}, {"XDG_CACHE_HOME", home.path() + "/cache"}},
                         {"XDG_RUNTIME_DIR"}, &code, &out, &sender, home.path() + "/fm.log", true);
    EXPECT_EQ(status, QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(QDir(planted).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    const QStringList made =
        QDir(tmp.path())
            .entryList({QStringLiteral("trovarex-%1-*").arg(::getuid())}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1) << made.join(' ').toStdString();
    const QString crash = tmp.path() + "/" + made[0] + "/crash";
    EXPECT_EQ(QDir(crash).entryList({"*.dmp"}, QDir::Files).size(), 1);
    EXPECT_EQ(QDir(crash).entryList({"*.err"}, QDir::Files).size(), 1);
    EXPECT_EQ(sender.size(), 1) << sender.join('|').toStdString();
}
