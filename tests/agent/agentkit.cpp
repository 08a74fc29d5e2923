/*
 * Starts child programs for the tests in a prepared environment, collects their exit code and
 * merged output, and polls named locks from outside. A test starts a process, waits for it with
 * finish and reads it with lines; waitLock repeats lockHeld until the wanted state or the deadline
 * comes.
 */
#include "agentkit.h"

#include "core/settingsfiles.h"
#include "platform/namedmutex.h"
#include "tests/common/testutil.h"
#include "tests/indexing/support/workingindex.h"

#include <QDeadlineTimer>
#include <QThread>

namespace agentkit {

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               QStringLiteral("detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0"));
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               QStringLiteral("suppressions=" TRX_SOURCE_DIR "/tests/agent/lsan.supp"));
    return env;
}

std::unique_ptr<QProcess> start(const QString &program, const QStringList &args,
                                const QProcessEnvironment &env)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    const QString path = program.contains('/') ? program : testutil::binDir() + "/" + program;
    p->start(path, args);
    p->waitForStarted(10000);
    return p;
}

int finish(QProcess &process, int ms)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished(10000);
        // Exit codes on Linux run from 0 to 255, so neither -1000 nor the -2000 for a crash can be
        // mistaken for one.
        return -1000;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2000;
}

QStringList lines(QProcess &process)
{
    // readAll empties the buffer, so a second call gives only what arrived since.
    return QString::fromUtf8(process.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool lockHeld(const char *name)
{
    return plat::NamedMutex::exists(QByteArray(name));
}

bool waitLock(const char *name, bool held, int ms)
{
    QDeadlineTimer deadline(ms);
    while (lockHeld(name) != held) {
        // The lock is looked at before the clock, so a state already reached gives true even with
        // ms 0.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

QString makeWorkingIndex(const QString &settingsPath, const QStringList &folders)
{
    return indexDirFromDataFile(walktest::makeWorkingIndex(settingsPath, folders).path);
}

} // namespace agentkit
