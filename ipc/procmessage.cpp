/*
 * Turns numbered messages into byte frames and back, for requests and for replies. The encoders
 * write a zero length, stream the fields after it and patch the length in at the end. The decoders
 * read the fields in that same order and check the stream status before they hand out a message. A
 * request passes through encodeRequest and decodeRequest, its answer through encodeReply and
 * decodeReply, so a change of field order or width must be made in both halves of a pair.
 */
#include "ipc/procmessage.h"

#include <QIODevice>

namespace snd {

namespace {

// Writes the length field last: a placeholder first, then frame size - 2 over it.
void patchLength(QByteArray *frame)
{
    // A request with a 3-byte payload takes 2 + 2 + 1 + 4 + 4 + 3 = 16 bytes, so 14 is stored as
    // 00 0E. The field wraps for long frames: 65538 bytes give 0.
    const quint16 length = quint16((frame->size() - 2) & 0xFFFF);
    (*frame)[0] = char(length >> 8);
    (*frame)[1] = char(length & 0xFF);
}

} // namespace

QDataStream &operator<<(QDataStream &s, const ProcMessage &m)
{
    s << quint8(0) << m.number() << m.payload();
    return s;
}

QDataStream &operator>>(QDataStream &s, ProcMessage &m)
{
    if (s.atEnd())
        return s;
    quint8 version = 0;
    qint32 number = 0;
    QByteArray payload;
    s >> version >> number >> payload;
    // The message changes only after all three fields were read; a cut one leaves it alone and the
    // error in the stream's status.
    if (s.status() == QDataStream::Ok) {
        m.setNumber(number);
        m.setPayload(payload);
    }
    return s;
}

QByteArray encodeRequest(const ProcMessage &message, bool replyWanted)
{
    QByteArray frame;
    {
        QDataStream s(&frame, QIODevice::WriteOnly);
        s.setVersion(kStreamVersion);
        s << quint16(0) << quint16(replyWanted ? 1 : 0) << message;
    }
    patchLength(&frame);
    return frame;
}

QByteArray encodeReply(quint16 status, const QString &error, const ProcMessage *returned)
{
    QByteArray frame;
    {
        QDataStream s(&frame, QIODevice::WriteOnly);
        s.setVersion(kStreamVersion);
        s << quint16(0) << status;
        if (status != 0)
            s << error;
        s << quint16(returned ? 1 : 0);
        if (returned)
            s << *returned;
    }
    patchLength(&frame);
    return frame;
}

DecodedRequest decodeRequest(const QByteArray &frame)
{
    DecodedRequest r;
    if (frame.size() < 2) {
        r.error = QStringLiteral("Unknown error (1)");
        return r;
    }
    if (frame.size() == 2) {
        r.error = QStringLiteral("Unknown error (2)");
        return r;
    }
    // The length field is not trusted; the message boundary is the frame's end.
    QDataStream s(frame);
    s.setVersion(kStreamVersion);
    quint16 length = 0;
    quint16 replyWanted = 0;
    quint8 version = 0;
    qint32 number = 0;
    QByteArray payload;
    // The fields are read one by one because operator>> returns quietly at the end of a stream. A
    // 4-byte frame would then keep status Ok and pass as message number 0; here the version read
    // fails.
    s >> length >> replyWanted >> version >> number >> payload;
    if (s.status() != QDataStream::Ok) {
        r.error = QStringLiteral("Unknown error (3)");
        return r;
    }
    r.ok = true;
    r.replyWanted = replyWanted != 0;
    r.message.setNumber(number);
    r.message.setPayload(payload);
    return r;
}

DecodedReply decodeReply(const QByteArray &frame)
{
    DecodedReply r;
    const QString empty = QStringLiteral("Input stream is empty");
    if (frame.size() <= 2) {
        r.error = empty;
        return r;
    }
    QDataStream s(frame);
    s.setVersion(kStreamVersion);
    quint16 length = 0;
    quint16 status = 0;
    s >> length >> status;
    if (s.status() != QDataStream::Ok) {
        r.error = empty;
        return r;
    }
    // A non-zero status ends the decoding with ok still false, so the has-return field that
    // encodeReply writes after the text is not read.
    if (status != 0) {
        QString text;
        s >> text;
        r.error = s.status() == QDataStream::Ok ? text : empty;
        return r;
    }
    quint16 hasReturn = 0;
    s >> hasReturn;
    if (s.status() != QDataStream::Ok) {
        r.error = empty;
        return r;
    }
    if (hasReturn != 0) {
        quint8 version = 0;
        qint32 number = 0;
        QByteArray payload;
        s >> version >> number >> payload;
        // A cut return message is a failed reply, not an empty answer.
        if (s.status() != QDataStream::Ok) {
            r.error = empty;
            return r;
        }
        r.hasReturn = true;
        r.returned.setNumber(number);
        r.returned.setPayload(payload);
    }
    r.ok = true;
    return r;
}

bool registerProcMessageTypes()
{
    trx::registerType<ProcMessage>("snd::ProcMessage");
    trx::registerType<ProcMessageCPtr>("snd::ProcMessageCPtr");
    // An alias of the holder registered above, but Qt looks up queued signal arguments by the name
    // written in the signal.
    trx::registerType<ProcMessageCPtr>("snd::ProcReturnMessageCPtr");
    return true;
}

} // namespace snd
