// The free-disk guard: each index folder keeps the reserve of its own volume, whatever
// the order of the indexes, and a path whose free space cannot be read is not judged.
#include "agent/drives.h"
#include "indexing/agentservices.h"
#include "platform/volumes.h"

#include <QDir>
#include <QMap>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

namespace {

constexpr quint64 MiB = 1048576;

plat::Volume volume(const char *root, plat::VolumeKind kind, quint32 serial = 0)
{
    plat::Volume v;
    v.root = QString::fromLatin1(root);
    v.kind = kind;
    v.serial = serial;
    return v;
}

const QList<plat::Volume> kVolumes = {
    volume("/", plat::VolumeKind::Fixed),
    volume("/data", plat::VolumeKind::Fixed),
    volume("/media/u/STICK", plat::VolumeKind::Removable, 0xABCD0123),
    volume("/mnt/share", plat::VolumeKind::Network),
    volume("/media/cdrom", plat::VolumeKind::CdRom, 0x11223344),
};

struct GuardCase
{
    const char *name;
    QStringList paths;
    QMap<QString, quint64> freeMiB; // missing: cannot be read
    quint64 requiredMiB;
    bool ok;
};

} // namespace

TEST(DiskGuard, EveryPathKeepsTheReserveOfItsOwnVolume)
{
    EXPECT_EQ(diskReserveOf("/home/u/idx", kVolumes), 300 * MiB);
    EXPECT_EQ(diskReserveOf("/data/idx", kVolumes), 50 * MiB);
    EXPECT_EQ(diskReserveOf("/media/u/STICK/idx", kVolumes), 50 * MiB);
    EXPECT_EQ(diskReserveOf("/mnt/share/idx", kVolumes), 10 * MiB);
    EXPECT_EQ(diskReserveOf("/media/cdrom/idx", kVolumes), 10 * MiB);
    // A name that only begins like a mount root lies on the volume above it.
    EXPECT_EQ(diskReserveOf("/database/idx", kVolumes), 300 * MiB);
    EXPECT_EQ(diskReserveOf("relative/idx", kVolumes), 10 * MiB);

    const GuardCase cases[] = {
        {"system volume short of its 300 MiB", {"/home/u/idx"}, {{"/home/u/idx", 250}}, 0, false},
        {"system volume with room", {"/home/u/idx"}, {{"/home/u/idx", 400}}, 20, true},
        {"system volume, reserve plus required", {"/home/u/idx"}, {{"/home/u/idx", 310}}, 20, false},
        {"other fixed volume below 50 MiB", {"/data/idx"}, {{"/data/idx", 40}}, 0, false},
        {"network share keeps 10 MiB after the system index",
         {"/home/u/idx", "/mnt/share/idx"},
         {{"/home/u/idx", 1000}, {"/mnt/share/idx", 20}},
         0,
         true},
        {"and before it",
         {"/mnt/share/idx", "/home/u/idx"},
         {{"/home/u/idx", 1000}, {"/mnt/share/idx", 20}},
         0,
         true},
        {"less than required", {"/mnt/share/idx"}, {{"/mnt/share/idx", 15}}, 20, false},
        {"unreadable path is not judged", {"/data/gone", "/home/u/idx"}, {{"/home/u/idx", 500}}, 0, true},
        {"one short volume among several",
         {"/home/u/idx", "/media/u/STICK/idx"},
         {{"/home/u/idx", 5000}, {"/media/u/STICK/idx", 49}},
         0,
         false},
        {"no indexes", {}, {}, 0, true},
    };
    for (const GuardCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = [&](const QString &path, quint64 *available) {
            if (!c.freeMiB.contains(path))
                return false;
            *available = c.freeMiB.value(path) * MiB;
            return true;
        };
        EXPECT_EQ(hasFreeDiskSpace(c.requiredMiB * MiB, c.paths, kVolumes, source), c.ok);
    }
}

TEST(DiskGuard, AFolderNotMadeYetIsJudgedByItsNearestParent)
{
    quint64 free = 0;
    EXPECT_TRUE(statvfsFreeSpace(QDir::homePath() + "/not/made/yet.index", &free));
    EXPECT_GT(free, 0u);
    EXPECT_FALSE(statvfsFreeSpace(QString(), &free));
    EXPECT_FALSE(statvfsFreeSpace("relative/path", &free));
}

// A statvfs that hangs (a dead network mount) holds neither the thread that asks nor the
// next tick: the check runs on a worker, a request while it is out is dropped, the last
// answer stands, and the answer comes back queued once the call returns.
TEST(DiskGuard, AHangingCheckHoldsNeitherTheCallerNorTheNextTick)
{
    std::mutex lock;
    std::condition_variable released;
    bool go = false;
    std::atomic<int> calls{0};
    std::atomic<int> returned{0};
    std::atomic<quint64> freeMiB{1};
    setFreeSpaceSource([&](const QString &, quint64 *available) {
        ++calls;
        std::unique_lock<std::mutex> l(lock);
        released.wait_for(l, std::chrono::seconds(60), [&] { return go; });
        *available = freeMiB * MiB;
        ++returned;
        return true;
    });
    auto release = [&] {
        std::lock_guard<std::mutex> l(lock);
        go = true;
        released.notify_all();
    };

    auto check = std::make_unique<FreeSpaceCheck>();
    QList<bool> answers;
    QObject::connect(check.get(), &FreeSpaceCheck::answered, [&](bool enough) { answers << enough; });
    const QStringList paths{"/data/idx"};
    EXPECT_TRUE(check->request(0, paths, kVolumes));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 10000));
    // The caller's event loop turns; ticks meanwhile ask nothing and the last answer stands.
    for (int tick = 0; tick < 5; ++tick) {
        QTest::qWait(20);
        EXPECT_FALSE(check->request(0, paths, kVolumes));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(check->isBusy());
    EXPECT_TRUE(check->lastAnswer());
    EXPECT_TRUE(answers.isEmpty());

    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 10000));
    EXPECT_EQ(answers, QList<bool>{false}) << "1 MiB is below the 50 MiB reserve";
    EXPECT_FALSE(check->lastAnswer());
    EXPECT_FALSE(check->isBusy());

    // Free again: the next tick asks and hears so.
    freeMiB = 100000;
    EXPECT_TRUE(check->request(0, paths, kVolumes));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 10000));
    EXPECT_TRUE(answers.at(1));

    // The owner goes while a call hangs: it does not wait, and nobody is answered.
    {
        std::lock_guard<std::mutex> l(lock);
        go = false;
    }
    EXPECT_TRUE(check->request(0, paths, kVolumes));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 3; }, 10000));
    check.reset();
    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned == 3; }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(answers.size(), 2);
    setFreeSpaceSource(nullptr);
}

TEST(Drives, OnlyRemovableMediaAndDiscsCarryTheirSerial)
{
    EXPECT_EQ(removableVolumeSerial(kVolumes.at(2)), 0xABCD0123u);
    EXPECT_EQ(removableVolumeSerial(kVolumes.at(4)), 0x11223344u);
    EXPECT_EQ(removableVolumeSerial(volume("/data", plat::VolumeKind::Fixed, 0x55)), 0u);
    EXPECT_EQ(removableVolumeSerial(volume("/mnt/share", plat::VolumeKind::Network, 0x55)), 0u);
}
