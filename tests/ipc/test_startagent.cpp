// Starting the agent from the search program, with a stand-in agent
// (helpers/fakeagent.cpp) that becomes ready after 2 s.
#include "core/namedhandle.h"
#include "ipc/startagent.h"
#include "platform/namedmutex.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

class AgentKit
{
public:
    AgentKit() { qputenv("TRX_AGENTKIT_OUT", QFile::encodeName(m_out.path())); }
    ~AgentKit()
    {
        // Let a started stand-in end and wait until its names are gone.
        QFile stop(m_out.path() + "/stop");
        stop.open(QIODevice::WriteOnly);
        stop.close();
        QDeadlineTimer deadline(30000);
        while (plat::NamedMutex::exists("Local\\mutname_AgentExists") && !deadline.hasExpired())
            QThread::msleep(20);
        qunsetenv("TRX_AGENTKIT_OUT");
    }
    QString file(const char *name) const { return m_out.path() + "/" + name; }

private:
    QTemporaryDir m_out;
};

// Counts the event-loop turns startAgent lets through while it waits.
struct EventProbe
{
    int fired = 0;
    QTimer timer;
    explicit EventProbe(int ms)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++fired; });
        timer.start(ms);
    }
};

} // namespace

// No agent: the stand-in is started from the program's folder with the search
// program's arguments in the folder above a "Release" folder; the routine returns true
// once the stand-in's started mutex is there, with events flowing while it waits.
TEST(StartAgent, StartsTheAgentAndWaitsUntilItIsReady)
{
    AgentKit kit;
    EventProbe probe(1000);
    ASSERT_TRUE(snd::startAgentFrom(QStringLiteral(TRX_AGENTKIT_DIR), false));
    EXPECT_TRUE(QFile::exists(kit.file("ready")));
    EXPECT_EQ(probe.fired, 1);

    QFile record(kit.file("args"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = record.readAll().split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(QString::fromUtf8(lines[0]), QDir(QStringLiteral(TRX_AGENTKIT_DIR "/..")).canonicalPath());
    EXPECT_EQ(lines.mid(1, 4),
              (QList<QByteArray>{"-start-from-zorvel", "-no-update-index", "-priority", "64"}));
}

// An agent that exists is not started again: the routine only waits for its started
// mutex, which is already there.
TEST(StartAgent, RunningAgentIsNotStartedAgain)
{
    AgentKit kit;
    NamedHandle exists, started;
    ASSERT_NE(exists.createMutex(nullptr, false, "Local\\mutname_AgentExists"), nullptr);
    ASSERT_NE(started.createMutex(nullptr, false, "Local\\mutname_AgentStarted"), nullptr);
    EXPECT_TRUE(snd::startAgentFrom(QStringLiteral(TRX_AGENTKIT_DIR), true));
    EXPECT_FALSE(QFile::exists(kit.file("args")));
}

// Without the program file the answer is false before any waiting: a timer due at
// once has not been served.
TEST(StartAgent, MissingProgramFailsAtOnce)
{
    QTemporaryDir empty;
    EventProbe probe(0);
    EXPECT_FALSE(snd::startAgentFrom(empty.path(), true));
    EXPECT_EQ(probe.fired, 0);
}

namespace {

// Runs the event loop until done holds or 30 s passed.
bool spinUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

} // namespace

// The start for a window's thread returns at once; its events keep flowing while the
// stand-in gets ready, and the answer comes from the event loop. A missing program is
// answered false the same way; a context that goes first is never called.
TEST(StartAgent, TheStartForAWindowAnswersLaterFromTheEventLoop)
{
    AgentKit kit;
    QObject context;
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(50);

    // No agent and no program: false, from the event loop too.
    QTemporaryDir empty;
    int answers = 0;
    bool ready = true;
    snd::startAgentFromThen(empty.path(), true, &context, [&](bool r) {
        ++answers;
        ready = r;
    });
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(spinUntil([&] { return answers > 0; }));
    EXPECT_FALSE(ready);

    answers = 0;
    ready = false;
    snd::startAgentFromThen(QStringLiteral(TRX_AGENTKIT_DIR), true, &context, [&](bool r) {
        ++answers;
        ready = r;
    });
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(spinUntil([&] { return answers > 0; }));
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(QFile::exists(kit.file("ready")));
    EXPECT_GE(ticks, 5) << "the stand-in takes 2 s to get ready; the timer fired meanwhile";

    answers = 0;
    {
        QObject gone;
        snd::startAgentFromThen(QStringLiteral(TRX_AGENTKIT_DIR), true, &gone, [&](bool) { ++answers; });
    }
    const int before = ticks;
    ASSERT_TRUE(spinUntil([&] { return ticks >= before + 10; }));
    EXPECT_EQ(answers, 0);
}

TEST(StartAgent, WorkingFolderAndArguments)
{
    const struct
    {
        const char *app;
        const char *work;
    } cases[] = {
        {"/opt/trx/release", "/opt/trx"}, {"/opt/trx/Release", "/opt/trx"},
        {"/opt/trx/DEBUG", "/opt/trx"},   {"/opt/trx/debug", "/opt/trx"},
        {"/opt/trx/bin", "/opt/trx/bin"}, {"/opt/prerelease", "/opt/prerelease"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(snd::agentWorkingDir(QLatin1String(c.app)), QLatin1String(c.work)) << c.app;
    EXPECT_EQ(snd::agentArguments(true),
              (QStringList{"-start-from-zorvel", "-no-update-index", "-priority", "32"}));
}
