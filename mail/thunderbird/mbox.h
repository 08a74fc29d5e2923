#pragma once
// Mailbox files in mbox form, read as bytes: where each message starts, its header, its
// whole text with CR LF line ends. Offsets are 64-bit and only one message is held at a
// time, so mailboxes of any size are walked in bounded memory.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>

class QIODevice;

namespace mbox {

// The mailbox is scanned in blocks of this size.
constexpr qint64 BlockSize = 10000;
// A header is looked for within this many bytes of a message's start.
constexpr qint64 MaxHeaderBytes = qint64(1) << 20;
// A message is read up to this many bytes; the rest of a larger one is left out.
constexpr qint64 MaxMessageBytes = qint64(256) << 20;

struct Span
{
    qint64 offset = 0;
    qint64 length = 0;
};

// The messages of the device: every "From " at the start of the file or right after a line
// feed begins one, which runs to the next or to the end. Bytes before the first belong to
// none. stop, when given, is asked before each block; a yes ends the scan there.
QVector<Span> scanMessages(QIODevice &device, const std::function<bool()> &stop = {});

// Every line end (CR LF, lone LF, lone CR) as CR LF, on the bytes.
QByteArray normaliseLineEnds(const QByteArray &bytes);

// The message's bytes without the envelope "From " line; at most limit bytes are read.
QByteArray readMessage(QIODevice &device, const Span &span, qint64 limit = MaxMessageBytes);
// Only the header part of the message (up to and with its blank line), without the
// envelope line, with CR LF line ends.
QByteArray readHeader(QIODevice &device, const Span &span);

// True when the "X-Mozilla-Status" value marks the message as deleted (flag 0x0008).
bool isDeletedStatus(const QByteArray &status);

// A Message-Id value in one form: trimmed, in angle brackets; empty stays empty.
QByteArray normaliseMessageId(const QByteArray &value);

} // namespace mbox
