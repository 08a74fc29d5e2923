#include "platform/volumes.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plat::VolumeKind;

namespace {

// Lines in the kernel's layout: a root file system, pseudo file systems, a USB stick whose
// label has a space (escaped as \040), a share, a bind mount of a sub-folder, a CD, junk.
const char *const kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n"
    "61 28 8:17 / /media/u/MY\\040STICK rw,nosuid shared:40 master:2 - vfat /dev/sdb1 rw,fmask=0022\n"
    "62 28 0:55 / /mnt/share rw - cifs //srv/docs rw\n"
    "63 28 254:0 /srv/data /data rw - ext4 /dev/vda rw\n"
    "64 28 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
    "garbage line\n"
    "65 28 x:y / /broken rw - ext4 /dev/x rw\n";

TEST(Volumes, ParseMountInfoKeepsRealFileSystems)
{
    const QList<plat::MountEntry> got = plat::parseMountInfo(kMountInfo);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].root, "/");
    EXPECT_EQ(got[0].device, "/dev/vda");
    EXPECT_EQ(got[0].major, 254u);
    EXPECT_EQ(got[1].root, "/media/u/MY STICK");
    EXPECT_EQ(got[1].fsType, "vfat");
    EXPECT_EQ(got[1].device, "/dev/sdb1");
    EXPECT_EQ(got[1].minor, 17u);
    EXPECT_EQ(got[2].root, "/mnt/share");
    EXPECT_EQ(got[2].device, "//srv/docs");
    EXPECT_EQ(got[3].root, "/media/cd");

    // A container's root is an overlay: it holds the user's files, so it stays.
    const QList<plat::MountEntry> container = plat::parseMountInfo("70 1 0:50 / / rw - overlay overlay rw\n");
    ASSERT_EQ(container.size(), 1);
    EXPECT_EQ(container[0].fsType, "overlay");
}

TEST(Volumes, SerialFromUuid)
{
    struct Case
    {
        const char *fs, *uuid;
        quint32 serial;
    } cases[] = {
        {"vfat", "ABCD-EF01", 0xABCDEF01u},
        {"exfat", "1a2b-3c4d", 0x1A2B3C4Du},
        {"ntfs", "5E8A3C2D8A3C0571", 0x8A3C0571u},
        {"ntfs3", "0000000000000000", 0u},
        {"fuseblk", "5E8A3C2D8A3C0571", 0x8A3C0571u},
        {"fuseblk", "ABCD-EF01", 0xABCDEF01u},
        {"ext4", "", 0u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::volumeSerialFromUuid(c.fs, c.uuid), c.serial) << c.fs << " " << c.uuid;

    // Other file systems hash the UUID: stable, never 0, different for different UUIDs.
    const quint32 a = plat::volumeSerialFromUuid("ext4", "0b6f2c0e-6a7d-4c55-9d55-2f1a7c8e9b10");
    const quint32 b = plat::volumeSerialFromUuid("ext4", "0b6f2c0e-6a7d-4c55-9d55-2f1a7c8e9b11");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, plat::volumeSerialFromUuid("ext4", "0b6f2c0e-6a7d-4c55-9d55-2f1a7c8e9b10"));
    // A malformed FAT identifier still yields a usable serial instead of a wrong number.
    EXPECT_NE(plat::volumeSerialFromUuid("vfat", "XYZ"), 0u);
}

TEST(Volumes, Classify)
{
    struct Case
    {
        const char *fs, *dev;
        bool removable;
        VolumeKind kind;
    } cases[] = {
        {"ext4", "/dev/sda1", false, VolumeKind::Fixed},
        {"vfat", "/dev/sdb1", true, VolumeKind::Removable},
        {"iso9660", "/dev/sr0", true, VolumeKind::CdRom},
        {"udf", "/dev/loop3", false, VolumeKind::CdRom},
        {"ext4", "/dev/sr1", false, VolumeKind::CdRom},
        {"ext4", "/dev/mapper/srv-root", false, VolumeKind::Fixed},
        {"cifs", "//srv/share", false, VolumeKind::Network},
        {"nfs4", "srv:/export", false, VolumeKind::Network},
        {"fuse.sshfs", "u@h:/", false, VolumeKind::Network},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::classifyVolume(c.fs, c.dev, c.removable), c.kind) << c.fs;
}

TEST(Volumes, FakeSourceSimulatesMediaComingAndGoing)
{
    plat::FakeVolumeSource fake;
    plat::setVolumeSource(&fake);
    fake.add({"/", "/dev/vda", "ext4", VolumeKind::Fixed, 0});
    fake.add({"/media/stick", "/dev/sdb1", "vfat", VolumeKind::Removable, 0xABCDEF01u});
    ASSERT_EQ(plat::listVolumes().size(), 2);
    EXPECT_EQ(plat::listVolumes()[1].serial, 0xABCDEF01u);
    EXPECT_TRUE(fake.remove("/media/stick"));
    EXPECT_FALSE(fake.remove("/media/stick"));
    EXPECT_EQ(plat::listVolumes().size(), 1);
    plat::setVolumeSource(nullptr);
}

TEST(Volumes, SystemListHasNoPseudoFileSystems)
{
    for (const plat::Volume &v : plat::listVolumes()) {
        EXPECT_TRUE(v.root.startsWith('/')) << v.root.toStdString();
        EXPECT_FALSE(plat::isPseudoFileSystem(v.fsType)) << v.fsType.toStdString();
    }
}

} // namespace

namespace {

// Formats an image of the given size with mkfs and gives its first 4 KiB; empty when
// the tool is missing or fails.
QByteArray formattedHead(const char *mkfs, const QStringList &args, qint64 size)
{
    const QString program = QStandardPaths::findExecutable(mkfs, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (program.isEmpty())
        return {};
    QTemporaryDir dir;
    const QString image = dir.filePath("volume.img");
    QFile f(image);
    if (!f.open(QIODevice::ReadWrite) || !f.resize(size))
        return {};
    f.close();
    QProcess p;
    p.start(program, args + QStringList{image});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

} // namespace

// Without udev the identifier is read from the volume itself, and it must be the text
// udev would have given, so that a medium keeps its serial on either kind of machine.
TEST(Volumes, UuidReadFromTheVolumeHeadMatchesUdevText)
{
    struct Case
    {
        const char *mkfs;
        QStringList args;
        qint64 size;
        const char *fsType;
        const char *uuid;
    };
    const Case cases[] = {
        {"mkfs.vfat", {"-i", "1234ABCD"}, 8 << 20, "vfat", "1234-ABCD"},
        {"mkfs.vfat", {"-F", "32", "-i", "00C0FFEE"}, 40 << 20, "vfat", "00C0-FFEE"},
        {"mkfs.ext2",
         {"-q", "-F", "-U", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"},
         8 << 20,
         "ext2",
         "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"},
    };
    for (const Case &c : cases) {
        const QByteArray head = formattedHead(c.mkfs, c.args, c.size);
        if (head.isEmpty()) {
            ADD_FAILURE() << c.mkfs << " is missing or failed";
            continue;
        }
        EXPECT_EQ(plat::uuidFromVolumeHead(c.fsType, head), c.uuid)
            << c.mkfs << " " << c.args.join(' ').toStdString();
        // Another type's reader finds no signature of its own.
        EXPECT_TRUE(plat::uuidFromVolumeHead("ntfs", head).isEmpty());
        EXPECT_TRUE(plat::uuidFromVolumeHead(c.fsType, head.left(511)).isEmpty()) << "short head";
    }
    EXPECT_EQ(plat::volumeSerialFromUuid(
                  "vfat",
                  plat::uuidFromVolumeHead("vfat", formattedHead("mkfs.vfat", {"-i", "1234ABCD"}, 8 << 20))),
              0x1234ABCDu);

    // Hand-made boot sectors: NTFS and exFAT, and a FAT sector with no serial marker.
    QByteArray ntfs(512, '\0');
    ntfs.replace(3, 8, "NTFS    ");
    const unsigned char serial[8] = {0x01, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23};
    ntfs.replace(0x48, 8, reinterpret_cast<const char *>(serial), 8);
    EXPECT_EQ(plat::uuidFromVolumeHead("ntfs3", ntfs), "23456789ABCDEF01");
    QByteArray exfat(512, '\0');
    exfat.replace(3, 8, "EXFAT   ");
    exfat.replace(0x64, 4, reinterpret_cast<const char *>(serial), 4);
    EXPECT_EQ(plat::uuidFromVolumeHead("exfat", exfat), "ABCD-EF01");
    QByteArray fat(512, '\0');
    fat[510] = char(0x55);
    fat[511] = char(0xAA);
    fat[0x16] = 1;
    EXPECT_TRUE(plat::uuidFromVolumeHead("vfat", fat).isEmpty());
    EXPECT_TRUE(plat::uuidFromVolumeHead("xfs", ntfs).isEmpty());
}
