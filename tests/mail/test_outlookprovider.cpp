// The Outlook plug-in through its run-time library: loading and refusing the library,
// logging on and off, the root node, the nodes' children, and a walk into an index. The
// library is the test build that logs on to in-memory stores of this program.

#include "core/filefiltermask.h"
#include "indexing/lucenemodule.h"
#include "mail/attachmentfile.h"
#include "mail/outlook/mapiprovider.h"
#include "mail/outlook/outlookmodel.h"
#include "mail/registermail.h"
#include "tests/indexing/support/walkindex.h"
#include "tests/mail/outlookfixture.h"
#include "tests/mail/storewalk.h"
#include "vfs/fileplugin.h"
#include "vfs/textsink.h"
#include "vfs/vfsregistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace outlookfix;

namespace {

// Runs the plug-in against a fake library whose control block decides what the calls return and
// counts them. SetUp() points the user setting at that library and gives it the in-memory session;
// makeProvider() then loads the plug-in, so a test sets failures and fills the store before
// calling it.
class OutlookProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown() still runs and therefore has to
        // cope with a registry that was never made.
        ASSERT_TRUE(fake.control) << fake.path.toStdString() << ": " << fake.library.errorString().toStdString();
        setUserSetting(QStringLiteral("OUTLOOK/mapi_library"), fake.path);
        // The library gets a plain pointer, so the session has to live until the registry has
        // logged off.
        fake.control->session = session.get();
        s0 = store(0, QStringLiteral("Personal Folders"));
        inbox = folder(0, 0x8082, QStringLiteral("Inbox"));
        s0->root->folders.push_back(inbox);
        session->addStore(s0, false);
    }
    void TearDown() override
    {
        // The set comes from the registry and must not be used after it, so the pointer is cleared
        // first.
        set = nullptr;
        registry.reset();
        // The setting outlives the test object; left in place, it would hand this library to
        // whatever test runs next.
        setUserSetting(QStringLiteral("OUTLOOK/mapi_library"), QVariant());
    }

    // Each call replaces the registry. The new one is constructed before the old one is destroyed,
    // but the old one is gone before any new provider is created. Gives null when the plug-in
    // yields no provider.
    VFSProvider *makeProvider(const QVector<VFSPluginFactory> &factories = {createOutlookPlugin})
    {
        registry = std::make_unique<VFSPluginRegistry>(factories);
        set = registry->createProviders(VFS_TASK_FOREGROUND, nullptr);
        FileFilterMask noExe(FileFilterMask::Custom);
        noExe.setIncludeMasks({QStringLiteral("*")});
        // This mask is what refuses "b.exe" among the attachments in the children test; all other
        // names pass.
        noExe.setExcludeMasks({QStringLiteral("*.exe")});
        registry->setIndexFilter(noExe, VFS_TASK_FOREGROUND);
        return set->providerForScheme("outlook");
    }

    // Declared first and so destroyed last: the registry, declared below, goes before both the
    // session and the library object it works with.
    FakeLibrary fake;
    outlookfix::Session session;
    std::shared_ptr<StoreData> s0;
    std::shared_ptr<FolderData> inbox;
    std::unique_ptr<VFSPluginRegistry> registry;
    VFSProviders *set = nullptr;
};

} // namespace

TEST_F(OutlookProvider, WithoutALibraryTheOtherPluginsWork)
{
    setUserSetting(QStringLiteral("OUTLOOK/mapi_library"), QStringLiteral("/nonexistent/libnothing.so"));
    EXPECT_EQ(makeProvider({createOutlookPlugin, createFilePlugin}), nullptr);
    EXPECT_FALSE(registry->pluginById("outlook")->loaded);
    // One plug-in that fails to load must not keep the others in the same set from giving their
    // providers.
    EXPECT_NE(set->providerForScheme("file"), nullptr);
    // The path set by SetUp() was replaced, so the fake library must stay untouched and not serve
    // as a fallback.
    EXPECT_EQ(fake.control->initCalls, 0);
}

TEST_F(OutlookProvider, ALibraryWithoutAdminProfilesIsRefused)
{
    FakeLibrary noAdmin("libtrx_fakemapi_noadmin.so");
    // The library itself can be loaded, which shows that the null provider below comes from the
    // plug-in's own check and not from a failed load.
    ASSERT_TRUE(noAdmin.library.isLoaded());
    setUserSetting(QStringLiteral("OUTLOOK/mapi_library"), noAdmin.path);
    EXPECT_EQ(makeProvider(), nullptr);
    EXPECT_EQ(noAdmin.control->initCalls, 0) << "refused before anything is called";
}

// Three start-ups break off at later and later steps, and each must undo exactly the steps that
// had succeeded. The control block is reset between them, which also clears its counters and its
// session pointer.
TEST_F(OutlookProvider, LogonAndInitialisationFailures)
{
    const QString cwd = QDir::currentPath();
    // A library that changes the working folder while it starts: ours is kept.
    fake.control->initChdir = "/";
    fake.control->logonResult = MAPI_E_LOGON_FAILED;
    EXPECT_EQ(makeProvider(), nullptr);
    EXPECT_EQ(fake.control->initCalls, 1);
    EXPECT_EQ(fake.control->uninitCalls, 1) << "a failed logon uninitialises exactly once";
    EXPECT_EQ(QDir::currentPath(), cwd);

    *fake.control = FakeMapiControl();
    // The registry of the first attempt still exists at this point and is destroyed inside the
    // next makeProvider(). The count of 0 below thus also shows that it does not uninitialise a
    // second time.
    fake.control->initResult = MAPI_E_CALL_FAILED;
    fake.control->initChdir = "/";
    EXPECT_EQ(makeProvider(), nullptr);
    EXPECT_EQ(fake.control->uninitCalls, 0) << "never initialised, never uninitialised";
    EXPECT_EQ(QDir::currentPath(), cwd);

    // A session that cannot take the provider's sink is logged off again.
    *fake.control = FakeMapiControl();
    // The reset dropped the session, so it is set again; without it there would be nothing to log
    // on to.
    fake.control->session = session.get();
    // This switch belongs to the session and not to the control block: the logon succeeds and only
    // the registration of the sink fails.
    session->adviseFails = true;
    EXPECT_EQ(makeProvider(), nullptr);
    // The two earlier attempts never got as far as a session, so the single logoff belongs to this
    // one.
    EXPECT_EQ(session->logoffCalls, 1);
    EXPECT_EQ(fake.control->uninitCalls, 1);
}

TEST_F(OutlookProvider, ConnectsAndLogsOffOnce)
{
    fake.control->initChdir = "/";
    const QString cwd = QDir::currentPath();
    VFSProvider *provider = makeProvider();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(QDir::currentPath(), cwd);
    // The flags are compared as one number, so adding or dropping any of them fails here.
    EXPECT_EQ(fake.control->logonFlags, 0x806Au);
    EXPECT_TRUE(registry->pluginById("outlook")->loaded);
    EXPECT_EQ(session->liveSinks(), 3) << "session, stores table and one store";

    VFSNode *root = nullptr;
    // The root opens whatever path is given; other tests pass null.
    ASSERT_EQ(provider->openRoot("anything", &root), 0);
    std::unique_ptr<VFSNode> rootNode(root);
    EXPECT_STREQ(root->mimeType(), "outlook/folder");
    // The number before the colon is the kind of entry: 1 marks a child that can be opened by the
    // id after it, 3 a text field. The root lists the store's root folder and then its own text.
    EXPECT_EQ(itemsOf(*root), (QStringList{"1:" + mapiHex(s0->root->entryId), "3:Folder"}));
    QByteArray text;
    TextAccumSink sink(&text);
    EXPECT_EQ(root->readText(&sink), 0);
    EXPECT_TRUE(text.startsWith("Outlook")) << text.toStdString();
    // The node came from the provider, so it is let go before the registry takes the provider
    // down.
    rootNode.reset();

    registry.reset();
    EXPECT_EQ(session->logoffCalls, 1);
    EXPECT_EQ(session->liveSinks(), 0);
    EXPECT_EQ(fake.control->uninitCalls, 1);
    // The counter belongs to the store's data, which is read under the store's mutex.
    std::lock_guard<std::recursive_mutex> lock(s0->mutex);
    EXPECT_EQ(s0->logoffCalls, 1);
}

namespace {
// A session whose stores table throws: the store list cannot be made.
struct ThrowingSession : MemorySession
{
    // The plug-in must catch this exception itself: the logon has worked, so the provider is still
    // expected, only with nothing below its root.
    HRESULT GetMsgStoresTable(ULONG, Table **) override { throw std::runtime_error("stores table"); }
};
} // namespace

TEST_F(OutlookProvider, AFailedStoreListStillGivesAnEmptyRoot)
{
    // The session is reference counted and this test holds the first reference, hence a plain
    // pointer and the Release() at the end.
    auto *throwing = new ThrowingSession;
    fake.control->session = throwing;
    VFSProvider *provider = makeProvider();
    ASSERT_NE(provider, nullptr);
    VFSNode *root = nullptr;
    ASSERT_EQ(provider->openRoot(nullptr, &root), 0);
    std::unique_ptr<VFSNode> rootNode(root);
    QVector<vfs::VFSTypedRef *> children;
    root->listChildren(children, 100);
    EXPECT_TRUE(children.isEmpty());
    EXPECT_EQ(itemsOf(*root), QStringList{"3:Folder"});
    rootNode.reset();
    registry.reset();
    // Released last, since destroying the registry still logs off from this session.
    throwing->Release();
}

namespace {

// Opens the nodes named by ids below the root; the last one is the node wanted.
std::vector<std::unique_ptr<VFSNode>> openPath(VFSProvider *provider, const QStringList &ids)
{
    // The chain holds the root and then one node for each id, so two ids give a size of 3. The
    // parents stay open as long as the chain exists; an empty chain means that a step failed.
    std::vector<std::unique_ptr<VFSNode>> chain;
    VFSNode *root = nullptr;
    if (provider->openRoot(nullptr, &root) != 0)
        return chain;
    chain.emplace_back(root);
    for (const QString &id : ids) {
        VFSNode *child = nullptr;
        // Opening a child takes two calls in this order: selectItem() sets the entry on the
        // parent, and openChild() opens the one selected.
        if (chain.back()->selectItem(VFS_ITEM_CHILD, id.toUtf8().constData()) != 0 ||
            chain.back()->openChild(&child) != 0) {
            chain.clear();
            return chain;
        }
        chain.emplace_back(child);
    }
    return chain;
}

// Pops from the back, so each child goes before the parent it was opened from; the vector's own
// destructor promises no such order.
void releaseChain(std::vector<std::unique_ptr<VFSNode>> &chain)
{
    while (!chain.empty())
        chain.pop_back();
}

} // namespace

TEST_F(OutlookProvider, ChildrenComeInOrderAndRefusedAttachmentsKeepTheirNumber)
{
    auto sub1 = folder(0, 0x8102, QStringLiteral("Projects"));
    auto sub2 = folder(0, 0x8122, QStringLiteral("Ärchiv"));
    inbox->folders = {sub1, sub2};
    auto mail = message(0, 0x200, QStringLiteral("IPM.Note"), 123000);
    mail->set(PropValue::text(PR_SUBJECT_W, QStringLiteral("Report")));
    for (const char *name : {"a.txt", "b.exe", "../../x"}) {
        AttachmentData a;
        // The number is the list's size before the append, so the three files get 0, 1 and 2.
        a.number = ULONG(mail->attachments.size());
        a.longName = QString::fromLatin1(name);
        a.data = QByteArray("data of ") + name;
        mail->attachments.append(a);
    }
    // The contact is delivered at 1 and changed at 456000, far enough apart to show which of the
    // two its node uses.
    inbox->messages = {mail, message(0, 0x201, QStringLiteral("IPM.Contact"), 1, 456000),
                       message(0, 0x202, QStringLiteral("IPM.StickyNote"))};
    VFSProvider *provider = makeProvider();
    ASSERT_NE(provider, nullptr);
    const QString storeId = mapiHex(s0->root->entryId);
    const QString inboxId = mapiHex(inbox->entryId);
    const QString mailId = mapiHex(mail->entryId);

    {
        auto chain = openPath(provider, {storeId, inboxId});
        ASSERT_EQ(chain.size(), 3u);
        EXPECT_STREQ(chain[1]->name(), "Personal Folders") << "a store shows its name in the profile";
        EXPECT_STREQ(chain[2]->name(), "Inbox");
        // Sub-folders, then items, then the folder's text.
        EXPECT_EQ(itemsOf(*chain[2]),
                  (QStringList{"1:" + mapiHex(sub1->entryId), "1:" + mapiHex(sub2->entryId), "1:" + mailId,
                               "1:" + mapiHex(eid(0, 0x201)), "1:" + mapiHex(eid(0, 0x202)), "3:Folder"}));
        QVector<vfs::VFSTypedRef *> children;
        chain[2]->listChildren(children, 100);
        // Only the two sub-folders are listed here; the three items appear among the node's
        // entries but not among these children.
        ASSERT_EQ(children.size(), 2);
        EXPECT_EQ(QString::fromUtf8(children[1]->element.name), QStringLiteral("Ärchiv"));
        // The caller owns the listed entries and has to delete them.
        qDeleteAll(children);
        releaseChain(chain);
    }
    {
        auto chain = openPath(provider, {storeId, inboxId, mailId});
        ASSERT_EQ(chain.size(), 4u);
        VFSNode &item = *chain[3];
        EXPECT_STREQ(item.mimeType(), "outlook/message");
        EXPECT_EQ(item.mtime(), 123000);
        // "b.exe" is refused by the index filter, yet the file after it keeps number 2. Numbers
        // are places in the message's full list, so an id stays the same when the filter changes.
        EXPECT_EQ(itemsOf(item), (QStringList{"3:To", "3:Subject", "3:", "3:Date", "1:#mailattachment:0",
                                              "1:#mailattachment:2"}));
        // Listing the entries above did not read the message's properties, so there is nothing yet
        // to make a title from.
        EXPECT_EQ(item.name(), nullptr) << "no title before the record was filled";
        EXPECT_TRUE(QDir(mailtemp::attachmentFolder()).entryList(QDir::Files).isEmpty())
            << "attachments are filtered by name before anything is written";
        releaseChain(chain);
    }
    {
        auto chain = openPath(provider, {storeId, inboxId, mapiHex(eid(0, 0x201))});
        ASSERT_EQ(chain.size(), 4u);
        EXPECT_STREQ(chain[3]->mimeType(), "outlook/message");
        EXPECT_EQ(chain[3]->mtime(), 456000) << "a contact is dated by its last change";
        releaseChain(chain);
    }
    {
        auto chain = openPath(provider, {storeId, inboxId, mailId, QStringLiteral("#mailattachment:2")});
        ASSERT_EQ(chain.size(), 5u);
        EXPECT_STREQ(chain[4]->mimeType(), "outlook/attachment");
        // The node shows the name as the message gives it; only the file written to disk is
        // renamed.
        EXPECT_STREQ(chain[4]->name(), "../../x");
        EXPECT_EQ(itemsOf(*chain[4]), (QStringList{"3:Name", "3:Date", "2:File"}));
        releaseChain(chain);
    }

    // The attachment's file stays inside the private folder, under its last component.
    auto *root = static_cast<MAPIProvider *>(provider)->rootFolder();
    // From here the interfaces are used directly, and each one handed out by a next call is
    // released by the test.
    MailFolderInterface *storeFolder = root->nextSubFolder(true);
    ASSERT_TRUE(storeFolder);
    MailFolderInterface *inboxFolder = storeFolder->nextSubFolder(true);
    ASSERT_TRUE(inboxFolder);
    MailItemInterface *item = inboxFolder->nextItem(true);
    ASSERT_TRUE(item);
    MailAttachmentInterface *a = item->nextAttachment(true);
    // Two steps lead from "a.txt" past "b.exe" to the third file: at this level the filter does
    // not apply, and the refused attachment is still counted.
    for (int i = 0; i < 2 && a; ++i) {
        a->release();
        a = item->nextAttachment(false);
    }
    ASSERT_TRUE(a);
    // The name is copied into a string of its own, because it is needed after the attachment has
    // been released.
    const QString path = QString::fromUtf8(a->saveToTempFile());
    // The slash is part of the prefix, so a neighbouring folder whose name merely begins the same
    // way does not pass.
    EXPECT_TRUE(path.startsWith(mailtemp::attachmentFolder() + QLatin1Char('/'))) << path.toStdString();
    // Of "../../x" only the last component "x" is left, so the name cannot lead out of the folder.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("x"));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("data of ../../x"));
    a->release();
    EXPECT_FALSE(QFile::exists(path)) << "removed with its attachment";
    item->release();
    inboxFolder->release();
    storeFolder->release();
}

// Each search word stands in one place only: "zeppelin" in the subject, "marmoset" in the body,
// "kumquat" in the attachment and "Frobozz" in the contact. A hit therefore tells which part was
// indexed.
TEST_F(OutlookProvider, WalkedIntoAnIndex)
{
    auto post = folder(0, 0x80A2, QStringLiteral("Входящие письма"));
    s0->root->folders.push_back(post);
    auto mail = message(0, 0x300, QStringLiteral("IPM.Note"), 1600000000000LL);
    mail->set(PropValue::text(PR_SUBJECT_W, QStringLiteral("Quarterly zeppelin report")));
    mail->set(PropValue::text(PR_SENDER_NAME_W, QStringLiteral("Ann Lee")));
    mail->set(PropValue::text(PR_BODY_W, QStringLiteral("The marmoset figures are attached.")));
    AttachmentData a;
    a.longName = QStringLiteral("figures.txt");
    a.data = "kumquat harvest totals";
    mail->attachments.append(a);
    post->messages.push_back(mail);
    auto contact = message(0, 0x301, QStringLiteral("IPM.Contact"));
    contact->set(PropValue::text(PR_COMPANY_NAME_W, QStringLiteral("Frobozz Corporation")));
    post->messages.push_back(contact);

    QTemporaryDir tmp;
    registerMailPlugins();
    // The walk uses the shared registry and not the fixture's. Destroying it makes the next use
    // build it anew, with the mail plug-ins just registered and the library set by SetUp().
    VFSPluginRegistry::destroyInstance();
    {
        walktest::FolderIndexer indexer(tmp.path() + "/outlook.index");
        ASSERT_GE(indexer.indexLocations({vfs::VFSLoc(QStringLiteral("outlook"), QString())}), 0);

        const QStringList byBody = indexer.search(QStringLiteral("marmoset"));
        ASSERT_EQ(byBody.size(), 1) << byBody.join('\n').toStdString();
        // Subject and body must lead to the same single document, not to one each.
        EXPECT_EQ(indexer.search(QStringLiteral("zeppelin")), byBody);
        EXPECT_EQ(indexer.storedField(byBody[0], "mimetype"), "outlook/message");
        EXPECT_EQ(indexer.storedField(byBody[0], "Subject"), "Quarterly zeppelin report");
        EXPECT_FALSE(indexer.search(QStringLiteral("kumquat")).isEmpty()) << "the attachment's words";
        EXPECT_FALSE(indexer.search(QStringLiteral("frobozz")).isEmpty()) << "the contact's company";
        // The search word is in lower case while the folder's name starts with a capital, so the
        // match also needs case folding outside ASCII.
        const QStringList folderHits = indexer.search(QStringLiteral("входящие"));
        ASSERT_FALSE(folderHits.isEmpty()) << "a non-ASCII folder name is indexed intact";
        EXPECT_EQ(indexer.storedField(folderHits[0], "mimetype"), "outlook/folder") << folderHits.join('\n').toStdString();
    }
    // The indexer is gone by the end of the block above, and the session still exists; the plug-in
    // can log off between the two.
    VFSPluginRegistry::destroyInstance();
    // The factories are registered for the whole program, so they are taken out again to keep
    // later tests from meeting these plug-ins.
    for (const char *id : {"outlookExpress", "WindowsMail", "Thunderbird", "outlook"})
        registerPluginFactory(id, nullptr);
    // Checked after the registry is destroyed, when nothing from the walk should still hold a
    // buffer.
    EXPECT_EQ(mapi::liveBuffers(), 0) << "every buffer is given back after a walk";
}
