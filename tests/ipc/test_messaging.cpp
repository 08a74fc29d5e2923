// The search program's side against a real agent-side process (helpers/ipcpeer.cpp):
// every message of both directions, get-state, bad frames, oversized frames, the
// started-mutex gate and a receiver that restarts.
#include "core/namedhandle.h"
#include "ipc/endpoints.h"
#include "platform/pipe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

const cmnt::IndexId kOne(QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")));
const cmnt::IndexId kTwo(QUuid(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}")));
// The peer prints ids in this form, so the expected lines can be put together as plain bytes.
const QByteArray kOneText = "{00112233-4455-6677-8899-aabbccddeeff}";
const QByteArray kTwoText = "{01234567-89ab-cdef-0123-456789abcdef}";

// The agent side in its own process.
class Peer
{
public:
    Peer()
    {
        // Error output goes straight to the test's own error stream. Standard output stays apart,
        // because nextLine() reads it as the peer's answers.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TRX_IPCPEER), {QStringLiteral("agent")});
    }
    ~Peer() { stop(); }

    // Takes the peer's first line, so it has to run before any other read; otherwise "ready" would
    // be compared with the first expected answer. A peer that stays silent gives an empty line and
    // so false.
    bool ready() { return nextLine() == "ready"; }

    // The next line the peer printed; empty when none came within 30 s.
    QByteArray nextLine()
    {
        QDeadlineTimer deadline(30000);
        // New data may hold only part of a line, so the loop asks for a whole line after each wait
        // and not just for any bytes.
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

    void command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        // write() only fills a buffer, and no event loop runs here to empty it. The wait pushes
        // the line out before the caller goes on.
        m_process.waitForBytesWritten(10000);
    }

    void stop()
    {
        // The destructor calls this again after an explicit stop() or kill(), and then there is
        // nothing left to do.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // The end of its input asks the peer to finish by itself. It is killed only if it is still
        // running after 30 s, and the last wait then collects it.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(30000);
    }

    void kill()
    {
        // Ends the peer with no chance to clean up, unlike stop(). The wait makes sure that the
        // process is gone before the test sends again.
        m_process.kill();
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

// A raw client that writes any bytes as one pipe message and reads the reply.
struct RawClient
{
    plat::PipeClient pipe;
    bool open()
    {
        unsigned err = 0;
        return pipe.connect(QString::fromLatin1(snd::kAgentChannel), 1000, &err);
    }
    // Goes round the sender class, so the frame may be cut or malformed. The connection stays open
    // between calls, which lets a test see whether the receiver still serves the same client after
    // a bad frame. A failed write or read is recorded as a test failure, but the call still
    // returns a decoded reply.
    snd::DecodedReply exchange(const QByteArray &frame)
    {
        EXPECT_TRUE(pipe.write(frame, 10000));
        QByteArray reply;
        EXPECT_EQ(pipe.read(&reply, 10000), plat::PipeClient::Read::Message);
        return snd::decodeReply(reply);
    }
};

QByteArray idsFrame(qint32 number, const cmnt::IndexIdList &ids, bool replyWanted)
{
    snd::ProcMessage m(number);
    QDataStream s(&m.payload(), QIODevice::WriteOnly);
    // Must match the version that the receiver reads with, as in the frame tests.
    s.setVersion(snd::kStreamVersion);
    s << ids;
    return snd::encodeRequest(m, replyWanted);
}

// What the search program's receiver emitted, recorded on the main thread.
class Recorder : public QObject
{
public:
    QStringList lines;

    void attach(snd::ReceiverZorvel *r)
    {
        using R = snd::ReceiverZorvel;
        // The recorder as context makes each lambda run in the recorder's thread. The list
        // therefore needs no lock, but it grows only while that thread handles events.
        connect(r, &R::showMainWindow, this, [this] { lines << "showMainWindow"; });
        connect(r, &R::indexingState, this, [this](cmnt::IndexId id, IndexState st, QString text) {
            // The text is filled in last, so a percent sign followed by a digit inside it is not
            // taken for a place marker.
            lines << QStringLiteral("indexingState %1 %2 %3").arg(id.toString()).arg(int(st)).arg(text);
        });
        connect(r, &R::indexingBackgroundState, this, [this](IndexState st, QString text) {
            lines << QStringLiteral("indexingBackgroundState %1 %2").arg(int(st)).arg(text);
        });
        connect(r, &R::currentLocation, this, [this](cmnt::IndexId id, QString loc) {
            lines << QStringLiteral("currentLocation %1 %2").arg(id.toString(), loc);
        });
        connect(r, &R::folderState, this, [this](cmnt::IndexId id, cmnt::FolderStateListTypeCPtr states) {
            // Folders are joined in list order as path=1 or path=0, so an empty list still gives a
            // line, ending in [].
            QStringList parts;
            for (const auto &pair : *states)
                parts << QString::fromUtf8(pair.first.toFilePath()) + (pair.second ? "=1" : "=0");
            lines << QStringLiteral("folderState %1 [%2]").arg(id.toString(), parts.join(','));
        });
        connect(r, &R::responseState, this, [this](cmnt::IndexId id, IndexState st) {
            lines << QStringLiteral("responseState %1 %2").arg(id.toString()).arg(int(st));
        });
    }

    // Handles events until at least count lines are there, or until 30 s have passed. More lines
    // than asked for also count as success, so callers must compare the contents or the exact size
    // themselves.
    bool waitFor(int count)
    {
        QDeadlineTimer deadline(30000);
        while (lines.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return lines.size() >= count;
    }
};

} // namespace

// Each command of the search program reaches its own signal in the agent process with
// its payload decoded.
TEST(Messaging, EveryCommandReachesItsSignal)
{
    Peer peer;
    ASSERT_TRUE(peer.ready());
    snd::SenderAgent *agent = snd::SenderAgent::instanceRef();
    // The size is explicit because of the leading zero bytes: four bytes and the five letters make
    // 9. The peer prints them as hex, since raw zeros would not fit a text line.
    const QByteArray heavy("\x00\x00\x00\x13heavy", 9);
    // Each row pairs a call with the exact line the peer must print. An empty id list is printed
    // as "-", and ids keep the order they were given in, so {kTwo, kOne} comes out with kTwo
    // first.
    const struct
    {
        std::function<bool()> send;
        QByteArray line;
    } cases[] = {
        {[&] {
             return agent->startIndexing({kOne, kTwo});
         },
         "startIndexing " + kOneText + "," + kTwoText},
        {[&] { return agent->startIndexing({}); }, "startIndexing -"},
        {[&] { return agent->stopIndexing({kOne}); }, "stopIndexing " + kOneText},
        {[&] { return agent->stopAllIndexing(); }, "stopAllIndexing"},
        {[&] { return agent->stopBackgroundIndexing(); }, "stopBackgroundIndexing"},
        {[&] { return agent->releaseIndex({kTwo}); }, "releaseIndex " + kTwoText},
        {[&] {
             return agent->changeIndex({kTwo, kOne});
         },
         "changeIndex " + kTwoText + "," + kOneText},
        {[&] { return agent->changeLanguage(); }, "changeLanguage"},
        {[&] { return agent->changePriority(true); }, "changePriority 1"},
        {[&] { return agent->changePriority(false); }, "changePriority 0"},
        {[&] { return agent->applClosed(); }, "applClosed"},
        {[&] { return agent->finishApp(); }, "finishApp"},
        {[&] { return agent->indexCleared({kOne}); }, "indexCleared " + kOneText},
        {[&] { return agent->requestState({kTwo}); }, "requestState " + kTwoText},
        {[&] { return agent->heavyFilesChanged(kOne, heavy); },
         "heavyFilesChanged " + kOneText + " " + heavy.toHex()},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(c.send()) << c.line.constData() << ": " << agent->transport().lastError().toStdString();
        // One line is read after each send, so a signal that fires twice or in the wrong place
        // shits the following rows and fails them.
        EXPECT_EQ(peer.nextLine(), c.line);
    }
    snd::SenderAgent::releaseRef();
}

// get-state is answered while the sender waits, with whatever the handler wrote: each
// state, nothing at all, or a payload far larger than one read block.
TEST(Messaging, GetStateAnswersEachStateOrEmpty)
{
    Peer peer;
    ASSERT_TRUE(peer.ready());
    snd::SenderAgent *agent = snd::SenderAgent::instanceRef();
    for (const char *state : {"1", "2", "6", "none"}) {
        peer.command(QByteArray("state ") + state);
        // The command travels through standard input and the request through the pipe, with no
        // order between the two. Waiting for this line makes sure that the new state is set before
        // it is asked for.
        ASSERT_EQ(peer.nextLine(), "state set");
        snd::ProcReturnMessage returned(99);
        // Old content is put in on purpose: in the "none" case it must be replaced by an empty
        // payload and not left standing.
        returned.setPayload("stale");
        ASSERT_TRUE(agent->getState(returned)) << agent->transport().lastError().toStdString();
        // The handler's own line has to be taken as well, or the next round would read it in place
        // of "state set".
        EXPECT_EQ(peer.nextLine(), "getState");
        if (QByteArray(state) == "none") {
            EXPECT_TRUE(returned.payload().isEmpty());
        } else {
            QDataStream s(returned.payload());
            qint32 value = -1;
            s >> value;
            EXPECT_EQ(value, QByteArray(state).toInt());
            // Nothing may follow the four bytes of the number.
            EXPECT_TRUE(s.atEnd());
        }
    }

    peer.command("state big");
    ASSERT_EQ(peer.nextLine(), "state set");
    snd::ProcReturnMessage big;
    ASSERT_TRUE(agent->getState(big));
    EXPECT_EQ(peer.nextLine(), "getState");
    ASSERT_EQ(big.payload().size(), 200000);
    // One flag gives a single failure instead of up to 200,000. The pattern repeats every 251
    // bytes, so it does not line up with power-of-two blocks: byte 65,536 must be 25, since 65,536
    // % 251 is 25, and a lost block of that size would be noticed.
    bool same = true;
    for (int i = 0; i < big.payload().size() && same; ++i)
        same = big.payload().at(i) == char(i % 251);
    EXPECT_TRUE(same);
    snd::SenderAgent::releaseRef();
}

// Unknown numbers get status 0 and emit nothing; short and cut frames get the error
// status and emit nothing. The next good frame is the next line the peer prints.
TEST(Messaging, UnknownNumbersAndBadFramesEmitNothing)
{
    Peer peer;
    ASSERT_TRUE(peer.ready());
    RawClient raw;
    ASSERT_TRUE(raw.open());

    snd::DecodedReply r = raw.exchange(snd::encodeRequest(snd::ProcMessage(19), false));
    EXPECT_TRUE(r.ok);
    // The same unknown number with an answer wanted gets a return message too, but an empty one,
    // because no handler wrote into it.
    r = raw.exchange(snd::encodeRequest(snd::ProcMessage(19), true));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.hasReturn);
    EXPECT_TRUE(r.returned.payload().isEmpty());

    // A good frame to cut from, so that the missing bytes are the only thing wrong with it.
    const QByteArray cut = idsFrame(snd::MsgStartIndexing, {kOne}, false);
    const struct
    {
        QByteArray frame;
        const char *error;
    } bad[] = {
        {QByteArray(1, '\x01'), "Unknown error (1)"},
        {QByteArray(2, '\x01'), "Unknown error (2)"},
        {cut.left(cut.size() - 3), "Unknown error (3)"},
        {cut.left(5), "Unknown error (3)"},
    };
    // All rows use the one open connection. A bad frame gets its error reply and leaves the client
    // connected, otherwise the next exchange would fail.
    for (const auto &b : bad) {
        r = raw.exchange(b.frame);
        EXPECT_FALSE(r.ok) << b.frame.size();
        EXPECT_EQ(r.error, QLatin1String(b.error)) << b.frame.size();
    }
    r = raw.exchange(idsFrame(snd::MsgStopIndexing, {kTwo}, false));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(peer.nextLine(), "stopIndexing " + kTwoText);
}

// A frame larger than one read block fails its send; the receiver drops only that
// client and serves the next request.
TEST(Messaging, OversizedFrameFailsAndReceiverKeepsServing)
{
    Peer peer;
    ASSERT_TRUE(peer.ready());
    // The bare transport has no started-mutex gate, so a failure here comes from the pipe itself.
    snd::SenderProcMessage sender;
    sender.setConnectionId(QString::fromLatin1(snd::kAgentChannel));
    snd::ProcMessage huge(snd::MsgHeavyFilesChanged);
    // The limit concerns requests: in the get-state test a reply of 200,000 bytes comes through
    // whole.
    huge.setPayload(QByteArray(150000, 'h'));
    EXPECT_FALSE(sender.send(huge, 10000));
    EXPECT_FALSE(sender.lastError().isEmpty());
    EXPECT_FALSE(sender.isConnected());

    // The failed send closed the connection, so this one has to connect anew before it can write.
    snd::ProcMessage fine(snd::MsgStopAllIndexing);
    EXPECT_TRUE(sender.send(fine, 10000)) << sender.lastError().toStdString();
    EXPECT_EQ(peer.nextLine(), "stopAllIndexing");
}

// The agent's reports reach the search program's signals with their payloads.
TEST(Messaging, AgentReportsReachTheSearchProgram)
{
    snd::ReceiverZorvel *receiver = snd::ReceiverZorvel::instanceRef();
    Recorder recorder;
    recorder.attach(receiver);
    Peer peer;
    ASSERT_TRUE(peer.ready());

    // Not started yet: the agent's sends are dropped.
    peer.command("zorvel");
    // The peer prints "sent" after its batch even when the gate held the reports back, so this
    // line says nothing about delivery.
    ASSERT_EQ(peer.nextLine(), "sent");

    NamedHandle started;
    // The test holds the mutex in place of a running search program, which opens the gate for the
    // agent's reports.
    ASSERT_NE(started.createMutex(nullptr, false, snd::kZorvelStartedMutex), nullptr);
    peer.command("zorvel");
    ASSERT_EQ(peer.nextLine(), "sent");
    ASSERT_TRUE(recorder.waitFor(7));
    // waitFor() is content with seven lines. Another round of events brings in what is already
    // queued, so a surplus line, such as one from the first batch, would show in the comparison.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    const QString one = QString::fromLatin1(kOneText), two = QString::fromLatin1(kTwoText);
    const QStringList expected = {
        "showMainWindow",
        "indexingState " + one + " 6 Indexing paused",
        QStringLiteral("indexingBackgroundState 9 b\u00e4ckground"),
        "currentLocation " + two + " /home/u/doc.txt",
        "folderState " + one + " [/home/u=1,/srv/data=0]",
        "folderState " + two + " []",
        "responseState {00000000-0000-0000-0000-000000000000} 1",
    };
    EXPECT_EQ(recorder.lines, expected);
    started.close();
    // The peer ends before the receiver is released, so it can't report to a receiver that is
    // already gone.
    peer.stop();
    snd::ReceiverZorvel::releaseRef();
}

// Without the agent's started mutex nothing is sent and no pipe is opened; once it
// exists the next call goes through.
TEST(Messaging, SendsWaitForThePeersStartedMutex)
{
    // The receiver exists from the start, so the refusals below are due to the missing mutex and
    // not to a missing pipe.
    snd::ReceiverAgent *receiver = snd::ReceiverAgent::instanceRef();
    QStringList got;
    // With the receiver as context the lambda runs in that object's thread, which is why the event
    // loop has to turn further down before got is filled.
    QObject::connect(receiver, &snd::ReceiverAgent::startIndexing, receiver,
                     [&got](cmnt::IndexIdList ids) { got << QStringLiteral("start %1").arg(ids.size()); });

    snd::SenderAgent *agent = snd::SenderAgent::instanceRef();
    EXPECT_FALSE(snd::SenderAgent::isPeerStarted());
    snd::ProcReturnMessage returned;
    const std::function<bool()> all[] = {
        [&] { return agent->startIndexing({kOne}); }, [&] { return agent->stopIndexing({kOne}); },
        [&] { return agent->stopAllIndexing(); },     [&] { return agent->stopBackgroundIndexing(); },
        [&] { return agent->releaseIndex({kOne}); },  [&] { return agent->changeIndex({kOne}); },
        [&] { return agent->changeLanguage(); },      [&] { return agent->changePriority(true); },
        [&] { return agent->applClosed(); },          [&] { return agent->finishApp(); },
        [&] { return agent->getState(returned); },    [&] { return agent->indexCleared({kOne}); },
        [&] { return agent->requestState({kOne}); },  [&] { return agent->heavyFilesChanged(kOne, "x"); },
    };
    for (const auto &send : all)
        EXPECT_FALSE(send());
    // Still unconnected after all those calls: the gate is checked before the transport is
    // touched.
    EXPECT_FALSE(agent->transport().isConnected());

    NamedHandle started;
    ASSERT_NE(started.createMutex(nullptr, false, snd::kAgentStartedMutex), nullptr);
    EXPECT_TRUE(snd::SenderAgent::isPeerStarted());
    EXPECT_TRUE(agent->startIndexing({kOne, kTwo})) << agent->transport().lastError().toStdString();
    EXPECT_TRUE(agent->transport().isConnected());
    QDeadlineTimer deadline(30000);
    while (got.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(got, QStringList{"start 2"});

    started.close();
    // The connection from the call before was still open, yet the send is refused, so the gate is
    // asked on each call and not only when connecting.
    EXPECT_FALSE(agent->startIndexing({kOne}));
    snd::SenderAgent::releaseRef();
    snd::ReceiverAgent::releaseRef();
}

// A sender whose receiver process was replaced finds out by its write, reconnects once
// and delivers the message exactly once.
TEST(Messaging, MessageArrivesOnceAfterReceiverRestarts)
{
    // This one sender outlives the first peer and keeps its connection, which is what makes the
    // first send to the second peer start on a dead pipe.
    snd::SenderAgent *agent = snd::SenderAgent::instanceRef();
    {
        Peer first;
        ASSERT_TRUE(first.ready());
        ASSERT_TRUE(agent->startIndexing({kOne}));
        EXPECT_EQ(first.nextLine(), "startIndexing " + kOneText);
        first.kill();
    }
    Peer second;
    ASSERT_TRUE(second.ready());
    EXPECT_TRUE(agent->stopIndexing({kTwo})) << agent->transport().lastError().toStdString();
    // Also guards against a repeat: if the message before had been delivered twice, its second
    // line would appear where "changeLanguage" is expected.
    EXPECT_TRUE(agent->changeLanguage());
    EXPECT_EQ(second.nextLine(), "stopIndexing " + kTwoText);
    EXPECT_EQ(second.nextLine(), "changeLanguage");
    snd::SenderAgent::releaseRef();
}

// With the peer gone the transport says why: the reconnect after the failed write
// failed, and later the first connect fails; past the gate, the started mutex is gone.
TEST(Messaging, PeerGoneIsReportedInTheLastError)
{
    Peer peer;
    ASSERT_TRUE(peer.ready());
    snd::SenderProcMessage sender;
    sender.setConnectionId(QString::fromLatin1(snd::kAgentChannel));
    // Opens the connection that the next send will find broken.
    ASSERT_TRUE(sender.send(snd::ProcMessage(snd::MsgApplClosed), 10000));
    EXPECT_EQ(peer.nextLine(), "applClosed");
    peer.kill();

    EXPECT_FALSE(sender.send(snd::ProcMessage(snd::MsgApplClosed), 10000));
    // The two numbers tell the cases apart. Here a connection existed, its write failed and the
    // new connect failed too, giving 2. That leaves the sender unconnected, so the next call
    // already fails at its first connect and gives 1.
    EXPECT_EQ(sender.lastError(), QLatin1String("Repeat connect failed (2)"));
    EXPECT_FALSE(sender.send(snd::ProcMessage(snd::MsgApplClosed), 10000));
    EXPECT_EQ(sender.lastError(), QLatin1String("Repeat connect failed (1)"));
    EXPECT_FALSE(snd::SenderAgent::isPeerStarted());
}

// An agent that takes a command and never answers holds the search program only for
// the endpoint's response limit; the connection is dropped afterwards.
TEST(Messaging, StuckPeerCannotHoldTheSenderForever)
{
    plat::PipeServer stuck;
    ASSERT_TRUE(stuck.create(QString::fromLatin1(snd::kAgentChannel)));
    // Takes one client and reads its frames without writing a reply. The loop ends when a read
    // brings something other than a message, for instance once the client has gone.
    std::thread server([&stuck] {
        if (stuck.accept() != plat::PipeServer::Wait::Client)
            return;
        QByteArray frame;
        while (stuck.read(&frame) == plat::PipeServer::Read::Message) {
        }
    });
    NamedHandle started;
    // Without this mutex the send would be refused at the gate and the time-out would not be
    // reached.
    ASSERT_NE(started.createMutex(nullptr, false, snd::kAgentStartedMutex), nullptr);

    snd::SenderAgent *agent = snd::SenderAgent::instanceRef();
    EXPECT_FALSE(agent->stopAllIndexing());
    EXPECT_EQ(agent->transport().lastError(), QLatin1String("Response timeout"));
    EXPECT_FALSE(agent->transport().isConnected());
    snd::SenderAgent::releaseRef();
    // stop() has to come before join(), so that a thread still waiting in the pipe can leave. The
    // thread uses stuck by reference and must have ended before that object is destroyed.
    stuck.stop();
    server.join();
}

// Agent threads that report at the same time share one connection one call at a time:
// every report arrives, each thread's in its own order.
TEST(Messaging, ConcurrentReportsArriveWhole)
{
    snd::ReceiverZorvel *receiver = snd::ReceiverZorvel::instanceRef();
    Recorder recorder;
    recorder.attach(receiver);
    NamedHandle started;
    ASSERT_NE(started.createMutex(nullptr, false, snd::kZorvelStartedMutex), nullptr);

    constexpr int kEach = 40;
    auto report = [](const char *who) {
        // Each thread takes and gives back its own reference, so the count stays balanced
        // whichever finishes first.
        snd::SenderZorvel *sender = snd::SenderZorvel::instanceRef();
        for (int i = 0; i < kEach; ++i)
            sender->indexingBackgroundState(IndexState::Indexing, QStringLiteral("%1%2").arg(who).arg(i));
        snd::SenderZorvel::releaseRef();
    };
    // Taken before the threads start, so the count can't fall to zero between them if one is done
    // before the other begins.
    snd::SenderZorvel::instanceRef(); // one sender for both threads
    std::thread a(report, "a"), b(report, "b");
    a.join();
    b.join();
    snd::SenderZorvel::releaseRef();

    // While the main thread waited in join() the lines could only queue up; they are recorded
    // here.
    ASSERT_TRUE(recorder.waitFor(2 * kEach));
    QStringList fromA, fromB;
    // The space matters: the signal's name has an "a" in it too, but only the text of the first
    // thread puts one after a space, as in "indexingBackgroundState 3 a0".
    for (const QString &line : recorder.lines)
        (line.contains(" a") ? fromA : fromB) << line;
    ASSERT_EQ(fromA.size(), kEach);
    ASSERT_EQ(fromB.size(), kEach);
    // Only the order within a thread is fixed. How the two mix is left to chance, so the lines are
    // split first and then each list is checked from 0 to 39.
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(fromA.at(i), QStringLiteral("indexingBackgroundState 3 a%1").arg(i));
        EXPECT_EQ(fromB.at(i), QStringLiteral("indexingBackgroundState 3 b%1").arg(i));
    }
    started.close();
    snd::ReceiverZorvel::releaseRef();
}
