#include "core/localtimer.h"

#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

// A stop right after a start is never lost, whichever side wins the race.
TEST(LocalTimer, StartThenStopAtOnceNeverHangs)
{
    LocalTimer timer;
    for (int i = 0; i < 1000; ++i) {
        timer.start();
        timer.stop(true);
        ASSERT_FALSE(timer.isRunning()) << "round " << i;
    }
    for (int i = 0; i < 200; ++i) {
        timer.start(1);
        timer.stop(false);
        ASSERT_TRUE(timer.wait(10000)) << "round " << i;
    }
}

// About ten ticks a second at 100 ms (wide margins: machines are busy), none once
// stop(true) returned; a running timer keeps its interval; it can start again.
TEST(LocalTimer, TicksAtIntervalAndNotAfterStop)
{
    LocalTimer timer;
    EXPECT_EQ(timer.interval(), 10000);
    std::atomic<int> ticks{0};
    QSemaphore ticked;
    QObject::connect(
        &timer, &LocalTimer::timeout, &timer,
        [&] {
            ++ticks;
            ticked.release();
        },
        Qt::DirectConnection);

    timer.start(100);
    timer.start(5);
    EXPECT_EQ(timer.interval(), 100);
    QThread::msleep(1000);
    timer.stop(true);
    const int seen = ticks;
    EXPECT_GE(seen, 3);
    EXPECT_LE(seen, 12);
    QThread::msleep(300);
    EXPECT_EQ(ticks, seen);

    ticked.acquire(ticked.available());
    timer.start();
    EXPECT_TRUE(ticked.tryAcquire(1, 10000));
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
}
