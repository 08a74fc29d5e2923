/*
 * Decodes Outlook Express store files, with all reading done in the constructors: an object that
 * exists is complete and answers from memory. Header words give a tree's root and count, the
 * tree's values are the addresses of records, and a message record holds the address where its
 * text chain starts. File bytes are fetched through readAt(), which checks the range and
 * repositions the stream. Since the objects move the position of the stream they are given, two of
 * them must not be built from one stream at the same time.
 */
#include "mail/stores/dbx.h"

#include <cstring>
#include <new>
#include <unordered_set>

namespace {

const char *const kReadHeader = "Error reading object from input stream !";
const char *const kRead = "Error reading from input stream !";
const char *const kMarker = "Wrong object marker !";
const char *const kIndexTooBig = "Index to big !";
const char *const kWrongIndex = "Wrong index !";
const char *const kReadNode = "Error reading node from input stream !";
const char *const kParent = "Wrong parent !";
const char *const kEntries = "Wrong value for entries !";
const char *const kTooManyToRead = "To many values to read !";
const char *const kTooMany = "To many values !";
const char *const kCount = "Wrong number of values found!";
const char *const kAlloc = "Error allocating memory !";
const char *const kNoText = "No text found !";

// The most one object or text may hold in memory.
const int kMaxBytes = 0x7fffff00;

// Goes through unsigned char because a plain char of 0x80 or more could be sign-extended and spoil
// the higher bytes. The bytes 78 56 34 12 give 0x12345678.
quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// Reads length bytes at address when they lie inside the file.
bool readAt(std::istream &stream, quint64 fileSize, quint64 address, char *into, quint64 length)
{
    // The address is tested first so that the subtraction cannot wrap; adding address and length
    // instead could overflow for huge values.
    if (address > fileSize || length > fileSize - address)
        return false;
    // An earlier short read leaves the stream in a failed state, in which seeking would fail too.
    stream.clear();
    stream.seekg(std::streamoff(address));
    if (!stream)
        return false;
    stream.read(into, std::streamsize(length));
    return bool(stream) && quint64(stream.gcount()) == length;
}

} // namespace

quint64 dbxStreamSize(std::istream &stream)
{
    stream.clear();
    stream.seekg(0, std::ios::end);
    // A stream that cannot be positioned reports -1 here, which becomes size 0, so later reads are
    // refused by the range check.
    const std::streamoff end = stream.tellg();
    stream.clear();
    return end > 0 ? quint64(end) : 0;
}

// --- header ---

DbxFileHeader::DbxFileHeader(std::istream &stream)
{
    if (!readAt(stream, dbxStreamSize(stream), 0, m_bytes.data(), Size))
        throw DbxException(kReadHeader);
}

quint32 DbxFileHeader::word(int offset) const
{
    // The last offset that still holds a whole word is Size - 4.
    if (offset < 0 || offset + 4 > Size)
        return 0;
    return le32(m_bytes.data() + offset);
}

// --- tree ---

DbxTree::DbxTree(std::istream &stream, quint32 root, quint32 count)
{
    m_fileSize = dbxStreamSize(stream);
    // A node holds at most 51 values in 636 bytes; a count the file cannot hold is not
    // allocated.
    const quint64 nodes = m_fileSize / NodeSize;
    // For example, a file of 6360 bytes has room for 10 nodes and so for 510 values; a count of
    // 511 is refused.
    if (quint64(count) > nodes * MaxEntries)
        throw DbxException(kAlloc);
    try {
        m_values.assign(count, 0);
    } catch (const std::bad_alloc &) {
        throw DbxException(kAlloc);
    }
    // Each node is read at most as often as the file has room for nodes, so a tree that
    // names a child twice cannot make the walk grow beyond the file.
    m_nodesLeft = nodes;
    // The root must name 0 as its parent. The walk runs even for a count of 0, so the root must be
    // a readable node in that case as well.
    readNode(stream, root, 0, 0, count, 0);
}

// Fills the slots from start to start + count with the values of one subtree, in order. The node's
// own address, its first child, its parent and that child's value count lie at bytes 0, 8, 12 and
// 20, the number of entries at byte 17. Entries of 12 bytes follow from byte 24, each a value, a
// child and the child's value count; 51 of them end exactly at byte 636.
void DbxTree::readNode(std::istream &stream, quint32 address, quint32 parent, quint64 start, quint64 count,
                       int depth)
{
    const quint64 total = m_values.size();
    // The sums are 64-bit, so counts taken from the file cannot wrap past this test.
    if (start + count > total)
        throw DbxException(kTooManyToRead);
    if (depth > MaxDepth || m_nodesLeft == 0)
        throw DbxException(kReadNode);
    // Counted down before the children are read, so the whole walk shares one allowance.
    --m_nodesLeft;

    char node[NodeSize];
    if (!readAt(stream, m_fileSize, address, node, NodeSize))
        throw DbxException(kReadNode);
    if (le32(node) != address)
        throw DbxException(kMarker);
    if (le32(node + 12) != parent)
        throw DbxException(kParent);
    const int entries = quint8(node[17]);
    if (entries > MaxEntries)
        throw DbxException(kEntries);

    quint64 found = 0;
    // This child's values sort before the node's first entry. If it holds 2, the first entry's
    // value goes to start + 2; if that entry's own child holds 3, they take start + 3 to start +
    // 5, and the second entry's value goes to start + 6.
    if (const quint32 child = le32(node + 8)) {
        const quint64 childCount = le32(node + 20);
        readNode(stream, child, address, start, childCount, depth + 1);
        found = childCount;
    }
    for (int k = 0; k < entries; ++k) {
        const char *entry = node + 24 + 12 * k;
        // An entry with value 0 takes no slot, but its child is still walked.
        if (const quint32 value = le32(entry)) {
            // This only protects the vector. Running past the node's own count is caught by the
            // comparison at the end.
            if (start + found + 1 > total)
                throw DbxException(kTooMany);
            m_values[start + found] = value;
            ++found;
        }
        if (const quint32 child = le32(entry + 4)) {
            const quint64 childCount = le32(entry + 8);
            readNode(stream, child, address, start + found, childCount, depth + 1);
            found += childCount;
        }
    }
    // Each subtree must deliver exactly what its parent announced. As zero values are skipped, a
    // finished tree therefore has a non-zero value in every slot.
    if (found != count)
        throw DbxException(kCount);
}

quint32 DbxTree::valueAt(quint32 i) const
{
    if (i >= m_values.size())
        throw DbxException(kWrongIndex);
    return m_values[i];
}

// --- indexed info ---

DbxIndexedInfo::DbxIndexedInfo(std::istream &stream, quint32 address) : m_address(address)
{
    const quint64 fileSize = dbxStreamSize(stream);
    char head[12];
    if (!readAt(stream, fileSize, address, head, sizeof head))
        throw DbxException(kRead);
    if (le32(head) != address)
        throw DbxException(kMarker);
    m_bodyLength = le32(head + 4);
    m_word = quint16(quint8(head[8]) | quint8(head[9]) << 8);
    m_entries = quint8(head[10]);
    m_counter = quint8(head[11]);

    // The body must lie inside the file before it is allocated, and must hold the table.
    if (quint64(address) + 12 > fileSize || quint64(m_bodyLength) > fileSize - (quint64(address) + 12) ||
        4u * m_entries > m_bodyLength || m_bodyLength > quint32(kMaxBytes))
        throw DbxException(kRead);
    // The limit of kMaxBytes above keeps this conversion to int from turning negative.
    m_body.resize(int(m_bodyLength));
    if (!readAt(stream, fileSize, quint64(address) + 12, m_body.data(), m_bodyLength))
        throw DbxException(kRead);

    const qint64 dataStart = 4 * qint64(m_entries);
    const qint64 bodyEnd = m_bodyLength;
    int latest = -1;
    for (int k = 0; k < m_entries; ++k) {
        // The low 7 bits are the index and bit 7 marks a direct value; the upper 24 bits are the
        // value itself or its offset behind the table. The bytes 84 34 12 00 store 0x1234 directly
        // under index 4, while 02 0A 00 00 places index 2 at 10 bytes after the table.
        const quint32 entry = le32(m_body.constData() + 4 * k);
        const int index = int(entry & 0x7f);
        if (index >= Indexes)
            throw DbxException(kIndexTooBig);
        Value v;
        if (entry & 0x80) {
            v.offset = -1;
            v.length = 3;
            std::memcpy(v.direct.data(), m_body.constData() + 4 * k + 1, 3);
        } else {
            v.offset = dataStart + qint64(entry >> 8);
            // An offset past the body gives an empty value, never bytes outside it.
            if (v.offset > bodyEnd)
                v.offset = bodyEnd;
            // Offsets come without lengths, so a value ends where the next one with an offset
            // begins; direct entries in between do not count. With 3 entries the data starts at
            // 12, and offsets 0 and 5 in a body of 30 bytes give lengths 5 and 13. An offset that
            // goes backwards leaves the earlier value empty.
            if (latest >= 0) {
                Value &earlier = m_values[size_t(latest)];
                earlier.length = qMax<qint64>(0, v.offset - earlier.offset);
            }
            latest = index;
        }
        // A repeated index replaces the value stored before.
        m_values[size_t(index)] = v;
        m_present |= 1u << index;
    }
    if (latest >= 0) {
        Value &last = m_values[size_t(latest)];
        last.length = bodyEnd - last.offset;
    }
}

// Guards the value accessors; checkDescribedIndex() tests the same range for the descriptions but
// reports a different text.
void DbxIndexedInfo::checkIndex(int index)
{
    if (index < 0 || index >= Indexes)
        throw DbxException(kIndexTooBig);
}

void DbxIndexedInfo::checkDescribedIndex(int index)
{
    if (index < 0 || index >= Indexes)
        throw DbxException(kWrongIndex);
}

bool DbxIndexedInfo::has(int index) const
{
    // Must come before the shift, which is undefined for a negative index or one of 32 and more.
    checkIndex(index);
    return m_present & (1u << index);
}

QByteArray DbxIndexedInfo::raw(int index) const
{
    if (!has(index))
        return {};
    const Value &v = m_values[size_t(index)];
    // Direct values always return 3 bytes, trailing zeros included.
    if (v.offset < 0)
        return QByteArray(v.direct.data(), 3);
    return m_body.mid(int(v.offset), int(v.length));
}

quint32 DbxIndexedInfo::value(int index) const
{
    const QByteArray bytes = raw(index);
    // A direct value has 3 bytes, so 34 12 00 gives 0x1234; an absent one has none and gives 0.
    const int n = qMin(bytes.size(), 4);
    quint32 result = 0;
    for (int i = 0; i < n; ++i)
        result |= quint32(quint8(bytes[i])) << (8 * i);
    return result;
}

QByteArray DbxIndexedInfo::text(int index) const
{
    QByteArray bytes = raw(index);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

const char *DbxIndexedInfo::indexName(int index) const
{
    // A plain record has no descriptions, but a bad index still throws.
    checkDescribedIndex(index);
    return nullptr;
}

int DbxIndexedInfo::indexKind(int index) const
{
    checkDescribedIndex(index);
    return 0;
}

namespace {

struct IndexDescription
{
    const char *name;
    int kind;
};

// The row number is the index, so rows must keep their places, and there must be as many as
// DbxIndexedInfo::Indexes, the bound checked before each lookup.
const IndexDescription kFolderIndexes[32] = {
    {"folder index", 1},
    {"index of the parent folder", 1},
    {"folder name (newsgroup name)", 4},
    {"dbx file name", 4},
    {"id 04", 1},
    {"registry key of the account", 4},
    {"flags", 1},
    {"messages in the folder", 1},
    {"unread messages in the folder", 1},
    {"index for subfolders of 'local folders'", 1},
    {"local folder value", 1},
    {"id 0b", 0},
    {"id 0c", 0},
    {"max message index on server", 1},
    {"min message index on server", 1},
    {"id 0f", 1},
    {"max message index local", 1},
    {"min message index local", 1},
    {"messages to download", 1},
    {"id 13", 8},
    {"id 14", 0},
    {"id 15", 8},
    {"id 16", 0},
    {"id 17", 0},
    {"id 18", 0},
    {"id 19", 0},
    {"id 1a", 1},
    {"id 1b", 0},
    {"watched messages", 1},
    {"id 1d", 0},
    {"id 1e", 0},
    {"id 1f", 0},
};

const IndexDescription kMessageIndexes[32] = {
    {"message index", 1},
    {"flags", 1},
    {"time message created/send", 2},
    {"body lines", 1},
    {"message address", 1},
    {"original subject", 4},
    {"time message saved", 2},
    {"message id", 4},
    {"subject", 4},
    {"sender eMail address and name", 4},
    {"answered to message id", 4},
    {"server/newsgroup/message number", 4},
    {"server", 4},
    {"sender name", 4},
    {"sender eMail address", 4},
    {"id 0f", 0},
    {"message priority", 1},
    {"message text length", 1},
    {"time message created/received", 2},
    {"receiver name", 4},
    {"receiver eMail address", 4},
    {"id 15", 0},
    {"id 16", 1},
    {"id 17", 0},
    {"id 18", 1},
    {"id 19", 1},
    {"OE account name", 4},
    {"OE account registry key", 4},
    {"message text structure", 8},
    {"id 1d", 0},
    {"id 1e", 0},
    {"id 1f", 0},
};

} // namespace

const char *DbxFolderInfo::indexName(int index) const
{
    checkDescribedIndex(index);
    return kFolderIndexes[index].name;
}

int DbxFolderInfo::indexKind(int index) const
{
    checkDescribedIndex(index);
    return kFolderIndexes[index].kind;
}

const char *DbxMessageInfo::indexName(int index) const
{
    checkDescribedIndex(index);
    return kMessageIndexes[index].name;
}

int DbxMessageInfo::indexKind(int index) const
{
    checkDescribedIndex(index);
    return kMessageIndexes[index].kind;
}

// --- message text ---

DbxMessageText::DbxMessageText(std::istream &stream, quint32 first)
{
    const quint64 fileSize = dbxStreamSize(stream);
    struct Block
    {
        quint64 address;
        quint64 length;
    };
    std::vector<Block> blocks;
    std::unordered_set<quint32> seen;
    quint64 total = 0;
    // First pass: the heads only. The lengths found here are the ones read in the second
    // pass, so a file that changes meanwhile cannot overrun the buffer.
    for (quint32 address = first; address != 0;) {
        // Without this test a chain that loops through empty blocks would never end, since the
        // total would not grow.
        if (!seen.insert(address).second)
            throw DbxException(kRead); // a chain that comes back to a block
        char head[16];
        if (!readAt(stream, fileSize, address, head, sizeof head))
            throw DbxException(kRead);
        if (le32(head) != address)
            throw DbxException(kMarker);
        const quint64 length = le32(head + 8);
        // The 16 bytes of the head were just read, so the subtraction cannot wrap.
        if (length > fileSize - (quint64(address) + 16))
            throw DbxException(kRead);
        total += length;
        // Tested at each block, so the sum stays small enough for the int size used below.
        // Distinct blocks that overlap are refused once their lengths add up to more than the
        // file.
        if (total > fileSize || total > quint64(kMaxBytes))
            throw DbxException(kRead);
        blocks.push_back({address, length});
        address = le32(head + 12);
    }
    // Reached when first is 0 as well as when the chain has only empty blocks.
    if (total == 0)
        throw DbxException(kNoText);
    m_text.resize(int(total));
    quint64 at = 0;
    for (const Block &block : blocks) {
        // The text follows the 16-byte head. Blocks of 512 and 100 bytes make a text of 612, with
        // the second copied to position 512.
        if (!readAt(stream, fileSize, block.address + 16, m_text.data() + at, block.length))
            throw DbxException(kRead);
        at += block.length;
    }
}
