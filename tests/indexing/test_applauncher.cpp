// The indexing control thread: commands in arrival order, the state sequences of start,
// pause, resume, stop and release, the free-space check, the state request over the
// pipe, progress ticks, and a new file indexed in the background without a new run.

#include "core/filefiltermask.h"
#include "indexing/applauncher.h"
#include "indexing/indexingstate.h"
#include "indexing/indexingtask.h"
#include "indexing/indexpool.h"
#include "ipc/endpoints.h"
#include "support/walkindex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>

namespace {

class FakeServices : public AgentServices
{
public:
    bool hasFreeDiskSpace(quint64) override { return freeSpace; }
    std::atomic<bool> freeSpace{true};
};

// Every state change of one state object, in order, from whatever thread set it. A hook
// may hold the setting thread on a given state.
class StateLog
{
public:
    explicit StateLog(IndexingStateT *state) : m_state(state)
    {
        m_conn = QObject::connect(
            state, &IndexingStateT::changed2, state,
            [this](IndexState, IndexState now) {
                std::function<void(IndexState)> hook;
                {
                    QMutexLocker lock(&m_mutex);
                    m_seen.append(int(now));
                    m_cond.wakeAll();
                    hook = m_hook;
                }
                if (hook)
                    hook(now);
            },
            Qt::DirectConnection);
    }
    ~StateLog() { QObject::disconnect(m_conn); }

    QList<int> seen()
    {
        QMutexLocker lock(&m_mutex);
        return m_seen;
    }
    // Polls with a generous bound; the event loop runs meanwhile for the main thread's
    // slots.
    bool waitFor(int state, int count = 1)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            if (seen().count(state) >= count)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QMutexLocker lock(&m_mutex);
            m_cond.wait(&m_mutex, 20);
        }
        return false;
    }
    void setHook(const std::function<void(IndexState)> &hook)
    {
        QMutexLocker lock(&m_mutex);
        m_hook = hook;
    }
    // The states after the first occurrence of from.
    QList<int> after(int from)
    {
        const QList<int> all = seen();
        const int at = all.indexOf(from);
        return at < 0 ? QList<int>() : all.mid(at);
    }

private:
    IndexingStateT *m_state;
    QMetaObject::Connection m_conn;
    QMutex m_mutex;
    QWaitCondition m_cond;
    QList<int> m_seen;
    std::function<void(IndexState)> m_hook;
};

// Polls a condition of another thread, by default with a generous bound.
bool waitUntil(const std::function<bool()> &done, int boundMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The state the agent reports to the state request over the pipe; -1 when none came.
int askState()
{
    snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
    snd::ProcReturnMessage returned;
    int state = -1;
    if (sender->getState(returned) && !returned.payload().isEmpty()) {
        QDataStream s(returned.payload());
        s.setVersion(snd::kStreamVersion);
        IndexState value;
        s >> value;
        state = int(value);
    }
    snd::SenderAgent::releaseRef();
    return state;
}

void touch(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class AppLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Not below the temporary folder: the agent never watches that.
        tmp.reset(new QTemporaryDir(QDir::homePath() + "/launcher-XXXXXX"));
        ASSERT_TRUE(tmp->isValid());
        docs = tmp->path() + "/docs";
        ASSERT_TRUE(QDir().mkpath(docs));
    }
    void TearDown() override
    {
        launcher.reset();
        tmp.reset();
    }

    // The pool makes its own objects again on every reload, so the tests keep only the
    // identifier and the index folder: a second object would open a second writer.
    struct Made
    {
        cmnt::IndexId id;
        QString folder;
    };
    Made makeIndex(const QString &name, const QStringList &folders)
    {
        const IndexDataCPtr index = makeIndexData(name, folders);
        return index ? Made{index->id(), index->storagePath()} : Made{};
    }
    IndexDataCPtr makeIndexData(const QString &name, const QStringList &folders)
    {
        IndexDataCPtr index =
            IndexPool::instance()->createIndex(tmp->path() + "/" + name + ".dat", name, QString());
        EXPECT_TRUE(index);
        if (!index)
            return index;
        FileFilterMask all(FileFilterMask::Custom);
        all.setIncludeMasks({QStringLiteral("*")});
        FileFilterMask::saveAll(index->settings(), {all}, all.id());
        vfs::VFSLocQList locs;
        for (const QString &f : folders)
            locs.append(walktest::fileLocation(f));
        IndexPool::instance()->setLocations(index->id(), locs);
        index->reload();
        return index;
    }

    void startLauncher()
    {
        launcher.reset(new AppLauncher(&services));
        launcher->start();
        ASSERT_TRUE(fg.waitFor(int(IndexState::Idle)));
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString docs;
    FakeServices services;
    StateLog fg{foregroundIndexingState()};
    StateLog bg{backgroundIndexingState()};
    std::unique_ptr<AppLauncher> launcher;
};

} // namespace

TEST(AppLauncherQueue, UniqueCommandsAreQueuedOnceOthersEachTime)
{
    FakeServices services;
    AppLauncher launcher(&services); // not started: events wait in the queue
    launcher.pauseIndexing();
    launcher.pauseIndexing();
    launcher.startIndexing({});
    launcher.startIndexing({});
    launcher.stopAllTasks("a");
    launcher.stopAllTasks("b");
    launcher.stopBackgroundIndexing();
    EXPECT_EQ(launcher.queuedCount(), 5);

    // Before the body has made the tasks, the state request leaves the reply alone.
    snd::ProcReturnMessageCPtr returned(new snd::ProcReturnMessage);
    launcher.getState(returned);
    EXPECT_TRUE(returned->payload().isEmpty());
}

TEST_F(AppLauncherTest, StartRunsToCompletionAndQuitEndsTheThread)
{
    touch(docs + "/a.txt", "zebrafinch");
    const Made index = makeIndex("one", {docs});
    startLauncher();
    EXPECT_EQ(fg.seen().mid(0, 2), (QList<int>{int(IndexState::Disabled), int(IndexState::Idle)}));
    EXPECT_TRUE(launcher->watcher().isRunning());

    launcher->startIndexing({});
    ASSERT_TRUE(fg.waitFor(int(IndexState::Completed)));
    const QList<int> run = fg.after(int(IndexState::Indexing));
    ASSERT_FALSE(run.isEmpty());
    EXPECT_EQ(run.last(), int(IndexState::Completed));
    EXPECT_EQ(walktest::searchIndex(index.folder, "zebrafinch").size(), 1);
    EXPECT_EQ(askState(), int(IndexState::Idle));

    QSignalSpy quit(launcher.get(), &AppLauncher::quitAgent);
    launcher->indexingQuit();
    ASSERT_TRUE(fg.waitFor(int(IndexState::Disabled), 2));
    EXPECT_TRUE(launcher->wait(30000));
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(launcher->foregroundTask(), nullptr);
}

TEST_F(AppLauncherTest, QuitWaitsForTheWholeEndOfAWalkBeforeTheTasksGo)
{
    for (int i = 0; i < 300; ++i)
        touch(docs + QStringLiteral("/f%1.txt").arg(i), "word");
    const Made index = makeIndex("ending", {docs});
    startLauncher();
    IndexingTask *task = launcher->foregroundTask();

    // The walk's end is held in its final state, which it sets as it announces its end;
    // after it, the end still asks both tasks for their progress, so neither may go yet.
    std::atomic<bool> goneDuringEnd{false}, ended{false};
    fg.setHook([&](IndexState state) {
        if (state == IndexState::Indexing) {
            launcher->indexingQuit();
            waitUntil([task] { return task->stopRequested(); });
        } else if (state == IndexState::Aborted) {
            ended = true;
            goneDuringEnd = waitUntil([&] { return launcher->backgroundTask() == nullptr; }, 1000);
        }
    });
    launcher->startIndexing({index.id});
    EXPECT_TRUE(launcher->wait(60000));
    fg.setHook(nullptr);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(goneDuringEnd);
    EXPECT_EQ(launcher->foregroundTask(), nullptr);
}

TEST_F(AppLauncherTest, PauseResumeAndStopGiveTheirStatesAndTheStateRequestFollows)
{
    for (int i = 0; i < 300; ++i)
        touch(docs + QStringLiteral("/f%1.txt").arg(i), "word");
    const Made index = makeIndex("many", {docs});
    startLauncher();

    // The walk's thread is held on its own state changes until the command sent from
    // there has reached the walk, so no step can outrun the walk. The waiting state is
    // announced before the walk is told: seeing it does not mean the walk was.
    std::atomic<int> runningAnswer{-1}, pausedAnswer{-1};
    IndexingTask *task = launcher->foregroundTask();
    fg.setHook([&](IndexState state) {
        if (state == IndexState::Indexing) {
            runningAnswer = askState(); // the pipe thread answers while the walk runs
            launcher->pauseIndexing();
            waitUntil([task] { return task->isPaused(); });
        } else if (state == IndexState::Paused) {
            pausedAnswer = askState();
            launcher->resumeIndexing();
        } else if (state == IndexState::Resumed) {
            launcher->stopIndexing({cmnt::IndexId::create()}); // any ids: stops the walk
            waitUntil([task] { return task->stopRequested(); });
        }
    });
    // Only this test's index: each index left in the pool by the tests before would add
    // its own end of walk (a commit, announced as resumed).
    launcher->startIndexing({index.id});
    // A stopped walk ends as aborted.
    const bool stopped = fg.waitFor(int(IndexState::Aborted));
    fg.setHook(nullptr);
    const QList<int> all = fg.seen();
    ASSERT_TRUE(stopped) << ::testing::PrintToString(std::vector<int>(all.begin(), all.end()));

    const QList<int> expected{int(IndexState::Indexing), int(IndexState::WaitingCompletion),
                              int(IndexState::Paused),   int(IndexState::WaitingCompletion),
                              int(IndexState::Resumed),  int(IndexState::WaitingCompletion),
                              int(IndexState::Aborted)};
    EXPECT_EQ(fg.after(int(IndexState::Indexing)), expected);
    EXPECT_EQ(runningAnswer, int(IndexState::Active));
    EXPECT_EQ(pausedAnswer, int(IndexState::Paused));
    EXPECT_EQ(askState(), int(IndexState::Idle));
}

TEST_F(AppLauncherTest, NoFreeSpaceAbortsTheStartWithoutAWalk)
{
    makeIndex("full", {docs});
    startLauncher();
    foregroundIndexingState()->setState(IndexState::Aborted); // even from state 8 both are sent
    services.freeSpace = false;
    launcher->startIndexing({});
    launcher->updateIndexStart();
    ASSERT_TRUE(fg.waitFor(int(IndexState::Aborted), 3));
    EXPECT_EQ(fg.seen().count(int(IndexState::None)), 2);
    EXPECT_EQ(foregroundIndexingState()->text(), "Indexing aborted. There is no free space on a disk");
    EXPECT_EQ(fg.seen().count(int(IndexState::Indexing)), 0);
    EXPECT_FALSE(launcher->foregroundTask()->isRunning());
}

TEST_F(AppLauncherTest, ReleaseAndClearedSetPerIndexStatesAndTheWatcherFlag)
{
    const Made index = makeIndex("gone", {docs});
    startLauncher();
    launcher->startIndexing({});
    ASSERT_TRUE(fg.waitFor(int(IndexState::Completed)));
    EXPECT_TRUE(launcher->watcher().isEnabled());

    launcher->releaseIndex({});
    launcher->releaseIndex({index.id});
    ASSERT_TRUE(fg.waitFor(int(IndexState::IndexReleased)));
    EXPECT_FALSE(launcher->watcher().isEnabled());

    launcher->indexCleared({index.id});
    ASSERT_TRUE(fg.waitFor(int(IndexState::IndexCleared)));
    QElapsedTimer clock;
    clock.start();
    while (!launcher->watcher().isEnabled() && clock.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(launcher->watcher().isEnabled());
}

TEST_F(AppLauncherTest, ProgressTicksOnlyWhileAWalkIsBusy)
{
    startLauncher();
    QSignalSpy requests(launcher.get(), &AppLauncher::requestProgressInfo);
    struct
    {
        IndexState foreground, background;
        int emitted;
    } const cases[] = {
        {IndexState::Idle, IndexState::None, 0},         {IndexState::Indexing, IndexState::None, 1},
        {IndexState::Paused, IndexState::Resumed, 1},    {IndexState::Active, IndexState::Indexing, 1},
        {IndexState::Completed, IndexState::Stopped, 0},
    };
    for (const auto &c : cases) {
        requests.clear();
        foregroundIndexingState()->setState(c.foreground);
        backgroundIndexingState()->setState(c.background);
        launcher->progressTimeout();
        EXPECT_EQ(requests.count(), c.emitted) << int(c.foreground) << " " << int(c.background);
    }
}

TEST_F(AppLauncherTest, ANewFileIsFoundWithoutANewRun)
{
    touch(docs + "/old.txt", "existing");
    const Made index = makeIndex("live", {docs});
    startLauncher();
    launcher->startIndexing({});
    ASSERT_TRUE(fg.waitFor(int(IndexState::Completed)));
    const int runs = fg.seen().count(int(IndexState::Indexing));

    // Written until found: the watch may not be in place for the very first file.
    QElapsedTimer clock;
    clock.start();
    bool found = false;
    for (int i = 0; !found && clock.elapsed() < 30000; ++i) {
        const QString word = QStringLiteral("hummingbird%1").arg(i);
        touch(docs + QStringLiteral("/new%1.txt").arg(i), word.toUtf8());
        for (int j = 0; !found && j < 25; ++j) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(100);
            found = walktest::searchIndex(index.folder, word).size() == 1;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(fg.seen().count(int(IndexState::Indexing)), runs); // no new foreground run
    EXPECT_GE(bg.seen().count(int(IndexState::Indexing)), 1);
}

TEST_F(AppLauncherTest, AChangeThatComesAsTheBackgroundWalkEndsIsWalkedToo)
{
    touch(docs + "/old.txt", "existing");
    const Made index = makeIndex("ending", {docs});
    startLauncher();
    launcher->startIndexing({});
    ASSERT_TRUE(fg.waitFor(int(IndexState::Completed)));

    // The first background walk is held in its end, on its own thread, while the watcher's
    // thread hands over the next change; that one must wait for the end and start the
    // walk again, which the end must not wait for in turn.
    touch(docs + "/first.txt", "kingfisher");
    touch(docs + "/second.txt", "woodpecker");
    std::future<void> handover;
    std::atomic<bool> entered{false};
    // Set once the future is stored: the test thread reads it from then on.
    std::atomic<bool> held{false};
    bg.setHook([&](IndexState state) {
        if (state != IndexState::Completed || entered.exchange(true))
            return;
        handover = std::async(std::launch::async, [&] {
            launcher->locationChanged(index.id,
                                      vfs::VFSLocCPtr(new vfs::VFSLoc(walktest::fileLocation(docs + "/second.txt"))));
        });
        held = true;
        QThread::msleep(300); // the handover is in its wait for this end by now
    });
    launcher->locationChanged(index.id, vfs::VFSLocCPtr(new vfs::VFSLoc(walktest::fileLocation(docs + "/first.txt"))));

    QElapsedTimer clock;
    clock.start();
    while (!held && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(held);
    bool found = false;
    while (!found && clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        found = handover.valid() && handover.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready &&
                walktest::searchIndex(index.folder, QStringLiteral("woodpecker")).size() == 1;
    }
    if (!handover.valid() || handover.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // Two threads wait for each other: nothing can be joined or torn down.
        std::fprintf(stderr, "the change's handover and the walk's end wait for each other\n");
        std::fflush(nullptr);
        std::_Exit(1);
    }
    bg.setHook(nullptr);
    EXPECT_TRUE(found);
    EXPECT_EQ(walktest::searchIndex(index.folder, QStringLiteral("kingfisher")).size(), 1);
}

TEST_F(AppLauncherTest, TimeOutQuestionsAreAnsweredFromTheListOrPutToTheUser)
{
    const IndexDataCPtr remembered = makeIndexData("remembered", {docs});
    remembered->heavyFiles().setAskUser(false);
    remembered->heavyFiles().setDefaultState(HeavyFiles::IndexAnyway);
    const IndexDataCPtr asking = makeIndexData("asking", {docs});
    asking->heavyFiles().setAskUser(true);
    const cmnt::IndexId gone = cmnt::IndexId::create();

    AppLauncher idle(&services);
    QSignalSpy asked(&idle, &AppLauncher::requestIndexingTimeout);
    QSignalSpy answered(&idle, &AppLauncher::responseIndexingTimeout);
    QSignalSpy answeredForChanges(&idle, &AppLauncher::responseIndexingTimeoutForChanges);
    const vfs::VFSLocCPtr object(new vfs::VFSLoc(walktest::fileLocation(docs + "/big.bin")));

    struct
    {
        const char *what;
        cmnt::IndexId id;
        bool background;
        int asked, answered; // signal counts after the call
        bool skip;
    } const cases[] = {
        {"remembered answer", remembered->id(), false, 0, 1, false},
        {"the user is asked", asking->id(), false, 1, 0, false},
        // Without an answer the walk would wait paused for ever.
        {"index left the pool", gone, false, 0, 1, true},
        {"background never asks", asking->id(), true, 0, 1, true},
        {"background, index gone", gone, true, 0, 1, true},
    };
    for (const auto &c : cases) {
        asked.clear();
        answered.clear();
        answeredForChanges.clear();
        if (c.background)
            idle.requestIndexingTimeoutForChanges_(c.id, object);
        else
            idle.requestIndexingTimeout_(c.id, object);
        QSignalSpy &answers = c.background ? answeredForChanges : answered;
        EXPECT_EQ(asked.count(), c.asked) << c.what;
        ASSERT_EQ(answers.count(), c.answered) << c.what;
        if (c.answered) {
            EXPECT_EQ(answers.at(0).at(1).toBool(), c.skip) << c.what;
        }
    }
    // The remembered answer is written into the list.
    EXPECT_EQ(remembered->heavyFiles().stateOf(*object), int(HeavyFiles::IndexAnyway));
}

TEST_F(AppLauncherTest, OnlyChangesWorthWalkingReachTheBackgroundQueue)
{
    for (int i = 0; i < 300; ++i)
        touch(docs + QStringLiteral("/f%1.txt").arg(i), "word");
    const Made index = makeIndex("changes", {docs});
    startLauncher();
    launcher->startIndexing({});
    ASSERT_TRUE(fg.waitFor(int(IndexState::Completed)));

    // The background walk of the whole folder is held paused while the changes come.
    BackgroundIndexingTask *task = launcher->backgroundTask();
    bg.setHook([&](IndexState state) {
        if (state == IndexState::Indexing) {
            launcher->pauseIndexing();
            waitUntil([task] { return task->isPaused(); });
        }
    });
    launcher->locationChanged(index.id, vfs::VFSLocCPtr(new vfs::VFSLoc(walktest::fileLocation(docs))));
    ASSERT_TRUE(bg.waitFor(int(IndexState::Paused)));
    bg.setHook(nullptr);
    const int before = task->queuedChanges();

    auto info = [&](qint32 action, quint32 kind, const QStringList &files) {
        auto *made = new fnotif::NotifyInfo;
        made->action = action;
        made->kind = kind;
        made->path = docs + "/" + files.first();
        for (const QString &file : files)
            made->entries.append(
                {index.id, walktest::fileLocation(docs), walktest::fileLocation(docs + "/" + file)});
        return fnotif::NotifyInfoCPtr(made);
    };
    struct
    {
        const char *what;
        fnotif::NotifyInfoCPtr change;
        int queued;
    } const cases[] = {
        {"removed file", info(fnotif::NotifyInfo::Removed, fnotif::NotifyInfo::Unknown, {"f1.txt"}), 0},
        {"modified folder", info(fnotif::NotifyInfo::Modified, fnotif::NotifyInfo::Folder, {"sub"}), 0},
        {"modified file, two pairs",
         info(fnotif::NotifyInfo::Modified, fnotif::NotifyInfo::File, {"f1.txt", "f2.txt"}), 2},
        {"renamed file", info(fnotif::NotifyInfo::Renamed, fnotif::NotifyInfo::File, {"f3.txt"}), 1},
        {"added folder", info(fnotif::NotifyInfo::Added, fnotif::NotifyInfo::Folder, {"sub"}), 1},
    };
    int expected = before;
    for (const auto &c : cases) {
        launcher->locationChanged(c.change);
        expected += c.queued;
        EXPECT_EQ(task->queuedChanges(), expected) << c.what;
    }
    launcher->stopAllIndexing();
    ASSERT_TRUE(bg.waitFor(int(IndexState::Aborted)));
}
