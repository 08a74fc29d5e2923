#pragma once
// The message endpoints of the two programs. The search program commands the agent
// through SenderAgent on the agent channel, where the agent's ReceiverAgent turns each
// command into a signal; the agent reports through SenderZorvel on the GUI channel to
// the search program's ReceiverZorvel. Every send is dropped while the peer has not
// made its started mutex, so nothing reaches a program that is still starting.

#include "core/commontypes.h"
#include "core/indexreport.h"
#include "core/threadexcept.h"
#include "ipc/procmessage.h"
#include "ipc/transport.h"

#include <QMutex>
#include <QObject>
#include <QSemaphore>

#include <memory>

namespace snd {

// The two channels, the same in both programs.
extern const char kAgentChannel[];
extern const char kGuiChannel[];

// The started mutexes that gate every send.
extern const char kAgentStartedMutex[];
extern const char kZorvelStartedMutex[];

// Replies are waited for this long at most, so a stuck peer cannot freeze its sender.
constexpr int kResponseLimitMs = 10000;

enum MessageNumber : qint32 {
    MsgStartIndexing = 0,
    MsgStopIndexing = 1,
    MsgStopAllIndexing = 2,
    MsgStopBackgroundIndexing = 3,
    MsgReleaseIndex = 4,
    MsgChangeIndex = 5,
    MsgChangeLanguage = 6,
    MsgChangePriority = 7,
    MsgApplClosed = 8,
    MsgFinishApp = 9,
    MsgGetState = 10,
    MsgShowMainWindow = 11,
    MsgIndexCleared = 12,
    MsgIndexingState = 13,
    MsgIndexingBackgroundState = 14,
    MsgCurrentLocation = 15,
    MsgFolderState = 16,
    MsgRequestState = 17, // to the agent: the request; from it: the answer
    MsgHeavyFilesChanged = 18,
};

// ---------------------------------------------------------------- senders

class SenderAgent : public QObject
{
    Q_OBJECT
public:
    SenderAgent();

    static SenderAgent *instanceRef();
    static void releaseRef();

    // True while the agent's started mutex exists.
    static bool isPeerStarted();

    bool startIndexing(const cmnt::IndexIdList &ids);
    bool stopIndexing(const cmnt::IndexIdList &ids);
    bool stopAllIndexing();
    bool stopBackgroundIndexing();
    bool releaseIndex(const cmnt::IndexIdList &ids);
    bool changeIndex(const cmnt::IndexIdList &ids);
    bool changeLanguage();
    bool changePriority(bool normal);
    bool applClosed();
    bool finishApp();
    // The agent's answer lands in returned: one 32-bit IndexState, or an empty payload
    // while the agent has no indexing task yet.
    bool getState(ProcReturnMessage &returned);
    bool indexCleared(const cmnt::IndexIdList &ids);
    bool requestState(const cmnt::IndexIdList &ids);
    bool heavyFilesChanged(const cmnt::IndexId &id, const QByteArray &heavyFiles);

    // The pipe end, for its last-error text.
    const SenderProcMessage &transport() const { return m_transport; }

private:
    bool post(const ProcMessage &message, ProcReturnMessage *returned = nullptr);

    QMutex m_mutex;
    SenderProcMessage m_transport;
};

class SenderZorvel : public QObject
{
    Q_OBJECT
public:
    SenderZorvel();

    static SenderZorvel *instanceRef();
    static void releaseRef();

    // True while the search program's started mutex exists.
    static bool isPeerStarted();

    const SenderProcMessage &transport() const { return m_transport; }

public slots:
    void showMainWindow();
    void indexingState(const cmnt::IndexId &id, IndexState state, const QString &text);
    void indexingBackgroundState(IndexState state, const QString &text);
    void currentLocation(const cmnt::IndexId &id, const QString &location);
    void folderState(const cmnt::IndexId &id, const cmnt::FolderStateListTypeCPtr &states);
    void responseState(const cmnt::IndexId &id, IndexState state);

private:
    void post(const ProcMessage &message);

    QMutex m_mutex;
    SenderProcMessage m_transport;
};

// ---------------------------------------------------------------- receivers

enum ReceiverEvent : int { MessageArrived = 0, PeerClosed = 1 };

// One received message waiting for the receiver thread, or the news that the peer's end
// closed (no message), kept in the same order.
class ReceiverEvents : public trd::BaseEvents<ReceiverEvent>
{
public:
    explicit ReceiverEvents(const ProcMessageCPtr &message) : BaseEvents(MessageArrived), m_message(message)
    {
    }
    ReceiverEvents() : BaseEvents(PeerClosed) {}
    const ProcMessageCPtr &message() const { return m_message; }

private:
    ProcMessageCPtr m_message;
};

// The receiver thread of one channel: its pipe server queues the messages, this
// thread decodes them in arrival order and emits them.
class ReceiverEndpoint : public trdexcept::ThreadEventLoop<ReceiverEvents>
{
    Q_OBJECT
public:
    ~ReceiverEndpoint() override;

public slots:
    // Driven directly by the pipe server, in its thread.
    void receivingMessage(snd::ProcMessageCPtr message);
    virtual void receivingReturnMessage(snd::ProcMessageCPtr message, snd::ProcReturnMessageCPtr returned);
    void clientClosed();

protected:
    explicit ReceiverEndpoint(const char *channel);
    // Each derived constructor calls this last, so the thread never sees a half-made
    // object. Returns once the thread has opened the channel, so a peer told that this
    // program has started finds the pipe.
    void startServing();
    void tryRun() override;
    void handle(ReceiverEvents *event) override;
    void threadStop(trdexcept::ThreadExcept *failed) override;
    virtual void dispatch(const ProcMessage &message) = 0;
    // In the receiver thread, after every message the closed peer sent was dispatched.
    virtual void peerClosed() {}

private:
    QString m_channel;
    std::unique_ptr<ReceiverProcMessage> m_server; // lives while the thread runs
    QSemaphore m_serving;
};

class ReceiverAgent : public ReceiverEndpoint
{
    Q_OBJECT
public:
    ReceiverAgent();
    ~ReceiverAgent() override;

    static ReceiverAgent *instanceRef();
    static void releaseRef();

public slots:
    void receivingReturnMessage(snd::ProcMessageCPtr message, snd::ProcReturnMessageCPtr returned) override;

signals:
    void startIndexing(cmnt::IndexIdList ids);
    void stopIndexing(cmnt::IndexIdList ids);
    void stopAllIndexing();
    void stopBackgroundIndexing();
    void releaseIndex(cmnt::IndexIdList ids);
    void changeIndex(cmnt::IndexIdList ids);
    void changeLanguage();
    void changePriority(bool normal);
    void applClosed();
    void finishApp();
    void indexCleared(cmnt::IndexIdList ids);
    void requestState(cmnt::IndexIdList ids);
    void heavyFilesChanged(cmnt::IndexId id, QByteArray heavyFiles);
    // Emitted in the pipe server's thread while the search program waits; a directly
    // connected handler writes the state into returned.
    void getState(snd::ProcReturnMessageCPtr returned);

protected:
    void dispatch(const ProcMessage &message) override;
};

class ReceiverZorvel : public ReceiverEndpoint
{
    Q_OBJECT
public:
    ReceiverZorvel();
    ~ReceiverZorvel() override;

    static ReceiverZorvel *instanceRef();
    static void releaseRef();

signals:
    void showMainWindow();
    void indexingState(cmnt::IndexId id, IndexState state, QString text);
    void indexingBackgroundState(IndexState state, QString text);
    void currentLocation(cmnt::IndexId id, QString location);
    void folderState(cmnt::IndexId id, cmnt::FolderStateListTypeCPtr states);
    void responseState(cmnt::IndexId id, IndexState state);
    // The agent's end of the channel closed and no agent process runs any more (it ended
    // or was killed), so no final state will come.
    void agentGone();

protected:
    void dispatch(const ProcMessage &message) override;
    void peerClosed() override;
};

} // namespace snd
