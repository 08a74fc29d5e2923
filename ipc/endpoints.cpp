/*
 * Carries commands and reports between the two programs as numbered messages with a QDataStream
 * payload. A sender method packs its arguments and calls post(), which sends under a lock and only
 * while the peer's started mutex exists. On the other side the pipe server queues each message for
 * the receiver's thread, where dispatch() unpacks it and emits a signal; MsgGetState is instead
 * answered directly in the server's thread. Each case in dispatch() must read the same fields, in
 * the same order and widths, as the sender wrote. The endpoints are shared through counted
 * references, so every instanceRef() needs one releaseRef().
 */
#include "ipc/endpoints.h"

#include "core/namedhandle.h"
#include "core/streamlist.h"
#include "ipc/startagent.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QMutexLocker>
#include <QThread>

namespace snd {

const char kAgentChannel[] = "8c1f4e2a7b9d4f60a3e5c7d9b1f2a4c6";
const char kGuiChannel[] = "2d7e9a4c6f1b4e83b5a0c8d2e4f6a1b3";
const char kAgentStartedMutex[] = "Local\\mutname_AgentStarted";
const char kZorvelStartedMutex[] = "Local\\mutname_ZorvelStarted";

namespace {

// How long a closed agent connection may wait for the agent's process to end.
constexpr int kAgentEndLimitMs = 2000;

// ------------------------------------------------------------ payload codecs

class PayloadWriter
{
public:
    // Writes straight into the message's payload, so the message is complete after each << and can
    // be posted while the writer still exists. The message must outlive the writer.
    explicit PayloadWriter(ProcMessage *message) : m_stream(&message->payload(), QIODevice::WriteOnly)
    {
        message->payload().clear();
        m_stream.setVersion(kStreamVersion);
    }
    QDataStream &stream() { return m_stream; }

private:
    QDataStream m_stream;
};

// Gives a reading stream the version PayloadWriter uses; with different versions the same bytes
// could decode differently.
QDataStream &readStream(QDataStream &s)
{
    s.setVersion(kStreamVersion);
    return s;
}

// The count goes first, as readIds expects; an empty list is sent as a count of 0.
void writeIds(QDataStream &s, const cmnt::IndexIdList &ids)
{
    s << quint32(ids.size());
    for (const cmnt::IndexId &id : ids)
        s << id;
}

// Up to the count, but never past the payload: the identifiers that are whole.
cmnt::IndexIdList readIds(QDataStream &s)
{
    cmnt::IndexIdList ids;
    trx::readCountedList(s, ids, [](QDataStream &in, cmnt::IndexId &id) { in >> id; });
    return ids;
}

// A payload that is too short gives a null identifier. The stream keeps its error status, so the
// fields read after it fall back to their defaults too.
cmnt::IndexId readId(QDataStream &s)
{
    cmnt::IndexId id;
    s >> id;
    return s.status() == QDataStream::Ok ? id : cmnt::IndexId();
}

// Reads the 32 bits the senders write with qint32(state); a missing value becomes
// IndexState::None.
IndexState readState(QDataStream &s)
{
    qint32 v = 0;
    s >> v;
    return s.status() == QDataStream::Ok ? IndexState(v) : IndexState::None;
}

QString readText(QDataStream &s)
{
    QString text;
    s >> text;
    return s.status() == QDataStream::Ok ? text : QString();
}

ProcMessage idsMessage(qint32 number, const cmnt::IndexIdList &ids)
{
    ProcMessage m(number);
    PayloadWriter w(&m);
    writeIds(w.stream(), ids);
    return m;
}

// Only opens the mutex, never creates it, and closes the handle at once, so that the check itself
// does not keep the name alive after the peer has gone.
bool peerStarted(const char *mutexName)
{
    NamedHandle handle;
    const bool started = handle.openMutex(0x1F0001 /* full access */, false, mutexName) != nullptr;
    handle.close();
    return started;
}

// ------------------------------------------------------------ process-wide objects

// One counted instance per endpoint class; the first reference makes it, the last
// one given back deletes it.
template <class T> struct Refs
{
    // The mutex, pointer and count are function statics of a template, so each endpoint class has
    // its own set, made on first use.
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static T *&instance()
    {
        static T *p = nullptr;
        return p;
    }
    static int &count()
    {
        static int n = 0;
        return n;
    }
    // The object is built under the lock, so a second caller waits until it is complete; for a
    // receiver that includes the wait for its pipe to open.
    static T *take()
    {
        QMutexLocker lock(&mutex());
        if (count()++ == 0) {
            delete instance();
            instance() = new T;
        }
        return instance();
    }
    // Two take() calls bring the count to 2; the first give() leaves 1 and the object in place,
    // the second reaches 0 and deletes it. A give() without a matching take() is ignored.
    static void give()
    {
        T *gone = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (count() <= 0)
                return;
            if (--count() == 0) {
                // Unhooked while still locked, so a take() that comes during the deletion makes a
                // new object and does not get the dying one.
                gone = instance();
                instance() = nullptr;
            }
        }
        // Outside the lock: a receiver's destructor waits for its threads.
        delete gone;
    }
};

} // namespace

// ---------------------------------------------------------------- SenderAgent

SenderAgent::SenderAgent()
{
    m_transport.setConnectionId(QString::fromLatin1(kAgentChannel));
}

SenderAgent *SenderAgent::instanceRef()
{
    return Refs<SenderAgent>::take();
}

void SenderAgent::releaseRef()
{
    Refs<SenderAgent>::give();
}

bool SenderAgent::isPeerStarted()
{
    return peerStarted(kAgentStartedMutex);
}

// Returns false without sending when the agent has not started. The lock is held through the whole
// exchange, so messages from several threads go out one at a time, and a caller may first have to
// wait for another's reply.
bool SenderAgent::post(const ProcMessage &message, ProcReturnMessage *returned)
{
    QMutexLocker lock(&m_mutex);
    if (!isPeerStarted())
        return false;
    // With returned set, the transport also brings back the agent's reply payload; without it,
    // only the outcome of the send.
    return returned ? m_transport.send(message, *returned, kResponseLimitMs)
                    : m_transport.send(message, kResponseLimitMs);
}

bool SenderAgent::startIndexing(const cmnt::IndexIdList &ids)
{
    return post(idsMessage(MsgStartIndexing, ids));
}

bool SenderAgent::stopIndexing(const cmnt::IndexIdList &ids)
{
    return post(idsMessage(MsgStopIndexing, ids));
}

bool SenderAgent::stopAllIndexing()
{
    return post(ProcMessage(MsgStopAllIndexing));
}

bool SenderAgent::stopBackgroundIndexing()
{
    return post(ProcMessage(MsgStopBackgroundIndexing));
}

bool SenderAgent::releaseIndex(const cmnt::IndexIdList &ids)
{
    return post(idsMessage(MsgReleaseIndex, ids));
}

bool SenderAgent::changeIndex(const cmnt::IndexIdList &ids)
{
    return post(idsMessage(MsgChangeIndex, ids));
}

bool SenderAgent::changeLanguage()
{
    return post(ProcMessage(MsgChangeLanguage));
}

bool SenderAgent::changePriority(bool normal)
{
    ProcMessage m(MsgChangePriority);
    PayloadWriter w(&m);
    // One byte, 1 for normal and 0 for idle, which ReceiverAgent::dispatch reads back as a quint8.
    w.stream() << quint8(normal ? 1 : 0);
    return post(m);
}

bool SenderAgent::applClosed()
{
    return post(ProcMessage(MsgApplClosed));
}

bool SenderAgent::finishApp()
{
    return post(ProcMessage(MsgFinishApp));
}

bool SenderAgent::getState(ProcReturnMessage &returned)
{
    // The answer comes from ReceiverAgent::receivingReturnMessage; dispatch() has no case for this
    // number.
    return post(ProcMessage(MsgGetState), &returned);
}

bool SenderAgent::indexCleared(const cmnt::IndexIdList &ids)
{
    return post(idsMessage(MsgIndexCleared, ids));
}

bool SenderAgent::requestState(const cmnt::IndexIdList &ids)
{
    return post(idsMessage(MsgRequestState, ids));
}

bool SenderAgent::heavyFilesChanged(const cmnt::IndexId &id, const QByteArray &heavyFiles)
{
    ProcMessage m(MsgHeavyFilesChanged);
    PayloadWriter w(&m);
    w.stream() << id << heavyFiles;
    return post(m);
}

// ---------------------------------------------------------------- SenderZorvel

SenderZorvel::SenderZorvel()
{
    m_transport.setConnectionId(QString::fromLatin1(kGuiChannel));
}

SenderZorvel *SenderZorvel::instanceRef()
{
    return Refs<SenderZorvel>::take();
}

void SenderZorvel::releaseRef()
{
    Refs<SenderZorvel>::give();
}

bool SenderZorvel::isPeerStarted()
{
    return peerStarted(kZorvelStartedMutex);
}

// Reports have no result: they are dropped when the search program is not running, and a failed
// send is not passed on to the caller.
void SenderZorvel::post(const ProcMessage &message)
{
    QMutexLocker lock(&m_mutex);
    if (!isPeerStarted())
        return;
    m_transport.send(message, kResponseLimitMs);
}

void SenderZorvel::showMainWindow()
{
    post(ProcMessage(MsgShowMainWindow));
}

void SenderZorvel::indexingState(const cmnt::IndexId &id, IndexState state, const QString &text)
{
    ProcMessage m(MsgIndexingState);
    PayloadWriter w(&m);
    // The state is widened to a fixed 32 bits, so the format does not depend on the enum's own
    // type.
    w.stream() << id << qint32(state) << text;
    post(m);
}

void SenderZorvel::indexingBackgroundState(IndexState state, const QString &text)
{
    ProcMessage m(MsgIndexingBackgroundState);
    PayloadWriter w(&m);
    w.stream() << qint32(state) << text;
    post(m);
}

void SenderZorvel::currentLocation(const cmnt::IndexId &id, const QString &location)
{
    ProcMessage m(MsgCurrentLocation);
    PayloadWriter w(&m);
    w.stream() << id << location;
    post(m);
}

void SenderZorvel::folderState(const cmnt::IndexId &id, const cmnt::FolderStateListTypeCPtr &states)
{
    // The list travels as a separate stream inside a byte array; no list, a null array.
    QByteArray list;
    if (states) {
        QDataStream ls(&list, QIODevice::WriteOnly);
        ls.setVersion(kStreamVersion);
        cmnt::writeFolderStates(ls, *states);
    }
    ProcMessage m(MsgFolderState);
    PayloadWriter w(&m);
    w.stream() << id << list;
    post(m);
}

void SenderZorvel::responseState(const cmnt::IndexId &id, IndexState state)
{
    // Shares its number with the agent's incoming request, but the payload differs: one identifier
    // and a state here, a list of identifiers there. The separate channels keep the two apart.
    ProcMessage m(MsgRequestState);
    PayloadWriter w(&m);
    w.stream() << id << qint32(state);
    post(m);
}

// ---------------------------------------------------------------- receivers

ReceiverEndpoint::ReceiverEndpoint(const char *channel) : m_channel(QString::fromLatin1(channel)) {}

// The thread is ended first, because it uses m_server. tryRun() normally destroys the server
// itself; the reset covers a thread that left before getting that far.
ReceiverEndpoint::~ReceiverEndpoint()
{
    finish();
    m_server.reset();
}

void ReceiverEndpoint::startServing()
{
    start(QThread::InheritPriority);
    // Blocks until tryRun() has called serve() and released the semaphore.
    m_serving.acquire();
}

// Runs in the pipe server's thread and only queues the message, so a slow signal handler does not
// hold up the pipe.
void ReceiverEndpoint::receivingMessage(ProcMessageCPtr message)
{
    post(new ReceiverEvents(message));
}

// An event without a message takes its place behind those already queued, which is why
// peerClosed() runs after them.
void ReceiverEndpoint::clientClosed()
{
    post(new ReceiverEvents());
}

void ReceiverEndpoint::receivingReturnMessage(ProcMessageCPtr message, ProcReturnMessageCPtr returned)
{
    // The reply goes back with the return message left empty.
    (void)message;
    (void)returned;
}

void ReceiverEndpoint::threadStop(trdexcept::ThreadExcept *failed)
{
    (void)failed;
    stop(true);
}

void ReceiverEndpoint::tryRun()
{
    // Made here and not in the constructor, so that the server belongs to the receiver thread,
    // which also destroys it once the loop ends.
    m_server.reset(new ReceiverProcMessage(m_channel));
    connect(m_server.get(), &ReceiverProcMessage::receivingMessage, this, &ReceiverEndpoint::receivingMessage,
            Qt::DirectConnection);
    connect(m_server.get(), &ReceiverProcMessage::receivingReturnMessage, this,
            &ReceiverEndpoint::receivingReturnMessage, Qt::DirectConnection);
    connect(m_server.get(), &ReceiverProcMessage::clientClosed, this, &ReceiverEndpoint::clientClosed,
            Qt::DirectConnection);
    // Called after the connections are made, so the first message already finds its slot.
    m_server->serve();
    m_serving.release();
    loop(false);
    m_server.reset();
}

void ReceiverEndpoint::handle(ReceiverEvents *event)
{
    if (event->kind() == PeerClosed) {
        peerClosed();
        return;
    }
    // An event without a message is dropped here, because dispatch() takes a reference.
    if (event->kind() != MessageArrived || !event->message())
        return;
    dispatch(*event->message());
}

ReceiverAgent::ReceiverAgent() : ReceiverEndpoint(kAgentChannel)
{
    startServing();
}

// Ends the thread while this class is still whole. Left to the base destructor, the thread could
// call dispatch() after the derived part had gone.
ReceiverAgent::~ReceiverAgent()
{
    finish();
}

ReceiverAgent *ReceiverAgent::instanceRef()
{
    return Refs<ReceiverAgent>::take();
}

void ReceiverAgent::releaseRef()
{
    Refs<ReceiverAgent>::give();
}

// Only MsgGetState gets an answer; for other numbers the return message stays empty.
void ReceiverAgent::receivingReturnMessage(ProcMessageCPtr message, ProcReturnMessageCPtr returned)
{
    if (message && message->number() == MsgGetState)
        emit getState(returned);
}

void ReceiverAgent::dispatch(const ProcMessage &message)
{
    QDataStream s(message.payload());
    readStream(s);
    switch (message.number()) {
    case MsgStartIndexing:
        emit startIndexing(readIds(s));
        break;
    case MsgStopIndexing:
        emit stopIndexing(readIds(s));
        break;
    case MsgStopAllIndexing:
        emit stopAllIndexing();
        break;
    case MsgStopBackgroundIndexing:
        emit stopBackgroundIndexing();
        break;
    case MsgReleaseIndex:
        emit releaseIndex(readIds(s));
        break;
    case MsgChangeIndex:
        emit changeIndex(readIds(s));
        break;
    case MsgChangeLanguage:
        emit changeLanguage();
        break;
    case MsgChangePriority: {
        quint8 flag = 0;
        s >> flag;
        // A missing flag counts as false, so a damaged message asks for idle priority, not normal.
        emit changePriority(s.status() == QDataStream::Ok && flag != 0);
        break;
    }
    case MsgApplClosed:
        emit applClosed();
        break;
    case MsgFinishApp:
        emit finishApp();
        break;
    case MsgIndexCleared:
        emit indexCleared(readIds(s));
        break;
    case MsgRequestState:
        emit requestState(readIds(s));
        break;
    case MsgHeavyFilesChanged: {
        // Read into a local first, since the identifier precedes the bytes in the payload.
        const cmnt::IndexId id = readId(s);
        QByteArray bytes;
        s >> bytes;
        emit heavyFilesChanged(id, s.status() == QDataStream::Ok ? bytes : QByteArray());
        break;
    }
    // Unknown numbers are ignored, so a message this side does not know does no harm to the ones
    // after it.
    default:
        break;
    }
}

ReceiverZorvel::ReceiverZorvel() : ReceiverEndpoint(kGuiChannel)
{
    startServing();
}

// As in ReceiverAgent, the thread has to end before this class's dispatch() and peerClosed() go
// away.
ReceiverZorvel::~ReceiverZorvel()
{
    finish();
}

ReceiverZorvel *ReceiverZorvel::instanceRef()
{
    return Refs<ReceiverZorvel>::take();
}

void ReceiverZorvel::releaseRef()
{
    Refs<ReceiverZorvel>::give();
}

void ReceiverZorvel::peerClosed()
{
    // A killed process drops its socket and its lock together; a living agent that only
    // let its connection go keeps the lock, and is not taken for gone.
    QElapsedTimer waited;
    waited.start();
    // Asks every 50 ms: if the lock goes after 120 ms, the checks at about 0, 50 and 100 ms still
    // find it, and agentGone() follows at about 150 ms. If it is still held after 2000 ms, nothing
    // is emitted. Queued messages wait meanwhile, since this runs in the receiver thread.
    while (isAgentRunning()) {
        if (waited.elapsed() >= kAgentEndLimitMs)
            return;
        QThread::msleep(50);
    }
    emit agentGone();
}

void ReceiverZorvel::dispatch(const ProcMessage &message)
{
    QDataStream s(message.payload());
    readStream(s);
    switch (message.number()) {
    case MsgShowMainWindow:
        emit showMainWindow();
        break;
    case MsgIndexingState: {
        // The fields are read in separate statements because C++ does not fix the order in which
        // call arguments are evaluated; reading them inside the emit could swap them.
        const cmnt::IndexId id = readId(s);
        const IndexState state = readState(s);
        emit indexingState(id, state, readText(s));
        break;
    }
    case MsgIndexingBackgroundState: {
        const IndexState state = readState(s);
        emit indexingBackgroundState(state, readText(s));
        break;
    }
    case MsgCurrentLocation: {
        const cmnt::IndexId id = readId(s);
        emit currentLocation(id, readText(s));
        break;
    }
    case MsgFolderState: {
        const cmnt::IndexId id = readId(s);
        QByteArray bytes;
        s >> bytes;
        // Handlers always get a list: a null array, which the sender uses for no list, and an
        // unreadable one both arrive as an empty list.
        auto *states = new cmnt::FolderStateListType;
        if (s.status() == QDataStream::Ok && !bytes.isEmpty()) {
            QDataStream ls(bytes);
            readStream(ls);
            cmnt::readFolderStates(ls, *states);
        }
        emit folderState(id, cmnt::FolderStateListTypeCPtr(states));
        break;
    }
    case MsgRequestState: {
        // Taken out before the emit, so that the identifier is read ahead of the state.
        const cmnt::IndexId id = readId(s);
        emit responseState(id, readState(s));
        break;
    }
    default:
        break;
    }
}

} // namespace snd
