// The advisory file lock behind index ownership: one holder at a time, released on
// unlock, and no following of symbolic links.
#include "platform/filelock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(FileLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/owner";
    EXPECT_FALSE(plat::FileLock::isHeld(path)); // no file yet

    plat::FileLock first, second;
    ASSERT_TRUE(first.tryLock(path));
    EXPECT_TRUE(first.tryLock(path)); // already ours
    EXPECT_TRUE(plat::FileLock::isHeld(path));
    EXPECT_FALSE(second.tryLock(path));
    EXPECT_FALSE(second.isLocked());

    first.unlock();
    EXPECT_FALSE(plat::FileLock::isHeld(path));
    EXPECT_TRUE(second.tryLock(path));
    EXPECT_TRUE(QFile::exists(path)); // the file stays; only the lock goes
}

TEST(FileLock, SymbolicLinkIsRefused)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/elsewhere";
    const QString link = dir.path() + "/owner";
    ASSERT_TRUE(QFile::link(target, link));
    plat::FileLock lock;
    EXPECT_FALSE(lock.tryLock(link));
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
