#pragma once
// Mounted volumes. Mount points stand where drive letters would be: a volume is known by
// its mount root, and removable media are found again by a 32-bit serial wherever they
// are mounted.

#include <QByteArray>
#include <QList>
#include <QString>

namespace plat {

enum class VolumeKind { Fixed, Removable, CdRom, Network };

struct Volume
{
    QString root;   // mount point, e.g. "/" or "/media/u/STICK"
    QString device; // mount source, e.g. "/dev/sdb1" or "//srv/share"
    QString fsType; // e.g. "ext4", "vfat", "cifs"
    VolumeKind kind = VolumeKind::Fixed;
    quint32 serial = 0; // 0 when the volume has no readable identifier
};

// One line of /proc/self/mountinfo that names a real file system.
struct MountEntry
{
    QString root;
    QString device;
    QString fsType;
    quint32 major = 0;
    quint32 minor = 0;
};

// Parses mountinfo text; pseudo file systems and bind mounts of sub-folders are left out.
// Malformed lines are skipped.
QList<MountEntry> parseMountInfo(const QByteArray &text);

// True for file systems that hold no user files (proc, sysfs, tmpfs, cgroup, ...).
bool isPseudoFileSystem(const QString &fsType);

// The 32-bit serial of a volume from its file-system UUID: vfat/exfat "ABCD-EF01" ->
// 0xABCDEF01 and NTFS the low 32 bits (the numbers Windows shows), others a non-zero
// hash of the UUID text. An empty UUID gives 0.
quint32 volumeSerialFromUuid(const QString &fsType, const QString &uuid);

// The UUID text a udev "by-uuid" link would carry, read from the first bytes of a
// volume (at least 2048 for ext2/3/4; FAT, exFAT and NTFS need the boot sector): FAT
// "ABCD-EF01", exFAT the same, NTFS 16 upper-case hex digits, ext 8-4-4-4-12 lower-case.
// Empty for other types and for a head too short or without the file system's signature.
QString uuidFromVolumeHead(const QString &fsType, const QByteArray &head);

// Kind from the file-system type, the device and whether the block device is removable.
VolumeKind classifyVolume(const QString &fsType, const QString &device, bool removableDevice);

// Source of the volume list; the system one reads the kernel's tables, tests use a fake.
class VolumeSource
{
public:
    virtual ~VolumeSource() = default;
    virtual QList<Volume> volumes() const = 0;
};

// Reads /proc/self/mountinfo, /dev/disk/by-uuid, sysfs and the udev database.
class SystemVolumeSource : public VolumeSource
{
public:
    QList<Volume> volumes() const override;
};

// A hand-filled list: tests plug media in and out with it.
class FakeVolumeSource : public VolumeSource
{
public:
    QList<Volume> volumes() const override { return m_volumes; }
    void add(const Volume &v);
    // Removes the volume mounted at root; false when there is none.
    bool remove(const QString &root);
    void clear() { m_volumes.clear(); }

private:
    QList<Volume> m_volumes;
};

// The volumes of the current source (the system's unless a test set another one).
QList<Volume> listVolumes();

// Replaces the source used by listVolumes(); null restores the system source. The caller
// keeps ownership. Meant for tests, before other threads ask.
void setVolumeSource(VolumeSource *source);

} // namespace plat
