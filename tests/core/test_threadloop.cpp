#include "core/threadexcept.h"

#include <QMutex>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

enum class Kind : int { A = 0, B = 1, C = 2 };

struct Ev : trd::BaseEvents<Kind>
{
    Ev(Kind k, int v, std::atomic<int> *deleted) : BaseEvents(k), value(v), deleted(deleted) {}
    ~Ev() override { ++*deleted; }
    int value;
    std::atomic<int> *deleted;
};

// Records the values it handles; waits are bounded only to keep a broken loop from
// hanging the run.
class Recorder : public trdexcept::ThreadEventLoop<Ev>
{
public:
    ~Recorder() override { finish(); }

    bool startPaused = false;
    std::atomic<bool> quitWhenIdle{false};
    QSemaphore handledOne;

    std::vector<int> handled() const
    {
        QMutexLocker lock(&m_mutex);
        return m_handled;
    }

protected:
    void tryRun() override { loop(startPaused); }
    void idle(bool *quit) override
    {
        if (quitWhenIdle)
            *quit = true;
    }
    void handle(Ev *e) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_handled.push_back(e->value);
        }
        handledOne.release();
    }

private:
    mutable QMutex m_mutex;
    std::vector<int> m_handled;
};

constexpr int kGuardMs = 10000;

} // namespace

// Null, unique and positioned posts before the thread starts; handled in queue order
// once it runs, every record deleted exactly once.
TEST(ThreadLoop, PostRulesAndOrder)
{
    std::atomic<int> deleted{0};
    {
        Recorder r;
        r.post(new Ev(Kind::A, 1, &deleted));
        r.post(new Ev(Kind::B, 2, &deleted));
        r.post(new Ev(Kind::A, 3, &deleted), true); // an A is queued: dropped
        EXPECT_EQ(deleted, 1);
        r.post(new Ev(Kind::A, 4, &deleted), false);     // duplicates allowed without unique
        r.post(new Ev(Kind::C, 5, &deleted), false, 0);  // front
        r.post(new Ev(Kind::C, 6, &deleted), false, 99); // past the end: appended
        r.post(new Ev(Kind::B, 7, &deleted), false, 5);  // exactly the count: appended
        r.post(nullptr);
        r.post(nullptr, true, 0);
        EXPECT_EQ(r.queuedCount(), 6);

        r.start();
        ASSERT_TRUE(r.handledOne.tryAcquire(6, kGuardMs));
        EXPECT_EQ(r.handled(), (std::vector<int>{5, 1, 2, 4, 6, 7}));
        // Once the queue is empty a unique post is queued again.
        r.post(new Ev(Kind::A, 8, &deleted), true);
        ASSERT_TRUE(r.handledOne.tryAcquire(1, kGuardMs));
    }
    EXPECT_EQ(deleted, 8);
}

// A queue well past its first slots keeps arrival order, with inserts at the front.
TEST(ThreadLoop, LongQueueKeepsOrder)
{
    std::atomic<int> deleted{0};
    std::vector<int> expected;
    for (int i = -20; i <= 100; ++i)
        if (i != 0)
            expected.push_back(i);
    {
        Recorder r;
        for (int i = 1; i <= 100; ++i)
            r.post(new Ev(Kind::A, i, &deleted));
        for (int i = -1; i >= -20; --i)
            r.post(new Ev(Kind::B, i, &deleted), false, 0);
        r.start();
        ASSERT_TRUE(r.handledOne.tryAcquire(120, kGuardMs));
        EXPECT_EQ(r.handled(), expected);
    }
    // The last record is deleted after its handler returns: count once the loop is gone.
    EXPECT_EQ(deleted, 120);
}

// An idle that asks to quit ends the loop; later posts are deleted unhandled.
TEST(ThreadLoop, IdleQuitEndsLoop)
{
    std::atomic<int> deleted{0};
    {
        Recorder r;
        r.quitWhenIdle = true;
        r.start();
        ASSERT_TRUE(r.wait(kGuardMs));
        r.post(new Ev(Kind::A, 1, &deleted));
        EXPECT_TRUE(r.handled().empty());
    }
    EXPECT_EQ(deleted, 1);
}

// A loop started paused handles nothing until resumed; stop without resume keeps a
// paused loop blocked, stop with resume ends it without handling the event.
TEST(ThreadLoop, PauseResumeAndStop)
{
    std::atomic<int> deleted{0};
    {
        Recorder r;
        r.startPaused = true;
        r.post(new Ev(Kind::A, 1, &deleted));
        r.start();
        EXPECT_FALSE(r.handledOne.tryAcquire(1, 200));
        EXPECT_TRUE(r.isPaused());
        r.resume();
        ASSERT_TRUE(r.handledOne.tryAcquire(1, kGuardMs));
        EXPECT_EQ(r.handled(), std::vector<int>{1});

        // Stopped without resume while paused, then resumed: it ends, and the event
        // taken after the stop is not handled.
        r.pause();
        r.post(new Ev(Kind::A, 2, &deleted));
        r.stop(false);
        r.resume();
        ASSERT_TRUE(r.wait(kGuardMs));
        EXPECT_EQ(r.handled(), std::vector<int>{1});
    }
    {
        Recorder r;
        r.startPaused = true;
        r.post(new Ev(Kind::B, 3, &deleted));
        r.start();
        r.stop(true);
        ASSERT_TRUE(r.wait(kGuardMs));
        EXPECT_TRUE(r.handled().empty());
    }
    {
        // Destroying a paused loop does not hang.
        Recorder r;
        r.startPaused = true;
        r.post(new Ev(Kind::C, 4, &deleted));
        r.start();
    }
    EXPECT_EQ(deleted, 4);
}

// Starting and at once stopping or destroying a loop never hangs, also when the stop
// comes before the new thread reached its loop.
TEST(ThreadLoop, StopRightAfterStartNeverHangs)
{
    std::atomic<int> deleted{0};
    for (int i = 0; i < 300; ++i) {
        {
            Recorder r;
            r.start();
        }
        Recorder r;
        r.post(new Ev(Kind::A, i, &deleted));
        r.start();
        r.stop(true);
        ASSERT_TRUE(r.wait(kGuardMs)) << "round " << i;
    }
}

// A loop can be started again after it stopped; clear drops what is queued.
TEST(ThreadLoop, RestartAndClear)
{
    std::atomic<int> deleted{0};
    Recorder r;
    r.start();
    r.post(new Ev(Kind::A, 1, &deleted));
    ASSERT_TRUE(r.handledOne.tryAcquire(1, kGuardMs));
    r.stop();
    ASSERT_TRUE(r.wait(kGuardMs));
    r.post(new Ev(Kind::A, 2, &deleted));
    r.post(new Ev(Kind::B, 3, &deleted));
    r.clear();
    EXPECT_EQ(r.queuedCount(), 0);
    EXPECT_EQ(deleted, 3);
    r.post(new Ev(Kind::C, 4, &deleted));
    r.start();
    ASSERT_TRUE(r.handledOne.tryAcquire(1, kGuardMs));
    EXPECT_EQ(r.handled(), (std::vector<int>{1, 4}));
}
