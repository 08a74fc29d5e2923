/*
 * Exercises the nodes that present document fields and provider text as named items, and the
 * helper that gives a stream a path on disk. A node is a forward cursor: nextItem or selectItem
 * moves it, and readText then writes the current item followed by a separator. StreamLocalFile
 * uses a file stream's own path, or else makes a temporary copy shared between its holders. The
 * copy tests look at the system's temporary directory, so files left there by another process
 * under the same name pattern can disturb them.
 */
#include "formats/frame/formatnodes.h"
#include "tests/formats/formathelp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using formathelp::Item;
using formathelp::readItems;

namespace {

QByteArray sep()
{
    // U+200B in UTF-8, three bytes, because the nodes are read here as raw UTF-8 and not as code
    // points.
    return QByteArray("\xE2\x80\x8B");
}

// Lists matching files from any process, not just those this test made.
QStringList tempCopies()
{
    return QDir(QDir::tempPath()).entryList(QStringList{QStringLiteral("kx_temp.*")}, QDir::Files);
}

TEST(FieldCollectionNode, ItemsFollowInsertionOrderAndSkipEmptyValues)
{
    VFSFieldCollectionNode node(nullptr, nullptr, nullptr, "doc");
    node.addField(QStringLiteral("Title"), QStringLiteral("Report"));
    node.addField(QStringLiteral("Empty"), QString());              // dropped
    node.addField(QString(), QStringLiteral("no name"));            // dropped
    node.addField(QStringLiteral("Kept"), QString(), true);         // kept, text is the separator only
    node.addField(QStringLiteral("Автор"), QStringLiteral("Иван")); // names and values are UTF-8
    // Trailing zero characters are cut from a value: four characters go in and "ab" comes out.
    node.addField(QStringLiteral("Zeros"), QStringLiteral("ab") + QChar(0) + QChar(0));

    const QList<Item> items = readItems(&node);
    // Six fields were added and two dropped, one for its empty value and one for its empty name.
    ASSERT_EQ(items.size(), 4);
    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"Title", "Report" + sep()},
        {"Kept", sep()},
        {QStringLiteral("Автор").toUtf8(), QStringLiteral("Иван").toUtf8() + sep()},
        {"Zeros", "ab" + sep()},
    };
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].name, expected[i].first) << i;
        EXPECT_EQ(items[i].result, VFS_OK) << i;
        EXPECT_EQ(items[i].text, expected[i].second) << i;
    }
    // Past the end the node stays at the end.
    const char *name = "x";
    EXPECT_EQ(node.nextItem(&name), VFS_ITEM_NONE);
    EXPECT_EQ(name, nullptr);
}

TEST(FieldCollectionNode, EmptyNodeAndReadsOutsideTheItems)
{
    QByteArray out;
    TextAccumSink sink(&out);
    {
        VFSFieldCollectionNode empty(nullptr, nullptr, nullptr, "doc");
        // Reading is refused both before and after the cursor moves, since a node without fields
        // has no current item at any time.
        EXPECT_EQ(empty.readText(&sink), VFS_UNSUPPORTED);
        EXPECT_EQ(empty.nextItem(nullptr), VFS_ITEM_NONE);
        EXPECT_EQ(empty.readText(&sink), VFS_UNSUPPORTED);
    }
    VFSFieldCollectionNode node(nullptr, nullptr, nullptr, "doc");
    node.addField(QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_EQ(node.readText(&sink), VFS_UNSUPPORTED); // before the first nextItem
    EXPECT_EQ(node.nextItem(nullptr), VFS_ITEM_TEXT);
    EXPECT_EQ(node.nextItem(nullptr), VFS_ITEM_NONE);
    EXPECT_EQ(node.readText(&sink), VFS_UNSUPPORTED); // after the last
    // Refused reads must write nothing, not even a separator.
    EXPECT_TRUE(out.isEmpty());
}

TEST(FieldCollectionNode, SelectItemScansForwardOnly)
{
    VFSFieldCollectionNode node(nullptr, nullptr, nullptr, "doc");
    node.addField(QStringLiteral("A"), QStringLiteral("first"));
    node.addField(QStringLiteral("B"), QStringLiteral("second"));
    node.addField(QStringLiteral("C"), QStringLiteral("third"));

    // The scan passes over "A" and stops on "B", which makes "B" the current item for readText.
    EXPECT_EQ(node.selectItem(VFS_ITEM_TEXT, "B"), VFS_OK);
    QByteArray out;
    TextAccumSink sink(&out);
    EXPECT_EQ(node.readText(&sink), VFS_OK);
    EXPECT_EQ(out, "second" + sep());
    // "A" lies behind the cursor now; the scan runs to the end.
    EXPECT_EQ(node.selectItem(VFS_ITEM_TEXT, "A"), VFS_NOT_APPLICABLE);
    // "C" lay ahead of "B", but the failed search for "A" has already used up the remaining items.
    // A caller that needs several items must ask for them in node order.
    EXPECT_EQ(node.selectItem(VFS_ITEM_TEXT, "C"), VFS_NOT_APPLICABLE);

    VFSFieldCollectionNode other(nullptr, nullptr, nullptr, "doc");
    other.addField(QStringLiteral("A"), QStringLiteral("x"));
    EXPECT_EQ(other.selectItem(VFS_ITEM_STREAM, "A"), VFS_NOT_APPLICABLE); // wrong kind
    VFSFieldCollectionNode third(nullptr, nullptr, nullptr, "doc");
    third.addField(QStringLiteral("A"), QStringLiteral("x"));
    EXPECT_EQ(third.selectItem(VFS_ITEM_TEXT, nullptr), VFS_NOT_APPLICABLE); // null matches only null
}

// Writes a fixed text and remembers which node asked, so a test can tell whether the provider was
// called at all. The text pointer is kept without a copy, so it must outlive the writer; string
// literals do.
class Writer : public MultiSinkNodeTextProvider
{
public:
    explicit Writer(const char *text) : text(text) {}
    int writeText(TextSink *sink, VFSNode *node) override
    {
        seen = node;
        sink->putUtf8(text, int(qstrlen(text)));
        return 42; // ignored by the node
    }
    const char *text;
    VFSNode *seen = nullptr;
};

// The derived node owns its providers.
class TwoItemNode : public VFSMultiSinkNode
{
public:
    TwoItemNode() : VFSMultiSinkNode(nullptr, nullptr, nullptr, "doc")
    {
        // Members with initialisers are built before the constructor body runs, so both pointers
        // are already valid here although the members are declared further down.
        addTextProvider(QString(), body.get());
        addTextProvider(QStringLiteral("Summary Information"), summary.get());
    }
    std::unique_ptr<Writer> body{new Writer("body text")};
    std::unique_ptr<Writer> summary{new Writer("Title: x")};
};

TEST(MultiSinkNode, ProvidersWriteTheirItemsThenTheSeparator)
{
    TwoItemNode node;
    QByteArray out;
    TextAccumSink sink(&out);
    EXPECT_EQ(node.readText(&sink), VFS_UNSUPPORTED);

    const QList<Item> items = readItems(&node);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, "");
    EXPECT_EQ(items[0].text, "body text" + sep());
    EXPECT_EQ(items[1].name, "Summary Information");
    EXPECT_EQ(items[1].result, VFS_OK);
    EXPECT_EQ(items[1].text, "Title: x" + sep());
    EXPECT_EQ(node.summary->seen, &node);

    // A fresh node is needed because readItems has run the first one to its end.
    TwoItemNode again;
    EXPECT_EQ(again.selectItem(VFS_ITEM_TEXT, "Summary Information"), VFS_OK);
    EXPECT_EQ(again.readText(&sink), VFS_OK);
    // Selecting an item by name passes over the earlier provider without calling it.
    EXPECT_EQ(again.body->seen, nullptr);
    // Also shows that the refused read at the start left nothing in the shared buffer.
    EXPECT_EQ(out, "Title: x" + sep());
}

TEST(StreamLocalFile, AFileStreamGivesItsOwnPathAndNoCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("content");
    // Closing flushes the content before the stream opens the same path.
    f.close();
    auto *stream = new QFileSBStream_(path);
    ASSERT_TRUE(stream->open());
    SBStreamHolder holder(stream);

    // Compares listings before and after instead of expecting an empty one, so files already
    // present do not matter here.
    const QStringList before = tempCopies();
    StreamLocalFile local(holder);
    EXPECT_EQ(local.path(), path);
    EXPECT_FALSE(local.isCopy());
    EXPECT_EQ(tempCopies(), before);
}

TEST(StreamLocalFile, AMemoryStreamGetsAPrivateCopyRemovedWithTheLastHolder)
{
    QByteArray bytes;
    // 10000 bytes are two full blocks of 4096 and a last one of 1808, so a short final block is
    // covered as well.
    for (int i = 0; i < 10000; ++i) // several 4 KiB blocks
        bytes.append(char(i * 7));
    SBStreamHolder holder(new SBMemoryStream_(bytes));
    // The exact count of one further down relies on starting from none.
    ASSERT_TRUE(tempCopies().isEmpty());
    QString path;
    {
        // Held by pointer so that the original can be destroyed before its copy, further down in
        // the same scope.
        std::unique_ptr<StreamLocalFile> local(new StreamLocalFile(holder));
        path = local->path();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(local->isCopy());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("kx_temp.")));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(QDir::tempPath()).absolutePath());
        // The copy may hold private document content, so group and others must not be able to read
        // it.
        EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), 0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
        EXPECT_EQ(tempCopies().size(), 1);

        StreamLocalFile copy(*local);
        local.reset();
        EXPECT_TRUE(QFile::exists(path)); // the copy still holds the file
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(tempCopies().isEmpty());
}

TEST(StreamLocalFile, AFailedCopyLeavesNoPathAndNoFile)
{
    SBStreamHolder failing(new formathelp::ScriptedStream(QByteArray(9000, 'x'), 5000));
    StreamLocalFile local(failing);
    // An empty path is how a caller learns that the copy failed; the part already written must not
    // stay behind.
    EXPECT_TRUE(local.path().isEmpty());
    EXPECT_TRUE(tempCopies().isEmpty());

    // A holder without a stream ends the same way, with an empty path.
    SBStreamHolder none;
    EXPECT_TRUE(StreamLocalFile(none).path().isEmpty());
}

} // namespace
