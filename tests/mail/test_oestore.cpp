// The Outlook Express store over registry values injected by the test and files written
// by tests/fixtures/oe/make_dbx.py.

#include "mail/stores/oestore.h"
#include "mail/stores/registrykey.h"
#include "platform/registry.h"
#include "tests/mail/storefixtures.h"
#include "tests/mail/storewalk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utime.h>

namespace {

using plat::Hive;

// Each test gets its own directory of generated files and its own registry in memory. The registry
// is installed for the whole process, so TearDown must take it out again before other tests run.
class OutlookExpress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Writes the folder files below the temporary directory, among them "store" and the
        // damaged ones in "bad". If the script fails, the assertion keeps the test body from
        // running.
        ASSERT_TRUE(runFixtureScript(QStringLiteral("oe/make_dbx.py"), dir.path()));
        store = dir.path() + QStringLiteral("/store");
        registry = std::make_shared<plat::MemoryRegistry>();
        plat::setRegistry(registry);
    }
    void TearDown() override { plat::setRegistry(nullptr); }

    // An invalid QVariant leaves the value out altogether, which differs from storing an empty
    // one. Without a root the whole Outlook Express sub-key is missing too, since nothing else
    // creates it.
    void identity(const QString &id, const QVariant &name, const QVariant &root)
    {
        if (name.isValid())
            registry->setValue(Hive::CurrentUser, QStringLiteral("Identities\\") + id,
                               QStringLiteral("Username"), name);
        if (root.isValid())
            registry->setValue(Hive::CurrentUser,
                               QStringLiteral("Identities\\") + id +
                                   QStringLiteral("\\Software\\Microsoft\\Outlook Express\\5.0"),
                               QStringLiteral("Store Root"), root);
    }
    // Tests that expect identities call this: without the value the store lists none, as
    // NoIdentitiesWithoutTheDefaultUser shows.
    void defaultUser()
    {
        registry->setValue(Hive::CurrentUser, QStringLiteral("Identities"), QStringLiteral("Default User ID"),
                           QStringLiteral("{1}"));
    }

    QTemporaryDir dir;
    QString store;
    std::shared_ptr<plat::MemoryRegistry> registry;
};

// Lists the top-level folders of the store. Passing true starts the enumeration, false continues
// it, and null ends it. Each folder belongs to the caller, so its texts are copied before it is
// released.
QStringList rootIds(OutlookExpressStore &s, QStringList *names = nullptr)
{
    QStringList ids;
    OutlookExpressFolder top(&s);
    for (MailFolderInterface *f = top.nextSubFolder(true); f; f = top.nextSubFolder(false)) {
        ids << QString::fromUtf8(f->identifier());
        if (names)
            *names << QString::fromUtf8(f->displayName());
        f->release();
    }
    return ids;
}

void setModified(const QString &path, time_t when)
{
    // Sets access and modification time to the same whole second. A failed assertion leaves only
    // this helper, not the test that called it.
    utimbuf times{when, when};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

TEST_F(OutlookExpress, IdentitiesFromTheRegistry)
{
    defaultUser();
    // Stands behind the expandable store root of identity {2}. It has to be set before the store
    // reads and expands that value.
    qputenv("TRX_OE_TEST_ROOT", store.toUtf8());
    identity(QStringLiteral("{1}"), QStringLiteral("Main"), store);
    // Same display name, store root as an expandable string.
    identity(QStringLiteral("{2}"), QStringLiteral("Main"),
             QStringLiteral("REG_EXPAND_SZ:%TRX_OE_TEST_ROOT%"));
    // No store-root sub-key: skipped.
    identity(QStringLiteral("{3}"), QStringLiteral("No root"), QVariant());
    // A store root without "Folders.dbx": an identity without a root folder.
    identity(QStringLiteral("{4}"), QStringLiteral("Empty"), dir.path());
    // No "Username": an empty name.
    identity(QStringLiteral("{5}"), QVariant(), store + QLatin1Char('/'));

    // Created only after the registry has been filled, so the identities above are there to be
    // read.
    OutlookExpressStore s;
    // Five were written and {3} is dropped, so index 3 is {5}, the one without a name. {4} still
    // counts as an identity and is missing only from the root folders below.
    ASSERT_EQ(s.identities().size(), 4u);
    EXPECT_EQ(s.identities()[0].storeRoot, store);
    EXPECT_EQ(s.identities()[1].storeRoot, store); // expanded
    EXPECT_EQ(s.identities()[3].displayName, QString());
    QStringList names;
    // Two identities of one name stay apart by their identity keys.
    EXPECT_EQ(rootIds(s, &names), (QStringList{"{1}", "{2}", "{5}"}));
    EXPECT_EQ(names, (QStringList{"Main", "Main", ""}));
    EXPECT_TRUE(s.hasRoots());
}

TEST_F(OutlookExpress, NoIdentitiesWithoutTheDefaultUser)
{
    identity(QStringLiteral("{1}"), QStringLiteral("Main"), store);
    OutlookExpressStore s;
    EXPECT_TRUE(s.identities().empty());
    EXPECT_FALSE(s.hasRoots());
}

TEST_F(OutlookExpress, FolderTreeAndMessages)
{
    defaultUser();
    identity(QStringLiteral("{1}"), QStringLiteral("Main"), store);
    // The folder that names "../outside.dbx" must not read this file.
    QFile::copy(store + QStringLiteral("/Inbox.dbx"), dir.path() + QStringLiteral("/outside.dbx"));
    OutlookExpressStore s;
    OutlookExpressFolder top(&s);
    MailFolderInterface *root = top.nextSubFolder(true);
    ASSERT_TRUE(root);
    QStringList folders;
    // Gathers the whole tree as paths joined with "/", so one comparison checks nesting as well as
    // order.
    collectFolders(root, QString(), folders);
    // Late child comes before its parent in the file; nameless, repeated and orphan
    // records are left out.
    EXPECT_EQ(folders, (QStringList{"Inbox", "Inbox/Sub", "Sent Items", "Late parent",
                                    "Late parent/Late child", "Escaping"}));

    // The folder returned is the caller's to release, separately from root.
    MailFolderInterface *inbox = findSubFolder(root, QStringLiteral("Inbox"));
    ASSERT_TRUE(inbox);
    const QList<WalkedItem> items = walkItems(inbox);
    QStringList ids;
    for (const WalkedItem &w : items)
        ids << w.identifier;
    EXPECT_EQ(ids, (QStringList{"abc_0", "abc_1", "77_0", "esc_0"}));

    const WalkedItem &first = items[0];
    // The item's title does not carry the subject; that is found among the properties, as checked
    // below.
    EXPECT_EQ(first.title, QStringLiteral("(null)"));
    // The same number appears as text in the "Date" property. It needs more than 32 bits, hence
    // the LL.
    EXPECT_EQ(first.time, 1000202705000LL);
    EXPECT_EQ(first.properties.value("Subject"), QStringLiteral("Greetings from the lab"));
    EXPECT_EQ(first.properties.value("From"), QStringLiteral("Ann Sender <ann@example.org>"));
    EXPECT_EQ(first.properties.value("To"), QStringLiteral("bob@example.org"));
    EXPECT_EQ(first.properties.value("Date"), QStringLiteral("1000202705000"));
    // The message body is the property with an empty name.
    EXPECT_TRUE(first.properties.value(QString()).contains(QStringLiteral("zeppelin")));
    EXPECT_EQ(first.attachments, QStringList{"notes.txt"});
    // value(0) returns an empty array when no attachment was read, so a failure shows as a
    // mismatch and not as an access past the end.
    EXPECT_EQ(first.attachmentContents.value(0), QByteArray("Attachment word marmalade.\n"));
    EXPECT_GT(first.size, 300);
    // A plain body keeps its "<" and "&".
    EXPECT_EQ(items[3].properties.value(QString()).trimmed(), QStringLiteral("if a<b and c>d & x"));

    // The attachment's properties, in order.
    MailItemInterface *item = inbox->nextItem(true);
    MailAttachmentInterface *a = item->nextAttachment(true);
    // The properties come as a sequence of pairs, not as a map, so that their order can be
    // compared too.
    const auto props = properties(a);
    QStringList order;
    for (const auto &p : props)
        order << p.first;
    EXPECT_EQ(order, (QStringList{"Name", "From", "To", "Subject", "Date"}));
    a->release();
    item->release();
    inbox->release();

    MailFolderInterface *escaping = findSubFolder(root, QStringLiteral("Escaping"));
    ASSERT_TRUE(escaping);
    // The folder itself is listed, but it offers no messages although outside.dbx was put in place
    // with the contents of the Inbox. The null therefore does not come from a missing file.
    EXPECT_EQ(escaping->nextItem(true), nullptr);
    escaping->release();
    root->release();
}

TEST_F(OutlookExpress, FolderFileIsReadAgainOnlyAfterItChanges)
{
    defaultUser();
    identity(QStringLiteral("{1}"), QStringLiteral("Main"), store);
    OutlookExpressStore s;
    OutlookExpressFolder top(&s);
    MailFolderInterface *root = top.nextSubFolder(true);
    MailFolderInterface *inbox = findSubFolder(root, QStringLiteral("Inbox"));
    ASSERT_TRUE(inbox);
    const QString inboxFile = store + QStringLiteral("/Inbox.dbx");
    // Fixes the file's time before the first read, so that the replacement below can be given
    // exactly the same one.
    setModified(inboxFile, 1000000000);
    EXPECT_EQ(walkItems(inbox).size(), 4);

    // Same time, other content: the list stays as it was read.
    QFile::remove(inboxFile);
    // copy() does not overwrite, which is why the old file is removed first. The replacement holds
    // a single message, so a count of 4 below can come only from the list read earlier, and 1
    // would mean the file was read again.
    QFile::copy(store + QStringLiteral("/Sub.dbx"), inboxFile);
    setModified(inboxFile, 1000000000);
    EXPECT_EQ(walkItems(inbox).size(), 4);

    // A time 100 seconds later is the only thing changed here, and it is enough to make the next
    // walk read the new content.
    setModified(inboxFile, 1000000100);
    const QList<WalkedItem> after = walkItems(inbox);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].identifier, QStringLiteral("sub1_0"));
    inbox->release();
    root->release();
}

TEST_F(OutlookExpress, BrokenFolderListGivesNoRoot)
{
    defaultUser();
    identity(QStringLiteral("{1}"), QStringLiteral("Main"), store);
    identity(QStringLiteral("{2}"), QStringLiteral("Broken"), dir.path() + QStringLiteral("/broken"));
    QDir().mkpath(dir.path() + QStringLiteral("/broken"));
    // The damaged file takes the name the store looks for, so identity {2} fails because of the
    // content and not because the file is absent. Identity {1} must still appear.
    QFile::copy(dir.path() + QStringLiteral("/bad/deep_chain.dbx"),
                dir.path() + QStringLiteral("/broken/Folders.dbx"));
    OutlookExpressStore s;
    EXPECT_EQ(rootIds(s), QStringList{"{1}"});
}

TEST(RegistryKey, ReadsStringKinds)
{
    auto registry = std::make_shared<plat::MemoryRegistry>();
    plat::setRegistry(registry);
    const QString key = QStringLiteral("Software\\Test");
    // Long enough to show that a value is not cut at some small buffer size.
    const QString big(3000, QLatin1Char('x'));
    qputenv("TRX_REG_TEST", "/home/someone");
    registry->setValue(Hive::CurrentUser, key, QStringLiteral("plain"), QStringLiteral("text"));
    registry->setValue(Hive::CurrentUser, key, QStringLiteral("big"), big);
    // The text before the colon marks the kind of the value and is not part of the result. A
    // variable that is not set stays in the text as written, and so does the single "%" at the
    // end.
    registry->setValue(Hive::CurrentUser, key, QStringLiteral("expand"),
                       QStringLiteral("REG_EXPAND_SZ:%TRX_REG_TEST%\\mail %UNSET_TRX_VAR% 100%"));
    registry->setValue(Hive::CurrentUser, key, QStringLiteral("multi"), QStringList{"first", "second"});
    registry->setValue(Hive::CurrentUser, key, QStringLiteral("dword"), QStringLiteral("REG_DWORD:5"));
    registry->setValue(Hive::CurrentUser, key, QStringLiteral("number"), 5);
    registry->setValue(Hive::CurrentUser, key + QStringLiteral("\\B"), QStringLiteral("v"), 1);
    // Key A gets no value of its own and exists only through the key below it, yet it must be
    // listed. It is also written after B, so the order A, B expected below is not the order of
    // writing.
    registry->setValue(Hive::CurrentUser, key + QStringLiteral("\\A\\deeper"), QStringLiteral("v"), 1);

    struct Case
    {
        const char *name;
        QString text;
        bool read;
    };
    // Of a list of strings the first is returned. Numbers are not converted: they read as an empty
    // text, and wasRead() then reports false.
    const Case cases[] = {
        {"plain", "text", true},
        {"big", big, true},
        {"expand", "/home/someone\\mail %UNSET_TRX_VAR% 100%", true},
        {"multi", "first", true},
        {"dword", "", false},
        {"number", "", false},
        {"missing", "", false},
    };
    RegistryKey k;
    ASSERT_TRUE(k.open(HKEY_CURRENT_USER_ROOT, key));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k.readString(QString::fromLatin1(c.name)), c.text);
        // One key object serves all cases, so the flag has to follow the latest read: it is true
        // after "multi" and must be false again after "dword".
        EXPECT_EQ(k.wasRead(), c.read);
    }
    EXPECT_EQ(k.subKeyName(0), QStringLiteral("A"));
    EXPECT_EQ(k.subKeyName(1), QStringLiteral("B"));
    // An index past the last sub-key gives a null string, which ends an enumeration.
    EXPECT_EQ(k.subKeyName(2), QString());
    RegistryKey missing;
    EXPECT_FALSE(missing.open(HKEY_CURRENT_USER_ROOT, QStringLiteral("Software\\Nothing")));
    // Reading from a key that could not be opened is allowed and behaves like reading a missing
    // value.
    EXPECT_EQ(missing.readString(QStringLiteral("plain")), QString());
    EXPECT_FALSE(missing.wasRead());
    // This test does not use the fixture, so it takes its registry out itself.
    plat::setRegistry(nullptr);
}
