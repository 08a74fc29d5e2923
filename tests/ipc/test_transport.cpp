// The pipe transport inside one process: reply order, time-outs, disconnects, one
// client at a time, and who may connect at all.
#include "core/exceptions.h"
#include "ipc/procmessage.h"
#include "ipc/transport.h"
#include "platform/pipe.h"
#include "platform/runtimedir.h"

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kChannel = QStringLiteral("0123456789abcdef0123456789abcdef");

// A receiver whose pipe exists by the time the constructor returns; it serves once
// told to.
std::unique_ptr<snd::ReceiverProcMessage> makeReceiver()
{
    auto receiver = std::make_unique<snd::ReceiverProcMessage>(kChannel);
    EXPECT_TRUE(QFile::exists(plat::pipePath(kChannel)));
    return receiver;
}

} // namespace

// A request that wants no answer is acknowledged before its handler runs; one that
// wants an answer carries what the handler wrote.
TEST(Transport, ReplyOrderFollowsReplyWanted)
{
    auto receiver = makeReceiver();
    QSemaphore released;
    std::atomic<bool> handlerSawRelease{false};
    QObject::connect(
        receiver.get(), &snd::ReceiverProcMessage::receivingMessage, receiver.get(),
        [&](snd::ProcMessageCPtr) { handlerSawRelease = released.tryAcquire(1, 30000); },
        Qt::DirectConnection);
    QObject::connect(
        receiver.get(), &snd::ReceiverProcMessage::receivingReturnMessage, receiver.get(),
        [](snd::ProcMessageCPtr m, snd::ProcReturnMessageCPtr r) {
            r->setPayload("answer to " + QByteArray::number(m->number()));
        },
        Qt::DirectConnection);
    receiver->serve();

    snd::SenderProcMessage sender;
    sender.setConnectionId(kChannel);
    ASSERT_TRUE(sender.send(snd::ProcMessage(3), 0)) << sender.lastError().toStdString();
    // The handler still waits for this: the sender was let go first.
    released.release();
    snd::ProcReturnMessage returned;
    ASSERT_TRUE(sender.send(snd::ProcMessage(10), returned, 0));
    EXPECT_EQ(returned.payload(), QByteArray("answer to 10"));
    EXPECT_TRUE(handlerSawRelease);
    EXPECT_TRUE(sender.isConnected());
}

// A client may come as soon as the pipe exists: it waits until serving starts, and its
// request reaches the handlers connected before that, never a receiver without them.
TEST(Transport, RequestBeforeServingReachesTheHandlers)
{
    auto receiver = makeReceiver();
    QByteArray frame;
    bool connected = false, written = false;
    plat::PipeClient::Read read = plat::PipeClient::Read::Failed;
    std::thread client([&] {
        plat::PipeClient early;
        unsigned err = 0;
        connected = early.connect(kChannel, 30000, &err);
        written = connected && early.write(snd::encodeRequest(snd::ProcMessage(5), true), 30000);
        if (written)
            read = early.read(&frame, 30000);
    });
    // Gives the client the time to start waiting; the outcome does not depend on it.
    QThread::msleep(50);
    QObject::connect(
        receiver.get(), &snd::ReceiverProcMessage::receivingReturnMessage, receiver.get(),
        [](snd::ProcMessageCPtr, snd::ProcReturnMessageCPtr r) { r->setPayload("handled"); },
        Qt::DirectConnection);
    receiver->serve();
    client.join();
    ASSERT_TRUE(connected && written);
    ASSERT_EQ(read, plat::PipeClient::Read::Message);
    const snd::DecodedReply reply = snd::decodeReply(frame);
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    ASSERT_TRUE(reply.hasReturn);
    EXPECT_EQ(reply.returned.payload(), QByteArray("handled"));
}

// After a time-out the connection is dropped, so the late reply to the first request
// is never read as the reply to the second.
TEST(Transport, LateReplyIsNeverTakenForTheNextRequest)
{
    auto receiver = makeReceiver();
    QObject::connect(
        receiver.get(), &snd::ReceiverProcMessage::receivingReturnMessage, receiver.get(),
        [](snd::ProcMessageCPtr m, snd::ProcReturnMessageCPtr r) {
            if (m->number() == 1)
                QThread::msleep(300);
            r->setPayload(m->number() == 1 ? "late" : "second");
        },
        Qt::DirectConnection);
    receiver->serve();

    snd::SenderProcMessage sender;
    sender.setConnectionId(kChannel);
    snd::ProcReturnMessage first;
    EXPECT_FALSE(sender.send(snd::ProcMessage(1), first, 50));
    EXPECT_EQ(sender.lastError(), QLatin1String("Response timeout"));
    EXPECT_FALSE(sender.isConnected());

    snd::ProcReturnMessage second;
    ASSERT_TRUE(sender.send(snd::ProcMessage(2), second, 0)) << sender.lastError().toStdString();
    EXPECT_EQ(second.payload(), QByteArray("second"));
}

// An empty message only ends that client; the receiver goes on serving.
TEST(Transport, EmptyMessageIsADisconnectNotTheEnd)
{
    auto receiver = makeReceiver();
    receiver->serve();
    plat::PipeClient rude;
    unsigned err = 0;
    ASSERT_TRUE(rude.connect(kChannel, 1000, &err));
    ASSERT_TRUE(rude.write(QByteArray(), 1000));
    QByteArray reply;
    EXPECT_EQ(rude.read(&reply, 30000), plat::PipeClient::Read::Closed);

    snd::SenderProcMessage sender;
    sender.setConnectionId(kChannel);
    EXPECT_TRUE(sender.send(snd::ProcMessage(8), 0)) << sender.lastError().toStdString();
    EXPECT_TRUE(receiver->isRunning());
}

// One client at a time: a second one is told the pipe is busy until the first leaves.
TEST(Transport, SecondClientIsBusyUntilTheFirstLeaves)
{
    auto receiver = makeReceiver();
    receiver->serve();
    plat::PipeClient first, second;
    unsigned err = 0;
    ASSERT_TRUE(first.connect(kChannel, 1000, &err));
    EXPECT_FALSE(second.connect(kChannel, 100, &err));
    EXPECT_EQ(err, plat::ErrPipeBusy);
    first.close();
    EXPECT_TRUE(second.connect(kChannel, 5000, &err)) << err;
}

TEST(Transport, ConnectFailuresAndTheMissingIdentifier)
{
    snd::SenderProcMessage nobody;
    nobody.setConnectionId(kChannel);
    EXPECT_FALSE(nobody.send(snd::ProcMessage(0), 0));
    EXPECT_EQ(nobody.lastError(), QLatin1String("Repeat connect failed (1)"));
    nobody.connect(1000);
    EXPECT_EQ(nobody.lastError(), QLatin1String("Connect failed"));

    snd::SenderProcMessage unnamed;
    try {
        unnamed.send(snd::ProcMessage(0), 0);
        ADD_FAILURE() << "no exception";
    } catch (const except::KXExceptImpl &e) {
        EXPECT_EQ(e.message(), QLatin1String("Is not determined connection identifier"));
        EXPECT_EQ(e.function(), QLatin1String("snd::SenderProcMessage::connect"));
    }
}

// The socket is 0600 in a 0700 folder; a client of another user is refused even where
// the file rights would let it reach the socket.
TEST(Transport, OtherUsersAreRefused)
{
    auto receiver = makeReceiver();
    receiver->serve();
    const QByteArray path = QFile::encodeName(plat::pipePath(kChannel));
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    const QString dir = plat::runtimeDir() + QStringLiteral("/pipe");
    EXPECT_TRUE(plat::isPrivateDir(dir));

    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as uid 65534";

    // The child connects as nobody: 0 refused by the file rights, 1 connected but not
    // greeted (refused by the peer check), 2 greeted (the fault), 3 could not drop.
    auto attempt = [&path]() -> int {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
            if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
                ::_exit(0);
            char greeting = 0;
            const ssize_t n = ::recv(fd, &greeting, 1, 0);
            ::_exit(n == 1 && greeting == 1 ? 2 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(attempt(), 0);

    // Open the way to the socket, so only the peer check stands.
    std::vector<std::pair<QByteArray, mode_t>> opened;
    QByteArray walk = path;
    while (walk.lastIndexOf('/') > 0) {
        struct stat s
        {
        };
        if (::stat(walk.constData(), &s) == 0 && (s.st_mode & 0005) != 0005) {
            opened.emplace_back(walk, s.st_mode & 07777);
            ::chmod(walk.constData(), (s.st_mode & 07777) | (S_ISDIR(s.st_mode) ? 0005 : 0006));
        }
        walk.truncate(walk.lastIndexOf('/'));
    }
    const int refused = attempt();
    for (const auto &o : opened)
        ::chmod(o.first.constData(), o.second);
    EXPECT_EQ(refused, 1);

    // Still serving our own user.
    snd::SenderProcMessage sender;
    sender.setConnectionId(kChannel);
    EXPECT_TRUE(sender.send(snd::ProcMessage(8), 0)) << sender.lastError().toStdString();
}
