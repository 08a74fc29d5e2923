/*
 * Supports the tests with file access, hex text, outside programs, event-loop waiting and a forked
 * child for bodies that may crash or hang. fixture() builds on fixturesDir(), which like binDir()
 * lets an environment variable override the path compiled in. Failures come back as return values,
 * so callers have to check them. A limit set with setFileSizeLimit() inside a runInChild() body
 * ends with that child.
 */
#include "tests/common/testutil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testutil {

QString fixturesDir()
{
    const QByteArray env = qgetenv("TRX_FIXTURES");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(TRX_SOURCE_DIR "/tests/fixtures");
}

QString fixture(const QString &relative)
{
    return fixturesDir() + QLatin1Char('/') + relative;
}

QString binDir()
{
    const QByteArray env = qgetenv("TRX_BIN");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(TRX_BINARY_DIR "/bin");
}

QByteArray fromHex(const char *hex)
{
    QByteArray clean;
    for (const char *p = hex; *p; ++p)
        if (!QChar::isSpace(static_cast<uchar>(*p)))
            clean.append(*p);
    return QByteArray::fromHex(clean);
}

QString toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

bool writeFileAt(const QByteArray &nativePath, const QByteArray &data)
{
    FILE *f = std::fopen(nativePath.constData(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(data.constData(), 1, size_t(data.size()), f) == size_t(data.size());
    // fclose() stands first so the file is closed even after a short write; it also flushes the
    // buffer, so a full disk may show only here.
    return std::fclose(f) == 0 && written;
}

QString systemTool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

bool runTool(const QString &program, const QStringList &args, QString *output)
{
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // waitForFinished() also gives false when the program could not start, and the exit code means
    // something only after a normal exit.
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return ok;
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    // Events are handled as they come; the tick only wakes the wait to look at done()
    // again, so nothing spins and nothing sleeps through a queued signal.
    QTimer tick;
    tick.start(5);
    // done() is asked before the deadline, so a condition that already holds gives true even with
    // ms 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int runInChild(const std::function<int()> &body, unsigned seconds)
{
    // The result comes through a pipe: a child that ends before its body does (a
    // sanitizer's own end, say, which may keep a zero exit code) gives no result.
    int result[2];
    if (::pipe(result) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(result[0]);
        ::close(result[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(result[0]);
        ::alarm(seconds);
        ::signal(SIGXFSZ, SIG_IGN);
        // Seven bits keep results apart from the values from 128 up used for signals: 5 stays 5,
        // but 130 arrives as 2.
        const unsigned char rc = (unsigned char)(body() & 0x7f);
        if (::write(result[1], &rc, 1) != 1)
            ::_exit(127);
        ::_exit(rc);
    }
    ::close(result[1]);
    unsigned char rc = 0;
    // The parent has just closed its own write end, without which read() would never see end of
    // file; got is 0 when the child died before writing.
    ssize_t got = 0;
    do
        got = ::read(result[0], &rc, 1);
    while (got < 0 && errno == EINTR);
    ::close(result[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A signal outranks a result already received: the alarm's SIGALRM, 14 on Linux, gives 142.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return got == 1 ? int(rc) : -1;
}

unsigned long long setFileSizeLimit(unsigned long long bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const unsigned long long before = limit.rlim_cur;
    // The hard limit stays as it was, so an unprivileged process can raise the soft one again up
    // to it.
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return before;
}

} // namespace testutil
