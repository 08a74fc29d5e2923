// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/ppttext.h"

#include "vfs/vfsplugin.h"

#include <QtEndian>

namespace {

// Walks the records of a presentation stream and writes the text ones to the sink. Each record is
// an eight-byte header, with flags, type and length, followed by its data. run and its two writers
// share the stream position, so a writer must consume exactly the record's length or the next
// header is read from the wrong place.
const quint16 kSkippedContainer = 0x0428;
const quint16 kTextChars = 0x0FA0;
const quint16 kTextBytes = 0x0FA8;
const int kPiece = 1024;

} // namespace

bool PptReader::run(TextSink *sink, VFSNode *node)
{
    SBStream_ *s = m_stream.stream();
    if (!s || !sink)
        return false;
    if (s->atEnd())
        return true;
    while (!(node && node->mustAbort())) {
        uchar header[8];
        if (s->read(reinterpret_cast<char *>(header), 8) != 8)
            return false;
        // The low four bits of the first byte, all set, mark a container: 0F 00 E8 03 is a
        // container of type 0x03E8.
        const bool container = (header[0] & 0x0F) == 0x0F;
        const quint16 type = qFromLittleEndian<quint16>(header + 2);
        const quint32 length = qFromLittleEndian<quint32>(header + 4);
        // Nesting is not tracked: a container's length is ignored and its children are read as if
        // they stood at the top level. Only kSkippedContainer is jumped over whole, by the seek
        // below.
        if (type != kSkippedContainer && container) {
            // Entered: the next header is its first child.
        } else if (type == kTextChars && !container) {
            if (!writeChars(sink, length))
                return false;
            sink->putChar('\n');
        } else if (type == kTextBytes && !container) {
            if (!writeBytes(sink, length))
                return false;
            sink->putChar('\n');
        } else if (!s->seek(qint64(length), 1)) {
            return false;
        }
        // Tested after each whole record, so a stream ending on a record boundary gives true and a
        // cut header gives false.
        if (s->atEnd())
            break;
    }
    return true;
}

bool PptReader::writeChars(TextSink *sink, quint32 length)
{
    char buffer[kPiece];
    ushort units[kPiece / 2];
    while (length > 0) {
        // kPiece is even, so no 16-bit unit is split between pieces: 2049 bytes come as 1024, 1024
        // and 1, and the last gives no unit.
        const int want = int(qMin<quint32>(length, kPiece));
        if (m_stream->read(buffer, want) != want)
            return false;
        length -= quint32(want);
        // An odd last byte of a piece is dropped.
        const int n = want / 2;
        for (int i = 0; i < n; ++i) {
            const ushort u = qFromLittleEndian<quint16>(buffer + 2 * i);
            // A vertical tab, the break inside a paragraph, becomes a line feed.
            units[i] = u == 0x000B ? 0x000A : u;
        }
        if (n > 0)
            sink->putUtf16(units, n);
    }
    return true;
}

bool PptReader::writeBytes(TextSink *sink, quint32 length)
{
    char buffer[kPiece];
    while (length > 0) {
        const int want = int(qMin<quint32>(length, kPiece));
        if (m_stream->read(buffer, want) != want)
            return false;
        length -= quint32(want);
        for (int i = 0; i < want; ++i) {
            const uchar c = uchar(buffer[i]);
            if (c < 127)
                sink->putChar(c == 13 ? 10 : c);
        }
    }
    return true;
}

int PptTextProvider::writeText(TextSink *sink, VFSNode *node)
{
    if (m_document.isNull())
        return 0;
    PptReader(m_document).run(sink, node);
    return 0;
}
