/*
 * Finds the messages of a mailbox and cuts out their bytes. scanMessages walks the device once and
 * gives spans; readHeader and readMessage then seek to one span and read it. Both drop the
 * envelope line, but only readHeader converts line ends, while readMessage returns the bytes as
 * stored. Status and Message-Id helpers turn header values into a flag and a comparable key.
 */
#include "mail/thunderbird/mbox.h"

#include <QIODevice>

namespace mbox {

QVector<Span> scanMessages(QIODevice &device, const std::function<bool()> &stop)
{
    static const char from[] = "From ";
    QVector<qint64> starts;
    if (!device.seek(0))
        return {};
    qint64 pos = 0;
    bool lineStart = true;
    int matched = 0;
    char block[BlockSize];
    for (;;) {
        if (stop && stop())
            break;
        const qint64 n = device.read(block, BlockSize);
        if (n <= 0)
            break;
        for (qint64 i = 0; i < n; ++i, ++pos) {
            const char b = block[i];
            // matched and lineStart outlive the block, so a "From " split between two reads is
            // still found. Its fifth character sits at pos, hence the start at pos - 4.
            if ((matched > 0 || lineStart) && b == from[matched]) {
                if (++matched == 5) {
                    starts.append(pos - 4);
                    matched = 0;
                }
            } else {
                matched = 0;
            }
            lineStart = b == '\n';
        }
    }
    QVector<Span> spans;
    spans.reserve(starts.size());
    for (int i = 0; i < starts.size(); ++i) {
        // pos now counts the bytes scanned: starts 0 and 120 with pos 300 give lengths 120 and
        // 180. After a stop the last span ends where the scan did.
        const qint64 end = i + 1 < starts.size() ? starts[i + 1] : pos;
        spans.append({starts[i], end - starts[i]});
    }
    return spans;
}

QByteArray normaliseLineEnds(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 32 + 2);
    const int n = bytes.size();
    for (int i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < n && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

QByteArray readSpan(QIODevice &device, const Span &span, qint64 limit)
{
    if (span.length <= 0 || !device.seek(span.offset))
        return {};
    return device.read(qMin(span.length, limit));
}

QByteArray withoutEnvelope(const QByteArray &bytes)
{
    if (!bytes.startsWith("From "))
        return bytes;
    int eol = 0;
    while (eol < bytes.size() && bytes[eol] != '\n' && bytes[eol] != '\r')
        ++eol;
    if (eol + 1 < bytes.size() && bytes[eol] == '\r' && bytes[eol + 1] == '\n')
        ++eol;
    // Without a line end eol equals the size, and the result is empty.
    return bytes.mid(eol + 1);
}

} // namespace

QByteArray readMessage(QIODevice &device, const Span &span, qint64 limit)
{
    return withoutEnvelope(readSpan(device, span, limit));
}

QByteArray readHeader(QIODevice &device, const Span &span)
{
    QByteArray bytes = normaliseLineEnds(withoutEnvelope(readSpan(device, span, MaxHeaderBytes)));
    // A blank line at once means no header fields; the search below would run on into the body.
    if (bytes.startsWith("\r\n"))
        return QByteArray("\r\n");
    const int end = bytes.indexOf("\r\n\r\n");
    if (end >= 0)
        bytes.truncate(end + 4);
    return bytes;
}

bool isDeletedStatus(const QByteArray &status)
{
    bool ok = false;
    // "0009" has the flag set, "0001" does not; text that is not hexadecimal counts as not
    // deleted.
    const uint value = status.trimmed().toUInt(&ok, 16);
    return ok && (value & 0x0008u) != 0;
}

QByteArray normaliseMessageId(const QByteArray &value)
{
    QByteArray id = value.simplified();
    if (id.startsWith('<'))
        id.remove(0, 1);
    if (id.endsWith('>'))
        id.chop(1);
    id = id.trimmed();
    if (id.isEmpty())
        return {};
    return '<' + id + '>';
}

} // namespace mbox
