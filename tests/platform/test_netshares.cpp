#include "platform/netshares.h"

#include "platform/volumes.h"

#include <gtest/gtest.h>

namespace {

struct Mounts
{
    plat::FakeVolumeSource volumes;
    Mounts()
    {
        volumes.add({"/", "/dev/sda1", "ext4", plat::VolumeKind::Fixed, 1});
        volumes.add({"/mnt/docs", "//FileSrv/Docs", "cifs", plat::VolumeKind::Network, 0});
        volumes.add({"/mnt/team", "//filesrv/docs/team", "cifs", plat::VolumeKind::Network, 0});
        volumes.add({"/mnt/other", "//FILESRV/Other", "smb3", plat::VolumeKind::Network, 0});
        volumes.add({"/mnt/home", "nas:/export/home", "nfs4", plat::VolumeKind::Network, 0});
        volumes.add({"/mnt/v6", "[fe80::1]:/data", "nfs", plat::VolumeKind::Network, 0});
        // Not shares: a local disk that looks like one, a cifs source without a share,
        // and a network file system of another kind.
        volumes.add({"/mnt/fake", "//evil/share", "ext4", plat::VolumeKind::Fixed, 0});
        volumes.add({"/mnt/bad", "//lonely", "cifs", plat::VolumeKind::Network, 0});
        volumes.add({"/mnt/ssh", "u@host:/srv", "fuse.sshfs", plat::VolumeKind::Network, 0});
        plat::setVolumeSource(&volumes);
    }
    ~Mounts() { plat::setVolumeSource(nullptr); }
};

} // namespace

TEST(NetShares, ServersAndSharesFromTheMountTable)
{
    Mounts m;
    EXPECT_EQ(plat::mountedShareServers(), (QStringList{"FileSrv", "nas", "fe80::1"}));
    // Only one-level shares name a child of a server.
    EXPECT_EQ(plat::mountedSharesOf("FILESRV"), (QStringList{"Docs", "Other"}));
    EXPECT_EQ(plat::mountedSharesOf("nas"), QStringList());
    EXPECT_EQ(plat::mountedSharesOf("evil"), QStringList());
}

TEST(NetShares, UncPathsMapToMountedFolders)
{
    Mounts m;
    const struct
    {
        const char *unc;
        const char *local;
    } cases[] = {
        {"\\\\FileSrv\\Docs", "/mnt/docs"},
        {"\\\\filesrv\\DOCS\\", "/mnt/docs"},
        {"//filesrv/docs/sub/a.txt", "/mnt/docs/sub/a.txt"},
        {"\\\\filesrv\\docs\\Sub\\A.txt", "/mnt/docs/Sub/A.txt"}, // below the share: as given
        {"\\\\filesrv\\docs\\team\\x", "/mnt/team/x"},            // the deepest mounted share wins
        {"\\\\filesrv\\other", "/mnt/other"},
        {"\\\\nas\\export\\home\\u", "/mnt/home/u"},
        {"\\\\nas\\EXPORT\\home", ""}, // nfs export paths keep their case
        {"\\\\nas\\export", ""},       // above the export: not mounted
        {"\\\\fe80::1\\data", "/mnt/v6"},
        {"\\\\evil\\share", ""},
        {"\\\\lonely", ""},
        {"\\\\filesrv", ""},
        {"\\\\filesrv\\docs\\..\\..\\etc", ""},
        {"\\\\filesrv\\docs\\.\\x", ""},
        {"\\\\filesrv\\docs\\\\x", ""},
        {"\\\\\\filesrv\\docs", ""},
        {"filesrv\\docs", ""},
        {"/mnt/docs", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plat::localPathOfUnc(c.unc), QString(c.local)) << c.unc;
}
