#pragma once
// The two ends of one pipe channel. A sender connects once, writes a request frame and
// blocks until the reply frame is read; the connection is kept for later requests. A
// receiver is a worker thread that serves one client at a time and turns each request
// into a signal. Pipe errors never throw: send() returns false and keeps a text.

#include "core/threadexcept.h"
#include "ipc/procmessage.h"
#include "platform/pipe.h"

#include <QObject>
#include <QString>

#include <memory>

namespace snd {

class SenderProcMessage : public QObject
{
    Q_OBJECT
public:
    explicit SenderProcMessage(QObject *parent = nullptr);
    ~SenderProcMessage() override;

    // Set once by the owner before the first send.
    void setConnectionId(const QString &id) { m_connectionId = id; }
    const QString &connectionId() const { return m_connectionId; }

    // Opens the pipe unless connected, waiting at most waitMs for a busy one. The
    // outcome is isConnected() and lastError(). Throws KXExceptImpl without an identifier.
    void connect(int waitMs);

    // Sends a request that wants no return message and reads its reply. responseMs <= 0
    // waits without limit.
    bool send(const ProcMessage &message, int responseMs);
    // The same for a request that wants one; on success returned holds it (unchanged
    // when the reply carried none).
    bool send(const ProcMessage &message, ProcReturnMessage &returned, int responseMs);

    void disconnect();
    bool isConnected() const { return m_connected; }
    const QString &lastError() const { return m_lastError; }

private:
    bool sendFrame(const ProcMessage &message, ProcReturnMessage *returned, int responseMs);
    bool writeFrame(const QByteArray &frame, int responseMs);

    QString m_connectionId;
    plat::PipeClient m_pipe;
    bool m_connected = false;
    QString m_lastError;
};

class ReceiverProcMessage : public trdexcept::ThreadExcept
{
    Q_OBJECT
public:
    // Creates the channel's pipe; serve() starts serving it, once the handlers are
    // connected (a frame that came before them would go unanswered by them).
    explicit ReceiverProcMessage(const QString &connectionId, QObject *parent = nullptr);
    // Stops the thread even while it waits for a client or a frame.
    ~ReceiverProcMessage() override;

    const QString &connectionId() const { return m_connectionId; }
    void serve() { start(QThread::InheritPriority); }

signals:
    // A request that wants no answer; emitted after its reply was written.
    void receivingMessage(snd::ProcMessageCPtr message);
    // A request that wants an answer; directly connected handlers fill returned before
    // the reply is written.
    void receivingReturnMessage(snd::ProcMessageCPtr message, snd::ProcReturnMessageCPtr returned);
    // The client's end went away (closed, or its process ended); after its last message.
    void clientClosed();

protected:
    void tryRun() override;
    void threadStop(trdexcept::ThreadExcept *failed) override;

private:
    // Answers one frame; false when its reply could not be written whole.
    bool handleFrame(const QByteArray &frame);

    QString m_connectionId;
    std::unique_ptr<plat::PipeServer> m_pipe;
    bool m_created = false;
};

} // namespace snd
