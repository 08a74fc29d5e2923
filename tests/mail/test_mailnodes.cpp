// Mail nodes over a small fake store, driven through a real provider set with an index
// filter, as the walk drives them.

#include "core/filefiltermask.h"
#include "mail/attachmentfile.h"
#include "mail/mailnodes.h"
#include "mail/registermail.h"
#include "vfs/vfsregistry.h"
#include "vfs/walknodekinds.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Shared by the three fake classes: each constructor adds one and each destructor takes one away.
// SetUp() sets it to zero and TearDown() expects zero again, so an object that is leaked by a
// node, or released twice, shows up in the test that caused it.
int g_live = 0; // fake mail objects not yet released

struct AttachmentSpec
{
    QString name;
    QByteArray content;
};

class FakeAttachment : public MailAttachmentInterface
{
public:
    explicit FakeAttachment(const AttachmentSpec &spec) : m_spec(spec), m_name(spec.name.toUtf8())
    {
        ++g_live;
    }
    const char *name() override { return m_name.constData(); }
    // The file is written on the first call and its path kept, so later calls return the same
    // file. After a failed write the path stays empty, the caller gets null, and the next call
    // tries again.
    const char *saveToTempFile() override
    {
        if (m_path.isEmpty())
            m_path = mailtemp::writeAttachmentFile(m_spec.name, m_spec.content).toUtf8();
        return m_path.isEmpty() ? nullptr : m_path.constData();
    }
    qint64 time() override { return 5000; }
    qint64 size() override { return m_spec.content.size(); }

protected:
    // Protected, so a test can't delete the object directly and has to go through its release. The
    // file goes away with the object, but only if one was written.
    ~FakeAttachment() override
    {
        if (!m_path.isEmpty())
            mailtemp::removeAttachmentFile(QString::fromUtf8(m_path));
        --g_live;
    }
    void fillProperties() override
    {
        addProperty("Name", m_spec.name);
        addProperty("Date", "5000");
    }

private:
    AttachmentSpec m_spec;
    QByteArray m_name;
    QByteArray m_path;
};

struct ItemSpec
{
    QByteArray id;
    QByteArray kind;
    QByteArray title;
    qint64 time;
    std::vector<std::pair<QString, QString>> properties;
    std::vector<AttachmentSpec> attachments;
};

class FakeItem : public MailItemInterface
{
public:
    explicit FakeItem(const ItemSpec &spec) : m_spec(spec)
    {
        m_identifier = spec.id;
        m_kind = spec.kind;
        m_title = spec.title;
        ++g_live;
    }
    // Each call makes a new object that the caller must release. The position moves on with every
    // attachment handed out, whether or not the caller keeps it.
    MailAttachmentInterface *nextAttachment(bool first) override
    {
        m_next = first ? 0 : m_next;
        if (m_next >= m_spec.attachments.size())
            return nullptr;
        return new FakeAttachment(m_spec.attachments[m_next++]);
    }
    qint64 time() override { return m_spec.time; }
    qint64 size() override { return 1000; }

protected:
    ~FakeItem() override { --g_live; }
    void fillProperties() override
    {
        for (const auto &p : m_spec.properties)
            addProperty(p.first, p.second);
    }

private:
    ItemSpec m_spec;
    size_t m_next = 0;
};

struct FolderSpec
{
    QByteArray id;
    QByteArray display;
    // A folder spec holds specs of its own type, so one nested initializer can describe a whole
    // tree.
    std::vector<FolderSpec> folders;
    std::vector<ItemSpec> items;
};

class FakeFolder : public MailFolderInterface
{
public:
    explicit FakeFolder(const FolderSpec &spec) : m_spec(spec) { ++g_live; }
    // constData() of a null QByteArray is an empty string, not a null pointer, so the null case
    // needs its own branch. FolderWalk relies on it for a root without identifier or display name.
    const char *identifier() override { return m_spec.id.isNull() ? nullptr : m_spec.id.constData(); }
    const char *displayName() override
    {
        return m_spec.display.isNull() ? nullptr : m_spec.display.constData();
    }
    MailFolderInterface *nextSubFolder(bool first) override
    {
        m_nextFolder = first ? 0 : m_nextFolder;
        return m_nextFolder < m_spec.folders.size() ? new FakeFolder(m_spec.folders[m_nextFolder++])
                                                    : nullptr;
    }
    // Items and sub-folders have separate positions, so walking one list doesn't disturb the
    // other.
    MailItemInterface *nextItem(bool first) override
    {
        m_nextItem = first ? 0 : m_nextItem;
        return m_nextItem < m_spec.items.size() ? new FakeItem(m_spec.items[m_nextItem++]) : nullptr;
    }
    bool isValid() override { return true; }

protected:
    ~FakeFolder() override { --g_live; }

private:
    FolderSpec m_spec;
    size_t m_nextFolder = 0;
    size_t m_nextItem = 0;
};

// Supplies a plain provider under the scheme "fakemail". The tests build the mail nodes themselves
// and pass them this provider.
class FakePlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "fakemail"; }
    const char *displayName() const override { return "fake mail"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    VFSProvider *createProvider() override { return new VFSProvider(this); }
};

VFSPlugin *createFakePlugin()
{
    return new FakePlugin;
}

// The fixture's filter refuses *.exe, so the first attachment is refused and the second accepted.
// Other tests rely on this order and on the 11 bytes of "report body".
ItemSpec mailWithTwoAttachments()
{
    return {"msg1",
            "MailItem",
            "Quarterly report",
            777,
            {{"Subject", "Quarterly report"}, {"From", "a@example.org"}, {"", "body text"}},
            {{"virus.exe", "MZ"}, {"report.txt", "report body"}}};
}

// Every item of a node as "kind:name".
QStringList itemsOf(VFSNode &node)
{
    // Goes on from the node's current position and uses up the remaining items; kind 0 ends it. In
    // the expected lists 1 is a child, 2 a stream and 3 a text.
    QStringList out;
    const char *name = nullptr;
    for (int kind = node.nextItem(&name); kind != 0; kind = node.nextItem(&name))
        out << QString("%1:%2").arg(kind).arg(name ? QString::fromUtf8(name) : QString("(null)"));
    return out;
}

// Reads the item the node currently stands on, so a nextItem() or selectItem() must have come
// first.
QByteArray textOf(VFSNode &node)
{
    QByteArray text;
    TextAccumSink sink(&text);
    EXPECT_EQ(node.readText(&sink), 0);
    return text;
}

QStringList filesInAttachmentFolder()
{
    return QDir(mailtemp::attachmentFolder()).entryList(QDir::Files);
}

class MailNodes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry = std::make_unique<VFSPluginRegistry>(QVector<VFSPluginFactory>{createFakePlugin});
        set = registry->createProviders(VFS_TASK_FOREGROUND, nullptr);
        // Lets everything through except *.exe. It is set for the foreground task, the same one
        // the providers were created for.
        FileFilterMask noExe(FileFilterMask::Custom);
        noExe.setIncludeMasks({"*"});
        noExe.setExcludeMasks({"*.exe"});
        registry->setIndexFilter(noExe, VFS_TASK_FOREGROUND);
        provider = set->providerForScheme("fakemail");
        ASSERT_NE(provider, nullptr);
        g_live = 0;
    }
    // Runs after the locals of the test body are destroyed, so nodes held on the stack or in smart
    // pointers have released their mail objects by now.
    void TearDown() override
    {
        EXPECT_EQ(g_live, 0) << "every mail object is released exactly once";
        EXPECT_TRUE(filesInAttachmentFolder().isEmpty())
            << filesInAttachmentFolder().join(", ").toStdString();
    }

    std::unique_ptr<VFSPluginRegistry> registry;
    VFSProviders *set = nullptr;
    VFSProvider *provider = nullptr;
};

} // namespace

TEST_F(MailNodes, RefusedAttachmentKeepsItsNumber)
{
    // The node takes over the new FakeItem and releases it when it is destroyed.
    ThItemNode item(provider, nullptr, new FakeItem(mailWithTwoAttachments()), "msg1");
    const char *name = nullptr;
    for (const char *text : {"Subject", "From", ""}) {
        ASSERT_EQ(item.nextItem(&name), VFS_ITEM_TEXT);
        EXPECT_STREQ(name, text);
    }
    ASSERT_EQ(item.nextItem(&name), VFS_ITEM_CHILD);
    // Attachments are numbered from 0 before filtering: virus.exe is number 0 and is refused,
    // report.txt stays number 1. Renumbering after the filter would make a stored location depend
    // on the filter settings.
    EXPECT_STREQ(name, "#mailattachment:1");
    // The refused attachment was released at once, and its file with it.
    EXPECT_EQ(filesInAttachmentFolder(), QStringList{"report.txt"});
    EXPECT_EQ(item.nextItem(&name), VFS_ITEM_NONE);
    EXPECT_EQ(name, nullptr);
}

TEST_F(MailNodes, SelectingAnAttachmentOpensItsContent)
{
    auto *item = new ThItemNode(provider, nullptr, new FakeItem(mailWithTwoAttachments()), "msg1");
    ASSERT_EQ(item->selectItem(VFS_ITEM_CHILD, "#mailattachment:1"), 0);
    // 1000 from FakeItem::size() plus the 11 bytes of "report body".
    EXPECT_EQ(item->size(), 1000 + 11); // the pending attachment counts
    VFSNode *child = nullptr;
    // Opening hands the pending attachment over to a new node that the caller owns.
    ASSERT_EQ(item->openChild(&child), 0);
    std::unique_ptr<VFSNode> attachment(child);
    EXPECT_EQ(item->openChild(&child), 1); // nothing pending any more
    EXPECT_EQ(child, nullptr);

    ASSERT_NE(dynamic_cast<VFSSMNodeMailAttachment *>(attachment.get()), nullptr);
    EXPECT_STREQ(attachment->name(), "report.txt");
    EXPECT_STREQ(attachment->mimeType(), "thunderbird/attachment");
    EXPECT_EQ(attachment->mtime(), 5000);
    EXPECT_EQ(attachment->parent, item);
    EXPECT_EQ(attachment->owner, nullptr);

    SBStream_ *stream = nullptr;
    qint64 size = -1;
    EXPECT_EQ(attachment->openStream(&stream, &size), 1); // no content item yet
    // This walk runs to the end of the node. Selection only searches forward, so the next line
    // can't find "File" any more and the test continues with a fresh node.
    EXPECT_EQ(itemsOf(*attachment), (QStringList{"3:Name", "3:Date", "2:File"}));
    ASSERT_EQ(attachment->selectItem(VFS_ITEM_STREAM, "File"), 1); // already passed
    std::unique_ptr<ThItemAttachment> again(new ThItemAttachment(
        provider, item, new FakeAttachment({"copy.txt", "copy body"}), "#mailattachment:1"));
    ASSERT_EQ(again->selectItem(VFS_ITEM_TEXT, "Name"), 0);
    EXPECT_EQ(textOf(*again), "copy.txt");
    EXPECT_EQ(again->openStream(&stream, &size), 1); // a property value is never opened as a path
    ASSERT_EQ(again->selectItem(VFS_ITEM_STREAM, "File"), 0);
    ASSERT_EQ(again->openStream(&stream, &size), 0);
    EXPECT_EQ(size, 9);
    // Zero-filled, so the 9 bytes read are followed by a terminator for the string comparison.
    char buffer[32] = {};
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "copy body");
    delete stream;

    const QString path = mailtemp::attachmentFolder() + "/copy.txt";
    EXPECT_TRUE(QFile::exists(path));
    again.reset(); // releasing the attachment removes its file
    EXPECT_FALSE(QFile::exists(path));
    // The attachment goes before the item because its parent pointer refers to the item.
    attachment.reset();
    delete item;
}

TEST_F(MailNodes, ItemTextsAndRewind)
{
    ItemSpec contact = mailWithTwoAttachments();
    WMItemNode item(provider, nullptr, new FakeItem(contact), "msg1");
    EXPECT_STREQ(item.name(), "Quarterly report"); // Windows Mail names items by title
    EXPECT_STREQ(item.mimeType(), "windowsmail/message");
    EXPECT_EQ(item.mtime(), 777);
    // Size 1 against the real 1000 still counts as unchanged because the time matches. The next
    // line has the right size but a time one off, and reports a change.
    EXPECT_EQ(item.compareState(1, 777, 0), 0); // the size is not compared
    EXPECT_EQ(item.compareState(1000, 778, 0), 2);

    ASSERT_EQ(item.selectItem(VFS_ITEM_TEXT, "From"), 0);
    EXPECT_EQ(textOf(item), QByteArray("a@example.org\xe2\x80\x8b")); // Windows Mail ends it with a separator
    ASSERT_EQ(item.selectItem(VFS_ITEM_CHILD, "#mailattachment:1"), 0);
    EXPECT_EQ(item.selectItem(VFS_ITEM_TEXT, "Subject"), 1); // passed, and no rewind
    // Going back needs this explicit call. It restarts the properties as well, so "Subject" can be
    // selected again.
    EXPECT_EQ(item.rewindItems(), 0);
    ASSERT_EQ(item.selectItem(VFS_ITEM_TEXT, "Subject"), 0);
    EXPECT_EQ(textOf(item), QByteArray("Quarterly report\xe2\x80\x8b"));
    // The mail does have a property with an empty name, so a null name must not be treated as ""
    // and match it.
    ASSERT_EQ(item.selectItem(VFS_ITEM_TEXT, nullptr), 1); // "" is a name, null is none

    OEItemNode oe(provider, nullptr, new FakeItem({"id7", "NoteItem", "", 0, {}, {}}), "id7");
    EXPECT_STREQ(oe.name(), "id7"); // Outlook Express names items by identifier
    EXPECT_STREQ(oe.mimeType(), "outlookexpress/note");
    // A kind without a known mapping gives no MIME type instead of a default one.
    ThItemNode odd(provider, nullptr, new FakeItem({"id8", "JournalItem", "", 0, {}, {}}), "id8");
    EXPECT_EQ(odd.mimeType(), nullptr);
    EXPECT_EQ(odd.name(), nullptr); // no title
    // With no properties and no attachments the walk is empty: an item node adds no entry of its
    // own, unlike a folder node with its "Folder" text.
    EXPECT_EQ(itemsOf(odd), QStringList());
}

TEST_F(MailNodes, FolderWalk)
{
    FolderSpec root{QByteArray(),
                    QByteArray(),
                    {{"inbox", "Inbox", {{"sub", "Sub", {}, {}}}, {}}, {"sent", "Sent Items", {}, {}}},
                    {mailWithTwoAttachments(), {"c1", "ContactItem", "Bob", 1, {{"Name", "Bob"}}, {}}}};
    FakeFolder *rootFolder = new FakeFolder(root);
    {
        // The last argument, false, means the node only borrows the folder. That lets a second
        // node below use the same object, and leaves the release to the test.
        ThFolderNode node(provider, nullptr, rootFolder, rootFolder->identifier(), false);
        EXPECT_EQ(node.name(), nullptr);
        EXPECT_TRUE(node.isContainer());
        EXPECT_STREQ(node.mimeType(), "thunderbird/folder");

        QVector<vfs::VFSTypedRef *> children;
        ASSERT_EQ(node.listChildren(children, -1), 0);
        ASSERT_EQ(children.size(), 2); // sub-folders only
        EXPECT_EQ(children[0]->element.id, "inbox");
        EXPECT_EQ(children[0]->element.name, "Inbox");
        EXPECT_TRUE(children[0]->element.scheme.isEmpty());
        // The caller owns the references that listChildren() returns.
        qDeleteAll(children);

        // The order is sub-folders, then mail items, then the folder's own text. Sub-folders and
        // items are both children and differ only by name.
        EXPECT_EQ(itemsOf(node), (QStringList{"1:inbox", "1:sent", "1:msg1", "1:c1", "3:Folder"}));
        EXPECT_EQ(textOf(node), QByteArray("Thunderbird\xe2\x80\x8b")); // the root title
        QByteArray again;
        TextAccumSink sink(&again);
        // The text was already read by textOf(), and a second read of the same item reports 1
        // instead of repeating it.
        EXPECT_EQ(node.readText(&sink), 1); // written once

        ASSERT_EQ(node.selectItem(VFS_ITEM_CHILD, "x"), 1);
    }
    {
        WMFolderNode node(provider, nullptr, rootFolder, rootFolder->identifier(), false);
        ASSERT_EQ(node.selectItem(VFS_ITEM_CHILD, "inbox"), 0);
        VFSNode *child = nullptr;
        ASSERT_EQ(node.openChild(&child), 0);
        std::unique_ptr<VFSNode> inbox(child);
        EXPECT_STREQ(inbox->name(), "Inbox"); // Windows Mail names folders by display name
        EXPECT_EQ(itemsOf(*inbox), (QStringList{"1:sub", "3:Folder"}));
        // The text of a folder below the root is its identifier, "inbox", although the node's name
        // is the display name, "Inbox".
        EXPECT_EQ(textOf(*inbox), QByteArray("inbox\xe2\x80\x8b"));

        // The search passes "sent" and "msg1" on its way. Objects made for passed entries must be
        // released too, or the count at the end would be above 1.
        ASSERT_EQ(node.selectItem(VFS_ITEM_CHILD, "c1"), 0);
        ASSERT_EQ(node.openChild(&child), 0);
        std::unique_ptr<VFSNode> contact(child);
        ASSERT_NE(dynamic_cast<VFSSMNodeMailItem *>(contact.get()), nullptr);
        EXPECT_STREQ(contact->mimeType(), "windowsmail/contact");
        EXPECT_EQ(node.openChild(&child), 1);
        // Moving on releases a pending object that nobody opened.
        ASSERT_EQ(node.selectItem(VFS_ITEM_TEXT, "Folder"), 0);
    }
    // The borrowed root folder is still there; its owner releases it.
    EXPECT_EQ(g_live, 1);
    rootFolder->release();

    // A node without a folder can't list children, but a walk still yields its "Folder" text.
    OEFolderNode none(provider, nullptr, nullptr, "x");
    QVector<vfs::VFSTypedRef *> children;
    EXPECT_EQ(none.listChildren(children, -1), 1);
    EXPECT_EQ(itemsOf(none), QStringList{"3:Folder"});
}

TEST(AutoclosingDirIterator, DroppedEarlyWithoutTrouble)
{
    QDir dir(QDir::tempPath());
    ASSERT_TRUE(dir.mkpath("scan/a") && dir.mkpath("scan/b"));
    auto *it = new AutoclosingDirIterator(dir.filePath("scan"), QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_TRUE(it->hasNext());
    // One of the two entries has been read, so the iterator is deleted in the middle of its scan.
    it->next();
    delete it;
    // rmpath also removes parents that have become empty. The first call leaves "scan" in place
    // because "b" is still inside; the second one can remove it.
    dir.rmpath("scan/a");
    dir.rmpath("scan/b");
}

TEST_F(MailNodes, WalkAndPreviewKnowMailNodesByTheirClass)
{
    registerMailPlugins();
    ThFolderNode folder(provider, nullptr, nullptr, "f");
    auto *item = new OEItemNode(provider, &folder, new FakeItem(mailWithTwoAttachments()), "msg1");
    ASSERT_EQ(item->selectItem(VFS_ITEM_CHILD, "#mailattachment:1"), 0);
    VFSNode *attachment = nullptr;
    ASSERT_EQ(item->openChild(&attachment), 0);

    EXPECT_TRUE(walkkinds::is(walkkinds::MailItem, item));
    EXPECT_FALSE(walkkinds::is(walkkinds::MailItem, &folder));
    EXPECT_FALSE(walkkinds::is(walkkinds::MailItem, attachment));
    EXPECT_TRUE(walkkinds::is(walkkinds::MailAttachment, attachment));
    EXPECT_FALSE(walkkinds::is(walkkinds::MailAttachment, item));
    // The cast to VFSNode first makes this a run-time lookup from the base class, which is all
    // that a walk holding plain node pointers can do.
    EXPECT_NE(dynamic_cast<VFSMailItemMark *>(static_cast<VFSNode *>(item)), nullptr);
    // Child before parent: the attachment node was opened from the item.
    delete attachment;
    delete item;
}
