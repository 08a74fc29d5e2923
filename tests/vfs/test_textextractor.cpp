/*
 * Runs the text extractor over a few small plug-ins and checks the pairs of item name and text
 * that arrive at a receiver. Preview combines the file and text plug-ins with three made here: a
 * container whose body is recognised again, a mail store with an attachment, and a document that
 * blocks while it is read. An extraction resolves a location, walks the items of the node found
 * and calls documentFields() once if all went well; a failure or a stop leaves the receiver
 * uncalled. The tests about stopping hold an extraction inside readText() through the global gate,
 * which must be set before the thread starts.
 */
#include "vfs/textextractor.h"

#include "tests/common/testutil.h"
#include "vfs/fileplugin.h"
#include "vfs/textplugin.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <ostream>

// Readable failure messages for the lists of pairs (one definition for the whole test
// program, in test_fileplugin.cpp).
void PrintTo(const QString &s, std::ostream *os);

namespace {

// ---- a container format: "PACK\n" title line, "--\n", then a body recognised again ----

class PackNode : public VFSNode
{
public:
    PackNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const QByteArray &bytes)
        : VFSNode(provider, parent, owner, nullptr)
    {
        // For "PACK\nQuarterly\n--\ninner body text" the separator is found at 14. The title is
        // the 9 bytes from 5 on, and the body starts at 18, after the 4 bytes of the separator.
        const int cut = bytes.indexOf("\n--\n");
        m_title = bytes.mid(5, cut - 5);
        m_body = bytes.mid(cut + 4);
    }
    const char *mimeType() override { return "application/x-pack"; }
    // Each call moves on by one: the title as text, the body as a stream, then the end with a null
    // name.
    int nextItem(const char **name) override
    {
        *name = ++m_item == 1 ? "Title" : m_item == 2 ? "body" : nullptr;
        return m_item == 1 ? VFS_ITEM_TEXT : m_item == 2 ? VFS_ITEM_STREAM : VFS_ITEM_NONE;
    }
    int selectItem(int kind, const char *name) override
    {
        if (kind == VFS_ITEM_STREAM && qstrcmp(name, "body") == 0) {
            // Leaves the walk at the body, so a following nextItem() reports the end. The title
            // cannot be selected by name.
            m_item = 2;
            return VFS_OK;
        }
        return VFS_NOT_APPLICABLE;
    }
    int readText(TextSink *sink) override
    {
        sink->putUtf8(m_title.constData(), m_title.size());
        return VFS_OK;
    }
    // Each call makes a fresh stream at position 0 and passes it to the caller.
    int openStream(SBStream_ **stream, qint64 *) override
    {
        *stream = new SBMemoryStream_(m_body);
        return VFS_OK;
    }

private:
    QByteArray m_title, m_body;
    int m_item = 0;
};

class PackProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    // node is set only on a match. VFS_NOT_APPLICABLE lets the recognition go on to the next
    // provider, which is how plain text gets past this one.
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *,
                  VFSNode **node) override
    {
        const QByteArray bytes = readAll(stream);
        if (!bytes.startsWith("PACK\n") || !bytes.contains("\n--\n"))
            return VFS_NOT_APPLICABLE;
        *node = new PackNode(this, parent, owner, bytes);
        return VFS_OK;
    }
    static QByteArray readAll(SBStreamHolder &stream)
    {
        QByteArray out;
        char buf[4096];
        // A provider asked earlier may have moved the stream, so reading starts with a rewind.
        stream->seek(0, 0);
        for (qint64 n; (n = stream->read(buf, sizeof buf)) > 0;)
            out.append(buf, int(n));
        return out;
    }
};

// Does not declare itself a location plug-in, so "pack" is used as a hop into a file's content and
// not as the start of a location.
class PackPlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "pack"; }
    const char *displayName() const override { return "pack"; }
    int interfaceVersion() const override { return 1; }
    VFSProvider *createProvider() override { return new PackProvider(this); }
};

// ---- a mail store: "item1" with subject, date and one text attachment; "item2" whose
// attachment cannot give its content; roots opened are counted ----

std::atomic<int> mailRootsOpened{0};

class Attachment : public VFSNode
{
public:
    // mode: 0 plain, 1 the content cannot be given, else the length of the text item's name
    Attachment(VFSProvider *provider, VFSNode *parent, int mode)
        : VFSNode(provider, parent, nullptr, "#mailattachment:1"), m_broken(mode == 1),
          m_textName(mode > 1 ? QByteArray(mode, 'n') : QByteArray("Name"))
    {
    }
    // The content comes first and the named text second, which is why "=attachment words" stands
    // before "Name=notes.txt" in the expected pairs.
    int nextItem(const char **name) override
    {
        ++m_item;
        *name = m_item == 2 ? m_textName.constData() : nullptr;
        return m_item == 1 ? VFS_ITEM_STREAM : m_item == 2 ? VFS_ITEM_TEXT : VFS_ITEM_NONE;
    }
    // Items of an attachment can only be walked, not picked by name.
    int selectItem(int, const char *) override { return VFS_NOT_APPLICABLE; }
    int openStream(SBStream_ **stream, qint64 *) override
    {
        if (m_broken)
            return VFS_NOTHING_TO_EXTRACT;
        *stream = new SBMemoryStream_("attachment words");
        return VFS_OK;
    }
    int readText(TextSink *sink) override
    {
        sink->putUtf8("notes.txt", 9);
        return VFS_OK;
    }

private:
    bool m_broken;
    // Kept as a member because nextItem() hands out a pointer into it, which has to stay valid
    // after the call.
    QByteArray m_textName;
    int m_item = 0;
};

// The items are the subject, the date and then the attachment as a child. m_at is the index of the
// current one and -1 before the first, and readText() chooses its text by it.
class MailItem : public VFSNode, public VFSMailItemMark
{
public:
    MailItem(VFSProvider *provider, VFSNode *parent, const char *name)
        : VFSNode(provider, parent, nullptr, name)
    {
    }
    // Needed before a field that was already passed can be selected again, since selectItem() only
    // looks forward.
    int rewindItems() override
    {
        m_at = -1;
        return VFS_OK;
    }
    int nextItem(const char **name) override
    {
        ++m_at;
        *name = m_at < 2 ? fields[m_at] : m_at == 2 ? "#mailattachment:1" : nullptr;
        return m_at < 2 ? VFS_ITEM_TEXT : m_at == 2 ? VFS_ITEM_CHILD : VFS_ITEM_NONE;
    }
    int selectItem(int kind, const char *name) override
    {
        if (kind == VFS_ITEM_CHILD)
            return qstrcmp(name, "#mailattachment:1") == 0 ? VFS_OK : VFS_NOT_APPLICABLE;
        // The search starts after the current item. From -1 it finds "Subject" at 0 and then
        // "Date" at 1, but asking for "Subject" after "Date" runs off the end and fails. Selecting
        // the child does not move m_at.
        for (++m_at; m_at < 2; ++m_at)
            if (qstrcmp(fields[m_at], name) == 0)
                return VFS_OK;
        return VFS_NOT_APPLICABLE;
    }
    int readText(TextSink *sink) override
    {
        // Any position other than 0 gives the date, so a field has to be current before this is
        // called.
        const char *text = m_at == 0 ? "Hello" : "Mon, 7 Dec 2026 10:00:00 +0000";
        sink->putUtf8(text, int(qstrlen(text)));
        return VFS_OK;
    }
    // "item0" gives a plain attachment, "item1" a broken one, and "item4095" one whose text item
    // has a name of 4,095 letters. The attachment has no subject or date itself; those come from
    // this item.
    int openChild(VFSNode **child) override
    {
        // "item<mode>" chooses the attachment's mode.
        *child = new Attachment(provider, this, QByteArray(name()).mid(4).toInt());
        return VFS_OK;
    }

private:
    const char *fields[2] = {"Subject", "Date"};
    int m_at = -1;
};

// Lists no children and accepts any name: selectItem() notes it and openChild() builds the mail
// item from it, so the two have to be called in that order.
class MailRoot : public VFSNode
{
public:
    using VFSNode::VFSNode;
    int nextItem(const char **name) override
    {
        *name = nullptr;
        return VFS_ITEM_NONE;
    }
    int selectItem(int, const char *name) override
    {
        m_name = name;
        return VFS_OK;
    }
    int openChild(VFSNode **child) override
    {
        *child = new MailItem(provider, this, m_name.constData());
        return VFS_OK;
    }

private:
    // A copy, so the name no longer depends on the caller's pointer when openChild() uses it.
    QByteArray m_name;
};

class MailProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int openRoot(const char *, VFSNode **root) override
    {
        // Lets a test see whether a location was resolved at all.
        ++mailRootsOpened;
        *root = new MailRoot(this, nullptr, nullptr, nullptr);
        return VFS_OK;
    }
};

class MailPlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "mbox"; }
    const char *displayName() const override { return "mbox"; }
    int interfaceVersion() const override { return 1; }
    // Allows "mbox" as the first element of a location.
    bool isLocationPlugin() const override { return true; }
    VFSProvider *createProvider() override { return new MailProvider(this); }
};

// ---- a document that is slow to read: its text item waits for the test ----

struct Gate
{
    // The document releases entered when its reading has begun, and the test releases go to let it
    // finish.
    QSemaphore entered, go;
    // When set, the document ignores go and waits until mustAbort() tells it to end.
    std::atomic<bool> untilStopped{false};
    // Set as the last step of readText(), so a test can tell that the reading is over.
    std::atomic<bool> left{false};
};
// Global because the plug-in creates the node itself and gives a test no way to pass anything in.
// It has to stay valid until the extraction has ended.
Gate *gate = nullptr;

class SlowNode : public VFSNode
{
public:
    using VFSNode::VFSNode;
    const char *mimeType() override { return "text/x-slow"; }
    int nextItem(const char **name) override
    {
        *name = "Body";
        // Gives one text item on the first call and the end on each later one.
        return m_given++ ? VFS_ITEM_NONE : VFS_ITEM_TEXT;
    }
    int selectItem(int, const char *) override { return VFS_NOT_APPLICABLE; }
    int readText(TextSink *sink) override
    {
        gate->entered.release();
        // Ten minutes at most, so a broken stop hangs no test run for ever.
        for (int i = 0; i < 60000; ++i) {
            // tryAcquire() itself waits up to 10 ms, so only the other mode needs the sleep below.
            // Either way a round takes about 10 ms, and 60,000 rounds make the ten minutes.
            if (gate->untilStopped ? mustAbort() : gate->go.tryAcquire(1, 10))
                break;
            if (gate->untilStopped)
                QThread::msleep(10);
        }
        // The text is delivered even after a stop, so a receiver that stays uncalled is the
        // extractor's doing and not the result of an empty document.
        sink->putUtf8("slow text", 9);
        gate->left = true;
        return VFS_OK;
    }

private:
    int m_given = 0;
};

class SlowProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int openRoot(const char *, VFSNode **root) override
    {
        *root = new SlowNode(this, nullptr, nullptr, nullptr);
        return VFS_OK;
    }
};

class SlowPlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "slow"; }
    const char *displayName() const override { return "slow"; }
    int interfaceVersion() const override { return 1; }
    // Lets a location consist of "slow" alone, with the blocking node as its root.
    bool isLocationPlugin() const override { return true; }
    VFSProvider *createProvider() override { return new SlowProvider(this); }
};

VFSPlugin *createPack()
{
    return new PackPlugin;
}
VFSPlugin *createMail()
{
    return new MailPlugin;
}
VFSPlugin *createSlow()
{
    return new SlowPlugin;
}

// ---- the receiver ----

struct Receiver : KXTextCallbacks
{
    void documentFields(const GrowPtrArray *names, const GrowPtrArray *texts, const char *mime,
                        const char *location) override
    {
        ++calls;
        // The two arrays run in parallel: text i belongs to name i, and the loop below relies on
        // equal counts.
        EXPECT_EQ(names->count, texts->count);
        // pairs describes the latest call only, while calls adds up over the receiver's life.
        pairs.clear();
        for (int i = 0; i < names->count; ++i) {
            QString text = QString::fromUtf8(texts->text(i));
            // A zero-width space would be invisible in a failure message, so it is shown as a bar.
            text.replace(QChar(0x200B), '|');
            pairs << QString::fromUtf8(names->text(i)) + "=" + text;
        }
        // All arguments are copied into members, so tests can look at them after the call has
        // returned.
        this->mime = mime;
        this->location = QString::fromUtf8(location);
    }
    // Atomic because some tests run the extraction on a thread of their own.
    std::atomic<int> calls{0};
    QStringList pairs;
    QByteArray mime;
    QString location;
};

struct Preview
{
    VFSPluginRegistry registry{QVector<VFSPluginFactory>{&createFilePlugin, &createTextPlugin, &createPack,
                                                         &createMail, &createSlow}};
    // Holds a pointer to the registry, which is declared before it and therefore destroyed after
    // it. Swapping the two would leave the extractor with a dangling pointer while it shuts down.
    TextExtractor extractor{VFS_TASK_EXTRACT, &registry};
    QTemporaryDir dir;
    Receiver receiver;

    // Writes the file into the temporary directory, which is removed together with this object,
    // and returns its location.
    vfs::VFSLoc file(const QString &name, const QByteArray &bytes)
    {
        EXPECT_TRUE(testutil::writeFile(dir.path() + "/" + name, bytes));
        vfs::VFSLoc loc;
        loc.setPath("file", dir.path() + "/" + name);
        return loc;
    }
    static vfs::VFSLoc location(const QList<vfs::VFSLocElement> &elements)
    {
        vfs::VFSLoc loc;
        for (const vfs::VFSLocElement &e : elements)
            loc.append(e);
        return loc;
    }
};

} // namespace

TEST(TextExtractor, TextFileGivesItsTextThenItsName)
{
    Preview p;
    const vfs::VFSLoc loc = p.file("a.txt", "plain words\n");
    p.extractor.extract(loc, &p.receiver, 2000);
    ASSERT_EQ(p.receiver.calls, 1);
    // The content comes from an item without a name, hence the pair that begins with "=". The
    // file's own name follows as the last pair.
    EXPECT_EQ(p.receiver.pairs, (QStringList{"=plain words\n", "File=a.txt"}));
    EXPECT_EQ(p.receiver.mime, "text/plain");
    EXPECT_EQ(p.receiver.location, loc.toString(2));
}

TEST(TextExtractor, ContentInsideAHop)
{
    Preview p;
    const vfs::VFSLoc outer = p.file("bundle.bin", "PACK\nQuarterly\n--\ninner body text");
    // The file itself: the container's items, then the file's own name.
    p.extractor.extract(outer, &p.receiver, 2000);
    ASSERT_EQ(p.receiver.calls, 1);
    EXPECT_EQ(p.receiver.pairs, (QStringList{"Title=Quarterly", "=inner body text", "File=bundle.bin"}));
    // The type is that of the node asked for, the file, even though its content was recognised as
    // a pack. Asking for the hop below gives the pack's own type.
    EXPECT_EQ(p.receiver.mime, "application/octet-stream");

    // The object inside the hop: only what the container holds.
    vfs::VFSLoc inner = outer;
    inner.append(vfs::VFSLocElement("pack", ""));
    p.extractor.extract(inner, &p.receiver, 1000);
    ASSERT_EQ(p.receiver.calls, 2);
    // The last node is the pack and not a file, so no "File" pair is added.
    EXPECT_EQ(p.receiver.pairs, (QStringList{"Title=Quarterly", "=inner body text"}));
    EXPECT_EQ(p.receiver.mime, "application/x-pack");
    EXPECT_EQ(p.receiver.location, inner.toString(2));
}

TEST(TextExtractor, MailAttachmentCarriesSubjectAndDate)
{
    Preview p;
    // The store, the mail in it, then the attachment, which is the node extracted.
    p.extractor.extract(Preview::location({{"mbox", ""}, {"", "item0"}, {"", "#mailattachment:1"}}),
                        &p.receiver, 2000);
    ASSERT_EQ(p.receiver.calls, 1);
    const QString subject = "Subject=Hello", date = "Date=Mon, 7 Dec 2026 10:00:00 +0000";
    // Once for the recognised content, once more for the attachment itself.
    EXPECT_EQ(p.receiver.pairs,
              (QStringList{"=attachment words", subject, date, "Name=notes.txt", subject, date}));
}

TEST(TextExtractor, FailuresCallNoReceiver)
{
    Preview p;
    // Other tests open mail roots too, so the count starts again here.
    mailRootsOpened = 0;
    p.extractor.extract(Preview::location({{"mbox", ""}, {"", "item0"}}), nullptr, 2000);
    EXPECT_EQ(mailRootsOpened, 0) << "a null receiver: not even resolved";

    vfs::VFSLoc absent;
    absent.setPath("file", p.dir.path() + "/not-there.txt");
    // The first row has the same shape as the failing ones and succeeds, so the failures come from
    // the chosen mode and not from the location. The last two fail while resolving: no such
    // plug-in, and no such file.
    const struct
    {
        vfs::VFSLoc location;
        int calls;
    } cases[] = {
        {Preview::location({{"mbox", ""}, {"", "item0"}, {"", "#mailattachment:1"}}), 1},
        // A node that answers 5 for its stream fails the whole extraction.
        {Preview::location({{"mbox", ""}, {"", "item1"}, {"", "#mailattachment:1"}}), 0},
        // Item names of 4,095 bytes or more fail it too; 4,094 is fine.
        {Preview::location({{"mbox", ""}, {"", "item4095"}, {"", "#mailattachment:1"}}), 0},
        {Preview::location({{"mbox", ""}, {"", "item4094"}, {"", "#mailattachment:1"}}), 1},
        {Preview::location({{"nowhere", ""}}), 0},
        {absent, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location.toString(4).toStdString());
        // A new receiver for each row, so the count starts at 0 every time.
        Receiver receiver;
        p.extractor.extract(c.location, &receiver, 2000);
        EXPECT_EQ(receiver.calls, c.calls);
    }
}

TEST(TextExtractor, StopEndsTheRunningExtractionOnly)
{
    Preview p;
    Gate g;
    gate = &g;
    Receiver first;
    QThread *running = QThread::create([&] {
        p.extractor.extract(Preview::location({{"slow", ""}}), &first, 2000);
    });
    running->start();
    // Waits until the document is being read, so the stop below meets a running extraction and not
    // one that has yet to start.
    g.entered.acquire();
    // Returns without waiting for the extraction to end: the document is held until go is released
    // further down on this same thread.
    p.extractor.stop();

    // A second extraction asked for now waits for the first, and must not undo its stop.
    const vfs::VFSLoc loc = p.file("b.txt", "second");
    QThread *waiting = QThread::create([&] { p.extractor.extract(loc, &p.receiver, 2000); });
    waiting->start();
    QThread::msleep(50); // gives the second call time to reach the extractor; not asserted
    // Ends the first extraction, and only then can the second one run.
    g.go.release();
    running->wait();
    waiting->wait();
    delete running;
    delete waiting;
    EXPECT_EQ(first.calls, 0) << "the stopped extraction calls no receiver";
    // The stop belonged to the first extraction alone, so the second delivers in full.
    EXPECT_EQ(p.receiver.calls, 1);
    EXPECT_EQ(p.receiver.pairs, (QStringList{"=second", "File=b.txt"}));
    gate = nullptr;
}

TEST(TextExtractor, DestructionStopsAndWaits)
{
    auto p = std::make_unique<Preview>();
    Gate g;
    // Nobody releases go in this test. The document ends only when it is told to abort, so the
    // destructor has to request the stop itself and not merely wait.
    g.untilStopped = true;
    gate = &g;
    // A separate receiver, because the one inside Preview is destroyed before the extractor is,
    // while the extraction is still running.
    Receiver first;
    // The thread gets the plain pointer, since reset() empties p on this thread while the other
    // one is at work.
    TextExtractor *extractor = &p->extractor;
    QThread *running = QThread::create([&] {
        extractor->extract(Preview::location({{"slow", ""}}), &first, 2000);
    });
    running->start();
    g.entered.acquire();
    p.reset(); // returns only once the extraction has ended
    EXPECT_TRUE(g.left) << "the extraction was over before the extractor went";
    running->wait();
    delete running;
    EXPECT_EQ(first.calls, 0);
    gate = nullptr;
}

TEST(GrowPtrArray, GrowsStoresAndFrees)
{
    // Static, so the lambda can use it without a capture and still serve as a plain function
    // pointer.
    static int freed;
    freed = 0;
    auto countFree = [](void *p) {
        ++freed;
        std::free(p);
    };
    // A negative capacity and a step of 0 both fall back to 8.
    GrowPtrArray *a = GrowPtrArray::create(-1, 0, countFree);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->capacity, 8);
    EXPECT_EQ(a->step, 8);
    EXPECT_EQ(a->count, 0);

    // Takes the address of the pointer because growing may move the array, so a pointer kept from
    // before the call may be stale. Index 20 does not fit in 8 slots, the capacity becomes 24, and
    // the count is the index plus one.
    ASSERT_TRUE(GrowPtrArray::store(&a, 20, std::malloc(1)));
    EXPECT_EQ(a->capacity, 24) << "the next multiple of the step";
    EXPECT_EQ(a->count, 21);
    // The slots skipped over are null, not uninitialised.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a->items()[i], nullptr);
    ASSERT_TRUE(GrowPtrArray::store(&a, 20, std::malloc(1)));
    EXPECT_EQ(freed, 1) << "the element replaced is freed";
    // Goes to index 21, which still fits in the 24 slots.
    ASSERT_TRUE(GrowPtrArray::append(&a, std::malloc(1)));
    EXPECT_EQ(a->count, 22);
    EXPECT_FALSE(GrowPtrArray::store(&a, -1, nullptr));
    EXPECT_FALSE(GrowPtrArray::store(&a, INT32_MAX, nullptr)) << "too big to grow: the array stays";
    EXPECT_EQ(a->capacity, 24);
    GrowPtrArray::destroy(a);
    // One element was freed when it was replaced, and the two at 20 and 21 went with the array.
    // The null slots are not passed to the free function, which would have counted them.
    EXPECT_EQ(freed, 3);
}
