// The .dbx reader over files written by tests/fixtures/oe/make_dbx.py.

#include "mail/stores/dbx.h"
#include "tests/mail/storefixtures.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

// Runs the generator script once and lets the tests read its output. The folder and the result are
// static because GoogleTest builds a new fixture object for each test, while the suite's set-up
// and tear-down have no object at all.
class DbxFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ok = runFixtureScript(QStringLiteral("oe/make_dbx.py"), dir->path());
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the generated files from disk, so no path from
        // path() may be used after this.
        delete dir;
        dir = nullptr;
    }
    // A fatal failure here skips the test body, so a broken script shows up as this message and
    // not as a row of files that can't be opened.
    void SetUp() override { ASSERT_TRUE(ok) << "the fixture script failed"; }
    static std::string path(const char *relative)
    {
        return (dir->path() + QLatin1Char('/') + relative).toStdString();
    }

    static QTemporaryDir *dir;
    static bool ok;
};
QTemporaryDir *DbxFiles::dir = nullptr;
bool DbxFiles::ok = false;

// Turns the outcome of a read into a string that can be compared: the exception's text, or a fixed
// marker when nothing was thrown. Only DbxException is caught; another exception type goes on to
// GoogleTest and fails the test.
std::string failure(const std::function<void()> &read)
{
    try {
        read();
    } catch (const DbxException &e) {
        return e.text();
    }
    return "(no failure)";
}

} // namespace

TEST_F(DbxFiles, FolderListWalksToItsRecordsInOrder)
{
    std::ifstream in(path("store/Folders.dbx"), std::ios::binary);
    DbxFileHeader header(in);
    // The tree gets both its root address and the expected number of values from the header. The
    // two must agree, as the count_mismatch case below shows.
    DbxTree tree(in, header.word(DbxFileHeader::FolderRoot), header.word(DbxFileHeader::FolderCount));
    ASSERT_EQ(tree.count(), 9u);
    std::vector<QByteArray> names;
    std::vector<quint32> indexes;
    for (quint32 i = 0; i < tree.count(); ++i) {
        // A tree value is the file address of a record, so each record is read from the same
        // stream that the tree came from.
        DbxFolderInfo info(in, tree.valueAt(i));
        names.push_back(info.text(DbxFolderInfo::Name));
        indexes.push_back(info.value(DbxFolderInfo::FolderIndex));
    }
    EXPECT_EQ(names[0], "Inbox");
    EXPECT_EQ(names[1], "Sent Items");
    EXPECT_EQ(names[5], ""); // the record without a name
    // The order is that of the tree: 5 comes before 4 and 3 occurs twice, so a reader that sorted
    // or merged by index would fail here.
    EXPECT_EQ(indexes, (std::vector<quint32>{1, 2, 3, 5, 4, 6, 3, 7, 8}));
    DbxFolderInfo first(in, tree.valueAt(0));
    EXPECT_EQ(first.text(DbxFolderInfo::FileName), "Inbox.dbx");
    // Bit n stands for index n, so 0xF means that indexes 0 to 3 are present and no others.
    EXPECT_EQ(first.presentMask(), 0xFu);
    EXPECT_STREQ(first.indexName(3), "dbx file name");
    EXPECT_EQ(first.indexKind(2), 4);
    // Nine values have the positions 0 to 8, so 9 is the first one out of range. Likewise 32 is
    // the first index without a bit in the 32-bit mask; text() and indexName() report it with
    // different messages.
    EXPECT_EQ(failure([&] { tree.valueAt(9); }), "Wrong index !");
    EXPECT_EQ(failure([&] { first.text(32); }), "Index to big !");
    EXPECT_EQ(failure([&] { first.indexName(32); }), "Wrong index !");
}

TEST_F(DbxFiles, MessageTextIsJoinedFromItsBlocks)
{
    std::ifstream in(path("store/Inbox.dbx"), std::ios::binary);
    DbxFileHeader header(in);
    DbxTree tree(in, header.word(DbxFileHeader::MessageRoot), header.word(DbxFileHeader::MessageCount));
    ASSERT_EQ(tree.count(), 5u);
    DbxMessageInfo second(in, tree.valueAt(1));
    EXPECT_EQ(second.text(DbxMessageInfo::MessageId), "abc");
    EXPECT_EQ(second.value(DbxMessageInfo::Created), 6u);
    DbxMessageText text(in, second.value(DbxMessageInfo::TextAddress));
    // The long body spans several 512-byte blocks.
    EXPECT_GT(text.length(), 1500);
    // qstrlen stops at the first zero byte, so equal lengths prove that no stray zero got in where
    // the blocks were joined and that the text is terminated.
    EXPECT_EQ(qstrlen(text.text()), quint32(text.length()));
    EXPECT_EQ(QByteArray(text.text()).count("quasar"), 40);
    DbxMessageInfo fourth(in, tree.valueAt(3));
    // An absent value reads as 0, so has() is what tells a missing address from a stored one.
    EXPECT_FALSE(fourth.has(DbxMessageInfo::TextAddress));
    EXPECT_EQ(fourth.value(DbxMessageInfo::TextAddress), 0u);
}

// Debian's undbx, another reader of the format, finds the same message texts.
TEST_F(DbxFiles, AnotherReaderFindsTheSameMessages)
{
    QTemporaryDir out;
    QProcess undbx;
    undbx.start(QStringLiteral("undbx"), {QString::fromStdString(path("store/Inbox.dbx")), out.path()});
    // waitForFinished also returns false when the program could not be started, which is why the
    // message names the install script.
    ASSERT_TRUE(undbx.waitForFinished(60000)) << "undbx (scripts/install-deps) did not run";
    ASSERT_EQ(undbx.exitCode(), 0);
    // Sets compare the texts alone, whatever file names or order the other program chose.
    QSet<QByteArray> theirs;
    QDirIterator files(out.path(), {QStringLiteral("*.eml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        theirs.insert(testutil::readFile(files.next()));
    theirs.remove(QByteArray()); // the record without a text

    std::ifstream in(path("store/Inbox.dbx"), std::ios::binary);
    DbxFileHeader header(in);
    DbxTree tree(in, header.word(DbxFileHeader::MessageRoot), header.word(DbxFileHeader::MessageCount));
    QSet<QByteArray> ours;
    for (quint32 i = 0; i < tree.count(); ++i) {
        DbxMessageInfo info(in, tree.valueAt(i));
        if (info.has(DbxMessageInfo::TextAddress))
            ours.insert(DbxMessageText(in, info.value(DbxMessageInfo::TextAddress)).bytes());
    }
    // Five records less the one without a text address. As a set drops duplicates, the 4 also
    // shows that the texts all differ.
    EXPECT_EQ(ours.size(), 4);
    EXPECT_EQ(ours, theirs);
}

// Every file of bad/ holds one fault; header word 0xE4 points at the object to read.
TEST_F(DbxFiles, MalformedFilesFailWithTheirText)
{
    // Selects which reader is built on the damaged object. Building it is enough, since the
    // constructors do the reading that has to fail.
    enum Kind { Header, Info, Tree, Text };
    struct Case
    {
        const char *file;
        Kind kind;
        const char *text;
    };
    const Case cases[] = {
        {"header_short", Header, "Error reading object from input stream !"},
        {"info_head_short", Info, "Error reading from input stream !"},
        {"info_marker", Info, "Wrong object marker !"},
        {"info_index32", Info, "Index to big !"},
        {"info_body_past_file", Info, "Error reading from input stream !"},
        {"info_table_past_body", Info, "Error reading from input stream !"},
        {"node_past_file", Tree, "Error reading node from input stream !"},
        {"node_marker", Tree, "Wrong object marker !"},
        {"node_parent", Tree, "Wrong parent !"},
        {"node_entries52", Tree, "Wrong value for entries !"},
        {"subtree_past_count", Tree, "To many values to read !"},
        {"values_past_count", Tree, "To many values !"},
        {"count_mismatch", Tree, "Wrong number of values found!"},
        {"huge_count", Tree, "Error allocating memory !"},
        {"deep_chain", Tree, "Error reading node from input stream !"},
        {"text_empty", Text, "No text found !"},
        {"text_marker", Text, "Wrong object marker !"},
        {"text_cycle", Text, "Error reading from input stream !"},
        {"text_wrapped_sum", Text, "Error reading from input stream !"},
        {"text_past_file", Text, "Error reading from input stream !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(path((std::string("bad/") + c.file + ".dbx").c_str()), std::ios::binary);
        ASSERT_TRUE(in.is_open());
        const std::string text = failure([&] {
            // The header is read inside the lambda so that header_short, whose fault lies in the
            // header itself, is caught like the other cases.
            DbxFileHeader header(in);
            const quint32 address = header.word(DbxFileHeader::MessageRoot);
            const quint32 count = header.word(DbxFileHeader::MessageCount);
            switch (c.kind) {
            case Header:
                break;
            case Info:
                DbxIndexedInfo(in, address);
                break;
            case Tree:
                DbxTree(in, address, count);
                break;
            case Text:
                DbxMessageText(in, address);
                break;
            }
        });
        EXPECT_EQ(text, c.text);
        // The stream can still be read after a failed object.
        std::ifstream again(path("store/Folders.dbx"), std::ios::binary);
        EXPECT_NO_THROW(DbxFileHeader{again});
    }
}

namespace {

// An in-memory file: a header-sized gap, then the given object at 9404.
std::string objectFile(const std::string &object)
{
    return std::string(DbxFileHeader::Size, '\0') + object;
}

// Writes v at byte offset at, lowest byte first: 0x0a0b0c81 becomes 81 0c 0b 0a. The string must
// already hold at + 4 bytes, as indexing doesn't grow it.
void put32(std::string &s, size_t at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(v >> (8 * i));
}

} // namespace

TEST(DbxIndexedInfo, ValuesAreBoundedByTheBody)
{
    const quint32 address = DbxFileHeader::Size;
    // Entries: index 1 direct 0x0a0b0c; index 2 indirect at 0 ("ab\0zz"); index 31
    // indirect at 5, two bytes 0x3412; index 5 indirect at 200, far past the body; index
    // 6 indirect at 1, before index 5's offset (unordered).
    std::string body(4 * 5, '\0');
    // The low byte holds the index in its lower seven bits and the direct flag in 0x80; the upper
    // 24 bits hold the value or the offset. This entry is 0x0a0b0c81.
    put32(body, 0, 1 | 0x80 | (0x0a0b0cu << 8));
    put32(body, 4, 2 | (0u << 8));
    put32(body, 8, 31 | (5u << 8));
    put32(body, 12, 5 | (200u << 8));
    put32(body, 16, 6 | (1u << 8));
    // The explicit length keeps the zero byte inside the literal. Offsets count from here, after
    // the 20 bytes of entries, so the data is 7 bytes long.
    body += std::string("ab\0zz", 5) + "\x12\x34";
    std::string object(12, '\0');
    // The object starts with its own address, which the reader checks as a marker, then the body
    // length, here 27, and the number of entries in byte 10.
    put32(object, 0, address);
    put32(object, 4, quint32(body.size()));
    object[10] = 5;
    std::istringstream in(objectFile(object + body));
    DbxIndexedInfo info(in, address);

    EXPECT_EQ(info.presentMask(), (1u << 1) | (1u << 2) | (1u << 31) | (1u << 5) | (1u << 6));
    EXPECT_EQ(info.value(1), 0x0a0b0cu);
    EXPECT_EQ(info.raw(1).size(), 3);
    EXPECT_EQ(info.text(2), "ab"); // ends at its zero byte
    // The value runs from offset 0 to offset 5 of the next entry, past the zero byte at which
    // text() stops.
    EXPECT_EQ(info.raw(2).size(), 5);
    EXPECT_EQ(info.value(31), 0x3412u); // two bytes: the 16-bit number
    EXPECT_EQ(info.raw(31).size(), 2);
    EXPECT_TRUE(info.raw(5).isEmpty()); // offset past the body: nothing outside it
    EXPECT_EQ(info.value(5), 0u);
    EXPECT_EQ(info.raw(6), QByteArray("b\0zz\x12\x34", 6)); // the last indirect value runs to the end
    EXPECT_EQ(info.value(7), 0u);                           // absent
    EXPECT_TRUE(info.text(7).isEmpty());
}

TEST(DbxTree, EmptyAndFullNodes)
{
    const quint32 root = DbxFileHeader::Size;
    std::string node(DbxTree::NodeSize, '\0');
    put32(node, 0, root);
    // Four entries that hold no value and no child.
    node[17] = 4;
    {
        std::istringstream in(objectFile(node));
        // The four entries are all zero, so they add nothing and agree with the expected count of
        // 0.
        DbxTree tree(in, root, 0);
        EXPECT_EQ(tree.count(), 0u);
    }
    // 51 entries, values 1..51 with every other one 0 (skipped, not counted).
    node[17] = 51;
    quint32 expected = 0;
    for (int k = 0; k < 51; ++k) {
        const quint32 v = k % 2 ? 0 : quint32(k + 1);
        // Entries are 12 bytes apart from byte 24, so the last one, k = 50, has its value at 624.
        // Even k give 1, 3, 5 up to 51, which makes 26 values to expect.
        put32(node, size_t(24 + 12 * k), v);
        expected += v ? 1 : 0;
    }
    std::istringstream in(objectFile(node + std::string(DbxTree::NodeSize * 2, '\0')));
    DbxTree tree(in, root, expected);
    ASSERT_EQ(tree.count(), expected);
    EXPECT_EQ(tree.valueAt(0), 1u);
    EXPECT_EQ(tree.valueAt(1), 3u);
    EXPECT_EQ(tree.valueAt(expected - 1), 51u);
}
