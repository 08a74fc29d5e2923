#include "ipc/startagent.h"

#include "core/constants.h"
#include "core/namedhandle.h"
#include "platform/namedmutex.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <memory>

namespace snd {

namespace {

const char kAgentExists[] = "Local\\mutname_AgentExists";
const char kAgentStarted[] = "Local\\mutname_AgentStarted";
constexpr quint32 kFullAccess = 0x1F0001;
constexpr int kReadyLimitMs = 30000;

// Waits ms milliseconds while the calling thread's events keep flowing.
void waitProcessing(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        QThread::msleep(10);
    } while (timer.elapsed() < ms);
}

// Null with error 2 means nobody holds the name; anything else counts as present.
bool isAbsent(const char *name)
{
    NamedHandle handle;
    const bool absent =
        handle.openMutex(kFullAccess, false, name) == nullptr && handle.lastError() == plat::ErrFileNotFound;
    handle.close();
    return absent;
}

} // namespace

QString agentWorkingDir(const QString &appDir)
{
    QString dir = appDir;
    const int slash = dir.lastIndexOf(QLatin1Char('/'));
    const QString last = dir.mid(slash + 1);
    // Only a whole last component: a folder such as "prerelease" stays as it is.
    if (slash >= 0 && (last.compare(QLatin1String("release"), Qt::CaseInsensitive) == 0 ||
                       last.compare(QLatin1String("debug"), Qt::CaseInsensitive) == 0))
        dir.truncate(slash);
    return dir;
}

QStringList agentArguments(bool normalPriority)
{
    return {agentopt::startFromZorvel, agentopt::noUpdateIndex, agentopt::priority,
            normalPriority ? QStringLiteral("32") : QStringLiteral("64")};
}

bool startAgentFrom(const QString &appDir, bool normalPriority)
{
    if (isAbsent(kAgentExists)) {
        const QString program = appDir + QStringLiteral("/trovarexagent");
        if (!QFileInfo(program).isFile())
            return false;
        // Whether or not the start worked, the wait below tells.
        plat::startDetached(program, agentArguments(normalPriority), agentWorkingDir(appDir));
    }

    QElapsedTimer timer;
    timer.start();
    do {
        waitProcessing(50);
        if (!isAbsent(kAgentStarted)) {
            waitProcessing(200);
            return true;
        }
    } while (timer.elapsed() < kReadyLimitMs);
    return false;
}

bool startAgent(bool normalPriority)
{
    return startAgentFrom(plat::programDir(), normalPriority);
}

void startAgentFromThen(const QString &appDir, bool normalPriority, QObject *context,
                        std::function<void(bool)> then)
{
    // Each outcome reaches then from an event of its own, never from inside the poll,
    // so then may delete context.
    auto answer = [context, then](bool ready, int delayMs) {
        QTimer::singleShot(delayMs, context, [then, ready] {
            if (then)
                then(ready);
        });
    };
    if (isAbsent(kAgentExists)) {
        const QString program = appDir + QStringLiteral("/trovarexagent");
        if (!QFileInfo(program).isFile()) {
            answer(false, 0);
            return;
        }
        plat::startDetached(program, agentArguments(normalPriority), agentWorkingDir(appDir));
    }
    auto *poll = new QTimer(context);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, context, [poll, clock, answer] {
        const bool ready = !isAbsent(kAgentStarted);
        if (!ready && clock->elapsed() < kReadyLimitMs)
            return;
        poll->stop();
        poll->deleteLater();
        // The agent takes messages a moment after its started mutex shows.
        answer(ready, ready ? 200 : 0);
    });
    poll->start(50);
}

void startAgentThen(bool normalPriority, QObject *context, std::function<void(bool)> then)
{
    startAgentFromThen(plat::programDir(), normalPriority, context, std::move(then));
}

bool isAgentRunning()
{
    return !isAbsent(kAgentExists);
}

} // namespace snd
