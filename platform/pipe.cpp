/*
 * Carries whole messages between processes of one user over a Unix socket, with a server that
 * serves one client at a time. PipeServer goes from create() to accept(), then read() and write()
 * until the client is done, and accept() again for the next one. PipeClient::connect() succeeds
 * only after the served greeting has arrived, so later reads see messages alone. Waiting is done
 * in poll(), where the server also watches m_stop, so stop() can wake it from another thread.
 */
#include "platform/pipe.h"

#include "platform/runtimedir.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {

namespace {

// Kernel buffers large enough for one whole message of the largest kind we send.
constexpr int kSocketBuffer = 256 * 1024;
// A reply is only ever a few kilobytes; anything past this is not ours to hold.
constexpr int kMaxReply = 64 * 1024 * 1024;

// The greeting is the first message on a connection. PipeClient::connect() consumes it, so it
// never reaches PipeClient::read().
const char kServed = 1;
const char kBusy = 0;

// The identifier becomes a file name in the runtime folder, so letting in '/' or '.' would allow
// it to name something outside that folder.
bool validIdentifier(const QString &id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (const QChar c : id)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

bool fillAddress(const QByteArray &path, sockaddr_un *addr)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // sun_path holds 108 bytes on Linux. The >= leaves room for the final zero set by memset, so
    // the longest path accepted is 107 bytes.
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, path.constData(), size_t(path.size()));
    return true;
}

int newSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        const int size = kSocketBuffer;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    return fd;
}

void closeFd(int *fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

// Milliseconds left of a limit (-1: none), never below 0.
int remaining(const QElapsedTimer &timer, int limitMs)
{
    // poll() takes -1 as no limit, so the result can be passed to it directly. With a limit of 500
    // and 120 ms gone it is 380; after 620 ms it is 0.
    if (limitMs <= 0)
        return -1;
    const qint64 left = limitMs - timer.elapsed();
    return left > 0 ? int(left) : 0;
}

// Length of the next message waiting on fd, without taking it; -1 on error, 0 for an
// empty message or the end of the connection.
ssize_t peekLength(int fd)
{
    ssize_t n;
    do {
        // MSG_TRUNC makes recv return the real message length although the buffer has no room, and
        // MSG_PEEK leaves the message queued for takeMessage().
        n = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n;
}

// Takes the next message of known length whole.
bool takeMessage(int fd, ssize_t length, QByteArray *message)
{
    message->resize(int(length));
    ssize_t n;
    do {
        // One recv takes one message and discards what does not fit, so the buffer must already
        // have the full length.
        n = ::recv(fd, message->data(), size_t(length), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n != length) {
        message->clear();
        return false;
    }
    return true;
}

} // namespace

QString pipePath(const QString &identifier)
{
    if (!validIdentifier(identifier))
        return {};
    const QString dir = runtimeSubdir(QStringLiteral("pipe"));
    if (dir.isEmpty())
        return {};
    const QString path = dir + QLatin1Char('/') + identifier;
    sockaddr_un addr;
    // The path is handed out only if it also fits a socket address.
    return fillAddress(QFile::encodeName(path), &addr) ? path : QString();
}

// ---------------------------------------------------------------- server

PipeServer::PipeServer()
{
    m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PipeServer::~PipeServer()
{
    close();
    closeFd(&m_stop);
}

bool PipeServer::create(const QString &identifier)
{
    close();
    const QString path = pipePath(identifier);
    sockaddr_un addr;
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || !fillAddress(native, &addr))
        return false;

    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) == 0) {
        // A live server keeps its channel; a socket nobody listens on is left over
        // from a process that died.
        if (S_ISSOCK(st.st_mode)) {
            // A successful connect proves that somebody listens. The probe is closed at once, and
            // the live server's accept() copes with such a client by moving on when its greeting
            // fails.
            int probe = newSocket();
            const bool live =
                probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
            closeFd(&probe);
            if (live) {
                errno = EADDRINUSE;
                return false;
            }
        }
        ::unlink(native.constData());
    }

    m_listen = newSocket();
    if (m_listen < 0)
        return false;
    // bind makes the file, and chmod comes before listen so that nobody can connect until the mode
    // is set. The final lstat records the inode by which close() recognises its own file.
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::chmod(native.constData(), 0600) != 0 || ::listen(m_listen, 4) != 0 ||
        ::lstat(native.constData(), &st) != 0) {
        // Closing may change errno, so the cause of the failure is kept across it.
        const int saved = errno;
        closeFd(&m_listen);
        errno = saved;
        return false;
    }
    m_path = native;
    m_inode = st.st_ino;
    return true;
}

bool PipeServer::peerIsOurs(int fd) const
{
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the credentials the kernel recorded when the peer connected, not something
    // the peer sends.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
           cred.uid == ::geteuid();
}

void PipeServer::refusePending()
{
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    if (peerIsOurs(fd))
        ::send(fd, &kBusy, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

PipeServer::Wait PipeServer::accept()
{
    // The previous client is dropped first, so after read() answers Disconnected the caller can
    // simply call accept() again.
    disconnectClient();
    if (m_listen < 0) {
        errno = EBADF;
        return Wait::Failed;
    }
    for (;;) {
        if (m_stopped)
            return Wait::Stopped;
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Failed;
        }
        if (fds[1].revents || m_stopped)
            return Wait::Stopped;
        if (!(fds[0].revents & POLLIN)) {
            // poll() itself succeeded and set no errno, so one is supplied for the caller.
            errno = EIO;
            return Wait::Failed;
        }
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // The client gave up between poll and accept: wait for the next one.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            return Wait::Failed;
        }
        if (!peerIsOurs(fd)) {
            ::close(fd);
            continue;
        }
        // A client that has already gone makes the greeting fail. It is skipped, and m_client is
        // set only for one that was greeted.
        if (::send(fd, &kServed, 1, MSG_NOSIGNAL) != 1) {
            ::close(fd);
            continue;
        }
        m_client = fd;
        return Wait::Client;
    }
}

PipeServer::Read PipeServer::read(QByteArray *message)
{
    message->clear();
    if (m_client < 0)
        return Read::Disconnected;
    for (;;) {
        if (m_stopped)
            return Read::Stopped;
        // Watching m_listen here is what lets other clients hear "busy"; while the caller is
        // outside read() they wait in the queue.
        pollfd fds[3] = {{m_client, POLLIN, 0}, {m_stop, POLLIN, 0}, {m_listen, POLLIN, 0}};
        const int n = ::poll(fds, 3, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Read::Failed;
        }
        if (fds[1].revents || m_stopped)
            return Read::Stopped;
        if (fds[2].revents & POLLIN)
            refusePending();
        // Any event on the client counts, not just POLLIN, so a hang-up is noticed too. Messages
        // sent before the hang-up are still read first.
        if (!fds[0].revents)
            continue;
        const ssize_t length = peekLength(m_client);
        if (length < 0) {
            if (errno == EAGAIN)
                continue;
            return Read::Disconnected;
        }
        if (length == 0) {
            // An empty message and the end of the connection look alike; either way
            // this client is done, the server is not.
            char byte;
            ::recv(m_client, &byte, 0, MSG_DONTWAIT);
            return Read::Disconnected;
        }
        // The long message was only peeked at and stays queued, so a further read() would answer
        // TooLong again. The caller has to drop the client.
        if (length > kPipeBlock)
            return Read::TooLong;
        return takeMessage(m_client, length, message) ? Read::Message : Read::Disconnected;
    }
}

bool PipeServer::write(const QByteArray &message)
{
    if (m_client < 0)
        return false;
    for (;;) {
        if (m_stopped)
            return false;
        // The socket keeps message boundaries, so a send queues the whole message or fails.
        // MSG_DONTWAIT moves the waiting into poll() below, where stop() can end it.
        const ssize_t n =
            ::send(m_client, message.constData(), size_t(message.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n == message.size();
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return false;
        // revents starts at 0, so after an interrupted poll() the checks below find nothing and
        // the send is tried again.
        pollfd fds[2] = {{m_client, POLLOUT, 0}, {m_stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return false;
        if (fds[1].revents)
            return false;
        if (fds[0].revents & (POLLERR | POLLHUP))
            return false;
    }
}

void PipeServer::disconnectClient()
{
    closeFd(&m_client);
}

void PipeServer::stop()
{
    // The flag is set before the wake-up, so a woken thread sees it. The eventfd is never read
    // back and stays readable, which ends every later poll() as well.
    m_stopped = true;
    if (m_stop >= 0) {
        const eventfd_t one = 1;
        ::eventfd_write(m_stop, one);
    }
}

bool PipeServer::isStopped() const
{
    return m_stopped;
}

void PipeServer::close()
{
    disconnectClient();
    if (m_listen >= 0) {
        // A newer server may have replaced our file; leave that one alone.
        struct stat st
        {
        };
        // The inode is compared because the path may by now lead to another server's socket.
        if (!m_path.isEmpty() && ::lstat(m_path.constData(), &st) == 0 && st.st_ino == m_inode)
            ::unlink(m_path.constData());
        closeFd(&m_listen);
    }
    m_path.clear();
    m_inode = 0;
}

// ---------------------------------------------------------------- client

PipeClient::~PipeClient()
{
    close();
}

bool PipeClient::connect(const QString &identifier, int waitMs, unsigned *err)
{
    close();
    // Lets the code below write *err without testing for null each time.
    unsigned dummy = 0;
    if (!err)
        err = &dummy;
    const QString path = pipePath(identifier);
    sockaddr_un addr;
    if (path.isEmpty() || !fillAddress(QFile::encodeName(path), &addr)) {
        *err = 2;
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int fd = newSocket();
        if (fd < 0) {
            *err = 5;
            return false;
        }
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            const int e = errno;
            closeFd(&fd);
            if (e != EAGAIN) {
                *err = (e == ENOENT || e == ECONNREFUSED) ? 2 : 5;
                return false;
            }
            *err = ErrPipeBusy;
        } else {
            // The server greets once it takes us; give it the wait limit to do so.
            pollfd pfd = {fd, POLLIN, 0};
            // The wait is at least 10 ms when waitMs is positive, so a last try still has a
            // chance. With waitMs at 0 or below it is 1000 ms.
            const int left = remaining(timer, waitMs);
            int n;
            do {
                n = ::poll(&pfd, 1, left < 0 ? 1000 : qMax(left, 10));
            } while (n < 0 && errno == EINTR);
            // Silence and a busy byte both lead to another try: silence leaves n at 0 and got at
            // -1, a busy byte leaves got at 1. An end of connection gives got 0 and stops the
            // tries.
            char greeting = kBusy;
            const ssize_t got = n > 0 ? ::recv(fd, &greeting, 1, MSG_DONTWAIT) : -1;
            if (got == 1 && greeting == kServed) {
                m_fd = fd;
                *err = 0;
                return true;
            }
            closeFd(&fd);
            if (got == 0 || (got < 0 && n > 0)) {
                // Closed without a word: refused (another user) or shutting down.
                *err = 5;
                return false;
            }
            *err = ErrPipeBusy;
        }
        // *err already holds ErrPipeBusy here. A waitMs of 0 or below means a single try, not an
        // endless one.
        if (remaining(timer, waitMs) == 0 || waitMs <= 0)
            return false;
        ::usleep(10 * 1000);
    }
}

bool PipeClient::write(const QByteArray &message, int timeoutMs)
{
    if (m_fd < 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const ssize_t n =
            ::send(m_fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n == message.size();
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return false;
        // The time left is worked out anew on each turn, so interruptions do not stretch the
        // limit: with 200 ms allowed and 50 gone, poll() gets 150.
        const int left = remaining(timer, timeoutMs);
        if (left == 0)
            return false;
        pollfd pfd = {m_fd, POLLOUT, 0};
        if (::poll(&pfd, 1, left) < 0 && errno != EINTR)
            return false;
        if (pfd.revents & (POLLERR | POLLHUP))
            return false;
    }
}

PipeClient::Read PipeClient::read(QByteArray *message, int timeoutMs)
{
    message->clear();
    if (m_fd < 0)
        return Read::Failed;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const int left = remaining(timer, timeoutMs);
        if (left == 0)
            return Read::Timeout;
        pollfd pfd = {m_fd, POLLIN, 0};
        const int n = ::poll(&pfd, 1, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Read::Failed;
        }
        if (n == 0)
            return Read::Timeout;
        // A hang-up also ends poll(), and replies sent before it are still delivered; Closed comes
        // once the queue is empty.
        const ssize_t length = peekLength(m_fd);
        if (length < 0) {
            if (errno == EAGAIN)
                continue;
            return Read::Failed;
        }
        if (length == 0)
            return Read::Closed;
        // Checked before takeMessage() sizes its buffer, so the announced length cannot force a
        // huge allocation or overflow the cast to int.
        if (length > kMaxReply)
            return Read::Failed;
        return takeMessage(m_fd, length, message) ? Read::Message : Read::Failed;
    }
}

void PipeClient::close()
{
    closeFd(&m_fd);
}

} // namespace plat
