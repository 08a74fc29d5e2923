#include "core/namedhandle.h"
#include "platform/namedmutex.h"
#include "platform/runtimedir.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString mutexkit()
{
    return QStringLiteral(TRX_CRASHKIT_DIR "/mutexkit");
}

QByteArray uniqueName(const char *stem)
{
    return QByteArray("Local\\") + stem + "_" + QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

// The first instance holds the name; a second one learns 183 and ends with 0; a name
// nobody holds opens as null with 2; SIGKILL of the holder frees the name.
TEST(NamedHandle, MutexAcrossProcessesIncludingKill)
{
    const QByteArray name = uniqueName("trx_instance");

    NamedHandle missing;
    EXPECT_EQ(missing.openMutex(0, false, name.constData()), nullptr);
    EXPECT_EQ(missing.lastError(), 2u);

    QProcess first;
    first.start(mutexkit(), {"hold", QString::fromLatin1(name)});
    ASSERT_TRUE(first.waitForReadyRead(30000));
    EXPECT_EQ(first.readLine().trimmed(), "created 0");
    EXPECT_TRUE(plat::NamedMutex::exists(name));

    {
        NamedHandle opened;
        EXPECT_NE(opened.openMutex(0, false, name.constData()), nullptr);
        EXPECT_EQ(opened.lastError(), 0u);
        NamedHandle created;
        EXPECT_NE(created.createMutex(nullptr, false, name.constData()), nullptr);
        EXPECT_EQ(created.lastError(), 183u);
    }

    QProcess second;
    second.start(mutexkit(), {"hold", QString::fromLatin1(name)});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput().trimmed(), "created 183");

    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_FALSE(plat::NamedMutex::exists(name));
    NamedHandle after;
    EXPECT_EQ(after.openMutex(0, false, name.constData()), nullptr);
    EXPECT_EQ(after.lastError(), 2u);
    // The next start is a first instance again.
    EXPECT_NE(after.createMutex(nullptr, false, name.constData()), nullptr);
    EXPECT_EQ(after.lastError(), 0u);
    after.close();
    EXPECT_FALSE(plat::NamedMutex::exists(name));
}

TEST(NamedHandle, NamesMapToPrivateLockFilesOrAreRefused)
{
    const QString mtx = plat::runtimeDir() + "/mtx/";
    EXPECT_EQ(plat::namedMutexPath("Local\\mutname_AgentExists"), mtx + "mutname_AgentExists");
    EXPECT_EQ(plat::namedMutexPath("mutname_AgentExists"), mtx + "mutname_AgentExists");
    const QString global = plat::namedMutexPath("Global\\mutname_AgentInstall");
    EXPECT_TRUE(global == "/run/lock/trovarex-mutname_AgentInstall" ||
                global == mtx + "global-mutname_AgentInstall")
        << global.toStdString();

    for (const char *bad : {"", "Local\\", "Local\\..", "Local\\a/b", "Global\\x y", "Local\\x\\y"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(plat::namedMutexPath(bad).isEmpty());
        NamedHandle h;
        EXPECT_EQ(h.createMutex(nullptr, false, bad), nullptr);
        EXPECT_EQ(h.lastError(), 123u);
    }
}

TEST(NamedHandle, OwnershipAndEvents)
{
    const QByteArray name = uniqueName("trx_owned");
    NamedHandle owner;
    ASSERT_NE(owner.createMutex(nullptr, true, name.constData()), nullptr);
    EXPECT_TRUE(owner.releaseMutex());
    EXPECT_FALSE(owner.releaseMutex());
    EXPECT_EQ(owner.lastError(), 288u);
    EXPECT_EQ(owner.close(), 1);
    EXPECT_EQ(owner.close(), 0);

    NamedHandle event;
    ASSERT_NE(event.createEvent(nullptr, true, false, nullptr), nullptr);
    EXPECT_FALSE(event.waitEvent(0));
    EXPECT_TRUE(event.setEvent());
    EXPECT_TRUE(event.waitEvent(0));
    EXPECT_TRUE(event.waitEvent(-1)); // manual reset: stays set
    EXPECT_TRUE(event.resetEvent());
    EXPECT_FALSE(event.waitEvent(10));
    EXPECT_EQ(event.createEvent(nullptr, true, false, "named"), nullptr);
    EXPECT_EQ(event.lastError(), 50u);
    EXPECT_FALSE(event.setEvent());
}

// Someone else holding a lock file exclusively (anyone can, in the shared lock folder)
// makes create and open fail after a bounded wait instead of hanging.
TEST(NamedHandle, ForeignExclusiveLockNeverHangs)
{
    const QByteArray name = uniqueName("trx_blocked");
    NamedHandle first;
    ASSERT_NE(first.createMutex(nullptr, false, name.constData()), nullptr);
    first.close();
    const int fd = ::open(QFile::encodeName(plat::namedMutexPath(name)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    NamedHandle h;
    EXPECT_EQ(h.createMutex(nullptr, false, name.constData()), nullptr);
    EXPECT_EQ(h.lastError(), 5u);
    EXPECT_EQ(h.openMutex(0, false, name.constData()), nullptr);
    EXPECT_EQ(h.lastError(), 5u);
    ::close(fd);
    EXPECT_NE(h.createMutex(nullptr, false, name.constData()), nullptr);
    EXPECT_EQ(h.lastError(), 0u);
}

// Waiting for a mutex: the second waiter times out with 258 while the first owns it and
// gets it once the first lets go; a wait without holding a mutex fails at once.
TEST(NamedHandle, WaitingForOwnership)
{
    const QByteArray name = uniqueName("trx_waited");
    NamedHandle first, second, none;
    ASSERT_NE(first.createMutex(nullptr, false, name.constData()), nullptr);
    ASSERT_NE(second.createMutex(nullptr, false, name.constData()), nullptr);
    EXPECT_TRUE(first.waitMutex(0));
    EXPECT_TRUE(first.waitMutex(0)); // owning twice is owning once
    EXPECT_FALSE(second.waitMutex(50));
    EXPECT_EQ(second.lastError(), 258u);
    EXPECT_TRUE(first.releaseMutex());
    EXPECT_TRUE(second.waitMutex(1000));
    EXPECT_TRUE(second.releaseMutex());
    EXPECT_FALSE(none.waitMutex(0));
}
