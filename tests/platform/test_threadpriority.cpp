#include "platform/priority.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWhoThread = 1;
constexpr int kClassShift = 13;

int ioPriorityOfThisThread()
{
    return int(::syscall(SYS_ioprio_get, kWhoThread, ::syscall(SYS_gettid)));
}

} // namespace

// A thread that came up with a priority other than the class asked for (here an idle
// I/O priority, which any process may leave again) is brought to the class when it
// applies it at its start.
TEST(ThreadPriority, NewThreadTakesTheRequestedClass)
{
    plat::setPriorityClass(plat::NormalPriorityClass);
    int before = -1;
    int after = -1;
    bool applied = false;
    std::thread t([&] {
        const int idle = 3 << kClassShift;
        ASSERT_EQ(::syscall(SYS_ioprio_set, kWhoThread, ::syscall(SYS_gettid), idle), 0);
        before = ioPriorityOfThisThread();
        applied = plat::applyPriorityClassToThisThread();
        after = ioPriorityOfThisThread();
    });
    t.join();
    EXPECT_EQ(before >> kClassShift, 3);
    EXPECT_TRUE(applied);
    EXPECT_EQ(after, (2 << kClassShift) | 4); // best effort, level 4
}

TEST(ThreadPriority, UnknownClassIsRefused)
{
    plat::setPriorityClass(plat::RealtimePriorityClass);
    EXPECT_FALSE(plat::applyPriorityClassToThisThread());
    plat::setPriorityClass(plat::NormalPriorityClass);
}
