#include "core/crashhandler.h"

#include "core/sysutils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// Everything the signal handler reads is prepared here before any failure.
struct Prepared
{
    QString guid;
    QString folder;
    char dmp[4096] = {};
    char err[4096] = {};
    char sender[4096] = {};
    char dmpName[64] = {};
    char errName[64] = {};
    char *argv[4] = {};
    bool haveFiles = false;
    bool senderAllowed = false;
};

Prepared g_prep;
std::once_flag g_prepOnce;

// 0 open, 1 a record is being written, 2 closed.
std::atomic<int> g_gate{0};
std::atomic<bool> g_errPending{true};
std::atomic<bool> g_senderStarted{false};
thread_local bool t_inWorkerBody = false;

bool copyInto(char *dst, std::size_t size, const QByteArray &src)
{
    if (static_cast<std::size_t>(src.size()) >= size)
        return false;
    std::memcpy(dst, src.constData(), static_cast<std::size_t>(src.size()));
    dst[src.size()] = '\0';
    return true;
}

void prepare()
{
    std::call_once(g_prepOnce, [] {
        g_prep.guid = newGuidText();
        g_prep.folder = tempFolder();
        const QByteArray dmpName = (g_prep.guid + QStringLiteral(".dmp")).toLatin1();
        const QByteArray errName = (g_prep.guid + QStringLiteral(".err")).toLatin1();
        g_prep.haveFiles = !g_prep.folder.isEmpty() &&
                           copyInto(g_prep.dmp, sizeof g_prep.dmp,
                                    QFile::encodeName(g_prep.folder + QLatin1Char('/')) + dmpName) &&
                           copyInto(g_prep.err, sizeof g_prep.err,
                                    QFile::encodeName(g_prep.folder + QLatin1Char('/')) + errName) &&
                           copyInto(g_prep.dmpName, sizeof g_prep.dmpName, dmpName) &&
                           copyInto(g_prep.errName, sizeof g_prep.errName, errName);

        // The sender lies beside the program and is started by that absolute path only;
        // programs of other names (tests, tools) start none.
        const QFileInfo self(modulePath());
        const QString name = self.fileName();
        if (g_prep.haveFiles &&
            (name == QLatin1String("trovarex") || name == QLatin1String("trovarexagent")) &&
            copyInto(g_prep.sender, sizeof g_prep.sender,
                     QFile::encodeName(self.absolutePath() + QStringLiteral("/faultmail")))) {
            g_prep.argv[0] = g_prep.sender;
            g_prep.argv[1] = g_prep.dmpName;
            g_prep.argv[2] = g_prep.errName;
            g_prep.argv[3] = nullptr;
            g_prep.senderAllowed = true;
        }
    });
}

bool appendLine(const char *prefix, unsigned code)
{
    const int fd = plat::crash::openAppend(g_prep.err);
    if (fd < 0)
        return false;
    const bool ok = plat::crash::writeText(fd, prefix) && plat::crash::writeHex(fd, code);
    return ::close(fd) == 0 && ok;
}

// Claims the gate for one writer; a second failure finds it taken and writes nothing.
bool claimGate()
{
    int expected = 0;
    return g_gate.compare_exchange_strong(expected, 1);
}

// Another thread is writing the crash files: give it time to finish (and to start the
// sender) before this failure ends the process. Signal-safe.
void waitWhileWriting()
{
    for (int i = 0; i < 500 && g_gate.load() == 1; ++i) {
        const timespec tick{0, 10 * 1000 * 1000};
        ::nanosleep(&tick, nullptr);
    }
}

// Writes the record; on failure the gate opens again so a later filter may retry.
bool writeRecord(const plat::CrashInfo *info, bool sync)
{
    if (!g_prep.haveFiles) {
        g_gate = 0;
        return false;
    }
    const int fd = plat::crash::createExclusive(g_prep.dmp);
    if (fd < 0) {
        g_gate = 0;
        return false;
    }
    writeMiniDump(info, fd);
    if (sync)
        ::fsync(fd);
    if (::close(fd) != 0) {
        g_gate = 0;
        return false;
    }
    return true;
}

void writeFailureText(const char *data, std::size_t size)
{
    if (!g_errPending.exchange(false) || !g_prep.haveFiles)
        return;
    int fd = plat::crash::createExclusive(g_prep.err);
    if (fd < 0 && errno == EEXIST)
        fd = ::open(g_prep.err, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    plat::crash::writeAll(fd, data, size);
    ::close(fd);
}

void onFatalSignal(const plat::CrashInfo &info)
{
    // A hardware fault inside a worker body ends the process here; its failure text
    // is the one the worker would have written.
    if (t_inWorkerBody) {
        static const char kUnknown[] = "Unknown error";
        writeFailureText(kUnknown, sizeof kUnknown - 1);
    }
    unhandledExceptionFilter(&info);
}

void onTerminate()
{
    plat::CrashInfo info;
    info.code = plat::CodeCppException;
    unhandledExceptionFilter(&info);
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void installCrashHandler()
{
    prepare();
    plat::crash::installSignalHandlers(onFatalSignal);
    std::set_terminate(onTerminate);
}

QString crashGuid()
{
    prepare();
    return g_prep.guid;
}

QString crashFolder()
{
    prepare();
    return g_prep.folder;
}

QString crashDumpPath()
{
    prepare();
    return g_prep.haveFiles ? QFile::decodeName(g_prep.dmp) : QString();
}

QString crashErrPath()
{
    prepare();
    return g_prep.haveFiles ? QFile::decodeName(g_prep.err) : QString();
}

bool crashGate(bool close)
{
    if (close) {
        g_gate = 2;
        return false;
    }
    return g_gate == 0;
}

bool writeMiniDump(const plat::CrashInfo *info, int fd)
{
    return plat::crash::writeCrashRecord(fd, info);
}

int unhandledExceptionFilter(const plat::CrashInfo *info)
{
    prepare();
    // The record is written first; nothing of the program is torn down before it, so
    // it shows the process as it failed.
    if (!claimGate()) {
        waitWhileWriting();
        // A worker's failure may have written the files without its sender start yet.
        startCrashReporter();
        return 1;
    }
    if (!writeRecord(info, true))
        return 0;
    appendLine("\nUnhandled exception, SEH codes: 0x", info ? info->code : plat::CodeCppException);
    startCrashReporter();
    g_gate = 2;
    return 1;
}

void startCrashReporter()
{
    prepare();
    if (!g_prep.senderAllowed || g_senderStarted.exchange(true))
        return;
    plat::crash::spawnDetached(g_prep.sender, g_prep.argv);
}

namespace trdexcept {

void writeErrFile(const QString &text)
{
    prepare();
    const QByteArray utf8 = text.toUtf8();
    writeFailureText(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

int threadExceptionFilter(unsigned code)
{
    prepare();
    if (!claimGate())
        return 1;
    plat::CrashInfo info;
    info.code = code;
    if (!writeRecord(&info, false))
        return 0;
    appendLine("\nThread exception filter, SEH codes: 0x", code);
    g_gate = 2;
    return 1;
}

void setInWorkerBody(bool inBody)
{
    t_inWorkerBody = inBody;
}

} // namespace trdexcept
