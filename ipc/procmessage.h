#pragma once
// The numbered message that travels between the search program and the agent, and
// the request and reply frames that carry it. Frames are data-stream encodings,
// big-endian, one pipe message each.

#include "core/cptr.h"
#include "core/metatypes.h"

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>
#include <QString>

namespace snd {

// Every frame and payload is written and read in this stream version, so the bytes
// do not depend on the Qt in use.
constexpr int kStreamVersion = QDataStream::Qt_4_0;

class ProcMessage
{
public:
    explicit ProcMessage(qint32 number = 0) : m_number(number) {}

    qint32 number() const { return m_number; }
    void setNumber(qint32 number) { m_number = number; }
    const QByteArray &payload() const { return m_payload; }
    QByteArray &payload() { return m_payload; }
    void setPayload(const QByteArray &payload) { m_payload = payload; }

private:
    qint32 m_number;
    QByteArray m_payload;
};

// The answer a receiver fills in for a request that asks for one.
using ProcReturnMessage = ProcMessage;

// Stream form: version byte 0 (not checked on reading), number, payload. Reading a
// stream already at its end leaves the message as it was.
QDataStream &operator<<(QDataStream &s, const ProcMessage &m);
QDataStream &operator>>(QDataStream &s, ProcMessage &m);

// The holders the transport's signals carry. Not a const holder: handlers of a request
// that wants an answer fill the return message in place.
using ProcMessageCPtr = trx::SharedHolder<ProcMessage>;
using ProcReturnMessageCPtr = ProcMessageCPtr;

// Reply status of a request that could not be decoded.
constexpr quint16 kStatusUndecodable = 0xFFFF;

// Request frame: length (frame size - 2, low 16 bits), reply-wanted, version 0,
// number, payload.
QByteArray encodeRequest(const ProcMessage &message, bool replyWanted);

// Reply frame: length, status, the error text when status != 0, has-return, then the
// return message's stream form when one is given.
QByteArray encodeReply(quint16 status, const QString &error, const ProcMessage *returned);

// A request frame as the receiver sees it.
struct DecodedRequest
{
    bool ok = false;
    QString error; // the text to answer with when not ok
    bool replyWanted = false;
    ProcMessage message;
};
// Only a frame that holds every field whole is ok; a short one is answered with
// "Unknown error (1)" (under 2 bytes), "Unknown error (2)" (only the length) or
// "Unknown error (3)" (cut inside the fields).
DecodedRequest decodeRequest(const QByteArray &frame);

// A reply frame as the sender sees it.
struct DecodedReply
{
    bool ok = false;
    QString error;          // "Input stream is empty", or the receiver's error text
    bool hasReturn = false; // a whole return message was read into returned
    ProcMessage returned;
};
DecodedReply decodeReply(const QByteArray &frame);

// Registers "snd::ProcMessage", "snd::ProcMessageCPtr" and "snd::ProcReturnMessageCPtr",
// each also without its namespace.
bool registerProcMessageTypes();

} // namespace snd

Q_DECLARE_METATYPE(snd::ProcMessage)
Q_DECLARE_METATYPE(snd::ProcMessageCPtr)

namespace {
[[maybe_unused]] const bool kProcMessageTypesRegistered = snd::registerProcMessageTypes();
}
