// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/xlstext.h"

#include "formats/ole/codepages.h"
#include "vfs/vfsplugin.h"

#include <QLocale>
#include <QVector>
#include <QtEndian>

#include <cstring>

namespace {

// Record numbers as they stand in the first two bytes of each record header. Formula and Bof have
// several numbers because the BIFF generations use different ones. The Bof values matter only in
// open(); run() steps over any later Bof record.
enum RecordType : uint16_t {
    Formula2 = 0x0006,
    FilePass = 0x002F,
    Continue = 0x003C,
    CodePage = 0x0042,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    Formula3 = 0x0206,
    String = 0x0207,
    Rk = 0x027E,
    Formula4 = 0x0406,
    Bof2 = 0x0009,
    Bof3 = 0x0209,
    Bof4 = 0x0409,
    Bof8 = 0x0809,
};

// Decides in run() whether a body is loaded or skipped. A record type newly handled in
// handleRecord() must be listed here too, or it never gets there.
bool isRead(uint16_t type)
{
    switch (type) {
    case Formula2:
    case Formula3:
    case Formula4:
    case FilePass:
    case Continue:
    case CodePage:
    case MulRk:
    case RString:
    case Label:
    case String:
    case Sst:
    case LabelSst:
    case Blank:
    case Number:
    case BoolErr:
    case Rk:
        return true;
    default:
        return false;
    }
}

inline const uchar *bytes(const QByteArray &b)
{
    return reinterpret_cast<const uchar *>(b.constData());
}

// Does no bounds check: the caller must make sure that at + 2 bytes lie inside the body, and u32()
// likewise needs at + 4. Unaligned offsets are fine, since qFromLittleEndian reads from a byte
// pointer.
inline uint16_t u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(bytes(b) + at);
}

inline uint32_t u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(bytes(b) + at);
}

const char *errorText(uint8_t value)
{
    switch (value) {
    case 0:
        return "#NULL!";
    case 7:
        return "#DIV/0!";
    case 15:
        return "#VALUE!";
    case 23:
        return "#REF!";
    case 29:
        return "#NAME?";
    case 36:
        return "#NUM!";
    case 42:
        return "#N/A!";
    default:
        return "#ERROR!";
    }
}

// Characters of a string as far as the record holds them, widened to UTF-16LE.
void takeChars(const QByteArray &body, int &at, bool wide, QByteArray &utf16, uint32_t &missing)
{
    // With 10 wide characters missing and 7 bytes left, available is 3: three characters are
    // taken, at moves by 6 and missing drops to 7 for the next Continue record.
    const int width = wide ? 2 : 1;
    const uint32_t available = uint32_t(qMax(0, body.size() - at) / width);
    const uint32_t n = qMin(missing, available);
    if (wide) {
        utf16.append(body.constData() + at, int(n) * 2);
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            // A one-byte character is the low half of its UTF-16 unit, so 0x41 becomes the bytes
            // 41 00.
            utf16.append(body.at(at + int(i)));
            utf16.append('\0');
        }
    }
    at += int(n) * width;
    missing -= n;
}

// Passes over the formatting runs and extension data behind a string's characters. What the record
// does not hold stays in extra, to be skipped in the next Continue record.
void skipExtra(const QByteArray &body, int &at, uint32_t &extra)
{
    const uint32_t k = qMin(extra, uint32_t(qMax(0, body.size() - at)));
    at += int(k);
    extra -= k;
}

} // namespace

QString biffNumberText(double value)
{
    // QString::number ignores the locale and writes a '.', which is then swapped for the locale's
    // own sign: 1234.5 gives "1234.50", or "1234,50" where the comma is used. Two decimals are
    // written even for whole numbers.
    QString text = QString::number(value, 'f', 2);
    const QChar point = QLocale().decimalPoint();
    if (point != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), point);
    return text;
}

BiffReader::BiffReader(const SBStreamHolder &stream) : m_stream(stream) {}

BiffReader::~BiffReader() = default;

// Reads the first record, which must be a Bof, and sets m_version from it. It has to succeed
// before run(), which goes on from the stream position left here and picks its length limit and
// string format by m_version.
bool BiffReader::open()
{
    SBStream_ *s = m_stream.stream();
    if (!s)
        return false;
    uchar header[4];
    if (s->read(reinterpret_cast<char *>(header), 4) != 4)
        return false;
    const uint16_t type = qFromLittleEndian<quint16>(header);
    const uint16_t length = qFromLittleEndian<quint16>(header + 2);
    int version = None;
    // The accepted lengths are all at least 4, so the two 16-bit fields read from the body below
    // are present.
    if (type == Bof2 && length == 4)
        version = Biff2;
    else if (type == Bof3 && length == 6)
        version = Biff3;
    else if (type == Bof4 && length == 6)
        version = Biff4;
    else if (type == Bof8 && length >= 4 && length <= 32)
        version = None; // from the body
    else
        return false;
    QByteArray body(length, '\0');
    if (s->read(body.data(), length) != length)
        return false;
    const uint16_t first = u16(body, 0);
    const uint16_t kind = u16(body, 2);
    // The comma expression stores m_version only when the kind is accepted; a refused stream
    // leaves it untouched.
    if (type == Bof2)
        return (kind == 0x10 || kind == 0x20 || kind == 0x40) && (m_version = version, true);
    if (type == Bof3 || type == Bof4)
        return (kind == 0x10 || kind == 0x20 || kind == 0x40 || kind == 0x100) && (m_version = version, true);
    // Record number 0x0809 does not settle the generation by itself, so here the first body field
    // decides; for the older numbers the record type was enough.
    switch (first) {
    case 0x0000:
    case 0x0007:
    case 0x0200:
        version = Biff2;
        break;
    case 0x0300:
        version = Biff3;
        break;
    case 0x0400:
        version = Biff4;
        break;
    case 0x0500:
        version = Biff5;
        break;
    case 0x0600:
        version = Biff8;
        break;
    default:
        return false;
    }
    if (kind != 5 && kind != 0x10 && kind != 0x20 && kind != 0x40 && kind != 0x100)
        return false;
    m_version = version;
    return true;
}

// Walks the records one after another up to the end of the stream and sends each one of interest
// to handleRecord(). Sheets are not told apart: the shared strings and the code page stay in force
// from one substream to the next. False means a broken or encrypted stream, true the end or an
// abort; in either case the text written so far stays in the sink.
bool BiffReader::run(TextSink *sink, VFSNode *node)
{
    SBStream_ *s = m_stream.stream();
    if (!s || !sink)
        return false;
    m_sink = sink;
    m_node = node;
    if (!m_mapper)
        m_mapper.reset(new CodePageMapper(sink));
    // Largest body length accepted for the generation. A longer one is taken as a sign that the
    // stream is not being read at a record boundary, and ends the run.
    const int limit = m_version == Biff8 ? 8224 : 2080;
    while (!s->atEnd()) {
        if (node && node->mustAbort())
            return true;
        uchar header[4];
        if (s->read(reinterpret_cast<char *>(header), 4) != 4)
            return false;
        const uint16_t type = qFromLittleEndian<quint16>(header);
        const uint16_t length = qFromLittleEndian<quint16>(header + 2);
        // A continuation belongs to the record right before it.
        if (type != Continue && m_state != NoContinuation) {
            // Dropping the unfinished string here keeps a later, unrelated Continue record from
            // being read as its rest. The test comes before the empty and unread records are
            // skipped, so these break the chain too.
            m_state = NoContinuation;
            m_pendingOpen = false;
            m_pending = StringPart();
        }
        if (length == 0)
            continue;
        if (length > limit)
            return false;
        if (!isRead(type)) {
            if (!s->seek(length, 1))
                return false;
            continue;
        }
        QByteArray body(length, '\0');
        if (s->read(body.data(), length) != length)
            return false;
        if (!handleRecord(type, body))
            return false;
    }
    return true;
}

bool BiffReader::handleRecord(uint16_t type, const QByteArray &body)
{
    // Every record is checked against the fields it must hold; a shorter one is skipped.
    const int size = body.size();
    const uchar *b = bytes(body);
    switch (type) {
    case Formula2:
    case Formula3:
    case Formula4:
        if (m_version == Biff2 || size < 14)
            break;
        // Bytes 6 to 13 hold the stored result. 0xFF in the last two marks a result that is not a
        // number: byte 6 then gives its kind, 1 for a truth value and 2 for an error, and byte 8
        // the value. A text result comes in a String record of its own.
        cellPosition(body);
        if (b[12] == 0xFF && b[13] == 0xFF) {
            if (b[6] == 1)
                writeWord(b[8] ? "TRUE" : "FALSE");
            else if (b[6] == 2)
                writeWord(errorText(b[8]));
        }
        cellSeparator();
        break;
    case FilePass:
        // The records after FilePass are encrypted, so the run ends here.
        return false;
    case Continue:
        handleContinue(body);
        break;
    case CodePage:
        if (size >= 2) {
            // The code page serves the byte strings written through m_mapper; BIFF8 strings are
            // UTF-16 and bypass it. 1200 stands for UTF-16, which does not fit byte strings, so
            // 1252 takes its place.
            uint16_t cp = u16(body, 0);
            if (cp == 0x8001 || cp == 1200)
                cp = 1252;
            else if (cp == 0x2701)
                cp = 10000;
            m_mapper->setCodePage(cp);
        }
        break;
    case MulRk: {
        if (size < 6)
            break;
        // Layout: row, first column, then 6 bytes per cell (2 of format, 4 of RK value), and the
        // last column at the end. A body of 24 bytes holds (24 - 6) / 6 = 3 cells, with values at
        // offsets 6, 12 and 18. The smaller of this and the column range is used, so a wrong range
        // cannot read past the body.
        const uint16_t first = u16(body, 2);
        const uint16_t last = u16(body, size - 2);
        const int held = (size - 6) / 6;
        const int count = last < first ? 0 : qMin(int(last) - int(first) + 1, held);
        cellPosition(body);
        for (int i = 0; i < count; ++i) {
            writeRk(u32(body, 4 + i * 6 + 2));
            cellSeparator();
        }
        break;
    }
    case RString:
    case Label:
        if (size < 6)
            break;
        cellPosition(body);
        handleString(body, 6);
        break;
    case String:
        handleString(body, 0);
        break;
    case Sst:
        handleSst(body);
        break;
    case LabelSst: {
        if (size < 10)
            break;
        cellPosition(body);
        const uint32_t index = u32(body, 6);
        // An index beyond the table gives a cell without text, but its separator is still written.
        if (index < uint32_t(m_shared.count()))
            writeUtf16(m_shared.at(int(index)));
        cellSeparator();
        break;
    }
    case Blank:
        if (size < 6)
            break;
        cellPosition(body);
        cellSeparator();
        break;
    case Number: {
        if (size < 14)
            break;
        cellPosition(body);
        double value;
        // The double starts at an unaligned offset in little-endian order, so its bits are put
        // together as an integer and copied over.
        const quint64 bits = qFromLittleEndian<quint64>(b + 6);
        std::memcpy(&value, &bits, sizeof value);
        writeNumber(value);
        cellSeparator();
        break;
    }
    case BoolErr:
        if (size < 8)
            break;
        cellPosition(body);
        // Byte 7 tells how byte 6 is meant: 7 with a nonzero byte 7 gives "#DIV/0!", while 1 with
        // a zero byte 7 gives "TRUE".
        writeWord(b[7] ? errorText(b[6]) : (b[6] ? "TRUE" : "FALSE"));
        cellSeparator();
        break;
    case Rk:
        if (size < 10)
            break;
        cellPosition(body);
        writeRk(u32(body, 6));
        cellSeparator();
        break;
    default:
        break;
    }
    return true;
}

// Writes what this record holds of a cell's string and leaves the rest to handleContinue() through
// m_state and m_cell. BIFF8 strings carry flags and may be wide; older ones are a 16-bit length
// followed by bytes in the current code page.
void BiffReader::handleString(const QByteArray &body, int at)
{
    if (m_version == Biff8) {
        StringPart part;
        if (!parseString(body, at, part))
            return;
        writeUtf16(part.utf16);
        // Only the amounts still owed are kept, as the characters are already written. Leftover
        // formatting data counts too, so that the next Continue record skips it instead of showing
        // it as text.
        if (!part.complete()) {
            m_state = CellString16;
            m_cell = StringPart();
            m_cell.missing = part.missing;
            m_cell.extra = part.extra;
        }
        if (!part.utf16.isEmpty())
            cellSeparator();
        return;
    }
    if (at + 2 > body.size())
        return;
    const uint16_t length = u16(body, at);
    at += 2;
    // A length of 300 with 252 bytes left writes 252 and leaves 48 missing. Bytes behind the
    // string, such as the formatting runs of RString, are ignored.
    const int taken = qMin(int(length), body.size() - at);
    if (taken > 0)
        m_mapper->write(body.constData() + at, taken);
    if (length > taken) {
        m_state = CellString8;
        m_cell = StringPart();
        m_cell.missing = uint32_t(length - taken);
    }
    if (taken > 0)
        cellSeparator();
}

// Carries on the string that the record before left unfinished, as m_state tells. Without such a
// string the body is ignored.
void BiffReader::handleContinue(const QByteArray &body)
{
    switch (m_state) {
    case CellString16: {
        int at = 0;
        const int before = m_cell.utf16.size();
        continueString(body, at, m_cell);
        const QByteArray chars = m_cell.utf16.mid(before);
        // Emptied after each part, so a string spread over several Continue records is not written
        // twice.
        m_cell.utf16.clear();
        writeUtf16(chars);
        if (!chars.isEmpty())
            cellSeparator();
        if (m_cell.complete())
            m_state = NoContinuation;
        break;
    }
    case CellString8: {
        // Older strings continue as bare bytes, without the flag byte that BIFF8 puts first.
        const int taken = int(qMin(uint32_t(body.size()), m_cell.missing));
        if (taken > 0) {
            m_mapper->write(body.constData(), taken);
            cellSeparator();
        }
        m_cell.missing -= uint32_t(taken);
        if (m_cell.missing == 0)
            m_state = NoContinuation;
        break;
    }
    case SharedStrings: {
        int at = 0;
        // With m_pendingOpen the string still lacks characters and is not yet in m_shared. Without
        // it the string is already stored and only its leftover formatting bytes are to be
        // skipped. Either way this comes first, since the next string starts right behind.
        if (m_pendingOpen || m_pending.extra > 0) {
            continueString(body, at, m_pending);
            if (m_pendingOpen && m_pending.missing == 0) {
                m_shared.append(m_pending.utf16);
                m_pending.utf16.clear();
                m_pendingOpen = false;
                if (m_expected > 0)
                    --m_expected;
            }
            if (!m_pending.complete())
                return; // the record is used up
        }
        parseSharedStrings(body, at);
        break;
    }
    default:
        break;
    }
}

void BiffReader::handleSst(const QByteArray &body)
{
    // Once strings are held or pending, a further table is ignored; appending it would not match
    // the indexes that LabelSst uses. The number of strings is at offset 4 and the strings start
    // at offset 8.
    if (!m_shared.isEmpty() || m_pendingOpen || body.size() < 8)
        return;
    // The count is only a loop bound: nothing is reserved from it.
    m_expected = u32(body, 4);
    if (m_expected != 0)
        parseSharedStrings(body, 8);
}

// Appends strings in file order, empty ones included, because a string's position in m_shared is
// the index LabelSst looks up. m_expected counts down once for each stored string, here or in
// handleContinue() when it was split.
void BiffReader::parseSharedStrings(const QByteArray &body, int at)
{
    while (m_expected > 0 && at < body.size()) {
        StringPart part;
        if (!parseString(body, at, part))
            break;
        if (part.missing == 0) {
            // Its characters are all here: stored now, even when its runs continue.
            m_shared.append(part.utf16);
            --m_expected;
            if (part.extra == 0)
                continue;
            part.utf16.clear();
            m_pendingOpen = false;
        } else {
            m_pendingOpen = true;
        }
        m_pending = part;
        m_state = SharedStrings;
        return;
    }
    // If the body ends exactly between two strings, the next Continue record starts with a fresh
    // string.
    m_state = m_expected > 0 ? SharedStrings : NoContinuation;
}

// Reads the 16-bit character count, the flag byte, an optional run count (0x08) and extension size
// (0x04), then the characters, wide with 0x01. For count 5, flags 0x08 and 2 runs, the header
// takes 5 bytes, the characters 5 and the runs 8. False means the header does not fit in the body;
// at is then unchanged.
bool BiffReader::parseString(const QByteArray &body, int &at, StringPart &part)
{
    const int size = body.size();
    if (at + 3 > size)
        return false;
    const uint16_t count = u16(body, at);
    const uint8_t flags = uint8_t(body.at(at + 2));
    int p = at + 3;
    uint32_t runs = 0, extension = 0;
    if (flags & 0x08) {
        if (p + 2 > size)
            return false;
        runs = u16(body, p);
        p += 2;
    }
    if (flags & 0x04) {
        if (p + 4 > size)
            return false;
        extension = u32(body, p) & 0xFFFF;
        p += 4;
    }
    part = StringPart();
    part.missing = count;
    // Four bytes per formatting run plus the extension. Both terms come from 16-bit values, so the
    // sum is at most 327675 and cannot overflow.
    part.extra = runs * 4 + extension;
    takeChars(body, p, flags & 0x01, part.utf16, part.missing);
    // The extra data lies behind the last character, so it is reached only once no character is
    // missing.
    if (part.missing == 0)
        skipExtra(body, p, part.extra);
    at = p;
    return true;
}

void BiffReader::continueString(const QByteArray &body, int &at, StringPart &part)
{
    if (part.missing > 0) {
        if (at >= body.size())
            return;
        // Characters that go on in a new record start with a fresh flag byte, so a string may
        // change between one and two bytes per character midway. When only extra data is left
        // there is no such byte, hence the test on missing.
        const bool wide = body.at(at) & 0x01;
        ++at;
        takeChars(body, at, wide, part.utf16, part.missing);
    }
    if (part.missing == 0)
        skipExtra(body, at, part.extra);
}

// Needs at least 4 bytes of body, which the callers check. m_lastColumn is the column that opened
// the row, so a lower column under the same row number, as at the start of another sheet, counts
// as a new row.
void BiffReader::cellPosition(const QByteArray &body)
{
    const uint16_t row = u16(body, 0);
    const uint16_t column = u16(body, 2);
    if (row != m_lastRow || column < m_lastColumn) {
        m_newRow = true;
        m_lastRow = row;
        m_lastColumn = column;
    }
}

void BiffReader::cellSeparator()
{
    if (m_newRow) {
        m_sink->putChar('\n');
        // Cleared at the first separator, so the following cells of the row get " | ".
        m_newRow = false;
    } else {
        m_sink->putUtf8(" | ", 3);
    }
    m_sink->separator();
}

void BiffReader::writeNumber(double value)
{
    const QByteArray text = biffNumberText(value).toUtf8();
    m_sink->putUtf8(text.constData(), text.size());
}

void BiffReader::writeWord(const char *word)
{
    m_sink->putUtf8(word, int(std::strlen(word)));
    m_sink->separator();
}

void BiffReader::writeUtf16(const QByteArray &utf16)
{
    const int n = utf16.size() / 2;
    if (n == 0)
        return;
    // The bytes are little-endian while the sink takes units in host order, so each one is
    // converted.
    QVector<ushort> units(n);
    for (int i = 0; i < n; ++i)
        units[i] = qFromLittleEndian<quint16>(bytes(utf16) + 2 * i);
    m_sink->putUtf16(units.constData(), n);
}

// RK packs a number into 32 bits. Bit 1 set means a signed 30-bit integer above the two flag bits,
// bit 0 a division by 100. 0x134A is 1234 and written without decimals; 0x134B is the same integer
// divided, "12.34".
void BiffReader::writeRk(uint32_t rk)
{
    if (rk & 0x02) {
        const int32_t value = int32_t(rk) >> 2;
        if (rk & 0x01) {
            writeNumber(value / 100.0);
        } else {
            const QByteArray text = QByteArray::number(value);
            m_sink->putUtf8(text.constData(), text.size());
        }
        return;
    }
    // Otherwise the upper 30 bits are the top of a double whose other 34 bits are zero: 0x3FF00000
    // gives 1.0, written "1.00", and 0x3FF00001 gives "0.01".
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (rk & 0x01)
        value /= 100.0;
    writeNumber(value);
}

// Returns 2 when the stream does not start with a usable Bof record, and 0 otherwise. The result
// of run() is not passed on, so a document that breaks off midway also gives 0, with the text up
// to that point.
int XlsTextProvider::writeText(TextSink *sink, VFSNode *node)
{
    if (m_workbook.isNull() || !sink)
        return 0;
    BiffReader reader(m_workbook);
    if (!reader.open())
        return 2;
    reader.run(sink, node);
    return 0;
}
