/*
 * Runs MP3Provider over fixture files and over ID3v2 tags put together byte by byte, and compares
 * the text of the resulting node with the expected lines. The helpers frame() and tag() build the
 * input, textOf() sends it through recognition and reads the node, and lines() builds the expected
 * text in the same layout. The text and comment decoders and the two name dictionaries are also
 * called directly, without a stream, so a wrong result there points at the decoding and not at the
 * tag parsing.
 */
#include "formats/mp3/mp3plugin.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"
#include "vfs/sbstream.h"

#include <gtest/gtest.h>

#include <memory>

using formathelp::HostNode;
using formathelp::ScriptedStream;

namespace {

struct Mp3Test : ::testing::Test
{
    // Recognises the bytes and, when they are taken, reads the node's text.
    int read(SBStream_ *stream, QString *text)
    {
        // The holder takes over the raw stream at once, so callers pass a new stream and never
        // delete it.
        SBStreamHolder holder(stream);
        VFSNode *raw = nullptr;
        const int r = provider.recognise(holder, &host, &host, "a.mp3", &raw);
        // The pointer is wrapped whatever the result was: after a refusal it is expected to be
        // null, which unique_ptr accepts. The caller's text changes only on VFS_OK.
        std::unique_ptr<VFSNode> node(raw);
        if (r == VFS_OK) {
            EXPECT_NE(raw, nullptr);
            EXPECT_STREQ(raw->mimeType(), "audio/mpeg");
            *text = formathelp::firstText(raw);
        }
        return r;
    }
    QString textOf(const QByteArray &bytes)
    {
        QString text;
        EXPECT_EQ(read(new SBMemoryStream_(bytes), &text), VFS_OK);
        return text;
    }

    // The provider is built with the address of the plug-in, and members are initialised in the
    // order they are declared, so plugin has to stay above provider.
    MP3Plugin plugin;
    MP3Provider provider{&plugin};
    HostNode host;
};

// Each line ends with the separator the node writes after it.
QString lines(const QStringList &items)
{
    // Each item is followed by a newline and U+200B, and the final chop removes just the last
    // U+200B. The items "a" and "b" give a, newline, U+200B, b, newline. An empty list stays
    // empty.
    QString out;
    for (const QString &l : items)
        out += l + "\n" + QChar(0x200B);
    out.chop(1); // firstText drops the last one
    return out;
}

// Plain big-endian size, as version 2.3 frames use it: 200 becomes 00 00 00 C8.
QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// Seven bits go into each byte and the top bit stays clear, so 200, which is 128 + 72, becomes 00
// 00 01 48. Four bytes hold 28 bits, and higher bits of the argument are lost.
QByteArray synchsafe(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (21 - 7 * i)) & 0x7f);
    return b;
}

// The frame header is ten bytes: id, size, and two flag bytes of which only the second can be set
// here. The size counts the data without the header, synchsafe for version 4 and plain otherwise.
// The id must have at least four characters, since exactly four are copied.
QByteArray frame(int version, const char *id, const QByteArray &data, char format = 0)
{
    return QByteArray(id, 4) + (version == 4 ? synchsafe(data.size()) : be32(data.size())) +
           QByteArray(1, 0) + QByteArray(1, format) + data;
}

// The tag size is synchsafe in both versions, unlike the frame sizes. It covers only the body, and
// the 64 bytes of 0x55 after it lie outside the tag, so a reader that runs past the tag would meet
// bytes that are neither padding nor a frame.
QByteArray tag(int version, const QByteArray &body, char flags = 0)
{
    return "ID3" + QByteArray(1, char(version)) + QByteArray(1, 0) + QByteArray(1, flags) +
           synchsafe(body.size()) + body + QByteArray(64, '\x55');
}

QByteArray utf16(const QString &s, bool bigEndian, bool bom)
{
    QByteArray out;
    if (bom)
        out += bigEndian ? "\xfe\xff" : "\xff\xfe";
    // The empty QByteArray at the front makes + append; two chars alone would be added as
    // integers. U+03A9 comes out as 03 A9 in big-endian order and as A9 03 in little-endian order.
    for (QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
        out += bigEndian ? QByteArray{} + hi + lo : QByteArray{} + lo + hi;
    }
    return out;
}

const QString kTitle = QStringLiteral("Title/songname/content description: ");

TEST_F(Mp3Test, TagsWrittenByMutagen)
{
    // Twelve times 15 characters makes 180, above the 127 that one synchsafe byte can hold.
    // Reading the size in the wrong style would therefore cut the album name or run past it.
    const QString album = QStringLiteral("Harbour lights ").repeated(12);
    struct
    {
        const char *file;
        QString text;
    } cases[] = {
        // UTF-16 with a mark, a plain frame size over 127, a date frame without a name;
        // TXXX and WXXX write nothing; the comment's text, not its empty description.
        {"id3v23.mp3",
         lines({kTitle + QString::fromUtf8("Ночной прибой"), "Lead performer(s)/Soloist(s): Quentin Marlowe",
                "Album/Movie/Show title: " + album, "Content type: Ambient", ": 1703",
                "Comments: Recorded at dawn"})},
        // Synchsafe frame sizes; the comment under a description "note".
        {"id3v24.mp3",
         lines({kTitle + QString::fromUtf8("Ночной прибой"), "Track number/Position in set: 7/12",
                "Album/Movie/Show title: " + album, "Comments: Quietly mastered"})},
        {"id3v1.mp3", lines({"Title: Lighthouse", "Artist: Marlowe", "Comment: Old tape", "Album: Coastline",
                             "Year: 1999", "Genre: Rock"})},
        // Genre 255 has no name and writes no line.
        {"id3v1_nogenre.mp3", lines({"Title: Tidewater", "Artist: Marlowe"})},
        // A version 2.2 tag is not read, and leaves the file to its ID3v1 tag.
        {"id3v22.mp3", lines({"Title: Afterglow", "Artist: Marlowe", "Genre: Blues"})},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = testutil::readFile(testutil::fixture(QStringLiteral("media/") + c.file));
        // An empty result means the fixture could not be read, which should not look like a
        // parsing failure.
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        EXPECT_EQ(textOf(bytes), c.text) << c.file;
    }
}

TEST_F(Mp3Test, Recognition)
{
    const QByteArray v1 = testutil::readFile(testutil::fixture("media/id3v1.mp3"));
    const QByteArray onlyTag = testutil::readFile(testutil::fixture("media/only_tag.mp3"));
    ASSERT_EQ(onlyTag.size(), 128);
    // Three bytes "ID3" are enough to be taken, two are not, and a file made of nothing but the
    // 128-byte end tag is refused. A failed read has to be reported as VFS_READ_ERROR and must not
    // pass for a file without a tag.
    struct
    {
        const char *what;
        SBStream_ *stream;
        int result;
    } cases[] = {
        {"ID3v1 at the end", new SBMemoryStream_(v1), VFS_OK},
        {"ID3 at the start", new SBMemoryStream_("ID3"), VFS_OK},
        {"a 128-byte file that is only the tag", new SBMemoryStream_(onlyTag), VFS_NOT_APPLICABLE},
        {"no tag", new SBMemoryStream_(QByteArray(400, '\x11')), VFS_NOT_APPLICABLE},
        {"two bytes", new SBMemoryStream_("ID"), VFS_NOT_APPLICABLE},
        {"a failing first read", new ScriptedStream(v1, 0), VFS_READ_ERROR},
        {"a failing read at the end", new ScriptedStream(v1, 290), VFS_READ_ERROR},
    };
    for (const auto &c : cases) {
        QString text;
        EXPECT_EQ(read(c.stream, &text), c.result) << c.what;
    }
    // The pointer starts as a made-up non-null value, so the check below proves that recognise
    // itself resets it. It is never dereferenced.
    VFSNode *node = reinterpret_cast<VFSNode *>(1);
    SBStreamHolder none;
    EXPECT_EQ(provider.recognise(none, &host, &host, "a.mp3", &node), VFS_NOT_APPLICABLE);
    EXPECT_EQ(node, nullptr);
}

TEST_F(Mp3Test, TextEncodingsAndComments)
{
    const QString word = QString::fromUtf8("Mañana Ωmega");
    // The first byte selects the encoding: 0 is ISO-8859-1, 1 is UTF-16 with a mark, 2 is
    // big-endian UTF-16 without one, 3 is UTF-8. Lengths are given where the data holds zero
    // bytes, as a plain literal would end at the first. The literal is split after \xf1 because
    // the following "a" would otherwise be read as another hex digit.
    struct
    {
        const char *what;
        QByteArray data;
        QString value;
    } texts[] = {
        {"ISO-8859-1 up to its terminator",
         QByteArray("\0Ma\xf1"
                    "ana\0junk",
                    10),
         QString::fromUtf8("Mañana")},
        {"UTF-16, little-endian mark", "\1" + utf16(word, false, true), word},
        {"UTF-16, big-endian mark", "\1" + utf16(word, true, true), word},
        {"UTF-16 big-endian", "\2" + utf16(word, true, false) + QByteArray(2, 0) + utf16("x", true, false),
         word},
        {"UTF-8", "\3" + word.toUtf8(), word},
        {"unknown encoding", "\7abc", ""},
        {"only the encoding byte", QByteArray(1, 3), ""},
        {"odd UTF-16 byte count", "\2" + utf16("ab", true, false) + "c", "ab"},
    };
    for (const auto &c : texts)
        EXPECT_EQ(id3::decodeText(c.data), c.value) << c.what;

    // A comment holds the encoding byte, three language bytes, a terminated description and then
    // the text. In UTF-16 the terminator is two zero bytes on an even offset: the little-endian
    // description is FF FE 64 00 00 00, where a bytewise search would stop at offset 3 instead of
    // 4 and shift the body. Description and body may also carry different marks.
    struct
    {
        const char *what;
        QByteArray data;
        QString value;
    } comments[] = {
        {"Latin-1 with description", QByteArray("\0engdesc\0the comment", 20), "the comment"},
        {"UTF-8 empty description", QByteArray("\3eng\0text", 9), "text"},
        {"UTF-16 with marks on both",
         "\1eng" + utf16("d", false, true) + QByteArray(2, 0) + utf16("body", true, true), "body"},
        {"UTF-16 big-endian",
         "\2eng" + utf16("dd", true, false) + QByteArray(2, 0) + utf16("body", true, false), "body"},
        {"description without terminator", QByteArray("\0enghello", 9), ""},
        {"language cut short", QByteArray("\0en", 3), ""},
    };
    for (const auto &c : comments)
        EXPECT_EQ(id3::decodeComment(c.data), c.value) << c.what;
}

TEST_F(Mp3Test, TagFlagsAndDamagedFrames)
{
    const QByteArray title = QByteArray(1, 3) + "Dawn";
    const QByteArray album = QByteArray(1, 3) + "Cove";
    const QString both = lines({kTitle + "Dawn", "Album/Movie/Show title: Cove"});
    // The two extended headers count differently: version 2.3 stores a plain 6 that leaves out its
    // own four bytes, version 2.4 a synchsafe 6 that includes them. Unsynchronised data differs
    // too. The 2.3 frame declares 4 bytes although 5 are stored, so the zero must be removed
    // before frames are cut, or the next frame would start at "Z". The 2.4 frame declares the 5
    // stored bytes and is restored on its own.
    struct
    {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"v2.3 extended header",
         tag(3, be32(6) + QByteArray(6, 0) + frame(3, "TIT2", title) + frame(3, "TALB", album), 0x40), both},
        {"v2.4 extended header",
         tag(4, synchsafe(6) + QByteArray(2, 0) + frame(4, "TIT2", title) + frame(4, "TALB", album), 0x40),
         both},
        // Unsynchronised: 0xFF 0x00 stands for 0xFF.
        {"v2.3 unsynchronised tag",
         tag(3, QByteArray("TIT2\0\0\0\4\0\0", 10) + QByteArray("\0A\xff\0Z", 5) + frame(3, "TALB", album),
             char(0x80)),
         lines({kTitle + QString::fromLatin1("A\xff"
                                             "Z"),
                "Album/Movie/Show title: Cove"})},
        {"v2.4 unsynchronised frame",
         tag(4, frame(4, "TIT2", QByteArray("\0A\xff\0Z", 5), 0x02) + frame(4, "TALB", album)),
         lines({kTitle + QString::fromLatin1("A\xff"
                                             "Z"),
                "Album/Movie/Show title: Cove"})},
        {"v2.4 data length indicator", tag(4, frame(4, "TIT2", synchsafe(5) + title, 0x01)),
         lines({kTitle + "Dawn"})},
        {"compressed frame is left out",
         tag(3, frame(3, "TIT2", title, char(0x80)) + frame(3, "TALB", album)),
         lines({"Album/Movie/Show title: Cove"})},
        {"frame running past the tag ends the list",
         tag(3, frame(3, "TIT2", title) + QByteArray("TALB") + be32(0x7fffffff) + QByteArray(2, 0) + album),
         lines({kTitle + "Dawn"})},
        {"padding ends the list",
         tag(4, frame(4, "TIT2", title) + QByteArray(20, 0) + frame(4, "TALB", album)),
         lines({kTitle + "Dawn"})},
        {"empty frame", tag(4, frame(4, "TIT2", QByteArray()) + frame(4, "TALB", album)),
         lines({"Album/Movie/Show title: Cove"})},
    };
    // Damage costs as little as possible: compressed and empty frames are skipped and the next
    // frame is still read, while padding or an impossible size ends the list but keeps the frames
    // before it.
    for (const auto &c : cases)
        EXPECT_EQ(textOf(c.bytes), c.text) << c.what;

    // A tag size of nearly 256 MiB over a few bytes: only what is there is read.
    QByteArray huge = QByteArray("ID3\4\0\0", 6) + synchsafe(0x0fffffff) + frame(4, "TIT2", title);
    EXPECT_EQ(textOf(huge), lines({kTitle + "Dawn"}));
    // A version 2.3 frame whose size byte has the high bit set: not synchsafe.
    const QByteArray longTitle = QByteArray(1, 0) + QByteArray(200, 'q');
    // The data is 201 bytes, stored as 00 00 00 C9. Dropping the top bit would give 73 and shorten
    // the title.
    EXPECT_EQ(textOf(tag(3, frame(3, "TIT2", longTitle))), lines({kTitle + QString(200, 'q')}));
}

TEST(Mp3Dictionaries, GenresAndFrames)
{
    MP3_ID3V1_GenreNameDictionary genres;
    EXPECT_EQ(genres.name(0), "Blues");
    EXPECT_EQ(genres.name(17), "Rock");
    EXPECT_EQ(genres.name(67), "Psychadelic");
    EXPECT_EQ(genres.name(147), "Synthpop");
    // 147 is the last genre number with a name; higher ones give an empty string.
    EXPECT_TRUE(genres.name(148).isEmpty());
    EXPECT_TRUE(genres.name(255).isEmpty());
    MP3_ID3V2_FrameNameDictionary frames;
    EXPECT_EQ(frames.name("TYER"), "Year");
    EXPECT_EQ(frames.name("COMM"), "Comments");
    EXPECT_TRUE(frames.name("TDAT").isEmpty());
}

} // namespace
