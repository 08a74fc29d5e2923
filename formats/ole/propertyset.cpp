// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/propertyset.h"

#include "formats/ole/codepages.h"

#include <QDateTime>
#include <QLocale>
#include <QTextCodec>
#include <QTime>

#include <cstring>

namespace {

// Parses a property set and prints its known properties as lines. The PropertySetReader
// constructor reads the byte-order mark, then parse reads the header, the section list and each
// section's property list, and finally seeks to every value. All numbers pass through readInt,
// which applies the byte order and sets m_error when bytes are missing; nothing clears that flag
// again, so a check after several reads covers them all. SummaryInfoTextProvider drives the reader
// and lets lineOf choose and format what is shown.
const qint64 kMsPerDay = 86400000;
// Milliseconds between the epochs of Windows file time and Unix time: 134774 days of 86400000 ms.
const qint64 kFileTimeEpochMs = Q_INT64_C(11644473600000);
const uint32_t kEditTime = 10;
// Bound for a stream that cannot tell its size.
const qint64 kUnknownSizeLimit = 16 * 1024 * 1024;

// A duration that may exceed a day: hours, minutes and seconds, hours unbounded.
QString durationText(qint64 ms)
{
    // 90061000 ms are 90061 seconds and give "25:01:01"; the hours are not reduced to days.
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The East Asian pages, which no single-byte table holds.
QTextCodec *multiByteCodec(int codePage)
{
    if (codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950)
        return nullptr;
    return QTextCodec::codecForName("windows-" + QByteArray::number(codePage));
}

} // namespace

QString decodePropertyText(const QByteArray &raw, int codePage)
{
    const int zero = raw.indexOf('\0');
    const QByteArray bytes = zero < 0 ? raw : raw.left(zero);
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    // The Windows pages go straight to Qt's codecs; should Qt lack one, the bytes are read as
    // UTF-8.
    if (codePage >= 1250 && codePage <= 1258) {
        if (QTextCodec *codec = QTextCodec::codecForName("windows-" + QByteArray::number(codePage)))
            return codec->toUnicode(bytes);
        return QString::fromUtf8(bytes);
    }
    // Other pages: the single-byte tables first, then the multi-byte codecs.
    CodePageRegistry *registry = CodePageRegistry::acquire();
    // The registry is asked by a name such as "cp-437".
    const CodePageLookup found = registry->lookup(("cp-" + QByteArray::number(codePage)).constData());
    QString text;
    // The branches set this flag instead of returning, so that release below runs on every path,
    // and only after the last use of found.table.
    bool decoded = true;
    if (found.kind == CodePageLookup::Table) {
        text.reserve(bytes.size());
        for (char c : bytes) {
            const uchar b = uchar(c);
            // The table covers only the upper half: byte 0x80 is entry 0 and 0xFF is entry 127. No
            // zero byte gets this far, so a zero cp can only be an empty table entry, shown as the
            // replacement character.
            const uint32_t cp = b < 0x80 ? b : found.table[b - 0x80];
            text.append(cp ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1)
                           : QString(QChar(QChar::ReplacementCharacter)));
        }
    } else if (found.kind == CodePageLookup::Identity) {
        text = QString::fromLatin1(bytes);
    } else if (QTextCodec *codec = multiByteCodec(codePage)) {
        text = codec->toUnicode(bytes);
    } else {
        decoded = false;
    }
    CodePageRegistry::release();
    return decoded ? text : QString::fromUtf8(bytes);
}

PropertySetReader::PropertySetReader(const SBStreamHolder &stream) : m_stream(stream)
{
    // m_error starts as true and only a recognised mark clears it. A missing stream, a short read
    // or another mark therefore makes parse fail at once.
    uchar order[2];
    if (m_stream.isNull() || m_stream->read(reinterpret_cast<char *>(order), 2) != 2)
        return;
    if (order[0] == 0xFE && order[1] == 0xFF)
        m_error = false;
    else if (order[0] == 0xFF && order[1] == 0xFE)
        m_error = false, m_bigEndian = true;
}

bool PropertySetReader::readBytes(char *buffer, qint64 n)
{
    if (n <= 0)
        return true;
    const qint64 got = m_stream->read(buffer, n);
    if (got == n)
        return true;
    // A failed read with a negative result counts as 0 bytes. With n = 4 and got = 1, bytes 1 to 3
    // become zero, so callers never see uninitialised memory.
    std::memset(buffer + qMax<qint64>(got, 0), 0, size_t(n - qMax<qint64>(got, 0)));
    m_error = true;
    return false;
}

bool PropertySetReader::seekTo(qint64 offset)
{
    return m_stream->seek(offset, 0);
}

qint64 PropertySetReader::bytesLeft()
{
    const qint64 size = m_stream->size();
    if (size < 0)
        return kUnknownSizeLimit;
    // A position past the end gives 0, not a negative number that would turn huge in the unsigned
    // comparisons of the callers.
    return qMax<qint64>(0, size - m_stream->pos());
}

uint64_t PropertySetReader::readInt(int width)
{
    uchar b[8] = {};
    if (m_stream.isNull() || width < 1 || width > 8) {
        m_error = true;
        return 0;
    }
    readBytes(reinterpret_cast<char *>(b), width);
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        // Takes the most significant byte first. The bytes 34 12 give 0x1234 in little-endian
        // order (index 1, then 0) and 0x3412 in big-endian order.
        const int at = m_bigEndian ? i : width - 1 - i;
        value = (value << 8) | b[at];
    }
    return value;
}

bool PropertySetReader::parse(QList<PropertySetSection> &sections)
{
    sections.clear();
    if (m_error)
        return false;
    if (readInt(2) != 0)
        return false;
    readInt(4); // system identifier
    char clsid[16];
    readBytes(clsid, 16);
    const uint64_t count = readInt(4);
    // A section entry takes 20 bytes, 16 of format id and 4 of offset. With 100 bytes left at most
    // 5 sections are accepted, which bounds the list before it is built.
    if (m_error || count > uint64_t(bytesLeft() / 20))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        PropertySetSection section;
        section.formatId.resize(16);
        readBytes(section.formatId.data(), 16);
        section.offset = uint32_t(readInt(4));
        sections.append(section);
    }
    if (m_error)
        return false;
    for (PropertySetSection &section : sections) {
        // Section offsets count from the start of the stream, property offsets from the start of
        // their section.
        if (!seekTo(section.offset))
            return false;
        section.size = uint32_t(readInt(4));
        section.count = uint32_t(readInt(4));
        // The same bound for the property list, whose entries take 8 bytes each.
        if (m_error || section.count > uint64_t(bytesLeft() / 8))
            return false;
        for (uint32_t i = 0; i < section.count; ++i) {
            PropertySetProperty property;
            property.identifier = uint32_t(readInt(4));
            property.offset = uint32_t(readInt(4));
            section.properties.append(property);
        }
        if (m_error)
            return false;

        // Property 1 holds the code page and is looked up before any value is read, because 8-bit
        // strings need it wherever it stands in the list. Without it they are taken as UTF-8.
        int codePage = 65001;
        for (const PropertySetProperty &property : section.properties) {
            if (property.identifier != 1)
                continue;
            if (!seekTo(qint64(section.offset) + property.offset))
                return false;
            const uint64_t type = readInt(4);
            // The 16-bit form is read unsigned: E9 FD in little-endian order is 65001, not a
            // negative number.
            if (type == 2)
                codePage = int(readInt(2));
            else if (type == 3)
                codePage = int(uint32_t(readInt(4)));
            break;
        }
        // Each value has its own seek, so readValue need not leave the stream at any particular
        // place. An error while reading a value does not end this loop; the checks of a following
        // section would see it.
        for (PropertySetProperty &property : section.properties) {
            if (!seekTo(qint64(section.offset) + property.offset))
                return false;
            property.value = readValue(property.identifier, codePage);
        }
    }
    return true;
}

QVariant PropertySetReader::readValue(uint32_t identifier, int codePage)
{
    const uint64_t type = readInt(4);
    switch (type) {
    case 2:
        return QVariant(int(readInt(2)));
    case 3:
        return QVariant(uint(readInt(4)));
    case 4:
    case 5:
        return QVariant(0);
    case 11:
        return QVariant(readInt(4) != 0);
    case 20:
        return QVariant(qulonglong(readInt(8)));
    case 30: {
        const uint64_t n = readInt(4);
        // The length comes from the file, so it is cut to the bytes that are left before the
        // buffer is allocated. The part that is there is still decoded, and the error flag records
        // the cut.
        const qint64 take = qint64(qMin<uint64_t>(n, uint64_t(bytesLeft())));
        QByteArray raw(int(take), '\0');
        readBytes(raw.data(), take);
        if (uint64_t(take) < n)
            m_error = true;
        return QVariant(decodePropertyText(raw, codePage));
    }
    case 31: {
        const uint64_t n = readInt(4);
        // The count is in 16-bit units, hence half the bytes left. The loop also ends at the first
        // zero unit.
        const qint64 take = qint64(qMin<uint64_t>(n, uint64_t(bytesLeft() / 2)));
        QString text;
        for (qint64 i = 0; i < take; ++i) {
            const ushort unit = ushort(readInt(2));
            if (unit == 0)
                break;
            text.append(QChar(unit));
        }
        return QVariant(text);
    }
    case 64: {
        // File times count steps of 100 nanoseconds, 10000 to the millisecond.
        const qint64 ms = qint64(readInt(8) / 10000);
        // An edit time is a duration, also when it lasts a day or more.
        if (identifier == kEditTime && ms >= kMsPerDay)
            return QVariant(durationText(ms));
        // A value of a day or more is a point in time and is moved to the Unix epoch. A smaller
        // one is a time of day or short duration: 3723000 ms gives 01:02:03, and it fits the int
        // of addMSecs.
        if (ms > kMsPerDay - 1)
            return QVariant(QDateTime::fromMSecsSinceEpoch(ms - kFileTimeEpochMs, Qt::LocalTime));
        return QVariant(QTime(0, 0).addMSecs(int(ms)));
    }
    case 71: {
        const uint64_t n = readInt(4);
        m_stream->seek(qint64(qMin<uint64_t>(n, uint64_t(bytesLeft()))), 1);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

const char *PropertySetReader::propertyName(uint32_t identifier)
{
    // The index is the property identifier, so the order of the names must not change.
    static const char *const names[] = {
        "Dictionary", "Codepage",          "Title",        "Subject",          "Author",
        "Keywords",   "Comments",          "Template",     "Last Saved By",    "Revision Number",
        "Edit Time",  "Date Last Printed", "Date Created", "Date Last Saved",  "Page Count",
        "Word Count", "Character Count",   "Thumbnail",    "Application Name",
    };
    if (identifier < sizeof names / sizeof names[0])
        return names[identifier];
    if (identifier == 0x80000002u)
        return "Security";
    return nullptr;
}

QByteArray PropertySetReader::lineOf(const PropertySetProperty &property)
{
    // Seen as signed, identifiers from 0x80000000 up are negative and drop out with 0 and 1, the
    // dictionary and the code page. 17, the thumbnail, has no text to show.
    const int32_t id = int32_t(property.identifier);
    const char *name = propertyName(property.identifier);
    if (id <= 1 || id == 17 || !name)
        return QByteArray();
    QString value;
    switch (property.value.userType()) {
    case QMetaType::QDateTime:
        value = QLocale::system().toString(property.value.toDateTime(), QLocale::ShortFormat);
        break;
    case QMetaType::QTime:
        value = property.value.toTime().toString(QStringLiteral("hh:mm:ss"));
        break;
    default:
        // A value of a type that readValue does not know is an invalid variant and gives an empty
        // string, so its line holds only the name and the colon.
        value = property.value.toString();
        break;
    }
    QByteArray line = QByteArray(name) + ": " + value.toUtf8() + "\n";
    const int zero = line.indexOf('\0');
    return zero < 0 ? line : line.left(zero);
}

int SummaryInfoTextProvider::writeText(TextSink *sink, VFSNode *)
{
    if (m_summary.isNull() || !sink)
        return 0;
    PropertySetReader reader(m_summary);
    QList<PropertySetSection> sections;
    if (!reader.parse(sections))
        return 0;
    for (const PropertySetSection &section : sections) {
        for (const PropertySetProperty &property : section.properties) {
            const QByteArray line = PropertySetReader::lineOf(property);
            if (line.isEmpty())
                continue;
            sink->putUtf8(line.constData(), line.size());
            sink->separator();
        }
    }
    return 0;
}
