/*
 * Carries requests over a pipe and brings one reply back for each. On the sending side both send()
 * overloads end in sendFrame, which connects if needed, writes the encoded frame, then reads and
 * decodes the reply; m_connected and m_lastError hold the outcome between calls. On the receiving
 * side tryRun loops over clients and their frames, while handleFrame decodes a frame, emits the
 * matching signal and writes the reply. Stopping the pipe is what ends the receiver's waits, so it
 * has to come before waiting for the thread.
 */
#include "ipc/transport.h"

#include "core/exceptions.h"

namespace snd {

namespace {
// Every connect waits this long for a busy pipe.
constexpr int kConnectWaitMs = 1000;
} // namespace

// ---------------------------------------------------------------- sender

SenderProcMessage::SenderProcMessage(QObject *parent) : QObject(parent) {}

SenderProcMessage::~SenderProcMessage()
{
    // This is the class's own disconnect(), which closes the pipe; it hides QObject's function of
    // that name, as connect() does.
    disconnect();
}

void SenderProcMessage::connect(int waitMs)
{
    m_lastError.clear();
    // An existing connection is taken at its word here; a peer that has gone shows up at the next
    // write or read.
    if (m_connected)
        return;
    if (m_connectionId.isEmpty())
        except::raiseKX(QStringLiteral("Is not determined connection identifier"),
                        QStringLiteral("snd::SenderProcMessage::connect"), 0);
    unsigned err = 0;
    m_connected = m_pipe.connect(m_connectionId, waitMs, &err);
    if (!m_connected)
        m_lastError = QStringLiteral("Connect failed");
}

bool SenderProcMessage::send(const ProcMessage &message, int responseMs)
{
    return sendFrame(message, nullptr, responseMs);
}

bool SenderProcMessage::send(const ProcMessage &message, ProcReturnMessage &returned, int responseMs)
{
    return sendFrame(message, &returned, responseMs);
}

void SenderProcMessage::disconnect()
{
    m_pipe.close();
    m_lastError.clear();
    m_connected = false;
}

bool SenderProcMessage::writeFrame(const QByteArray &frame, int responseMs)
{
    return m_pipe.write(frame, responseMs);
}

// A non-null returned both sets the reply-wanted field and receives the answer. responseMs is
// passed to each write and to the read separately, not as one budget: with 500, the waits asked
// for can add up to 1000 + 500 + 1000 + 500 + 500 = 3500 ms.
bool SenderProcMessage::sendFrame(const ProcMessage &message, ProcReturnMessage *returned, int responseMs)
{
    if (!m_connected) {
        connect(kConnectWaitMs);
        if (!m_connected) {
            m_lastError = QStringLiteral("Repeat connect failed (1)");
            return false;
        }
    }
    m_lastError.clear();
    const QByteArray frame = encodeRequest(message, returned != nullptr);

    if (!writeFrame(frame, responseMs)) {
        // The peer may have restarted: one fresh connection, one more try.
        m_pipe.close();
        m_lastError.clear();
        m_connected = false;
        connect(kConnectWaitMs);
        if (!m_connected) {
            m_lastError = QStringLiteral("Repeat connect failed (2)");
            return false;
        }
        if (!writeFrame(frame, responseMs)) {
            // disconnect() clears m_lastError, so the text must be set after it, here and in the
            // read failures below.
            disconnect();
            m_lastError = QStringLiteral("WriteFile failed");
            return false;
        }
    }

    // The reply is read whole, however long. After a failed or late read the connection
    // is dropped, so a reply that comes later is never taken for the next request's.
    QByteArray reply;
    // Unlike a failed write, a failed read is not tried again: the receiver may already have acted
    // on the request, and a second copy would be handled twice.
    switch (m_pipe.read(&reply, responseMs)) {
    case plat::PipeClient::Read::Message:
        break;
    case plat::PipeClient::Read::Timeout:
        disconnect();
        m_lastError = QStringLiteral("Response timeout");
        return false;
    case plat::PipeClient::Read::Closed:
    case plat::PipeClient::Read::Failed:
        disconnect();
        m_lastError = QStringLiteral("ReadFile failed");
        return false;
    }

    DecodedReply decoded = decodeReply(reply);
    // The connection stays open here, because a whole reply was read and the next request starts
    // with nothing left over from this one.
    if (!decoded.ok) {
        m_lastError = decoded.error;
        return false;
    }
    if (decoded.hasReturn && returned)
        *returned = decoded.returned;
    return true;
}

// ---------------------------------------------------------------- receiver

ReceiverProcMessage::ReceiverProcMessage(const QString &connectionId, QObject *parent)
    : trdexcept::ThreadExcept(parent), m_connectionId(connectionId), m_pipe(new plat::PipeServer)
{
    // A failure is only noted here; tryRun raises it once the thread runs.
    m_created = m_pipe->create(connectionId);
}

ReceiverProcMessage::~ReceiverProcMessage()
{
    // The order matters: stop() ends a wait in accept or read, wait() lets tryRun return, and only
    // then is the pipe closed, so the thread does not lose it in mid-use. A thread can't wait for
    // itself, hence the check.
    m_pipe->stop();
    if (QThread::currentThread() != this)
        wait();
    m_pipe->close();
}

void ReceiverProcMessage::threadStop(trdexcept::ThreadExcept *failed)
{
    (void)failed;
    m_pipe->stop();
}

void ReceiverProcMessage::tryRun()
{
    if (!m_created)
        except::raiseKX(QStringLiteral("ConnectNamedPipe failed"),
                        QStringLiteral("snd::ReceiverProcMessage::tryRun"), 0);
    QByteArray frame;
    for (;;) {
        switch (m_pipe->accept()) {
        case plat::PipeServer::Wait::Stopped:
            return;
        case plat::PipeServer::Wait::Failed:
            // A client that vanished or a passing shortage of descriptors: keep serving.
            QThread::msleep(50);
            continue;
        case plat::PipeServer::Wait::Client:
            break;
        }
        bool serving = true;
        while (serving) {
            switch (m_pipe->read(&frame)) {
            case plat::PipeServer::Read::Stopped:
                return;
            case plat::PipeServer::Read::Message:
                // False means the reply was not written whole, and the client is then dropped like
                // one that disconnected.
                serving = handleFrame(frame);
                break;
            case plat::PipeServer::Read::Disconnected:
            case plat::PipeServer::Read::TooLong:
            case plat::PipeServer::Read::Failed:
                serving = false;
                break;
            }
        }
        // Also reached when this side gives the client up, after a frame that was too long or a
        // failed write. A stop returns above without emitting clientClosed.
        m_pipe->disconnectClient();
        emit clientClosed();
    }
}

bool ReceiverProcMessage::handleFrame(const QByteArray &frame)
{
    // Decoded whole before any answer, so a cut frame is never acknowledged.
    DecodedRequest request = decodeRequest(frame);
    if (!request.ok)
        return m_pipe->write(encodeReply(kStatusUndecodable, request.error, nullptr));

    if (request.replyWanted) {
        ProcMessageCPtr message(new ProcMessage(request.message));
        // Handlers must fill this holder during the emit, since it is encoded right afterwards; a
        // queued handler would come too late. If nobody fills it, the reply carries number 0 and
        // an empty payload.
        ProcReturnMessageCPtr returned(new ProcReturnMessage);
        emit receivingReturnMessage(message, returned);
        return m_pipe->write(encodeReply(0, QString(), returned.get()));
    }
    // The sender is released before the message is handled.
    const bool written = m_pipe->write(encodeReply(0, QString(), nullptr));
    // Emitted even if the reply could not be written; that result only tells tryRun whether to
    // keep the client.
    emit receivingMessage(ProcMessageCPtr(new ProcMessage(request.message)));
    return written;
}

} // namespace snd
