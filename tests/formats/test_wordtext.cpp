// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/olecompoundfile.h"
#include "formats/ole/wordtext.h"
#include "tests/common/testutil.h"
#include "vfs/vfsplugin.h"
#include "vfs/vfsregistry.h"

#include <QTextCodec>
#include <QtEndian>

#include <climits>

#include <gtest/gtest.h>

namespace {

const QString sep = QString(QChar(0x200B));
const QChar cellMark(0x1C), rowMark(0x1E);

struct Extracted
{
    QString text;
    int result = -1;
};

Extracted run(WordTextProvider &provider, const std::function<bool()> &stop = {})
{
    QByteArray utf8;
    TextAccumSink sink(&utf8);
    Extracted out;
    out.result = provider.writeText(&sink, stop);
    out.text = QString::fromUtf8(utf8);
    return out;
}

Extracted extractFixture(const QString &relative, const std::function<bool()> &stop = {})
{
    QByteArray bytes = testutil::readFile(testutil::fixture("ole/" + relative));
    EXPECT_FALSE(bytes.isEmpty()) << relative.toStdString();
    OLECompoundFile file(SBStreamHolder(new SBMemoryStream_(bytes)));
    EXPECT_TRUE(file.isValid()) << relative.toStdString();
    WordTextProvider provider(file.openEntry(file.findEntry("WordDocument")),
                              file.openEntry(file.findEntry("0Table")),
                              file.openEntry(file.findEntry("1Table")));
    return run(provider, stop);
}

// ---- small Word streams built in memory ----

void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

QByteArray utf16(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

struct Piece
{
    QByteArray bytes; // 8-bit bytes, or the text as UTF-16LE
    bool eightBit = false;
    int chars = INT_MIN;    // character count written to the table; INT_MIN: from the bytes
    quint32 fcOverride = 0; // a file offset written instead of the real one
};

Piece wide(const QString &s)
{
    return {utf16(s), false};
}

Piece narrow(const QByteArray &b)
{
    return {b, true};
}

// A Word 97 "WordDocument" stream (text at 1024) and its "1Table" stream.
std::pair<QByteArray, QByteArray> word97(const std::vector<Piece> &pieces, quint16 flags = 0x0200)
{
    const int textAt = 1024;
    QByteArray body;
    std::vector<quint32> cps{0}, fcs;
    for (const Piece &p : pieces) {
        const quint32 off = quint32(textAt + body.size());
        body.append(p.bytes);
        int chars = p.chars != INT_MIN ? p.chars : (p.eightBit ? p.bytes.size() : p.bytes.size() / 2);
        fcs.push_back(p.fcOverride ? p.fcOverride : p.eightBit ? ((off * 2) | 0x40000000u) : off);
        cps.push_back(cps.back() + quint32(chars));
    }
    QByteArray doc(textAt, '\0');
    put16(doc, 0, 0xA5EC);
    put16(doc, 2, 193);
    put16(doc, 6, 0x0409);
    put16(doc, 10, flags);
    put32(doc, 24, textAt);
    put32(doc, 28, quint32(textAt + body.size()));
    put16(doc, 32, 14);
    put16(doc, 62, 22);
    put16(doc, 152, 93);
    put32(doc, 154 + 33 * 8, 16);
    doc.append(body);

    QByteArray plc;
    for (quint32 cp : cps)
        plc.append(reinterpret_cast<const char *>(&cp), 4);
    for (quint32 fc : fcs) {
        QByteArray pcd(8, '\0');
        put32(pcd, 2, fc);
        plc.append(pcd);
    }
    QByteArray table(16, '\0');
    table.append('\x02');
    QByteArray len(4, '\0');
    put32(len, 0, quint32(plc.size()));
    table.append(len).append(plc);
    put32(doc, 154 + 33 * 8 + 4, quint32(table.size() - 16));
    return {doc, table};
}

SBStreamHolder mem(const QByteArray &b)
{
    return SBStreamHolder(new SBMemoryStream_(b));
}

Extracted extract97(const std::vector<Piece> &pieces, const std::function<bool()> &stop = {})
{
    auto streams = word97(pieces);
    WordTextProvider provider(mem(streams.first), SBStreamHolder(), mem(streams.second));
    return run(provider, stop);
}

// A "WordDocument" stream that only the fallback reader can use (language 0).
QByteArray fallbackDoc(const QByteArray &text, int textLength = -1, quint16 nFib = 193, quint16 flags = 0,
                       quint32 fcMin = 512)
{
    QByteArray doc(512, '\0');
    put16(doc, 0, 0xA5EC);
    put16(doc, 2, nFib);
    put16(doc, 10, flags);
    put32(doc, 24, fcMin);
    put32(doc, 28, fcMin + quint32(textLength >= 0 ? textLength : text.size()));
    doc.append(text);
    return doc;
}

// ---- tests ----

TEST(WordText, LibreOfficeWord97Document)
{
    Extracted e = extractFixture("word97.doc");
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.text, "Quarterly report: price 5 € for naïve café owners.\n\n"
                      "Alpha" +
                          QString(cellMark) + "Beta" + QString(rowMark) +
                          "Page 1 of the report.\n\n"
                          "Кириллица и ελληνικά.\n\n" +
                          sep);
    // The page field gives its result only.
    EXPECT_FALSE(e.text.contains("PAGE"));
}

TEST(WordText, PiecesFieldsAndTables)
{
    // Crafted: an 8-bit piece, a table row, a field in one piece, a field whose
    // instruction runs into the next piece, and one that never ends.
    Extracted e = extractFixture("word/w97-pieces.doc");
    EXPECT_EQ(e.text, "Price 5 € café\n\n"
                      "A" +
                          QString(cellMark) + "B" + QString(rowMark) +
                          "Page 3.\n\n"
                          "See here now\n\n"
                          "Cut " +
                          sep);
}

TEST(WordText, CharacterMapping)
{
    struct
    {
        const char *what;
        std::vector<Piece> pieces;
        QString expected;
    } cases[] = {
        {"controls",
         {wide("Tab\tFF\x0c|\x0bv\x0en\x1eh\x1fs\x01x\x14y\x15z")},
         QString("Tab\tFF\x0c|\nv\nn-h") + QChar(0xAD) + "sxyz" + sep},
        {"paragraph", {wide("one\rtwo")}, "one\n\ntwo" + sep},
        {"cp1252", {narrow("\x80\x9f \xe9")}, QString::fromUtf8("€Ÿ é") + sep},
        {"cells across pieces stay single",
         {wide("A\x07"), wide("\x07")},
         "A" + QString(cellMark) + QString(cellMark) + sep},
        {"field result only", {wide("x\x13 DATE \\@ \"d\" \x14\x31\x37\x15y")}, "x17y" + sep},
        {"instruction into the next piece",
         {wide("a\x13 REF"), wide(" b \x14r\x15"
                                  "c")},
         "arc" + sep},
        {"instruction across three pieces", {wide("a\x13 RE"), wide("F b"), wide("\x14r\x15")}, "ar" + sep},
        // Positions that run backwards give a negative length: the text ends there,
        // without the final separator.
        {"negative length", {wide("ok"), {utf16("no"), false, -1}}, "ok"},
        // A piece past the stream's end ends the text at once.
        {"beyond the stream", {wide("ok"), {utf16("no"), false, INT_MIN, 0x7FFF0000}}, "ok"},
        {"huge length", {wide("ok"), {utf16("no"), false, 0x7FFFFFF0}}, "ok"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Extracted e = extract97(c.pieces);
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(e.text, c.expected);
    }
}

TEST(WordText, StopTestEndsTheText)
{
    int calls = 0;
    // Asked before each piece and at each piece's first character.
    Extracted e = extract97({wide("first"), wide("second")}, [&] { return ++calls >= 3; });
    EXPECT_EQ(e.text, "first" + sep);
    e = extract97({wide("first")}, [] { return true; });
    EXPECT_EQ(e.text, sep);
}

class BareNode : public VFSNode
{
public:
    explicit BareNode(VFSProvider *provider) : VFSNode(provider, nullptr, nullptr, "doc") {}
    int nextItem(const char **) override { return 0; }
    int selectItem(int, const char *) override { return 1; }
};

TEST(WordText, NodeStopTest)
{
    auto streams = word97({wide("first"), wide("second")});
    WordTextProvider provider(mem(streams.first), SBStreamHolder(), mem(streams.second));
    ExtractTaskState state;
    VFSProviders set(nullptr, 0, &state);
    VFSProvider vfsProvider(nullptr);
    vfsProvider.setProviders(&set);
    BareNode node(&vfsProvider);

    QByteArray utf8;
    TextAccumSink sink(&utf8);
    EXPECT_EQ(provider.writeText(&sink, &node), 0);
    EXPECT_EQ(QString::fromUtf8(utf8), "firstsecond" + sep);

    state.requestStop();
    utf8.clear();
    EXPECT_EQ(provider.writeText(&sink, &node), 0);
    EXPECT_EQ(QString::fromUtf8(utf8), sep);
}

TEST(WordText, EncryptedDocumentGivesNothingAndSaysSo)
{
    for (const char *f :
         {"word/word97-encrypted.doc", "word/w97-encrypted-pieces.doc", "word/word97-encrypted-lid0.doc"}) {
        SCOPED_TRACE(f);
        Extracted e = extractFixture(f);
        EXPECT_EQ(e.result, 5);
        EXPECT_EQ(e.text, "");
    }
}

TEST(WordText, LanguageZeroGoesToTheFallbackReader)
{
    Extracted e = extractFixture("word/word97-lid0.doc");
    EXPECT_EQ(e.result, 0);
    // Line by line, each line its own text item.
    EXPECT_TRUE(e.text.startsWith("Quarterly report: price 5 € for naïve café owners.\n\n" + sep))
        << e.text.toStdString();
    EXPECT_TRUE(e.text.contains("Кириллица и ελληνικά.\n\n" + sep));
}

TEST(WordText, FallbackReader)
{
    struct
    {
        const char *what;
        QByteArray doc;
        QString expected;
        int result;
    } cases[] = {
        {"16-bit block", fallbackDoc(utf16("Hi there\r")), "Hi there\n\n" + sep, 0},
        {"8-bit lines", fallbackDoc("Plain text\rNext\r"), "Plain text\n\n" + sep + "Next\n\n" + sep, 0},
        {"cells and fields",
         fallbackDoc("A\x07"
                     "B\x07\x07\x13 PAGE \x14"
                     "2\x15\r"),
         "A" + QString(cellMark) + "B" + QString(rowMark) + "2\n\n" + sep, 0},
        {"a control character drops the line", fallbackDoc("junk\x01good\r"), "good\n\n" + sep, 0},
        {"a line in progress ends at its break", fallbackDoc("abcdef\rghi\r", 3), "abcdef\n\n" + sep, 0},
        {"text without a break", fallbackDoc("tail"), "tail" + sep, 0},
        {"template", fallbackDoc("text\r", -1, 193, 0x0001), "", 0},
        {"glossary", fallbackDoc("text\r", -1, 193, 0x0002), "", 0},
        {"encrypted", fallbackDoc("text\r", -1, 193, 0x0100), "", 5},
        {"old nFib", fallbackDoc("text\r", -1, 100), "", 0},
        {"text inside the header", fallbackDoc("text\r", 5, 193, 0, 100), "", 0},
        {"empty range", fallbackDoc("text\r", 0), "", 0},
        {"range past the stream", fallbackDoc("", 100000, 193, 0, 0x70000000), "", 0},
        {"short header", QByteArray(100, '\0'), "", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        WordTextProvider provider(mem(c.doc), SBStreamHolder(), SBStreamHolder());
        Extracted e = run(provider);
        EXPECT_EQ(e.result, c.result);
        EXPECT_EQ(e.text, c.expected);
    }
}

TEST(WordText, Word95RunsFontsAndStyles)
{
    // Fonts: 0 Western, 1 Cyrillic (character set 204), 2 a set without a decoder.
    // The run in font 2 and the special character give no text.
    EXPECT_EQ(extractFixture("word/w95-cyrillic.doc").text, "Hello Привет!\n\n" + sep);
    // Style 1 takes font 1 from its base style; style 2's bases go round in a circle, so
    // its run takes the first style's font.
    EXPECT_EQ(extractFixture("word/w95-styles.doc").text, "Да нет" + sep);
    // No CHPX pages and no piece table: no text.
    EXPECT_EQ(extractFixture("word/w95-no-chpx.doc").text, sep);
}

TEST(WordText, HostileDocumentsEndCleanly)
{
    // A CHPX page claiming 255 runs is read as the most its page can hold.
    Extracted e = extractFixture("word/w95-chpx255.doc");
    EXPECT_EQ(e.result, 0);
    EXPECT_TRUE(e.text.startsWith("Hello ")) << e.text.toStdString();

    // Piece tables shorter than one piece, or longer than their stream: the fallback
    // reader takes the text range.
    for (const char *f : {"word/w97-clx-short.doc", "word/w97-clx-huge.doc"}) {
        SCOPED_TRACE(f);
        e = extractFixture(f);
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(e.text, "Hello\n\n" + sep);
    }

    // Streams cut short: the FIB read fails with the stream's end.
    const QByteArray doc = word97({wide("Hello")}).first;
    for (int cut : {0, 1, 11, 30, 100, 400, 1000}) {
        SCOPED_TRACE(cut);
        WordTextProvider provider(mem(doc.left(cut)), SBStreamHolder(), SBStreamHolder());
        e = run(provider);
        EXPECT_EQ(e.result, 0);
        EXPECT_TRUE(e.text.isEmpty() || e.text == sep);
    }
    WordTextProvider none{SBStreamHolder(), SBStreamHolder(), SBStreamHolder()};
    EXPECT_EQ(run(none).text, "");
}

TEST(WordText, DecoderTable)
{
    struct
    {
        uint8_t charset;
        const char *byte;
        const char *expected; // UTF-8, or null for no decoder
    } cases[] = {
        {0, "\x80", "€"},     {204, "\xC0", "А"},    {238, "\x8A", "Š"}, {161, "\xC1", "Α"},
        {162, "\xD0", "Ğ"},   {255, "\x80", "А"},    {77, "\x8A", "ä"},  {177, "\xE0", "א"},
        {3, "\x80", nullptr}, {99, "\x80", nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(int(c.charset));
        QTextCodec *codec = WordHelper::decoderFor(c.charset);
        if (!c.expected) {
            EXPECT_EQ(codec, nullptr);
            continue;
        }
        ASSERT_TRUE(codec);
        EXPECT_EQ(codec->toUnicode(c.byte), QString::fromUtf8(c.expected));
    }
}

} // namespace
