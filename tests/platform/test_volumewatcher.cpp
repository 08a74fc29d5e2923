/*
 * Tests the volume watcher in two ways: by hand-made rescans over a fake volume source, and live
 * against images that are really loop-mounted. In both, a recorder turns the arrival and removal
 * signals into short texts that the tests compare. The fake test changes the source, calls rescan
 * and takes the texts gathered since the last look. The live tests start the watcher before
 * mounting, then poll the recorder until the mount and the unmount have each been announced.
 */
#include "platform/volumewatcher.h"
#include "tests/common/testutil.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

using plat::Volume;
using plat::VolumeKind;

namespace {

// What a watcher announced, as "+root serial" and "-root serial" in order.
struct Recorder
{
    // Guards events: direct connections run add on whichever thread emits the signal, while the
    // test thread reads the list.
    QMutex lock;
    QStringList events;
    explicit Recorder(plat::VolumeWatcher &w)
    {
        QObject::connect(
            &w, &plat::VolumeWatcher::volumeArrived, &w, [this](const Volume &v) { add('+', v); },
            Qt::DirectConnection);
        QObject::connect(
            &w, &plat::VolumeWatcher::volumeRemoved, &w, [this](const Volume &v) { add('-', v); },
            Qt::DirectConnection);
    }
    void add(char sign, const Volume &v)
    {
        QMutexLocker l(&lock);
        // The serial is padded to eight lower-case hex digits: 0x1234ABCD becomes "1234abcd" and 0
        // becomes "00000000". The expected texts below rely on this layout.
        events << QString("%1%2 %3").arg(sign).arg(v.root).arg(v.serial, 8, 16, QChar('0'));
    }
    QStringList take()
    {
        QMutexLocker l(&lock);
        QStringList out;
        // Swapping under the lock empties the list in the same step, so each event is handed out
        // once and a later take shows only what came since.
        out.swap(events);
        return out;
    }
    // Waits (generously: this is no speed test) until an event naming root arrives.
    bool waitFor(const QString &needle)
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            {
                // The lock is held for the search only and let go before the sleep, otherwise add
                // could hardly get in. A match is left in the list for a later take.
                QMutexLocker l(&lock);
                for (const QString &e : events)
                    if (e.contains(needle))
                        return true;
            }
            QThread::msleep(20);
        }
        return false;
    }
};

// Declare it before the watcher, so that the source outlives it. The destructor unsets the source
// before the member dies, also when a failed assertion leaves the test early, so the next test
// does not meet a dangling pointer.
struct FakeScope
{
    plat::FakeVolumeSource source;
    FakeScope() { plat::setVolumeSource(&source); }
    ~FakeScope() { plat::setVolumeSource(nullptr); }
};

// A mount table as the kernel writes it, turned into volumes as the system source does:
// the UUIDs stand in for /dev/disk/by-uuid, the removable set for sysfs.
QList<Volume> volumesFrom(const QByteArray &mountInfo, const QMap<QString, QString> &uuidOfDevice,
                          const QSet<QString> &removableDevices)
{
    QList<Volume> out;
    for (const plat::MountEntry &m : plat::parseMountInfo(mountInfo)) {
        Volume v;
        v.root = m.root;
        v.device = m.device;
        v.fsType = m.fsType;
        v.kind = plat::classifyVolume(m.fsType, m.device, removableDevices.contains(m.device));
        // A device without an entry in the map passes an empty identifier. That is how the network
        // share in the test below ends up with serial 0.
        v.serial = plat::volumeSerialFromUuid(m.fsType, uuidOfDevice.value(m.device));
        out << v;
    }
    return out;
}

} // namespace

TEST(VolumeWatcher, FakeMountTableGivesVolumesKindsAndSerials)
{
    // Two mount lines but one volume: the parser drops the tmpfs line, hence the single event
    // after the first rescan.
    const QByteArray before = "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                              "26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n";
    // It repeats the root file system, so "/" is added to the fake source a second time. The count
    // of four known volumes also shows that this makes no duplicate.
    const QByteArray after = before + "61 28 8:17 / /media/u/MY\\040STICK rw - vfat /dev/sdb1 rw\n"
                                      "62 28 0:55 / /mnt/share rw - cifs //srv/docs rw\n"
                                      "64 28 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n";
    const QMap<QString, QString> uuids{{"/dev/vda", "0b6f2c0e-6a7d-4c55-9d55-2f1a7c8e9b10"},
                                       {"/dev/sdb1", "1234-ABCD"},
                                       {"/dev/sr0", "2011-03-04-12-00-00-00"}};
    const QSet<QString> removable{"/dev/sdb1", "/dev/sr0"};

    FakeScope fake;
    for (const Volume &v : volumesFrom(before, uuids, removable))
        fake.source.add(v);
    plat::VolumeWatcher watcher;
    Recorder rec(watcher);
    watcher.rescan();
    EXPECT_EQ(rec.take().size(), 1) << "a first rescan without start() announces what is there";

    // Three volumes mounted at once: each is announced, none is lost.
    for (const Volume &v : volumesFrom(after, uuids, removable))
        fake.source.add(v);
    watcher.rescan();
    const QList<Volume> known = watcher.knownVolumes();
    ASSERT_EQ(known.size(), 4);
    struct Want
    {
        const char *root;
        VolumeKind kind;
        // Set where the serial comes from hashing the identifier. Then only "not 0" is checked and
        // the serial field is ignored.
        bool hashed;
        quint32 serial;
    } want[] = {
        {"/", VolumeKind::Fixed, true, 0},
        {"/media/u/MY STICK", VolumeKind::Removable, false, 0x1234ABCDu},
        {"/mnt/share", VolumeKind::Network, false, 0},
        {"/media/cd", VolumeKind::CdRom, true, 0},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(known[i].root, want[i].root);
        EXPECT_EQ(known[i].kind, want[i].kind) << want[i].root;
        if (want[i].hashed)
            EXPECT_NE(known[i].serial, 0u) << want[i].root;
        else
            EXPECT_EQ(known[i].serial, want[i].serial) << want[i].root;
    }
    EXPECT_EQ(rec.take(), QStringList({"+/media/u/MY STICK 1234abcd", "+/mnt/share 00000000",
                                       QString("+/media/cd %1").arg(known[3].serial, 8, 16, QChar('0'))}));

    // Unplugged, and the same medium back at another mount point.
    fake.source.remove("/media/u/MY STICK");
    fake.source.remove("/mnt/share");
    // The copy keeps device and serial and changes only the mount point. The watcher must still
    // report a removal and an arrival, because a volume is told apart by its root as well.
    Volume stick = known[1];
    stick.root = "/run/media/u/STICK";
    fake.source.add(stick);
    watcher.rescan();
    // Order counts in this comparison: removals are announced before arrivals within one rescan.
    EXPECT_EQ(rec.take(), QStringList({"-/media/u/MY STICK 1234abcd", "-/mnt/share 00000000",
                                       "+/run/media/u/STICK 1234abcd"}));
    watcher.rescan();
    EXPECT_TRUE(rec.take().isEmpty()) << "no change, no announcement";
}

namespace {

using testutil::runTool;
using testutil::systemTool;

// Makes an image with mkfs, loop-mounts it while the system watcher runs, unmounts it,
// and checks both announcements. Skips where mounting is impossible.
void mountAndUnmount(const QString &mkfs, const QStringList &mkfsArgs, quint32 expectSerial)
{
    // A skip returns from this helper only, so the tests call it as their last statement.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root; run the tests as root to cover real mounts";
    if (systemTool("mount").isEmpty() || systemTool("umount").isEmpty() || systemTool(qPrintable(mkfs)).isEmpty())
        GTEST_SKIP() << "mount, umount or " << mkfs.toStdString() << " is missing";
    QTemporaryDir dir;
    const QString image = dir.filePath("volume.img"), mountPoint = dir.filePath("mnt");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    {
        // The scope closes the image before mkfs opens it by name.
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(8 * 1024 * 1024));
    }
    QString out;
    ASSERT_TRUE(runTool(systemTool(qPrintable(mkfs)), mkfsArgs + QStringList{image}, &out)) << out.toStdString();

    plat::VolumeWatcher watcher;
    Recorder rec(watcher);
    // Watching has to begin before the mount, or the new volume could be taken for one that was
    // there from the start.
    ASSERT_TRUE(watcher.start());
    if (!runTool(systemTool("mount"), {"-o", "loop", image, mountPoint}, &out))
        GTEST_SKIP() << "this machine cannot loop-mount the image (" << out.toStdString() << ")";
    // The mount table holds resolved paths, so a temporary folder reached through a symbolic link
    // would never match by its plain name.
    const QString root = QFileInfo(mountPoint).canonicalFilePath();
    // The space after the root ends the path, so a longer path with the same beginning does not
    // match. The result is kept and checked only after umount, since failing here would leave the
    // image mounted in the temporary folder.
    const bool arrived = rec.waitFor("+" + root + " ");
    runTool(systemTool("umount"), {mountPoint});
    ASSERT_TRUE(arrived) << "arrival of " << root.toStdString() << " not announced";
    ASSERT_TRUE(rec.waitFor("-" + root + " ")) << "removal not announced";
    // Other volumes of the machine may have been announced meanwhile; only this mount point
    // counts, with exactly one event each way.
    const QStringList events = rec.take().filter(root + " ");
    ASSERT_EQ(events.size(), 2) << events.join(", ").toStdString();
    EXPECT_TRUE(events[0].startsWith("+") && events[1].startsWith("-"));
    // The serial comes from udev's by-uuid links or, without udev, from the volume itself.
    if (expectSerial) {
        EXPECT_TRUE(events[0].endsWith(QString::number(expectSerial, 16).rightJustified(8, '0')))
            << events[0].toStdString();
    }
    watcher.stop();
}

} // namespace

TEST(VolumeWatcher, LoopMountedVfatImageArrivesAndLeaves)
{
    mountAndUnmount("mkfs.vfat", {"-i", "1234ABCD"}, 0x1234ABCDu);
}

// The same through a file system that more kernels mount; it shows the watching itself
// where vfat is not built in.
TEST(VolumeWatcher, LoopMountedExt2ImageArrivesAndLeaves)
{
    const QString uuid = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    // The expected serial comes from the same function the watcher's side uses. The test therefore
    // shows that the UUID was found for the mounted volume, not that a particular hash value is
    // right.
    mountAndUnmount("mkfs.ext2", {"-q", "-F", "-U", uuid}, plat::volumeSerialFromUuid("ext2", uuid));
}
