/*
 * Runs the unc and unca location plugins against a faked network: a temporary folder is reported
 * as a mounted cifs share, and a fake share source answers for servers. The Network fixture
 * installs both sources, creates a provider set, and reaches nodes either by opening a scheme's
 * root or by resolving a location to a chain of nodes. Tests then walk the nodes, list children or
 * read a stream, and compare names, types and result codes. The two sources are process-wide, so
 * two fixtures must not be alive at once.
 */
#include "vfs/uncplugin.h"

#include "platform/dirlist.h"
#include "platform/volumes.h"
#include "tests/common/testutil.h"
#include "tests/vfs/nodewalk.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"
#include "vfs/waplugin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// A share server that lists what the test says, as a browsing back end would.
class ListedShares : public plat::ShareSource
{
public:
    // Fails while the list is empty, which is how Network starts, so the shares seen then come
    // from the mounted volumes alone.
    bool diskShares(const QString &server, QStringList *shares) override
    {
        asked << server;
        *shares = list;
        return !list.isEmpty();
    }
    QStringList list;
    QStringList asked;
};

// A cifs share "//FileSrv/Docs" mounted at a temporary folder (reported in mixed case,
// as mount sources are), beside an ordinary disk.
struct Network
{
    // Members are destroyed in reverse order, so the folder is deleted last, after the sources and
    // the registry that refer to it.
    QTemporaryDir dir;
    plat::FakeVolumeSource volumes;
    ListedShares shares;
    VFSPluginRegistry registry{QVector<VFSPluginFactory>{&createUncPlugin, &createUncaPlugin}};
    // Created from the registry on the line above; members are initialised in declaration order,
    // so the two must not be swapped. The null argument means that no task state is supplied.
    VFSProviders *set = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
    HSNode *root = nullptr, *leaf = nullptr;

    Network()
    {
        testutil::writeFile(mount() + "/sub/a.txt", "alpha");
        testutil::writeFile(mount() + "/b.txt", "beta");
        volumes.add({"/", "/dev/sda1", "ext4", plat::VolumeKind::Fixed, 1});
        // The source text gives server and share, the first field gives the folder where the files
        // really are; the plugins have to join the two.
        volumes.add({mount(), "//FileSrv/Docs", "cifs", plat::VolumeKind::Network, 0});
        plat::setVolumeSource(&volumes);
        plat::setShareSource(&shares);
    }
    ~Network()
    {
        // The chain goes first, while the registry and both sources are still in place.
        VFSProviders::releaseChain(leaf);
        plat::setVolumeSource(nullptr);
        plat::setShareSource(nullptr);
    }
    QString mount() const { return dir.path() + "/mnt/docs"; }

    // Resolves a location made of the given elements, outermost first. The chain from the previous
    // call is released at the start, so node pointers taken from leaf must not be kept across
    // calls. On the first call leaf is still null.
    int resolve(const QList<vfs::VFSLocElement> &elements)
    {
        VFSProviders::releaseChain(leaf);
        vfs::VFSLoc loc;
        for (const vfs::VFSLocElement &e : elements)
            loc.append(e);
        int failed = 0;
        return set->resolve(loc, &root, &leaf, &failed);
    }
    // openRoot returns a bare pointer that the caller has to delete, so it is wrapped before
    // anything else can fail.
    std::unique_ptr<VFSNode> openRoot(const char *scheme)
    {
        VFSNode *node = nullptr;
        EXPECT_EQ(set->providerForScheme(scheme)->openRoot("", &node), VFS_OK);
        return std::unique_ptr<VFSNode>(node);
    }
};

// Takes the id first, the reverse of VFSLocElement, so that the inner elements can leave out the
// scheme and just the first one names its plugin.
vfs::VFSLocElement el(const char *id, const char *scheme = "")
{
    return vfs::VFSLocElement(scheme, id);
}

} // namespace

TEST(NetworkPlugins, IdentityOfThePlugins)
{
    std::unique_ptr<VFSPlugin> unc(createUncPlugin()), unca(createUncaPlugin());
    EXPECT_STREQ(unc->identifier(), "unc");
    EXPECT_STREQ(unc->displayName(), "Network Neighborhood");
    EXPECT_STREQ(unca->identifier(), "unca");
    EXPECT_STREQ(unca->displayName(), "Network share alias");
    for (VFSPlugin *p : {unc.get(), unca.get()}) {
        EXPECT_TRUE(p->isLocationPlugin());
        EXPECT_EQ(p->priority(), 128);
        EXPECT_EQ(p->interfaceVersion(), 1);
        EXPECT_TRUE(p->mainExtensions().isEmpty());
    }
}

TEST(NetworkPlugins, MountedShareIsOfferedAndWalkedAsAShare)
{
    Network net;
    std::unique_ptr<VFSNode> root = net.openRoot("unc");
    // Servers are named in upper case, shares as mounted; the share is the mounted folder.
    QStringList expected{
        "FILESRV network/share",
        "FILESRV text Folder=FILESRV|",
        "FILESRV/Docs inode/directory",
        "FILESRV/Docs text Folder=Docs|",
        "FILESRV/Docs/b.txt text/plain",
        "FILESRV/Docs/b.txt stream 0",
        "FILESRV/Docs/b.txt text File=b.txt",
        "FILESRV/Docs/sub inode/directory",
        "FILESRV/Docs/sub text Folder=sub|",
        "FILESRV/Docs/sub/a.txt text/plain",
        "FILESRV/Docs/sub/a.txt stream 0",
        "FILESRV/Docs/sub/a.txt text File=a.txt",
    };
    // walk gives its lines sorted, so the table above can stay in the order of the tree.
    expected.sort();
    EXPECT_EQ(nodewalk::walk(root.get()), expected);

    // The child lists name the same elements.
    root = net.openRoot("unc");
    // listChildren fills the vector with objects the caller owns, hence the qDeleteAll after a
    // listing. A root can be listed once, so each new way of going through it starts from a newly
    // opened one.
    QVector<vfs::VFSTypedRef *> children;
    ASSERT_EQ(root->listChildren(children, -1), VFS_OK);
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->element.id, "FILESRV");
    EXPECT_EQ(children[0]->type, "network/server");
    qDeleteAll(children);
    EXPECT_EQ(root->listChildren(children, -1), VFS_UNSUPPORTED) << "listed once";

    root = net.openRoot("unc");
    // selectItem fixes the child that openChild then opens, so the two calls must come in this
    // order.
    ASSERT_EQ(root->selectItem(VFS_ITEM_CHILD, "FILESRV"), VFS_OK);
    VFSNode *server = nullptr;
    ASSERT_EQ(root->openChild(&server), VFS_OK);
    // The server node is the caller's to delete. Declared after root, it is destroyed before its
    // parent.
    std::unique_ptr<VFSNode> owned(server);
    ASSERT_EQ(server->listChildren(children, -1), VFS_OK);
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->element.id, "Docs");
    EXPECT_EQ(children[0]->type, "network/share");
    qDeleteAll(children);
}

TEST(NetworkPlugins, LocationsReachTheMountedFolder)
{
    Network net;
    // The unca rows show how a path becomes a name: \\FILESRV\Docs gives \\FILESRV\Docs\,
    // filesrv\docs gains the leading backslashes as well, and a closing backslash that is already
    // there is not doubled. The name keeps the case of the request, whereas under unc the request
    // DOCS gives the mounted name Docs.
    struct Case
    {
        QList<vfs::VFSLocElement> location;
        int result;
        const char *leafName; // null: not looked at
    } cases[] = {
        {{el("", "unc"), el("FILESRV"), el("Docs"), el("sub"), el("a.txt")}, VFS_OK, "a.txt"},
        // Server and share names ignore case, whatever case the mount reports.
        {{el("", "unc"), el("filesrv"), el("docs"), el("sub"), el("a.txt")}, VFS_OK, "a.txt"},
        {{el("", "unc"), el("FileSrv"), el("DOCS")}, VFS_OK, "Docs"},
        {{el("", "unc"), el("OTHER")}, VFS_NOT_APPLICABLE, nullptr},
        {{el("", "unc"), el("FILESRV"), el("Music")}, VFS_NOT_APPLICABLE, nullptr},
        // Folder names below the share are file names: exact.
        {{el("", "unc"), el("FILESRV"), el("Docs"), el("SUB")}, VFS_NOT_APPLICABLE, nullptr},
        {{el("", "unca"), el("\\\\filesrv\\docs"), el("sub"), el("a.txt")}, VFS_OK, "a.txt"},
        {{el("", "unca"), el("\\\\FILESRV\\Docs")}, VFS_OK, "\\\\FILESRV\\Docs\\"},
        {{el("", "unca"), el("filesrv\\docs")}, VFS_OK, "\\\\filesrv\\docs\\"},
        {{el("", "unca"), el("\\\\filesrv\\docs\\sub\\")}, VFS_OK, "\\\\filesrv\\docs\\sub\\"},
        {{el("", "unca"), el("\\\\filesrv\\docs\\sub"), el("a.txt")}, VFS_OK, "a.txt"},
        // A server root lists its shares.
        {{el("", "unca"), el("\\\\filesrv")}, VFS_OK, "\\\\filesrv\\"},
        {{el("", "unca"), el("\\\\filesrv"), el("docs"), el("b.txt")}, VFS_OK, "b.txt"},
        {{el("", "unca"), el("\\\\nobody")}, VFS_NOT_APPLICABLE, nullptr},
        // Two slashes are not the two backslashes of a UNC path.
        {{el("", "unca"), el("//filesrv/docs")}, VFS_NOT_APPLICABLE, nullptr},
        {{el("", "unca"), el("\\\\filesrv\\docs\\..\\..")}, VFS_NOT_APPLICABLE, nullptr},
        {{el("", "unca"), el("\\\\filesrv\\docs\\nothing")}, VFS_NOT_APPLICABLE, nullptr},
        {{el("", "unca"), el("\\\\elsewhere\\docs")}, VFS_NOT_APPLICABLE, nullptr},
        {{el("", "unca"), el("")}, VFS_NOT_APPLICABLE, nullptr},
    };
    for (const Case &c : cases) {
        QStringList shown;
        for (const vfs::VFSLocElement &e : c.location)
            shown << QString::fromUtf8(e.scheme + ":" + e.id);
        // Adds the location to any failure in this pass, since the rows share the same two checks.
        SCOPED_TRACE(shown.join(' ').toStdString());
        // ASSERT, because the next check dereferences the leaf, which is meaningful only after the
        // expected result.
        ASSERT_EQ(net.resolve(c.location), c.result);
        if (c.leafName) {
            EXPECT_STREQ(net.leaf->node->name(), c.leafName);
        }
    }

    // A file reached through the alias reads from the mounted folder.
    ASSERT_EQ(net.resolve({el("", "unca"), el("\\\\filesrv\\docs\\sub"), el("a.txt")}), VFS_OK);
    const char *name = nullptr;
    // The node has to be moved to its stream item before openStream will give one.
    ASSERT_EQ(net.leaf->node->nextItem(&name), VFS_ITEM_STREAM);
    SBStream_ *s = nullptr;
    ASSERT_EQ(net.leaf->node->openStream(&s, nullptr), VFS_OK);
    SBStreamHolder holder(s);
    // Zero-filled and larger than the file: the read returns 5, and the sixth byte is still zero
    // and ends the string for the comparison.
    char buf[16] = {};
    EXPECT_EQ(holder->read(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "alpha");

    // The alias's folder holds its UNC path as its text and has no time of its own.
    ASSERT_EQ(net.resolve({el("", "unca"), el("\\\\filesrv\\docs")}), VFS_OK);
    EXPECT_EQ(net.leaf->node->mtime(), 0);
    // A line starts with the path below the walked node, so the leaf's own line begins with a
    // space. Its text carries the added closing backslash in front of the bar.
    EXPECT_EQ(nodewalk::walk(net.leaf->node).filter(" text Folder="),
              (QStringList{" text Folder=\\\\filesrv\\docs\\|", "sub text Folder=sub|"}));
}

TEST(NetworkPlugins, AddressesAndListedSharesOfAServer)
{
    Network net;
    // Of the five names, the empty one, the one with a slash and the one of 300 characters are
    // dropped, which leaves pub and Docs.
    net.shares.list = QStringList{"pub", "Docs", "", "a/b", QString(300, 'x')};
    std::unique_ptr<VFSNode> root = net.openRoot("unc");
    // An address is taken without being among the servers.
    ASSERT_EQ(root->selectItem(VFS_ITEM_CHILD, "192.168.0.7"), VFS_OK);
    VFSNode *server = nullptr;
    ASSERT_EQ(root->openChild(&server), VFS_OK);
    std::unique_ptr<VFSNode> owned(server);
    // The listed shares that name one folder, each once; a share that is not mounted
    // has no folder here and yields nothing.
    EXPECT_EQ(nodewalk::walk(server),
              (QStringList{" text Folder=192.168.0.7|", "Docs inode/directory", "pub inode/directory"}));
    // value(0) gives an empty string when nothing was asked, so a missing query shows up as a
    // failed comparison.
    EXPECT_EQ(net.shares.asked.value(0), "//192.168.0.7");

    // With no server at all, nothing is selected, not even an address.
    net.volumes.clear();
    // Opened after the volumes were cleared, so the answer cannot rest on servers an earlier root
    // had already collected.
    root = net.openRoot("unc");
    EXPECT_EQ(root->selectItem(VFS_ITEM_CHILD, "192.168.0.7"), VFS_NOT_APPLICABLE);
    // Another new root, to keep nextItem apart from the failed selection.
    root = net.openRoot("unc");
    const char *name = nullptr;
    EXPECT_EQ(root->nextItem(&name), VFS_ITEM_NONE);
}

TEST(NetworkPlugins, BareAliasRootEnds)
{
    Network net;
    std::unique_ptr<VFSNode> root = net.openRoot("unca");
    EXPECT_TRUE(nodewalk::walk(root.get()).isEmpty());
    QVector<vfs::VFSTypedRef *> children;
    // Listing succeeds with no children while opening a child is refused: without a path the alias
    // root has nothing to lead to, which is not an error in itself.
    EXPECT_EQ(root->listChildren(children, -1), VFS_OK);
    EXPECT_TRUE(children.isEmpty());
    VFSNode *child = nullptr;
    EXPECT_EQ(root->openChild(&child), VFS_UNSUPPORTED);
}

TEST(NetworkPlugins, RegistrationTakesTheFixedPlaces)
{
    registerLocationPlugins();
    const QList<QByteArray> order = pluginRegistrationOrder();
    const QVector<VFSPluginFactory> factories = registeredPluginFactories();
    // The two lists run in parallel: the index of an identifier in the order is the index of its
    // factory. Comparing function addresses shows that the real plugin has taken the place. at()
    // needs a valid index, so the identifiers must be present in the order.
    EXPECT_EQ(factories.at(order.indexOf("unc")), &createUncPlugin);
    EXPECT_EQ(factories.at(order.indexOf("unca")), &createUncaPlugin);
    EXPECT_EQ(factories.at(order.indexOf("wa")), &createWaPlugin);
}
