#pragma once
// Message pipes between our own processes: one AF_UNIX SOCK_SEQPACKET socket per
// channel at R/pipe/<identifier>, mode 0600 in the 0700 folder. One send is one
// message; message boundaries are kept by the kernel. The server checks the peer's
// uid (SO_PEERCRED) and greets an accepted client with one byte: 1 = served, 0 = busy
// (it already serves someone), which stands in for a busy pipe. A server is stopped
// through an eventfd, so no client message can end it.

#include <QByteArray>
#include <QString>

#include <atomic>

namespace plat {

// The Windows error number of a busy pipe, which connect() reports.
enum : unsigned { ErrPipeBusy = 231 };

// Largest message a server reads; a longer one drops its client.
constexpr int kPipeBlock = 102400;

// Socket path of a channel identifier; empty when the identifier is not 1 to 64
// letters and digits or the runtime folder is not usable.
QString pipePath(const QString &identifier);

class PipeServer
{
public:
    PipeServer();
    ~PipeServer();
    PipeServer(const PipeServer &) = delete;
    PipeServer &operator=(const PipeServer &) = delete;

    // Binds the channel's socket. A stale socket file (nobody listening) is replaced;
    // false when another server listens there or the socket cannot be made.
    bool create(const QString &identifier);
    bool isCreated() const { return m_listen >= 0; }

    enum class Wait { Client, Stopped, Failed };
    // Waits for a client of our own uid and greets it; clients of other users are
    // closed unanswered. Failed: accept failed for another reason (errno kept).
    Wait accept();

    enum class Read { Message, Disconnected, TooLong, Stopped, Failed };
    // Reads the served client's next message (at most kPipeBlock bytes). A message of
    // zero bytes reads as Disconnected. While waiting, other clients are told "busy".
    Read read(QByteArray *message);

    // Writes one whole message to the served client; false when it could not be
    // written whole or the server was stopped meanwhile.
    bool write(const QByteArray &message);

    // Drops the served client.
    void disconnectClient();
    // Wakes accept(), read() and write() from any thread; they answer Stopped from
    // then on.
    void stop();
    bool isStopped() const;
    // Closes everything and removes the socket file when it is still ours.
    void close();

private:
    // Accepts one pending connection and answers it busy, or closes a foreign one.
    void refusePending();
    bool peerIsOurs(int fd) const;

    int m_listen = -1;
    int m_client = -1;
    int m_stop = -1; // eventfd
    std::atomic<bool> m_stopped{false};
    QByteArray m_path;
    unsigned long m_inode = 0;
};

class PipeClient
{
public:
    PipeClient() = default;
    ~PipeClient();
    PipeClient(const PipeClient &) = delete;
    PipeClient &operator=(const PipeClient &) = delete;

    // Connects to the channel, retrying every 10 ms while the server is busy, for at
    // most waitMs. *err: 0, 2 (no server), 231 (still busy), 5 (refused).
    bool connect(const QString &identifier, int waitMs, unsigned *err);
    bool isConnected() const { return m_fd >= 0; }

    // Writes one whole message within timeoutMs (<= 0: no limit); false on any
    // failure, a short write or the time-out.
    bool write(const QByteArray &message, int timeoutMs);

    enum class Read { Message, Closed, Timeout, Failed };
    // Reads the next whole message within timeoutMs (<= 0: no limit).
    Read read(QByteArray *message, int timeoutMs);

    void close();

private:
    int m_fd = -1;
};

} // namespace plat
