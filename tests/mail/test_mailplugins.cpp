// The file-based mail plug-ins end to end: the registry makes them over test roots (a
// Thunderbird data folder and a Windows Mail store from the fixture scripts, never the real
// home folder or registry), the walk indexes both stores, and the search finds messages by
// their body words and attachments by their text, with the mail fields stored.

#include "indexing/lucenemodule.h"
#include "mail/filemailplugins.h"
#include "mail/registermail.h"
#include "mail/thunderbird/thunderbirdstore.h"
#include "platform/registry.h"
#include "tests/indexing/support/walkindex.h"
#include "tests/mail/storefixtures.h"
#include "vfs/vfsregistry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct MailPluginsOverTestRoots
{
    MailPluginsOverTestRoots(const QString &thunderbirdRoot, const QString &windowsMailRoot)
    {
        setThunderbirdDataRoot(thunderbirdRoot);
        registry = std::make_shared<plat::MemoryRegistry>();
        registry->setValue(plat::Hive::CurrentUser, QStringLiteral("Software\\Microsoft\\Windows Mail"),
                           QStringLiteral("Store Root"), windowsMailRoot);
        plat::setRegistry(registry);
        registerMailPlugins();
        VFSPluginRegistry::destroyInstance();
    }
    ~MailPluginsOverTestRoots()
    {
        VFSPluginRegistry::destroyInstance();
        for (const char *id : {"outlookExpress", "WindowsMail", "Thunderbird"})
            registerPluginFactory(id, nullptr);
        plat::setRegistry(nullptr);
        setThunderbirdDataRoot(QString());
    }
    std::shared_ptr<plat::MemoryRegistry> registry;
};

// Windows Mail item texts end with the sink's separator (U+200B).
QString withoutSeparator(QString text)
{
    return text.remove(QChar(0x200b));
}

} // namespace

TEST(FileMailPlugins, StoresAreWalkedAndSearched)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(runFixtureScript(QStringLiteral("mail/thunderbird/make_thunderbird.py"), tmp.path() + "/tb"));
    ASSERT_TRUE(runFixtureScript(QStringLiteral("oe/make_winmail.py"), tmp.path() + "/wm"));
    MailPluginsOverTestRoots roots(tmp.path() + "/tb/dataroot", tmp.path() + "/wm/");

    VFSPluginRegistry *registry = VFSPluginRegistry::instance();
    for (const char *id : {"Thunderbird", "WindowsMail", "outlookExpress"}) {
        VFSPlugin *plugin = registry->pluginById(id);
        ASSERT_TRUE(plugin) << id;
        EXPECT_TRUE(plugin->isLocationPlugin());
        EXPECT_EQ(plugin->priority(), 200);
    }
    EXPECT_EQ(registry->pluginById("outlookExpress")->extraExtensions(), "eml");

    walktest::FolderIndexer indexer(tmp.path() + "/mail.index");
    ASSERT_GE(indexer.indexLocations({vfs::VFSLoc(QStringLiteral("Thunderbird"), QString()),
                                      vfs::VFSLoc(QStringLiteral("WindowsMail"), QString())}),
              0);

    // "zeppelin" is in the body of one message of each store.
    const QStringList bodies = indexer.search(QStringLiteral("zeppelin"));
    ASSERT_EQ(bodies.size(), 2) << bodies.join('\n').toStdString();
    const QString tbMessage = bodies.filter(QStringLiteral("Thunderbird")).value(0);
    const QString wmMessage = bodies.filter(QStringLiteral("WindowsMail")).value(0);
    ASSERT_FALSE(tbMessage.isEmpty());
    ASSERT_FALSE(wmMessage.isEmpty());
    EXPECT_EQ(indexer.storedField(tbMessage, "Subject"), "Quarterly figures");
    EXPECT_EQ(indexer.storedField(tbMessage, "From"), "Alice Example <alice@example.org>");
    EXPECT_EQ(indexer.storedField(tbMessage, "To"), "Bob Example <bob@example.net>");
    EXPECT_EQ(indexer.storedField(tbMessage, "mimetype"), "thunderbird/message");
    EXPECT_EQ(withoutSeparator(indexer.storedField(wmMessage, "Subject")), "Report with attachment");
    EXPECT_EQ(indexer.storedField(wmMessage, "mimetype"), "windowsmail/message");

    // "marmalade" is only in the attachments' text.
    const QStringList attachments = indexer.search(QStringLiteral("marmalade"));
    int thunderbird = 0;
    for (const QString &loc : attachments) {
        if (!loc.contains(QStringLiteral("Thunderbird")) || indexer.storedField(loc, "Name") != "figures.txt")
            continue;
        ++thunderbird;
        EXPECT_EQ(indexer.storedField(loc, "Subject"), "Quarterly figures");
        EXPECT_EQ(indexer.storedField(loc, "From"), "Alice Example <alice@example.org>");
    }
    EXPECT_GE(thunderbird, 1) << attachments.join('\n').toStdString();
    bool windowsMail = false;
    for (const QString &loc : attachments)
        windowsMail = windowsMail ||
                      (loc.contains(QStringLiteral("WindowsMail")) &&
                       withoutSeparator(indexer.storedField(loc, "Subject")) == "Report with attachment");
    EXPECT_TRUE(windowsMail) << attachments.join('\n').toStdString();

    // Messages of nested and dotted folders are indexed too.
    EXPECT_EQ(indexer.search(QStringLiteral("archived")).size(), 1);
    EXPECT_EQ(indexer.search(QStringLiteral("subfolder")).size(), 1);
}

TEST(FileMailPlugins, RegistryStoresDecideWhetherAPluginLoads)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(runFixtureScript(QStringLiteral("oe/make_dbx.py"), tmp.path()));
    ASSERT_TRUE(runFixtureScript(QStringLiteral("oe/make_winmail.py"), tmp.path() + "/wm"));
    auto registry = std::make_shared<plat::MemoryRegistry>();
    plat::setRegistry(registry);
    WindowsMailPlugin windowsMail;
    OutlookExpressPlugin outlookExpress;

    // Nothing in the registry: neither store is there.
    EXPECT_EQ(windowsMail.createProvider(), nullptr);
    EXPECT_FALSE(windowsMail.loaded);
    EXPECT_EQ(outlookExpress.createProvider(), nullptr);
    EXPECT_FALSE(outlookExpress.loaded);

    // An Outlook Express identity whose store has no folder list still gives no provider.
    const QString identity = QStringLiteral("Identities\\{1}");
    const QString oeKey = identity + QStringLiteral("\\Software\\Microsoft\\Outlook Express\\5.0");
    registry->setValue(plat::Hive::CurrentUser, QStringLiteral("Identities"),
                       QStringLiteral("Default User ID"), QStringLiteral("{1}"));
    registry->setValue(plat::Hive::CurrentUser, identity, QStringLiteral("Username"), QStringLiteral("Main"));
    registry->setValue(plat::Hive::CurrentUser, oeKey, QStringLiteral("Store Root"), tmp.path() + "/wm");
    EXPECT_EQ(outlookExpress.createProvider(), nullptr);
    EXPECT_FALSE(outlookExpress.loaded);

    registry->setValue(plat::Hive::CurrentUser, oeKey, QStringLiteral("Store Root"), tmp.path() + "/store");
    registry->setValue(plat::Hive::CurrentUser, QStringLiteral("Software\\Microsoft\\Windows Mail"),
                       QStringLiteral("Store Root"), tmp.path() + "/wm/");
    std::unique_ptr<VFSProvider> oe(outlookExpress.createProvider());
    ASSERT_TRUE(oe);
    EXPECT_TRUE(outlookExpress.loaded);
    std::unique_ptr<VFSProvider> wm(windowsMail.createProvider());
    ASSERT_TRUE(wm);
    EXPECT_TRUE(windowsMail.loaded);

    // Each Outlook Express root node owns its own folder; Windows Mail roots share one.
    for (VFSProvider *provider : {oe.get(), wm.get()}) {
        VFSNode *a = nullptr;
        VFSNode *b = nullptr;
        ASSERT_EQ(provider->openRoot("", &a), 0);
        ASSERT_EQ(provider->openRoot("", &b), 0);
        const char *name = nullptr;
        EXPECT_EQ(a->nextItem(&name), VFS_ITEM_CHILD);
        delete a; // b goes on walking after a is gone
        EXPECT_EQ(b->nextItem(&name), VFS_ITEM_CHILD);
        delete b;
        EXPECT_EQ(provider->openRoot("", nullptr), 1);
    }
    plat::setRegistry(nullptr);
}
