// libFuzzer entry for the mount table and network shares: "/proc/self/mountinfo" text
// parsed, its volumes made the volume list, then the shares, their servers and the
// local folder of UNC paths looked up; also the UUID of a volume head. Built and run by
// hand with scripts/fuzz (target mounts), never in the test run. The input is the
// mount table; each line after a "\n##\n" is a UNC path to look up (the first byte of
// that part also picks the file system of the volume head read from the table's bytes).
#include "platform/netshares.h"
#include "platform/volumes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Whether a local path found for a UNC path stays inside the mount root it names.
bool staysInside(const QString &local, const QList<plat::MountedShare> &shares)
{
    for (const plat::MountedShare &s : shares) {
        if (!local.startsWith(s.root))
            continue;
        const QStringList rest = local.mid(s.root.size()).split('/', Qt::SkipEmptyParts);
        bool inside = true;
        for (const QString &p : rest)
            inside = inside && p != QLatin1String("..") && p != QLatin1String(".");
        if (inside)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int cut = bytes.indexOf("\n##\n");
    const QByteArray table = cut < 0 ? bytes : bytes.left(cut);
    const QByteArray lookups = cut < 0 ? QByteArray() : bytes.mid(cut + 4);

    plat::FakeVolumeSource source;
    for (const plat::MountEntry &m : plat::parseMountInfo(table)) {
        plat::Volume v;
        v.root = m.root;
        v.device = m.device;
        v.fsType = m.fsType;
        v.kind = plat::classifyVolume(m.fsType, m.device, m.minor & 1);
        v.serial = plat::volumeSerialFromUuid(m.fsType, m.device);
        plat::isPseudoFileSystem(m.fsType);
        source.add(v);
    }
    plat::setVolumeSource(&source);
    const QList<plat::MountedShare> shares = plat::mountedShares();
    const QStringList servers = plat::mountedShareServers();
    for (const QString &server : servers)
        plat::mountedSharesOf(server);
    for (const QByteArray &line : lookups.split('\n')) {
        const QString local = plat::localPathOfUnc(QString::fromUtf8(line));
        if (!local.isEmpty() && !staysInside(local, shares))
            std::abort();
    }
    plat::setVolumeSource(nullptr);

    static const char *const types[] = {"vfat", "exfat", "ntfs", "ntfs3", "ext2", "ext3", "ext4", "btrfs"};
    const char *type = types[(lookups.isEmpty() ? 0 : uchar(lookups[0])) % 8];
    plat::uuidFromVolumeHead(QLatin1String(type), table);
    return 0;
}
