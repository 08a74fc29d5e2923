/*
 * Builds the list of mounted volumes, giving each a kind and a 32-bit serial.
 * SystemVolumeSource::volumes() parses the kernel's mount table, joins each entry with the
 * identifiers udev publishes, and falls back to the boot sector or superblock when udev publishes
 * none. The identifier passes through the code as text: uuidFromVolumeHead() writes the same form
 * as the udev links, so volumeSerialFromUuid() gives one medium the same serial by either route.
 * listVolumes() asks the source held in g_source, or the system one when that is null.
 */
#include "platform/volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace plat {

namespace {

// mountinfo is small; anything bigger than this is not a mount table.
constexpr qint64 MaxTableBytes = 8 * 1024 * 1024;
constexpr qint64 MaxSmallFileBytes = 64 * 1024;

// mountinfo writes space, tab, newline and backslash as \ooo.
QString unescapeMountField(const QByteArray &field)
{
    // Works on bytes, since an escape stands for one byte of a possibly multi-byte character;
    // decoding to QString waits until the end. "/media/MY\040DISK" becomes "/media/MY DISK", and a
    // backslash without three octal digits after it is kept as it is.
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = oct.size() == 3;
            for (char d : oct)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(char(oct.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

// udev names links with \xNN escapes.
QString unescapeUdevName(const QString &name)
{
    QByteArray in = QFile::encodeName(name), out;
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int v = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

// An unreadable file and an empty one both give an empty array, which the callers treat as "no
// information". Content beyond cap is cut off without notice.
QByteArray readSmallFile(const QString &path, qint64 cap = MaxSmallFileBytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(cap);
}

// At most 16 digits are accepted, so the value fits 64 bits and cannot overflow. On an early
// false, *value is left untouched.
bool parseHex(const QString &text, quint64 *value)
{
    if (text.isEmpty() || text.size() > 16)
        return false;
    // toULongLong() alone would also accept a sign, surrounding spaces or a "0x" prefix.
    // Characters beyond ASCII are mapped to 0, because isxdigit() is defined just for unsigned
    // char values and EOF.
    for (const QChar c : text)
        if (!isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
            return false;
    bool ok = false;
    *value = text.toULongLong(&ok, 16);
    return ok;
}

// The tables below are never destroyed: a listing that outlives the program's end (a
// stuck network mount) may still read them while the exit handlers run.
const QSet<QString> &pseudoTypes()
{
    static const QSet<QString> &types = *new QSet<QString>{
        "proc",        "sysfs",      "devtmpfs",  "devpts",      "tmpfs",
        "ramfs",       "cgroup",     "cgroup2",   "securityfs",  "pstore",
        "bpf",         "debugfs",    "tracefs",   "configfs",    "fusectl",
        "mqueue",      "hugetlbfs",  "autofs",    "binfmt_misc", "rpc_pipefs",
        "nsfs",        "efivarfs",   "selinuxfs", "devfs",       "fuse.gvfsd-fuse",
        "fuse.portal", "fuse.lxcfs", "nfsd",      "usbfs",       "sockfs",
        "pipefs"};
    return types;
}

} // namespace

// The match is exact, so "fuse.portal" is dropped while "fuse.sshfs" passes.
bool isPseudoFileSystem(const QString &fsType)
{
    return pseudoTypes().contains(fsType);
}

QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    QList<MountEntry> out;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // id parent major:minor root mountpoint options [optional...] - fstype source super
        const int dash = f.indexOf("-", 6);
        // The optional fields vary in number, so type and device are found relative to the dash.
        // In "36 35 8:1 / /mnt rw shared:1 - ext4 /dev/sda1 rw" the dash is field 7, the type
        // field 8 and the device field 9. The empty piece after the last newline is dropped here
        // too.
        if (f.size() < 7 || dash < 0 || dash + 2 >= f.size())
            continue;
        const QList<QByteArray> mm = f[2].split(':');
        bool okMaj = false, okMin = false;
        MountEntry e;
        if (mm.size() == 2) {
            e.major = mm[0].toUInt(&okMaj);
            e.minor = mm[1].toUInt(&okMin);
        }
        if (!okMaj || !okMin)
            continue;
        e.root = unescapeMountField(f[4]);
        e.fsType = unescapeMountField(f[dash + 1]);
        e.device = unescapeMountField(f[dash + 2]);
        if (!e.root.startsWith('/') || isPseudoFileSystem(e.fsType))
            continue;
        // A sub-folder bound elsewhere is the same volume seen twice; "/" itself stays.
        if (f[3] != "/" && e.root != QLatin1String("/"))
            continue;
        out.append(e);
    }
    return out;
}

// An identifier that lacks the shape expected for its type is not refused: it falls through to the
// hash at the end.
quint32 volumeSerialFromUuid(const QString &fsType, const QString &uuid)
{
    if (uuid.isEmpty())
        return 0;
    // FAT-style "ABCD-EF01" and NTFS-style 16 hex digits; a fuse block device may hold
    // either, so it goes by the identifier's shape.
    const bool fuse = fsType == QLatin1String("fuseblk");
    quint64 v = 0;
    if (fuse || fsType == QLatin1String("vfat") || fsType == QLatin1String("exfat") ||
        fsType == QLatin1String("msdos") || fsType == QLatin1String("fat")) {
        const QStringList parts = uuid.split('-');
        if (parts.size() == 2 && parts[0].size() == 4 && parts[1].size() == 4 &&
            parseHex(parts[0] + parts[1], &v))
            return quint32(v);
    }
    if (fuse || fsType == QLatin1String("ntfs") || fsType == QLatin1String("ntfs3")) {
        // Keeps the low half: "1234567890ABCDEF" gives 0x90ABCDEF.
        if (uuid.size() == 16 && parseHex(uuid, &v))
            return quint32(v & 0xFFFFFFFFu);
    }
    // FNV-1a over the text; 0 means "no serial", so it is avoided.
    quint32 h = 2166136261u;
    // The hash depends on letter case and wraps modulo 2^32. Changing it would give known media
    // new serials, and they are found again by serial.
    for (char c : uuid.toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return h ? h : 1;
}

// The order of the tests decides: a disc in a removable drive is CdRom, not Removable, and a
// network type wins over whatever the device says.
VolumeKind classifyVolume(const QString &fsType, const QString &device, bool removableDevice)
{
    static const QSet<QString> &network = *new QSet<QString>{
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "ncpfs", "afs", "9p"};
    if (network.contains(fsType))
        return VolumeKind::Network;
    static const QRegularExpression &opticalDevice =
        *new QRegularExpression(QStringLiteral("^/dev/(sr|scd)[0-9]+$"));
    if (fsType == QLatin1String("iso9660") || fsType == QLatin1String("udf") ||
        opticalDevice.match(device).hasMatch())
        return VolumeKind::CdRom;
    return removableDevice ? VolumeKind::Removable : VolumeKind::Fixed;
}

namespace {

// Does no bounds check; the callers test the head's size first. The bytes 01 EF CD AB give
// 0xABCDEF01.
quint32 le32(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Both halves are zero-padded to the four digits volumeSerialFromUuid() insists on: 0x00120034
// becomes "0012-0034".
QString fatStyle(quint32 v)
{
    return QStringLiteral("%1-%2")
        .arg(v >> 16, 4, 16, QLatin1Char('0'))
        .arg(v & 0xFFFFu, 4, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

QString uuidFromVolumeHead(const QString &fsType, const QByteArray &head)
{
    // The cast to unsigned matters: where char is signed, a byte of 0xAA would be negative and the
    // comparisons below would fail.
    const auto at = [&head](int i) { return quint8(head.at(i)); };
    if (fsType == QLatin1String("vfat") || fsType == QLatin1String("msdos") ||
        fsType == QLatin1String("fat")) {
        if (head.size() < 512 || at(510) != 0x55 || at(511) != 0xAA)
            return {};
        // FAT32 keeps its extended boot record further in; 0x29 marks one with a serial.
        const bool fat32 = (at(0x16) | at(0x17)) == 0;
        // A zero 16-bit sectors-per-FAT field at 0x16 tells FAT32 from FAT12/16. The serial starts
        // right after the signature byte, at 0x43 or 0x27.
        const int sig = fat32 ? 0x42 : 0x26;
        if (at(sig) != 0x29 && at(sig) != 0x28)
            return {};
        return fatStyle(le32(head, sig + 1));
    }
    if (fsType == QLatin1String("exfat")) {
        if (head.size() < 512 || head.mid(3, 8) != "EXFAT   ")
            return {};
        return fatStyle(le32(head, 0x64));
    }
    if (fsType == QLatin1String("ntfs") || fsType == QLatin1String("ntfs3") ||
        fsType == QLatin1String("fuseblk")) {
        if (head.size() < 512 || head.mid(3, 8) != "NTFS    ")
            return {};
        // The 64-bit serial is stored low half first: 0x90ABCDEF at 0x48 and 0x12345678 at 0x4C
        // give "1234567890ABCDEF".
        const quint64 v = quint64(le32(head, 0x48)) | quint64(le32(head, 0x4C)) << 32;
        return QStringLiteral("%1").arg(v, 16, 16, QLatin1Char('0')).toUpper();
    }
    if (fsType == QLatin1String("ext2") || fsType == QLatin1String("ext3") ||
        fsType == QLatin1String("ext4")) {
        // Superblock at 1024: magic 0xEF53 at 0x38, UUID at 0x68.
        if (head.size() < 1024 + 0x78 || at(1024 + 0x38) != 0x53 || at(1024 + 0x39) != 0xEF)
            return {};
        // The UUID fills bytes 1128 to 1143, just inside the 1144 bytes checked above. All zeros
        // counts as no identifier.
        const QString hex = QString::fromLatin1(head.mid(1024 + 0x68, 16).toHex());
        if (hex == QString(32, QLatin1Char('0')))
            return {};
        return hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' +
               hex.mid(20);
    }
    return {};
}

namespace {

// Where udev keeps no by-uuid links (containers, minimal systems) the identifier is read
// from the device itself; only a block device whose number matches the mount is read.
QString uuidFromDevice(const QString &device, quint32 major, quint32 minor, const QString &fsType)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return {};
    const QByteArray path = QFile::encodeName(device);
    // O_NONBLOCK keeps the open from waiting, for example on a FIFO. With O_NOFOLLOW a path whose
    // last part is a symbolic link fails to open and yields no identifier.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return {};
    struct stat st
    {
    };
    QByteArray head;
    // Checking the open descriptor rather than the path ensures that the device tested is the one
    // read.
    if (::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == makedev(major, minor)) {
        head.resize(4096);
        qint64 got = 0;
        while (got < head.size()) {
            // A read may return fewer bytes than asked, hence the loop. An error or the end of the
            // device leaves a shorter head, which uuidFromVolumeHead() judges by its size.
            const ssize_t n = ::pread(fd, head.data() + got, size_t(head.size() - got), off_t(got));
            if (n <= 0)
                break;
            got += n;
        }
        head.truncate(int(got));
    }
    ::close(fd);
    return uuidFromVolumeHead(fsType, head);
}

// Two keys for the same identifiers. The path is needed for file systems such as btrfs, whose
// mount entry carries an anonymous device number with major 0 instead of the block device's.
struct UuidTable
{
    QHash<dev_t, QString> byDev;
    QHash<QString, QString> byPath;
};

UuidTable readUuids()
{
    UuidTable t;
    const QString dir = QStringLiteral("/dev/disk/by-uuid");
    // QDir::System is needed because the links lead to device nodes, which a plain listing of
    // files and folders leaves out.
    const QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &n : names) {
        const QString link = dir + '/' + n;
        const QString uuid = unescapeUdevName(n);
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(link).constData(), &st) == 0 && S_ISBLK(st.st_mode))
            t.byDev.insert(st.st_rdev, uuid);
        const QString target = QFileInfo(link).canonicalFilePath();
        if (!target.isEmpty())
            t.byPath.insert(target, uuid);
    }
    return t;
}

bool sysfsRemovable(quint32 major, quint32 minor)
{
    const QString base = QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor);
    const QString dev = QFileInfo(base).canonicalFilePath();
    if (dev.isEmpty())
        return false;
    // A partition's own folder has no "removable"; its disk is the parent folder.
    for (const QString &d : {dev, QFileInfo(dev).path()}) {
        // The first folder with a readable flag decides. For 8:17 the path may end in "sdb/sdb1":
        // sdb1 has no flag, so the one of sdb is used.
        const QByteArray v = readSmallFile(d + QStringLiteral("/removable")).trimmed();
        if (!v.isEmpty())
            return v == "1";
    }
    return false;
}

// Complements sysfsRemovable(): USB hard disks commonly report 0 there. Without a udev record the
// answer is false.
bool udevUsb(quint32 major, quint32 minor)
{
    const QByteArray data = readSmallFile(QStringLiteral("/run/udev/data/b%1:%2").arg(major).arg(minor));
    for (const QByteArray &line : data.split('\n'))
        if (line.trimmed() == "E:ID_BUS=usb")
            return true;
    return false;
}

// Null stands for the system source. The atomic covers the pointer alone, not the life of the
// object behind it.
std::atomic<VolumeSource *> g_source{nullptr};

} // namespace

QList<Volume> SystemVolumeSource::volumes() const
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<MountEntry> mounts = parseMountInfo(f.read(MaxTableBytes));
    // Read once per listing and shared by all mounts.
    const UuidTable uuids = readUuids();
    QList<Volume> out;
    for (const MountEntry &m : mounts) {
        Volume v;
        v.root = m.root;
        v.device = m.device;
        v.fsType = m.fsType;
        // Major 0 marks mounts without a block device number of their own, such as network shares;
        // sysfs and udev are not asked about them.
        const bool block = m.major != 0;
        const bool removable = block && (sysfsRemovable(m.major, m.minor) || udevUsb(m.major, m.minor));
        v.kind = classifyVolume(m.fsType, m.device, removable);
        QString uuid = block ? uuids.byDev.value(makedev(m.major, m.minor)) : QString();
        // Resolving the name lets a link such as one under /dev/mapper match the node the by-uuid
        // link leads to.
        if (uuid.isEmpty() && m.device.startsWith('/')) {
            const QString canon = QFileInfo(m.device).canonicalFilePath();
            if (!canon.isEmpty())
                uuid = uuids.byPath.value(canon);
        }
        // The device is read just when udev offered no block device at all; if it lists others, a
        // missing entry is taken as "no identifier" and the serial becomes 0.
        if (uuid.isEmpty() && block && uuids.byDev.isEmpty())
            uuid = uuidFromDevice(m.device, m.major, m.minor, m.fsType);
        v.serial = volumeSerialFromUuid(m.fsType, uuid);
        out.append(v);
    }
    return out;
}

void FakeVolumeSource::add(const Volume &v)
{
    // Keeps one volume per mount root; a replaced one moves to the end of the list.
    remove(v.root);
    m_volumes.append(v);
}

bool FakeVolumeSource::remove(const QString &root)
{
    for (int i = 0; i < m_volumes.size(); ++i) {
        if (m_volumes[i].root == root) {
            m_volumes.removeAt(i);
            return true;
        }
    }
    return false;
}

QList<Volume> listVolumes()
{
    // Loaded once, so the null test and the call see the same pointer even if the source is
    // replaced in between.
    if (VolumeSource *s = g_source.load())
        return s->volumes();
    static const SystemVolumeSource &system = *new SystemVolumeSource;
    return system.volumes();
}

void setVolumeSource(VolumeSource *source)
{
    // Does not wait for listings already running in the old source, so its owner must keep it
    // alive until they return.
    g_source.store(source);
}

} // namespace plat
