// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/wordtext.h"
#include "vfs/vfsplugin.h"

#include <QTextCodec>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Extracts the text of a binary Word document. WordHelper::readFib reads the file header and, for
// older files, the styles, fonts and formatting runs; readPieceTable then lists where the text
// lies, and piecesWithoutTable builds that list when there is no table. writePieces decodes the
// pieces in order and translates Word's control characters. When the header or the piece table is
// rejected, fallback scans the raw text range instead. Low-level reads come in two forms,
// readExact which throws and tryRead which returns false, and the choice decides how writeText
// ends.
const int fcClxIndex = 33;
const int chpxPageSize = 512;
// Most runs a CHPX page can describe: (count + 1) positions and count offsets in 511 bytes.
const int chpxMaxRuns = 101;
const int stopCheckEvery = 100000;
const int fallbackBlock = 256;
const int fallbackLineMax = 0x3FFFF;

void readExact(SBStream_ *s, qint64 pos, char *buffer, qint64 n)
{
    if (pos < 0 || !s->seek(pos, 0))
        throw WordReadError();
    qint64 got = 0;
    // A stream may deliver less than asked for, so the loop goes on until n bytes are in; only a
    // result of 0 or less counts as failure.
    while (got < n) {
        qint64 r = s->read(buffer + got, n - got);
        if (r <= 0)
            throw WordReadError();
        got += r;
    }
}

bool tryRead(SBStream_ *s, qint64 pos, char *buffer, qint64 n)
{
    try {
        // For places where missing data should be an ordinary false, which in the parsing steps
        // leads writeText to fallback.
        readExact(s, pos, buffer, n);
        return true;
    } catch (const WordReadError &) {
        return false;
    }
}

uint16_t le16(const char *p)
{
    // The casts to uint8_t prevent sign extension where char is signed: E9 00 must give 0x00E9,
    // not 0xFFE9.
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

uint32_t le32(const char *p)
{
    // Widened to uint32_t before shifting, since a top byte of 0x80 or more shifted by 24 does not
    // fit a signed int.
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}

uint16_t u16At(SBStream_ *s, qint64 pos)
{
    char b[2];
    readExact(s, pos, b, 2);
    return le16(b);
}

uint32_t u32At(SBStream_ *s, qint64 pos)
{
    char b[4];
    readExact(s, pos, b, 4);
    return le32(b);
}

// Operand sizes of the Word 6 sprms: 0 none, -1 the byte after the code plus 1.
struct SprmSizes
{
    int8_t size[256] = {};
    SprmSizes()
    {
        auto set = [this](int from, int to, int n) {
            for (int c = from; c <= to; ++c)
                size[c] = int8_t(n);
        };
        for (int c : {13,  14,  24,  25,  29,  37,  44,  50,  51,  71,  75,  94,  104,
                      131, 132, 138, 139, 142, 143, 146, 147, 158, 159, 162, 185, 186})
            set(c, c, 1);
        set(4, 11, 1);
        set(65, 67, 1);
        set(85, 92, 1);
        set(98, 102, 1);
        set(117, 119, 1);
        set(150, 153, 1);
        for (int c : {2,   21,  22,  45,  69,  72,  76,  93,  96,  97,  107, 109, 110,
                      140, 141, 144, 145, 148, 149, 160, 161, 189, 195, 197, 198})
            set(c, c, 2);
        set(16, 19, 2);
        set(26, 28, 2);
        set(30, 36, 2);
        set(38, 43, 2);
        set(46, 49, 2);
        set(121, 124, 2);
        set(154, 157, 2);
        set(164, 184, 2);
        for (int c : {73, 95, 136, 137})
            set(c, c, 3);
        for (int c : {20, 70, 192, 194, 196, 200})
            set(c, c, 4);
        for (int c : {193, 199})
            set(c, c, 5);
        set(187, 187, 12);
        set(120, 120, 13);
        for (int c : {3, 12, 15, 23, 52, 68, 74, 81, 82, 103, 105, 106, 108, 133, 188})
            set(c, c, -1);
    }
};

const SprmSizes &sprmSizes()
{
    // Built once, on the first call, and then shared by every walk.
    static const SprmSizes sizes;
    return sizes;
}

// Calls visit(code, operand, length) for each sprm until it returns false. An operand
// that would run past the bytes ends the walk.
template <typename Visit> void walkSprms(const uint8_t *bytes, size_t n, Visit visit)
{
    size_t pos = 0;
    while (pos < n) {
        uint8_t code = bytes[pos++];
        int size = sprmSizes().size[code];
        // The length byte stays part of the operand: code 3 followed by 02 AA BB has size 3, and
        // visit gets all three bytes.
        if (size < 0) {
            if (pos >= n)
                return;
            size = bytes[pos] + 1;
        }
        // pos never exceeds n here, so the subtraction cannot wrap round.
        if (size_t(size) > n - pos)
            return;
        if (!visit(code, bytes + pos, size_t(size)))
            return;
        pos += size_t(size);
        // A single zero byte after an operand is taken as padding, not as the next code.
        if (pos < n && bytes[pos] == 0)
            ++pos;
    }
}

// Font index from the first sprm 93 that names an existing font, or -1.
int fontFromSprms(const QByteArray &props, size_t fontCount)
{
    int font = -1;
    walkSprms(reinterpret_cast<const uint8_t *>(props.constData()), size_t(props.size()),
              [&](uint8_t code, const uint8_t *op, size_t len) {
                  if (code == 93 && len >= 2) {
                      uint16_t f = uint16_t(op[0] | op[1] << 8);
                      // An index beyond the font table is passed over, and the walk goes on to a
                      // later sprm 93.
                      if (f < fontCount) {
                          font = f;
                          return false;
                      }
                  }
                  return true;
              });
    return font;
}

} // namespace

// ---- WordHelper ----

QTextCodec *WordHelper::decoderFor(uint8_t charset)
{
    const char *name = nullptr;
    switch (charset) {
    case 0:
        name = "Windows-1252";
        break;
    case 1:
        name = "Unknown";
        break;
    case 2:
        name = "Symbol";
        break;
    case 77:
        name = "Apple Roman";
        break;
    case 128:
        name = "Shift-JIS";
        break;
    case 129:
        name = "EUC-KR";
        break;
    case 130:
        name = "Hangeul";
        break;
    case 134:
        name = "GB2312";
        break;
    case 136:
        name = "Big5";
        break;
    case 161:
        name = "Windows-1253";
        break;
    case 162:
        name = "Windows-1254";
        break;
    case 163:
        name = "Windows-1258";
        break;
    case 177:
        name = "Windows-1255";
        break;
    case 178:
        name = "Windows-1256";
        break;
    case 186:
        name = "Windows-1257";
        break;
    case 204:
        name = "Windows-1251";
        break;
    case 222:
        name = "IBM 874";
        break;
    case 238:
        name = "Windows-1250";
        break;
    case 255:
        name = "IBM 866";
        break;
    default:
        return nullptr;
    }
    // The result is null for a name Qt has no codec for, just as for an unlisted charset;
    // writePieces skips an 8-bit piece that has no decoder.
    return QTextCodec::codecForName(name);
}

bool WordHelper::readFib(SBStream_ *s)
{
    nFib = u16At(s, 2);
    lid = u16At(s, 6);
    // A language id below 999 rejects the header before any offset in it is used, and writeText
    // turns to fallback.
    if (lid < 999)
        return false;
    flags = u16At(s, 10);
    u16At(s, 20);
    fcMin = u32At(s, 24);
    fcMac = u32At(s, 28);

    // Later headers hold three arrays, each behind its own count, so the positions must be added
    // up. With 14 shorts and 22 longs the second count is at 62, the third at 152 and the pairs
    // start at 154.
    if (nFib > 104) {
        qint64 pos = 32;
        uint16_t shorts = u16At(s, pos);
        pos += 2 + 2 * qint64(shorts);
        uint16_t longs = u16At(s, pos);
        pos += 2 + 4 * qint64(longs);
        uint16_t pairs = u16At(s, pos);
        pos += 2;
        std::vector<char> raw(size_t(pairs) * 8);
        if (pairs)
            readExact(s, pos, raw.data(), qint64(raw.size()));
        fc.resize(pairs);
        lcb.resize(pairs);
        for (size_t i = 0; i < pairs; ++i) {
            // Each pair is a file offset followed by a byte length. Both arrays are filled by pair
            // number, which is how readPieceTable finds its entry.
            fc[i] = le32(raw.data() + 8 * i);
            lcb[i] = le32(raw.data() + 8 * i + 4);
        }
        return true;
    }

    // Older headers have these fields at fixed places. fc and lcb stay empty for them.
    chpxFirstPage = u16At(s, 394);
    chpxPageCount = u16At(s, 398);
    styleSheetOffset = u32At(s, 96);
    styleSheetLength = u32At(s, 100);
    fontTableOffset = u32At(s, 208);
    fontTableLength = u32At(s, 212);
    // The order matters: a style's font is checked against the font table, and the runs of
    // readChpxPages fall back on the resolved fonts of the styles.
    if (!readStyleSheet(s))
        return false;
    readFontTable(s);
    // One state per style, shared by all the calls, so a style settled for one chain is not
    // followed again for another.
    std::vector<char> busy(styles.size(), 0);
    for (size_t i = 0; i < styles.size(); ++i)
        resolveStyleFont(i, busy);
    return readChpxPages(s);
}

bool WordHelper::readStyleSheet(SBStream_ *s)
{
    const qint64 start = styleSheetOffset;
    const uint16_t headerLength = u16At(s, start);
    const uint16_t count = u16At(s, start + 2);
    defaultFont = u16At(s, start + 2 + 12);
    // The header length does not include its own two bytes.
    qint64 pos = start + 2 + headerLength;
    styles.reserve(count);
    // An entry of length 0 still adds an empty style, because base styles and runs refer to styles
    // by their place in this list.
    for (int i = 0; i < count; ++i) {
        uint16_t length = u16At(s, pos);
        pos += 2;
        WordStyle style;
        if (length) {
            if (!readStyle(s, pos, style))
                return false;
            // Moves by the stated length whatever readStyle has consumed, so the next entry is
            // found in any case.
            pos += length;
        }
        styles.push_back(style);
    }
    return true;
}

bool WordHelper::readStyle(SBStream_ *s, qint64 start, WordStyle &style)
{
    char head[9];
    readExact(s, start, head, 9);
    // Each of these words packs a 12-bit and a 4-bit field. In the first, the 12 bits are the low
    // ones; in the other two, they are the high ones. w1 = 0xFFF1 means kind 1 with base style
    // 4095, the value resolveStyleFont takes as no base.
    uint16_t w0 = le16(head), w1 = le16(head + 2), w2 = le16(head + 4);
    style.sti = w0 & 0x0FFF;
    style.flags = uint8_t(w0 >> 12);
    style.sgc = w1 & 0x0F;
    style.baseStyle = w1 >> 4;
    style.upxCount = w2 & 0x0F;
    style.nextStyle = w2 >> 4;
    style.bchUpe = le16(head + 6);
    const uint8_t nameLength = uint8_t(head[8]);
    QByteArray name(nameLength, '\0');
    if (nameLength)
        readExact(s, start + 9, name.data(), nameLength);
    style.name = QString::fromLatin1(name);
    qint64 pos = start + 9 + nameLength + 1; // the name's terminating byte
    // Evenness counts from the start of the style, not of the stream. A name of 5 characters ends
    // at 9 + 5 + 1 = 15, so the first block starts at 16.
    auto align = [&] {
        if ((pos - start) & 1)
            ++pos;
    };
    align();
    for (int u = 0; u < style.upxCount; ++u) {
        char lenBytes[2];
        if (!tryRead(s, pos, lenBytes, 2))
            return false;
        const uint16_t length = le16(lenBytes);
        QByteArray upx(length, '\0');
        if (length && !tryRead(s, pos + 2, upx.data(), length))
            return false;
        pos += 2 + length;
        align();
        // The kind decides which block holds the character properties: the second for kind 1, the
        // first for kind 2. Blocks of other kinds are only stepped over.
        if (style.sgc == 1) {
            if (u == 0 && upx.size() >= 2)
                style.paragraphStyle = le16(upx.constData());
            else if (u == 1)
                style.charProps = upx.mid(2);
        } else if (style.sgc == 2 && u == 0) {
            style.charProps = upx;
        }
    }
    return true;
}

void WordHelper::readFontTable(SBStream_ *s)
{
    u16At(s, fontTableOffset);
    qint64 pos = qint64(fontTableOffset) + 2;
    // Never more entries than the stream has bytes.
    int64_t remaining = std::min<int64_t>(fontTableLength, std::max<qint64>(s->size(), 0));
    while (remaining > 0) {
        char e[5];
        readExact(s, pos, e, 5);
        const uint8_t length = uint8_t(e[0]);
        // Charsets are stored in table order, so a font index from the properties is an index into
        // this list.
        fontCharsets.push_back(uint8_t(e[4]));
        // The length byte does not count itself, so each step is at least 1 and the loop ends even
        // on zero lengths.
        pos += length + 1;
        remaining -= length + 1;
    }
}

// A style's font: its own sprm 93, else its base style's. Followed without recursion,
// and a cycle of base styles ends without a font.
void WordHelper::resolveStyleFont(size_t index, std::vector<char> &busy)
{
    enum : char { Idle = 0, Visiting = 1, Done = 2 };
    std::vector<size_t> path;
    int font = -1;
    size_t cur = index;
    for (;;) {
        WordStyle &st = styles[cur];
        // A finished style is an answer even when its font is -1, which then means that its whole
        // chain names none.
        if (busy[cur] == Done || st.font >= 0) {
            font = st.font;
            break;
        }
        // Back at a style of this same walk. With style 3 based on 5 and 5 based on 3, the path is
        // 3, 5 and both end with font -1.
        if (busy[cur] == Visiting)
            break;
        int own = fontFromSprms(st.charProps, fontCharsets.size());
        if (own >= 0) {
            st.font = own;
            busy[cur] = Done;
            font = own;
            break;
        }
        busy[cur] = Visiting;
        path.push_back(cur);
        // 4095 stands for no base style; an index outside the list is treated the same way.
        if (st.baseStyle == 4095 || st.baseStyle >= styles.size())
            break;
        cur = st.baseStyle;
    }
    // Every style passed on the way gets the same answer. If style 4 has no font and its base 2
    // has font 1, both end with 1.
    for (size_t p : path) {
        styles[p].font = font;
        busy[p] = Done;
    }
}

bool WordHelper::readChpxPages(SBStream_ *s)
{
    char page[chpxPageSize];
    const qint64 base = qint64(chpxFirstPage) * chpxPageSize;
    for (int pg = 0; pg < chpxPageCount; ++pg) {
        if (!tryRead(s, base + qint64(pg) * chpxPageSize, page, chpxPageSize))
            return false;
        // The count byte comes from the file and is cut to what fits: 101 runs need 102 * 4 + 101
        // = 509 bytes, while 102 would need 514. The bound also keeps the reads below inside the
        // page.
        const int count = std::min<int>(uint8_t(page[511]), chpxMaxRuns);
        for (int i = 0; i < count; ++i) {
            WordRun run;
            // Neighbouring runs share a position: run i ends where run i + 1 starts, which is why
            // count runs need count + 1 positions.
            run.first = le32(page + 4 * i);
            run.last = le32(page + 4 * (i + 1));
            // The offset is stored in units of two bytes so that one byte can reach the whole
            // page: 0x80 means byte 256. Zero means that the run has no properties of its own.
            const int propOffset = uint8_t(page[4 * (count + 1) + i]) * 2;
            int styleIndex = 0;
            int font = -1;
            if (propOffset != 0) {
                // The properties may not run into the page's count byte.
                const int length = std::min<int>(uint8_t(page[propOffset]), 511 - (propOffset + 1));
                const auto *props = reinterpret_cast<const uint8_t *>(page + propOffset + 1);
                walkSprms(props, size_t(std::max(length, 0)),
                          [&](uint8_t code, const uint8_t *op, size_t len) {
                              // Marks a run whose characters are not plain text;
                              // piecesWithoutTable leaves it out.
                              if (code == 117 && len >= 1 && op[0] == 1) {
                                  run.special = true;
                              } else if (code == 93 && len >= 2) {
                                  uint16_t f = uint16_t(op[0] | op[1] << 8);
                                  if (f < fontCharsets.size()) {
                                      font = f;
                                      return false;
                                  }
                              } else if (code == 2 && len >= 2) {
                                  styleIndex = op[0] | op[1] << 8;
                              }
                              return true;
                          });
                // With no usable sprm 93 in the run, the font comes from its style, then from
                // style 0, then from the style sheet's default unless that is 0xFFFF, and finally
                // is font 0.
                if (font < 0) {
                    if (size_t(styleIndex) < styles.size())
                        font = styles[size_t(styleIndex)].font;
                    if (font < 0 && !styles.empty())
                        font = styles[0].font;
                    if (font < 0 && defaultFont != 0xFFFF)
                        font = defaultFont;
                    if (font < 0)
                        font = 0;
                }
            }
            run.font = uint16_t(std::max(font, 0));
            runs.push_back(run);
        }
    }
    return true;
}

bool WordHelper::readPieceTable(SBStream_ *table0, SBStream_ *table1)
{
    // A header flag tells which of the two table streams is the current one.
    SBStream_ *t = (flags & 0x0200) ? table1 : table0;
    // A missing table stream is no failure: pieces stays empty and writeText calls
    // piecesWithoutTable.
    if (!t)
        return true;
    const qint64 fcClx = fc.size() > size_t(fcClxIndex) ? fc[fcClxIndex] : 0;
    char b[4];
    qint64 pos = fcClx;
    if (!tryRead(t, pos, b, 1))
        return false;
    ++pos;
    // Blocks tagged 1 come before the piece table and are jumped over by their two-byte length.
    // After each one the next tag is read into b[0].
    while (b[0] == 1) {
        char size[2];
        if (!tryRead(t, pos, size, 2))
            return false;
        pos += 2 + le16(size);
        if (!tryRead(t, pos, b, 1))
            return false;
        ++pos;
    }
    if (b[0] != 2)
        return false;
    if (!tryRead(t, pos, b, 4))
        return false;
    pos += 4;
    const uint32_t length = le32(b);
    if (length < 4)
        return false;
    // A table of n pieces takes 4 * (n + 1) bytes of positions and 8 * n of descriptors, 12 * n +
    // 4 in all: a length of 28 means 2 pieces.
    const int64_t count = (int64_t(length) - 4) / 12;
    // Both arrays must lie in the stream before anything is allocated for them.
    const int64_t need = (count + 1) * 4 + count * 8;
    if (need > t->size() - pos)
        return false;
    std::vector<char> raw(static_cast<size_t>(need));
    if (!tryRead(t, pos, raw.data(), need))
        return false;
    const char *cps = raw.data();
    const char *pcds = raw.data() + (count + 1) * 4;
    pieces.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        // Computed in 64 bits, so falling positions give a negative length, which writePieces
        // takes as the end of the text.
        const int64_t chars = int64_t(le32(cps + 4 * (i + 1))) - int64_t(le32(cps + 4 * i));
        const uint32_t value = le32(pcds + 8 * i + 2);
        WordPiece piece;
        piece.unicode = !(value & 0x40000000u);
        // Bit 30 marks 8-bit text, whose offset is stored doubled. 0x40001000 shifted right is
        // 0x20000800, and the mask removes the moved flag bit, leaving offset 0x800.
        piece.fileOffset = piece.unicode ? value : (value >> 1) & ~0xA0000000u;
        // Positions count characters, so a 16-bit piece has twice as many bytes.
        piece.byteLength = piece.unicode ? chars * 2 : chars;
        piece.charset = 0;
        pieces.push_back(piece);
    }
    return true;
}

void WordHelper::piecesWithoutTable()
{
    if (nFib < 105) {
        // For older files each run becomes a piece, because the charset, and so the decoder,
        // depends on the run's font.
        for (const WordRun &run : runs) {
            if (run.special)
                continue;
            WordPiece piece;
            piece.byteLength = int64_t(run.last) - int64_t(run.first);
            piece.fileOffset = run.first;
            // The font may come from a default that was not checked against the table, hence the
            // test here; charset 0 is Windows-1252.
            piece.charset = run.font < fontCharsets.size() ? fontCharsets[run.font] : 0;
            pieces.push_back(piece);
        }
    } else {
        WordPiece piece;
        // Without runs, the whole range from fcMin to fcMac is one piece.
        piece.byteLength = int64_t(fcMac) - int64_t(fcMin);
        piece.fileOffset = fcMin;
        pieces.push_back(piece);
    }
}

// ---- WordTextProvider ----

WordTextProvider::WordTextProvider(const SBStreamHolder &wordDocument, const SBStreamHolder &table0,
                                   const SBStreamHolder &table1)
    : m_wordDocument(wordDocument), m_table0(table0), m_table1(table1)
{
}

int WordTextProvider::writeText(TextSink *sink, const std::function<bool()> &stopRequested)
{
    SBStream_ *wd = m_wordDocument.stream();
    if (!wd || !sink)
        return 0;
    // An empty stopRequested means that the caller never interrupts.
    auto stop = [&] { return stopRequested && stopRequested(); };
    WordHelper helper;
    try {
        if (helper.readFib(wd) && helper.readPieceTable(m_table0.stream(), m_table1.stream())) {
            // Encrypted text would come out as noise.
            if (helper.isEncrypted())
                return 5;
            if (helper.pieces.empty())
                helper.piecesWithoutTable();
            writePieces(helper, sink, stop);
            return 0;
        }
    } catch (const WordReadError &) {
        // A header cut off during a throwing read ends the text here, without the fallback that a
        // false result leads to.
        sink->separator();
        return 0;
    }
    return fallback(sink);
}

int WordTextProvider::writeText(TextSink *sink, VFSNode *node)
{
    return writeText(sink, [node] { return node && node->mustAbort(); });
}

void WordTextProvider::writePieces(WordHelper &helper, TextSink *sink, const std::function<bool()> &stop)
{
    SBStream_ *wd = m_wordDocument.stream();
    const qint64 streamSize = wd->size();
    // Kept across pieces, since a field can start in one piece and end in another.
    int fieldState = 0; // 0 outside fields, 1 in an instruction, 2 in a result
    for (const WordPiece &piece : helper.pieces) {
        if (stop()) {
            sink->separator();
            return;
        }
        if (piece.byteLength < 0)
            return;
        // A piece beyond the stream's end ends the text, before anything is allocated.
        if (qint64(piece.fileOffset) > streamSize ||
            piece.byteLength > streamSize - qint64(piece.fileOffset) || piece.byteLength > INT_MAX)
            return;
        QByteArray bytes(int(piece.byteLength), '\0');
        if (piece.byteLength > 0 && !tryRead(wd, piece.fileOffset, bytes.data(), piece.byteLength))
            return;

        QString text;
        if (piece.unicode) {
            text.resize(bytes.size() / 2);
            for (int i = 0; i < text.size(); ++i)
                text[i] = QChar(le16(bytes.constData() + 2 * i));
        } else {
            QTextCodec *codec = WordHelper::decoderFor(piece.charset);
            if (!codec)
                continue;
            text = codec->toUnicode(bytes);
        }

        int i = 0;
        // An earlier piece ended inside an instruction. Everything up to the 0x14 that starts the
        // result is dropped, and a piece without one is dropped whole.
        if (fieldState == 1) {
            int end = text.indexOf(QChar(0x14));
            if (end < 0)
                continue;
            i = end + 1;
            fieldState = 2;
        }

        std::u16string out;
        out.reserve(size_t(text.size()));
        const int n = text.size();
        for (int k = 0; i < n; ++i, ++k) {
            // k counts loop rounds. i cannot serve here, because it jumps over fields and double
            // marks and could miss the multiples of stopCheckEvery.
            if (k % stopCheckEvery == 0 && stop()) {
                sink->separator();
                return;
            }
            const char16_t c = text[i].unicode();
            switch (c) {
            case 0x07:
                // One cell mark ends a table cell, two in a row end the table row; the sink gets
                // 0x1C for the first and 0x1E for the second.
                if (i + 1 < n && text[i + 1].unicode() == 0x07) {
                    out += char16_t(0x1E);
                    ++i;
                } else {
                    out += char16_t(0x1C);
                }
                break;
            case 0x0D:
                out += u"\n\n";
                break;
            // Only the result of a field is text: 0x13, "PAGE", 0x14, "7", 0x15 comes out as "7".
            // i is set on the 0x14, and the loop's own step moves past it.
            case 0x13: {
                fieldState = 1;
                int end = text.indexOf(QChar(0x14), i + 1);
                if (end < 0) {
                    i = n; // the instruction goes on in a later piece
                    continue;
                }
                i = end;
                fieldState = 2;
                break;
            }
            case 0x15:
                fieldState = 0;
                break;
            case 0x09:
            case 0x0C:
                out += c;
                break;
            case 0x0B:
            case 0x0E:
                out += u'\n';
                break;
            // Word's 0x1E is a non-breaking hyphen and must be translated, because in the output
            // 0x1E is the row mark set above. 0x1F becomes the Unicode soft hyphen.
            case 0x1E:
                out += u'-';
                break;
            case 0x1F:
                out += char16_t(0xAD);
                break;
            default:
                // Other control characters are dropped without ending the text.
                if (c >= 0x20)
                    out += c;
                break;
            }
        }
        if (!out.empty())
            sink->putUtf16(reinterpret_cast<const ushort *>(out.data()), int(out.size()));
    }
    sink->separator();
}

int WordTextProvider::fallback(TextSink *sink)
{
    SBStream_ *s = m_wordDocument.stream();
    char head[128];
    if (!tryRead(s, 0, head, sizeof head))
        return 0;
    const uint16_t nFib = le16(head + 2);
    const uint16_t flags = le16(head + 10);
    const uint32_t fcMin = le32(head + 24);
    const uint32_t fcMac = le32(head + 28);
    if (nFib < 101)
        return 0;
    // Gives the same code as writeText does for encrypted documents.
    if (flags & 0x0100)
        return 5;
    if (flags & 0x0003)
        return 0;
    // The range must not be empty and must start after the 128 header bytes read above.
    if (!(fcMin < fcMac) || fcMin < 128)
        return 0;
    if (!s->seek(fcMin, 0))
        return 0;
    const int64_t textLength = int64_t(fcMac) - fcMin;

    // Characters from 256-byte blocks; a block holding a space or carriage return
    // followed by a zero byte (inside the text) is taken as 16-bit text.
    char block[fallbackBlock];
    int blockLength = 0, blockPos = 0;
    bool wide = false;
    int64_t consumed = 0;
    auto nextChar = [&](char16_t &c) {
        // Refills when less than one character is left in the block. What wide says here still
        // belongs to the old block.
        if (blockPos + (wide ? 2 : 1) > blockLength) {
            const int64_t before = consumed;
            qint64 got = s->read(block, fallbackBlock);
            if (got <= 0)
                return false;
            blockLength = int(got);
            blockPos = 0;
            // The width is decided anew for each block, so 8-bit and 16-bit stretches may
            // alternate. In 61 00 20 00 the space at offset 2 with its zero byte makes the block
            // wide.
            wide = false;
            for (int o = 0; o + 1 < blockLength && before + o < textLength; o += 2) {
                if ((block[o] == ' ' || block[o] == '\r') && block[o + 1] == 0) {
                    wide = true;
                    break;
                }
            }
            if (blockPos + (wide ? 2 : 1) > blockLength)
                return false;
        }
        if (wide) {
            c = char16_t(le16(block + blockPos));
            blockPos += 2;
            consumed += 2;
        } else {
            c = char16_t(uint8_t(block[blockPos]));
            blockPos += 1;
            consumed += 1;
        }
        return true;
    };

    std::u16string line;
    int fieldState = 0;
    bool cellPending = false;
    // Writes the collected line and a separator; an empty line gives neither.
    auto flush = [&] {
        if (!line.empty()) {
            sink->putUtf16(reinterpret_cast<const ushort *>(line.data()), int(line.size()));
            sink->separator();
            line.clear();
        }
    };
    for (;;) {
        // The end of the range is tested only between lines, so a line begun inside it is read up
        // to its break.
        if (line.empty() && consumed >= textLength)
            break;
        char16_t c;
        if (!nextChar(c))
            break;
        // Characters come one at a time with no look ahead, so a cell mark waits for its
        // successor. A second mark makes it a row end; anything else makes it a cell end and is
        // then handled as usual below. This also works across blocks.
        if (cellPending) {
            cellPending = false;
            if (c == 0x07) {
                line += char16_t(0x1E);
                continue;
            }
            line += char16_t(0x1C);
        }
        switch (c) {
        // Listed so that it does not reach the default branch, where a control character discards
        // the line.
        case 0x02:
            break;
        case 0x07:
            cellPending = true;
            break;
        case 0x09:
        case 0x0C:
            line += c;
            break;
        case 0x0B:
        case 0x0E:
            line += u'\n';
            break;
        case 0x0D:
            line += u"\n\n";
            break;
        case 0x13:
            fieldState = 1;
            break;
        case 0x14:
            fieldState = 2;
            break;
        case 0x15:
            fieldState = 0;
            break;
        case 0x1E:
            line += u'-';
            break;
        case 0x1F:
            line += char16_t(0xAD);
            break;
        case 0xFEFF:
            break;
        default:
            // An unexpected control character suggests data that is not text, so the line
            // collected so far is thrown away. Inside a field instruction it is just ignored, as
            // the instruction's text is.
            if (c < 0x20) {
                if (fieldState != 1)
                    line.clear();
            } else if (fieldState != 1) {
                line += c;
            }
            break;
        }
        // Lines go out at each break. The length limit keeps text without breaks from growing in
        // memory without bound.
        if (!line.empty() && (line.back() == u'\n' || line.size() >= size_t(fallbackLineMax)))
            flush();
    }
    // The last line may have ended without a break.
    flush();
    return 0;
}
