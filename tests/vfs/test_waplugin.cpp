/*
 * Checks the "wa" provider, which presents the user's desktop and documents folders as children of
 * one root. Home writes an XDG user folder file and matching folders in a temporary directory,
 * then builds a registry holding just this plugin. Tests reach the nodes in two ways: openRoot()
 * hands over a root node to list or walk, while resolve() follows a location and keeps the
 * resulting chain in Home until the next resolve or the destructor.
 */
#include "vfs/waplugin.h"

#include "tests/common/testutil.h"
#include "tests/vfs/nodewalk.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// A home whose XDG user folders the test chooses, written where Qt reads them.
struct Home
{
    QTemporaryDir dir;
    // Must stay declared before set, whose initializer calls it, and after dir, so that the
    // temporary folder outlives the registry on destruction.
    VFSPluginRegistry registry{QVector<VFSPluginFactory>{&createWaPlugin}};
    VFSProviders *set = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
    HSNode *root = nullptr, *leaf = nullptr;

    // The flags decide which folders exist on disk; the configuration names both in either case,
    // so a false flag gives a configured but missing folder.
    Home(bool desktop = true, bool documents = true)
    {
        QByteArray dirs = "# written by the test\n";
        dirs += "XDG_DESKTOP_DIR=\"" + QFile::encodeName(desktopPath()) + "\"\n";
        // The extra "/" at the end is deliberate: the tests expect the documents path to come back
        // without it.
        dirs += "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documentsPath()) + "/\"\n";
        EXPECT_TRUE(testutil::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs", dirs));
        if (desktop) {
            testutil::writeFile(desktopPath() + "/note.txt", "n");
            // This file and the share$ folder must be absent from every listing, while keep$ one
            // level further down must appear.
            testutil::writeFile(desktopPath() + "/cost$", "hidden by name");
            QDir().mkpath(desktopPath() + "/share$");
        }
        if (documents) {
            testutil::writeFile(documentsPath() + "/deep/keep$", "deeper down it counts");
            testutil::writeFile(documentsPath() + "/report.txt", "r");
        }
    }
    ~Home()
    {
        // Runs before the members are destroyed, so the chain goes while the registry still
        // exists. A test that never resolves passes null here.
        VFSProviders::releaseChain(leaf);
        // The configuration folder is shared by the whole process, and a file left behind would
        // point later tests at a deleted directory.
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs");
    }
    QString desktopPath() const { return dir.path() + "/Schreibtisch"; }
    QString documentsPath() const { return dir.path() + "/Dokumente"; }

    // The caller owns the returned root. A failed open is reported but does not stop the test, and
    // the pointer is then whatever openRoot left in node.
    std::unique_ptr<VFSNode> openRoot()
    {
        VFSNode *node = nullptr;
        EXPECT_EQ(set->providerForScheme("wa")->openRoot(nullptr, &node), VFS_OK);
        return std::unique_ptr<VFSNode>(node);
    }
    int resolve(const QByteArray &folder, const QByteArray &below = QByteArray())
    {
        // The chain of the previous call is given back first, because leaf is about to be
        // overwritten; nodes taken from it are invalid from here on.
        VFSProviders::releaseChain(leaf);
        vfs::VFSLoc loc;
        // The scheme stands on the first element alone. An empty folder name is still added as an
        // element, which is how the table below tests it, whereas an empty below adds none.
        loc << vfs::VFSLocElement("wa", "") << vfs::VFSLocElement("", folder);
        if (!below.isEmpty())
            loc << vfs::VFSLocElement("", below);
        int failed = 0;
        return set->resolve(loc, &root, &leaf, &failed);
    }
};

} // namespace

TEST(PersonalDocuments, RootListsDesktopAndDocumentsAndWalksThem)
{
    Home home;
    std::unique_ptr<VFSNode> root = home.openRoot();
    EXPECT_STREQ(root->mimeType(), "winalias/personal documents");
    const QString d = home.desktopPath(), p = home.documentsPath();
    // Entries ending in "$" are passed over right below a personal folder only.
    QStringList expected{" text =Personal documents|",
                         p + " winalias/folder",
                         p + " text Folder=" + p + "|",
                         p + "/deep inode/directory",
                         p + "/deep text Folder=deep|",
                         p + "/deep/keep$ application/octet-stream",
                         p + "/deep/keep$ stream 0",
                         p + "/deep/keep$ text File=keep$",
                         p + "/report.txt text/plain",
                         p + "/report.txt stream 0",
                         p + "/report.txt text File=report.txt",
                         d + " winalias/folder",
                         d + " text Folder=" + d + "|",
                         d + "/note.txt text/plain",
                         d + "/note.txt stream 0",
                         d + "/note.txt text File=note.txt"};
    // Sorting discards the order in which items were visited, so desktop before documents is
    // checked separately below.
    expected.sort();
    EXPECT_EQ(nodewalk::walk(root.get()), expected);

    // Without opening the folders the items are desktop, documents, the text, the end.
    root = home.openRoot();
    const char *name = nullptr;
    ASSERT_EQ(root->nextItem(&name), VFS_ITEM_CHILD);
    EXPECT_EQ(QString::fromUtf8(name), d);
    ASSERT_EQ(root->nextItem(&name), VFS_ITEM_CHILD);
    EXPECT_EQ(QString::fromUtf8(name), p) << "no trailing separator";
    EXPECT_EQ(root->nextItem(&name), VFS_ITEM_TEXT);
    EXPECT_EQ(root->nextItem(&name), VFS_ITEM_NONE);
    // Asking again after the end must keep answering the end rather than start over.
    EXPECT_EQ(root->nextItem(&name), VFS_ITEM_NONE);

    root = home.openRoot();
    QVector<vfs::VFSTypedRef *> children;
    ASSERT_EQ(root->listChildren(children, -1), VFS_OK);
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[1]->element.scheme, QByteArray());
    EXPECT_EQ(children[1]->element.id, p.toUtf8());
    EXPECT_EQ(children[1]->element.name, "Dokumente");
    // The reference in the parent's list has a type of its own, different from the winalias/folder
    // that the opened node reports in the walk.
    EXPECT_EQ(children[1]->type, "winalias/aliasfolder");
    // listChildren fills the vector with heap objects that the caller has to delete.
    qDeleteAll(children);
}

TEST(PersonalDocuments, SelectingAFolder)
{
    Home home;
    QTemporaryDir elsewhere;
    testutil::writeFile(elsewhere.path() + "/moved.txt", "m");
    // A folder named like a bare name in the working folder must never be what opens.
    QTemporaryDir work;
    QDir().mkpath(work.path() + "/Desktop");
    const QString oldWorking = QDir::currentPath();
    // With this working folder a plain file lookup of "Desktop" would succeed, so the row
    // expecting VFS_NOT_APPLICABLE proves that bare names are matched against the personal folders
    // alone.
    QDir::setCurrent(work.path());

    const QString d = home.desktopPath(), p = home.documentsPath();
    // Names fall into two kinds: full paths, with either slash and an optional one at the end, and
    // bare last components. "Schreibtisch/x" is neither and is refused.
    const struct
    {
        QString name;
        int result;
        QString opened; // the folder the opened node stands for
    } cases[] = {
        {d, VFS_OK, d},
        {p + "/", VFS_OK, p},
        {QString(p).replace('/', '\\'), VFS_OK, p},
        // A stored full path opens also when it is no longer a personal folder.
        {elsewhere.path(), VFS_OK, elsewhere.path()},
        // A bare name is a personal folder's last component, in any case.
        {"Schreibtisch", VFS_OK, d},
        {"dokumente", VFS_OK, p},
        {"Desktop", VFS_NOT_APPLICABLE, {}},
        {"Schreibtisch/x", VFS_NOT_APPLICABLE, {}},
        {"", VFS_NOT_APPLICABLE, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_EQ(home.resolve(c.name.toUtf8()), c.result);
        if (c.result != VFS_OK)
            continue;
        // Borrowed from the chain held by home, so it is valid until the next turn of the loop
        // resolves again.
        auto *folder = dynamic_cast<WaFolderNode *>(home.leaf->node);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->info().absoluteFilePath(), c.opened);
        EXPECT_EQ(folder->mtime(), 0);
    }
    ASSERT_EQ(home.resolve(d.toUtf8(), "note.txt"), VFS_OK);
    // The "$" rule holds for direct selection as well as for listing, although the file exists.
    EXPECT_EQ(home.resolve(d.toUtf8(), "cost$"), VFS_NOT_APPLICABLE);
    // The working folder belongs to the process, and work is deleted when the test returns.
    QDir::setCurrent(oldWorking);
}

TEST(PersonalDocuments, MissingFoldersAreLeftOut)
{
    {
        // The inner block ends this Home, and removes its configuration file, before the next one
        // writes its own.
        Home home(false, true);
        std::unique_ptr<VFSNode> root = home.openRoot();
        QVector<vfs::VFSTypedRef *> children;
        ASSERT_EQ(root->listChildren(children, -1), VFS_OK);
        ASSERT_EQ(children.size(), 1);
        // The one child left is the documents folder, although the desktop is still configured and
        // comes first when it exists.
        EXPECT_EQ(children[0]->element.id, home.documentsPath().toUtf8());
        qDeleteAll(children);
    }
    Home none(false, false);
    std::unique_ptr<VFSNode> root = none.openRoot();
    EXPECT_EQ(nodewalk::walk(root.get()), QStringList{" text =Personal documents|"});
    // A fresh root, so the checks below do not depend on where the walk left the old one.
    root = none.openRoot();
    EXPECT_EQ(root->selectItem(VFS_ITEM_CHILD, none.desktopPath().toUtf8().constData()), VFS_NOT_APPLICABLE);
    QVector<vfs::VFSTypedRef *> children;
    // With no folder at all the listing reports VFS_NOT_APPLICABLE, not success with an empty
    // vector.
    EXPECT_EQ(root->listChildren(children, -1), VFS_NOT_APPLICABLE);
}
