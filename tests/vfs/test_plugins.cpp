/*
 * Exercises the base node and task state classes, the text plugin and the blacklist plugin on
 * bytes held in memory. The Plugins fixture puts both plugins into one registry; recognise offers
 * bytes to the provider set and keeps the node, and text goes on to move to the text item and read
 * it into a sink. Table-driven tests compare result codes, MIME types and UTF-8 output, while
 * others supply a timed-out state, a full sink or a missing stream. A node remembers what was
 * selected and read, so a new sequence of calls needs a new node.
 */
#include "vfs/blacklistplugin.h"
#include "vfs/textplugin.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextCodec>

#include <memory>

namespace {

// A node kind that implements nothing beyond the mandatory slots.
class BareNode : public VFSNode
{
public:
    using VFSNode::VFSNode;
    // Ends at once, and selectItem refuses, so the other answers a test gets from this node come
    // from VFSNode itself.
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    int selectItem(int, const char *) override { return VFS_UNSUPPORTED; }
};

class TimedOut : public TaskState
{
public:
    // Out of time from the first question on, so a test need not wait for a limit to pass.
    bool isTimedOut() override { return true; }
};

// registry is declared before set because members are initialised in declaration order and set is
// created from it. parent has no provider; it is there because recognise refuses a null parent.
struct Plugins : ::testing::Test
{
    Plugins()
        : registry(QVector<VFSPluginFactory>{&createBlackListPlugin, &createTextPlugin}),
          set(registry.createProviders(VFS_TASK_EXTRACT, nullptr)), parent(nullptr, nullptr, nullptr, "p")
    {
    }

    // Recognises bytes with the text and blacklist providers.
    int recognise(const QByteArray &bytes, std::unique_ptr<VFSNode> &node)
    {
        // raw starts as null and is still null when no node is made; node.reset then drops
        // whatever the caller held from an earlier call, so an old node cannot be mistaken for a
        // new result.
        SBStreamHolder h(new SBMemoryStream_(bytes));
        VFSNode *raw = nullptr;
        const int r = set->recognise(h, &parent, &parent, "f", &raw);
        node.reset(raw);
        return r;
    }

    // Recognises and reads the text; the node's MIME type goes to *mime.
    QByteArray text(const QByteArray &bytes, QByteArray *mime = nullptr)
    {
        std::unique_ptr<VFSNode> node;
        // Failures are returned as marker texts, so they surface in the caller's comparison, next
        // to the name of its case.
        if (recognise(bytes, node) != VFS_OK || !node)
            return "<not recognised>";
        if (mime)
            *mime = node->mimeType();
        QByteArray out;
        TextAccumSink sink(&out);
        // nextItem has to come first, as readText works on the item it moved to; the || keeps that
        // order.
        if (node->nextItem(nullptr) != VFS_ITEM_TEXT || node->readText(&sink) != VFS_OK)
            return "<read failed>";
        return out;
    }

    VFSPluginRegistry registry;
    VFSProviders *set;
    BareNode parent;
};

// Writes the byte order mark and then each code unit in the same order: U+0421 becomes 21 04 in
// little-endian and 04 21 in big-endian.
QByteArray utf16(const QString &s, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

} // namespace

TEST(VFSNodeBase, Defaults)
{
    BareNode node(nullptr, nullptr, nullptr, "n");
    EXPECT_STREQ(node.name(), "n");
    EXPECT_FALSE(node.isTimedOut());
    EXPECT_FALSE(node.mustAbort());
    // Both outputs start with values the call must replace: even while refusing, openStream sets
    // the stream to null and the size to -1.
    SBStream_ *stream = reinterpret_cast<SBStream_ *>(1);
    qint64 size = 0;
    EXPECT_EQ(node.openStream(&stream, &size), VFS_UNSUPPORTED);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(node.compareState(1, 2, 3), 2);
    EXPECT_EQ(node.rewindItems(), VFS_NOTHING_TO_EXTRACT);
    // Three null entries go in, to show that the list is emptied even though there is nothing to
    // extract.
    QVector<vfs::VFSTypedRef *> children(3);
    EXPECT_EQ(node.listChildren(children, -1), VFS_NOTHING_TO_EXTRACT);
    EXPECT_TRUE(children.isEmpty());

    // A provider no set has adopted answers "no" for its nodes.
    TextPlugin plugin;
    TextProvider provider(&plugin);
    // The null name must come back as null, not as an empty string.
    BareNode adopted(&provider, nullptr, nullptr, nullptr);
    EXPECT_EQ(adopted.name(), nullptr);
    EXPECT_FALSE(adopted.mustAbort());
    EXPECT_FALSE(provider.isStopRequested());
}

TEST(VFSNodeBase, NodesAskTheirTaskState)
{
    TimedOut state;
    VFSPluginRegistry registry(QVector<VFSPluginFactory>{&createTextPlugin});
    VFSProviders *set = registry.createProviders(VFS_TASK_BROWSE, &state);
    // The node is given just its provider; the answer reaches it from the state that was passed to
    // createProviders.
    BareNode node(set->providerForScheme("text"), nullptr, nullptr, "n");
    EXPECT_TRUE(node.isTimedOut());
    // Running out of time is enough to make a node abort, with no stop requested.
    EXPECT_TRUE(node.mustAbort());
}

TEST(TaskStates, EachExtractionHasItsOwnStop)
{
    ExtractTaskState first, second;
    first.requestStop();
    // A second extraction starting does not clear the stop meant for the first.
    ExtractTaskState third;
    EXPECT_TRUE(first.isStopped());
    // With one flag shared by all extractions, the stop of first would show up here as well.
    EXPECT_FALSE(second.isStopped());
    EXPECT_FALSE(third.isStopped());
    BrowseTaskState browse(7);
    EXPECT_FALSE(browse.isStopped());
    EXPECT_TRUE(browse.isRunning());
}

TEST(TextPlugin, Declarations)
{
    TextPlugin p;
    EXPECT_EQ(p.priority(), 255);
    EXPECT_FALSE(p.isLocationPlugin());
    EXPECT_EQ(p.mainExtensions(), "txt");
    // Splitting at spaces asks for html as a whole entry; a longer word that contains it would not
    // pass.
    EXPECT_TRUE(p.extraExtensions().split(' ').contains("html"));
    EXPECT_EQ(p.imageExtensions(), QString());
    // Meta-casts answer for both bases.
    EXPECT_EQ(p.qt_metacast("VFSPlugin"), static_cast<void *>(&p));
    // The second base may lie at another address within the object, so the expected pointer is
    // cast to that base first. A comparison with plain &p would fail wherever the two differ.
    EXPECT_EQ(p.qt_metacast("IFilterDataProvider"),
              static_cast<void *>(static_cast<IFilterDataProvider *>(&p)));
}

TEST_F(Plugins, TextInEveryEncoding)
{
    // These letters take two bytes in UTF-8 and one in Windows-1251, so one sentence is enough to
    // tell the decoders apart.
    const QString russian = QString::fromUtf8("Съешь же ещё этих мягких французских булок");
    QTextCodec *cp1251 = QTextCodec::codecForName("Windows-1251");
    ASSERT_TRUE(cp1251);
    // Output is UTF-8 whatever the input. In the markup cases each tag becomes one space: HTML and
    // BODY give the two before a, b gives the one before bold, and the three closing tags give the
    // three at the end. The XML declaration counts as a tag too, hence two spaces before v.
    struct Case
    {
        const char *what;
        QByteArray in;
        QByteArray out;
        QByteArray mime;
    } cases[] = {
        {"7-bit", "plain text\n", "plain text\n", "text/plain"},
        {"one byte", "x", "x", "text/plain"},
        {"two bytes", "ab", "ab", "text/plain"},
        {"utf-8", russian.toUtf8(), russian.toUtf8(), "text/plain"},
        {"utf-8 mark skipped", "\xEF\xBB\xBFmarked text", "marked text", "text/plain"},
        {"utf-16le", utf16(russian, false), russian.toUtf8(), "text/plain"},
        {"utf-16be", utf16(russian, true), russian.toUtf8(), "text/plain"},
        {"local code page", cp1251->fromUnicode(russian), russian.toUtf8(), "text/plain"},
        {"html", "<HTML><BODY>a<b>bold</b></BODY></HTML>", "  a bold   ", "text/html"},
        {"xml", "<?xml version=\"1.0\"?><r>v</r>", "  v ", "application/xml"},
        {"xml after a space is plain", " <?xml version=\"1.0\"?><r>v</r>", " <?xml version=\"1.0\"?><r>v</r>",
         "text/plain"},
    };
    for (const Case &c : cases) {
        // Empty again for each case, so a type left over from the previous one cannot pass.
        QByteArray mime;
        EXPECT_EQ(text(c.in, &mime), c.out) << c.what;
        EXPECT_EQ(mime, c.mime) << c.what;
    }
}

// Source code in a file taken for HTML (it holds "<P>" or "href=") keeps the text
// after each "<" that opens no tag, up to the end.
TEST_F(Plugins, SourceTakenForHtmlKeepsItsText)
{
    // The <P> of the loop is taken for a tag and turns into a space, giving while ( ), whereas the
    // < of <= opens no tag and stays.
    QByteArray perl = "# see <a href=\"x\">docs</a>\nwhile (<P>) { $n++ if $n <= 3; }\n";
    for (int i = 0; i < 900; ++i) // past the first block
        perl += "filler ";
    perl += "if ($a < $b) { lastword(); }\n";
    QByteArray mime;
    const QByteArray out = text(perl, &mime);
    EXPECT_EQ(mime, "text/html");
    // Two spaces follow see: its own and the one that replaces the a tag.
    EXPECT_TRUE(out.startsWith("# see  docs \nwhile ( ) { $n++ if $n <= 3; }\n")) << out.left(80).constData();
    // The < between $a and $b must not swallow what follows it, so lastword and the end of the
    // line have to come through.
    EXPECT_TRUE(out.endsWith("if ($a < $b) { lastword(); }\n")) << out.right(80).constData();

    // A "<" still open at the end of the file was text.
    EXPECT_EQ(text("<p>intro</p> x <y and the rest"), " intro  x <y and the rest");
}

TEST_F(Plugins, LongTextAcrossBlocks)
{
    // Multi-byte characters straddle the 8 KiB block borders.
    QByteArray utf8;
    // One word with its space is 13 bytes, six letters of two bytes and the space, so the loop
    // stops after 3847 copies at 50011 bytes. Appending whole words keeps the end from falling
    // inside a letter.
    while (utf8.size() < 50000)
        utf8 += QString::fromUtf8("жёлтый ").toUtf8();
    EXPECT_EQ(text(utf8), utf8);

    QTextCodec *cp1251 = QTextCodec::codecForName("Windows-1251");
    // Decoded back so that the other encodings start from the same characters and must again give
    // the original UTF-8. In Windows-1251 the text is 26929 bytes, one for each character.
    const QString s = QString::fromUtf8(utf8);
    EXPECT_EQ(text(cp1251->fromUnicode(s)), utf8);
    EXPECT_EQ(text(utf16(s, true)), utf8);
}

TEST_F(Plugins, TextItemStates)
{
    std::unique_ptr<VFSNode> node;
    // Each part recognises the text anew, because a selection or a read changes what the node
    // answers next.
    ASSERT_EQ(recognise("some text", node), VFS_OK);
    QByteArray out;
    TextAccumSink sink(&out);
    // No named texts: the selection fails and reading is refused.
    EXPECT_EQ(node->selectItem(VFS_ITEM_TEXT, "Subject"), VFS_NOT_APPLICABLE);
    EXPECT_EQ(node->readText(&sink), VFS_UNSUPPORTED);

    ASSERT_EQ(recognise("some text", node), VFS_OK);
    EXPECT_EQ(node->selectItem(VFS_ITEM_TEXT, nullptr), VFS_OK);
    EXPECT_EQ(node->readText(&sink), VFS_OK);
    // The text can be read once. After that, selecting it again is refused as well, and the node
    // has no further item.
    EXPECT_EQ(node->readText(&sink), VFS_UNSUPPORTED);
    EXPECT_EQ(node->selectItem(VFS_ITEM_TEXT, ""), VFS_UNSUPPORTED);
    EXPECT_EQ(node->nextItem(nullptr), VFS_ITEM_NONE);
    // The same sink was offered to the refused reads, so a single copy of the text shows that they
    // wrote nothing.
    EXPECT_EQ(out, "some text");

    ASSERT_EQ(recognise("some text", node), VFS_OK);
    // Selecting a stream is accepted although a text node has none to give; the refusal comes from
    // openStream.
    EXPECT_EQ(node->selectItem(VFS_ITEM_STREAM, nullptr), VFS_OK);
    SBStream_ *s = nullptr;
    EXPECT_EQ(node->openStream(&s, nullptr), VFS_UNSUPPORTED);
}

TEST_F(Plugins, TimeLimitEndsReadingQuietly)
{
    TimedOut state;
    // A second set from the same registry, so the timed-out state applies to its nodes and not to
    // those of the fixture's own set.
    VFSProviders *timed = registry.createProviders(VFS_TASK_FOREGROUND, &state);
    SBStreamHolder h(new SBMemoryStream_(QByteArray(20000, 'a') + " end"));
    VFSNode *raw = nullptr;
    ASSERT_EQ(timed->recognise(h, &parent, &parent, "t", &raw), VFS_OK);
    std::unique_ptr<VFSNode> node(raw);
    QByteArray out;
    TextAccumSink sink(&out);
    ASSERT_EQ(node->nextItem(nullptr), VFS_ITEM_TEXT);
    EXPECT_EQ(node->readText(&sink), VFS_OK);
    // Running out of time is no error: readText reports VFS_OK and the sink keeps what arrived
    // before. How much that is stays open, so the check is just that it falls short of the 20000
    // letters.
    EXPECT_LT(out.size(), 20000);
}

TEST_F(Plugins, ReadsStopWhenTheSinkIsFull)
{
    QByteArray big(9000, 'z');
    std::unique_ptr<VFSNode> node;
    ASSERT_EQ(recognise(big + "<p>tail", node), VFS_OK);
    // The buffer starts one byte over the cap, so the sink has no room from the beginning. The
    // read must still succeed, mark the sink as full and leave the size as it was.
    QByteArray out(kTextAccumCap + 1, 'x');
    TextAccumSink sink(&out);
    ASSERT_EQ(node->nextItem(nullptr), VFS_ITEM_TEXT);
    EXPECT_EQ(node->readText(&sink), VFS_OK);
    EXPECT_TRUE(sink.full);
    EXPECT_EQ(out.size(), kTextAccumCap + 1);
}

TEST_F(Plugins, NotTextAndErrors)
{
    std::unique_ptr<VFSNode> node;
    EXPECT_EQ(recognise(QByteArray(), node), VFS_NOT_APPLICABLE);
    // The literal is split because a hex escape takes in every hex digit that follows, and E is
    // one. The length 12 is given because the string would otherwise end at its first zero byte.
    EXPECT_EQ(recognise(QByteArray("\x7F"
                                   "ELF\x02\x01\x01\0\0\0\0\0",
                                   12),
                        node),
              VFS_NOT_APPLICABLE);

    TextPlugin plugin;
    TextProvider provider(&plugin);
    SBStreamHolder none;
    // The non-null start value shows that the output is cleared even on refusal. A missing stream
    // or parent gives VFS_UNSUPPORTED, as against VFS_NOT_APPLICABLE for bytes the provider does
    // not take.
    VFSNode *out = reinterpret_cast<VFSNode *>(1);
    EXPECT_EQ(provider.recognise(none, &parent, &parent, "x", &out), VFS_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
    SBStreamHolder some(new SBMemoryStream_("text"));
    EXPECT_EQ(provider.recognise(some, nullptr, &parent, "x", &out), VFS_UNSUPPORTED);
}

TEST_F(Plugins, BlackListSignatures)
{
    // A null mime means that the head is known but yields no node. Heads with zero bytes are given
    // with their length: the second is 6 bytes in front of an 18-byte font signature, 24 in all.
    // The PostScript document and the first font agree for ten bytes and part at the eleventh, a
    // hyphen against an F, with different results.
    struct Case
    {
        QByteArray head;
        int result;
        const char *mime;
    } cases[] = {
        {"%!PS-AdobeFont-1.0: Foo 001", VFS_NOTHING_TO_EXTRACT, nullptr},
        {QByteArray("\x80\x01\x10\x00\x00\x00%!PS-AdobeFont-1.0", 24), VFS_NOTHING_TO_EXTRACT, nullptr},
        {"STARTFONT 2.1\nFONT x\n", VFS_NOTHING_TO_EXTRACT, nullptr},
        {"StartFontMetrics 4.1\n", VFS_NOTHING_TO_EXTRACT, nullptr},
        {"*PPD-Adobe: \"4.3\"\n", VFS_NOTHING_TO_EXTRACT, nullptr},
        {"%!PS-Adobe-3.0\n%%Title: x\n", VFS_OK, "application/postscript"},
        {"#!/bin/sh\necho hi\n", VFS_NOTHING_TO_EXTRACT, nullptr},
        {"#!/usr/bin/env python3\n", VFS_NOTHING_TO_EXTRACT, nullptr},
        {"#!/opt/tool/run\n", VFS_NOTHING_TO_EXTRACT, nullptr},
        {"#! /bin/sh\n", VFS_NOTHING_TO_EXTRACT, nullptr},
        {"#! /usr/bin/perl\n", VFS_NOTHING_TO_EXTRACT, nullptr},
        {"#! /opt/x\n", VFS_NOTHING_TO_EXTRACT, nullptr},
        {QByteArray("\x8AMNG\r\n\x1A\n\0\0\0\x1CMHDR", 16), VFS_OK, "video/x-mng"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<VFSNode> node;
        // The set also holds the text provider, which takes other script lines as text, so
        // VFS_NOTHING_TO_EXTRACT has to end the search instead of passing the bytes on. Heads are
        // shown in hex because some are binary.
        EXPECT_EQ(recognise(c.head, node), c.result) << c.head.toHex().constData();
        if (c.mime) {
            // ASSERT, because the node is dereferenced next. It carries a type and nothing more:
            // no item comes from it and a selection is refused.
            ASSERT_TRUE(dynamic_cast<BlackListNode *>(node.get()));
            EXPECT_STREQ(node->mimeType(), c.mime);
            EXPECT_EQ(node->nextItem(nullptr), VFS_ITEM_NONE);
            EXPECT_EQ(node->selectItem(VFS_ITEM_TEXT, nullptr), VFS_UNSUPPORTED);
        } else {
            EXPECT_EQ(node, nullptr);
        }
    }

    // Not on the list: the text plug-in may take them.
    for (const QByteArray &head : {QByteArray("#!/sbin/openrc-run\nx\n"), QByteArray("#!/bi")}) {
        // The second head stops two characters short of #!/bin/, so a signature must be there in
        // full to match.
        std::unique_ptr<VFSNode> node;
        EXPECT_EQ(recognise(head, node), VFS_OK);
        EXPECT_TRUE(dynamic_cast<TextNode *>(node.get()));
    }
    // The first seven bytes of the MNG signature match nothing.
    BlackListPlugin plugin;
    // Asked directly, not through the set, where the text provider would have its turn as well.
    BlackListProvider provider(&plugin);
    // The signature is eight bytes long; the newline that ends it is cut off here.
    SBStreamHolder seven(new SBMemoryStream_(QByteArray("\x8AMNG\r\n\x1A", 7)));
    VFSNode *out = nullptr;
    EXPECT_EQ(provider.recognise(seven, &parent, &parent, "m", &out), VFS_NOT_APPLICABLE);
    SBStreamHolder empty(new SBMemoryStream_(QByteArray()));
    EXPECT_EQ(provider.recognise(empty, &parent, &parent, "m", &out), VFS_NOT_APPLICABLE);
}

TEST(VFSPluginSignals, QueuedAcrossThreadsUnderTheirNames)
{
    TextPlugin plugin;
    // Receivers connect by the names the indexing control thread uses.
    EXPECT_GE(plugin.metaObject()->indexOfSignal("elementChanged(vfs::VFSLocCPtr)"), 0);
    EXPECT_GE(plugin.metaObject()->indexOfSignal("indexClearing(cmnt::IndexIdList)"), 0);
    // Declared before receiver and so destroyed after it: the slot holds a reference to this list.
    QList<QByteArray> seen;
    QObject receiver;
    QObject::connect(
        &plugin, &VFSPlugin::elementChanged, &receiver,
        [&](vfs::VFSLocCPtr loc) { seen.append(loc->key().toUtf8()); }, Qt::QueuedConnection);
    // Emitting just posts an event, even though sender and receiver share a thread, so seen stays
    // empty until processEvents delivers it.
    emit plugin.elementChanged(vfs::VFSLocCPtr(new vfs::VFSLoc(QStringLiteral("file"), QStringLiteral("x"))));
    EXPECT_TRUE(seen.isEmpty());
    QCoreApplication::processEvents();
    // The key is the scheme file, the id x and a closing slash, run together.
    EXPECT_EQ(seen, QList<QByteArray>{"filex/"});
}
