// An Outlook Express store walked into an index through its location plug-in: identities
// from registry values of the test, files from tests/fixtures/oe/make_dbx.py.

#include "indexing/lucenemodule.h"
#include "mail/registermail.h"
#include "platform/registry.h"
#include "tests/indexing/support/walkindex.h"
#include "tests/mail/storefixtures.h"
#include "vfs/vfsregistry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(OutlookExpressWalk, MessagesAndAttachmentsAreFound)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(runFixtureScript(QStringLiteral("oe/make_dbx.py"), tmp.path()));
    auto values = std::make_shared<plat::MemoryRegistry>();
    values->setValue(plat::Hive::CurrentUser, QStringLiteral("Identities"), QStringLiteral("Default User ID"),
                     QStringLiteral("{1}"));
    values->setValue(plat::Hive::CurrentUser, QStringLiteral("Identities\\{1}"), QStringLiteral("Username"),
                     QStringLiteral("Main"));
    values->setValue(plat::Hive::CurrentUser,
                     QStringLiteral("Identities\\{1}\\Software\\Microsoft\\Outlook Express\\5.0"),
                     QStringLiteral("Store Root"), tmp.path() + QStringLiteral("/store"));
    plat::setRegistry(values);
    registerMailPlugins();
    VFSPluginRegistry::destroyInstance();

    {
        walktest::FolderIndexer indexer(tmp.path() + "/oe.index");
        ASSERT_GE(indexer.indexLocations({vfs::VFSLoc(QStringLiteral("outlookExpress"), QString())}), 0);

        // "zeppelin" is in one message's body, "marmalade" only in its attachment.
        const QStringList messages = indexer.search(QStringLiteral("zeppelin"));
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_EQ(indexer.storedField(messages[0], "Subject"), "Greetings from the lab");
        EXPECT_EQ(indexer.storedField(messages[0], "mimetype"), "outlookexpress/message");
        bool attachment = false;
        for (const QString &loc : indexer.search(QStringLiteral("marmalade")))
            attachment = attachment || indexer.storedField(loc, "Name") == "notes.txt";
        EXPECT_TRUE(attachment);
        // A message of a sub-folder, and one whose text spans several blocks.
        EXPECT_EQ(indexer.search(QStringLiteral("nimbus")).size(), 1);
        EXPECT_EQ(indexer.search(QStringLiteral("quasar")).size(), 1);
    }

    VFSPluginRegistry::destroyInstance();
    for (const char *id : {"outlookExpress", "WindowsMail", "Thunderbird"})
        registerPluginFactory(id, nullptr);
    plat::setRegistry(nullptr);
}
