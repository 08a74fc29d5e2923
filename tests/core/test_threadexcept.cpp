// Failure dispatch inside one process: a failing worker makes every other worker's
// threadStop run with the failed thread and the application be told to quit.
#include "core/localtimer.h"
#include "core/threadexcept.h"

#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGuardMs = 10000;
using trdexcept::ThreadExcept;
using trdexcept::ThreadExceptDispatcher;

// Runs until another worker's failure tells it to stop.
class Watcher : public ThreadExcept
{
public:
    ~Watcher() override
    {
        m_release.release();
        wait();
    }
    QSemaphore stopped;
    QSemaphore holdDispatcher{0};
    bool blockDispatcher = false;
    ThreadExcept *firstFailed = nullptr;

protected:
    void tryRun() override { m_release.acquire(); }
    void threadStop(ThreadExcept *failed) override
    {
        if (!firstFailed)
            firstFailed = failed;
        m_release.release();
        stopped.release();
        if (blockDispatcher) {
            blockDispatcher = false;
            holdDispatcher.acquire();
        }
    }

private:
    QSemaphore m_release;
};

class Failer : public ThreadExcept
{
protected:
    void tryRun() override { throw std::runtime_error("worker failed"); }
};

// Records what the dispatcher emits, for the length of one test.
struct DispatchLog
{
    DispatchLog()
    {
        auto *d = ThreadExceptDispatcher::instance();
        stopConn = QObject::connect(
            d, &ThreadExceptDispatcher::threadsStop, d,
            [this](ThreadExcept *failed) {
                QMutexLocker lock(&mutex);
                stops.push_back(failed);
            },
            Qt::DirectConnection);
        quitConn = QObject::connect(
            d, &ThreadExceptDispatcher::applicationQuit, d, [this] { quits.release(); },
            Qt::DirectConnection);
    }
    ~DispatchLog()
    {
        QObject::disconnect(stopConn);
        QObject::disconnect(quitConn);
    }
    std::vector<ThreadExcept *> stopsSoFar()
    {
        QMutexLocker lock(&mutex);
        return stops;
    }
    QMetaObject::Connection stopConn, quitConn;
    QMutex mutex;
    std::vector<ThreadExcept *> stops;
    QSemaphore quits;
};

} // namespace

TEST(ThreadExcept, FailureStopsOtherWorkersAndQuits)
{
    DispatchLog log;
    Watcher watcher;
    LocalTimer timer;
    Failer failer;
    watcher.start();
    timer.start(20);
    failer.start();

    ASSERT_TRUE(watcher.stopped.tryAcquire(1, kGuardMs));
    EXPECT_EQ(watcher.firstFailed, &failer);
    ASSERT_TRUE(log.quits.tryAcquire(1, kGuardMs));
    EXPECT_TRUE(timer.wait(kGuardMs)); // its threadStop stopped it and waited
    EXPECT_TRUE(watcher.wait(kGuardMs));
    EXPECT_TRUE(failer.wait(kGuardMs));
    EXPECT_EQ(log.stopsSoFar(), std::vector<ThreadExcept *>{&failer});
    EXPECT_FALSE(failer.isBodyRunning());
}

// A failed thread object destroyed before the dispatcher gets to its failure: only
// the quit is emitted for it.
TEST(ThreadExcept, DestroyedFailedThreadOnlyQuits)
{
    DispatchLog log;
    Watcher watcher;
    watcher.blockDispatcher = true;
    watcher.start();
    Failer first;
    first.start();
    ASSERT_TRUE(watcher.stopped.tryAcquire(1, kGuardMs)); // the dispatcher now waits in threadStop

    auto *second = new Failer;
    second->start();
    ASSERT_TRUE(second->wait(kGuardMs));
    delete second;
    watcher.holdDispatcher.release();

    ASSERT_TRUE(log.quits.tryAcquire(2, kGuardMs));
    EXPECT_EQ(log.stopsSoFar(), std::vector<ThreadExcept *>{&first});
    EXPECT_TRUE(first.wait(kGuardMs));
}

// A timer whose own thread fails does not wait for itself in its threadStop.
TEST(ThreadExcept, FailingTimerDoesNotWaitForItself)
{
    DispatchLog log;
    Watcher watcher;
    watcher.start();
    LocalTimer timer;
    QObject::connect(
        &timer, &LocalTimer::timeout, &timer, [] { throw std::runtime_error("tick failed"); },
        Qt::DirectConnection);
    timer.start(10);
    ASSERT_TRUE(watcher.stopped.tryAcquire(1, kGuardMs));
    EXPECT_EQ(watcher.firstFailed, &timer);
    ASSERT_TRUE(log.quits.tryAcquire(1, kGuardMs));
    EXPECT_TRUE(timer.wait(kGuardMs));
}

namespace {

// Never started: it only takes the stop request, announces it and holds the
// dispatcher there until released. The semaphores outlive it.
class Holder : public ThreadExcept
{
public:
    Holder(QSemaphore *entered, QSemaphore *hold) : m_entered(entered), m_hold(hold) {}

protected:
    void tryRun() override {}
    void threadStop(ThreadExcept *) override
    {
        QSemaphore *hold = m_hold;
        m_entered->release();
        hold->acquire();
    }

private:
    QSemaphore *m_entered;
    QSemaphore *m_hold;
};

class Counter : public ThreadExcept
{
public:
    explicit Counter(std::atomic<int> *calls) : m_calls(calls) {}

protected:
    void tryRun() override {}
    void threadStop(ThreadExcept *) override { ++*m_calls; }

private:
    std::atomic<int> *m_calls;
};

} // namespace

// Thread objects destroyed while a failure is being handled (a second failure during
// shut-down): one destroyed before its turn is skipped, and one whose stop request is
// being delivered is not freed until the request returns.
TEST(ThreadExcept, ThreadsDestroyedDuringTheStopAreNeverReachedAfterwards)
{
    DispatchLog log;
    QSemaphore entered, hold;
    auto *holder = new Holder(&entered, &hold);
    std::atomic<int> calls{0};
    auto *later = new Counter(&calls);
    Failer failer;
    failer.start();
    ASSERT_TRUE(entered.tryAcquire(1, kGuardMs)); // the dispatcher is inside the holder's stop

    delete later;
    std::atomic<bool> deleted{false};
    std::thread destroyer([&] {
        delete holder;
        deleted = true;
    });
    QThread::msleep(200);
    EXPECT_FALSE(deleted.load()) << "freed while its stop request ran";
    hold.release();
    destroyer.join();
    EXPECT_TRUE(deleted.load());
    ASSERT_TRUE(log.quits.tryAcquire(1, kGuardMs));
    EXPECT_EQ(calls.load(), 0);
    EXPECT_TRUE(failer.wait(kGuardMs));
}

namespace {

pthread_key_t g_lateKey;

// A thread whose end lags behind its run: a thread-specific value's destructor, which
// runs after run() has returned and wait() has been woken, holds it there.
class LateLeaver : public ThreadExcept
{
public:
    static constexpr int kLagMs = 400;
    std::atomic<int> tid{0};

protected:
    void tryRun() override
    {
        tid = int(::syscall(SYS_gettid));
        pthread_setspecific(g_lateKey, this);
    }
};

bool taskListed(int tid)
{
    return QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(tid));
}

} // namespace

// Process-wide threads are ended at the process's end; what Qt holds for a thread is
// given back only when the thread itself has gone, later than wait() returns.
TEST(ThreadExcept, WaitExitedWaitsUntilTheThreadHasGone)
{
    static const int made =
        pthread_key_create(&g_lateKey, [](void *) { QThread::msleep(LateLeaver::kLagMs); });
    ASSERT_EQ(made, 0);

    LateLeaver never;
    EXPECT_TRUE(never.waitExited(0)) << "a thread never started has nothing to wait for";

    LateLeaver thread;
    thread.start();
    ASSERT_TRUE(thread.wait(kGuardMs));
    const int tid = thread.tid.load();
    ASSERT_GT(tid, 0);
    EXPECT_TRUE(taskListed(tid)) << "wait() returned only once the thread had gone";
    EXPECT_FALSE(thread.waitExited(50)) << "the timeout holds";
    EXPECT_TRUE(thread.waitExited(kGuardMs));
    EXPECT_FALSE(taskListed(tid));
    EXPECT_TRUE(thread.waitExited(0));
}
