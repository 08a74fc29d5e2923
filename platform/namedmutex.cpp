#include "platform/namedmutex.h"

#include "platform/runtimedir.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

const char kGlobalDir[] = "/run/lock";

bool validBareName(const QByteArray &bare)
{
    if (bare.isEmpty() || bare.size() > 200)
        return false;
    for (char c : bare)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

struct Location
{
    QString path;  // the lock file
    QString guard; // serialises create, open and the existence test
    bool global = false;
};

Location locate(const QByteArray &name)
{
    QByteArray bare = name;
    bool global = false;
    if (bare.startsWith("Global\\")) {
        bare = bare.mid(7);
        global = true;
    } else if (bare.startsWith("Local\\")) {
        bare = bare.mid(6);
    }
    if (!validBareName(bare))
        return {};
    const QString x = QString::fromLatin1(bare);
    if (global && ::access(kGlobalDir, W_OK) == 0)
        return {QLatin1String(kGlobalDir) + QStringLiteral("/trovarex-") + x,
                QLatin1String(kGlobalDir) + QStringLiteral("/trovarex.guard"), true};
    const QString dir = runtimeSubdir(QStringLiteral("mtx"));
    if (dir.isEmpty())
        return {};
    // Without a shared lock folder a global name still must not meet the local one.
    return {dir + (global ? QStringLiteral("/global-") : QStringLiteral("/")) + x,
            dir + QStringLiteral("/.guard"), false};
}

unsigned errnoToWin(int e)
{
    return e == ENOENT ? ErrFileNotFound : ErrAccessDenied;
}

// Opens a lock file without following links; a file another user made is opened
// read-only, which is all flock needs. Only regular files are taken.
int openLockFile(const QString &path, bool create, bool global)
{
    const QByteArray native = QFile::encodeName(path);
    const int base = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
    int fd = ::open(native.constData(), O_RDWR | base, global ? 0644 : 0600);
    if (fd < 0 && errno == EACCES)
        fd = ::open(native.constData(), O_RDONLY | (base & ~O_CREAT));
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Our own processes hold these locks only for a moment; a file in the shared lock
// folder can be held by anyone, so the wait is bounded and never hangs the program.
int lockBounded(int fd, int op)
{
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, op | LOCK_NB) == 0)
            return 0;
        if ((errno != EWOULDBLOCK && errno != EINTR) || attempt >= 200)
            return -1;
        ::usleep(10000);
    }
}

// Holds the guard lock for its lifetime.
class Guard
{
public:
    Guard(const Location &loc) : m_fd(openLockFile(loc.guard, true, loc.global))
    {
        if (m_fd >= 0)
            lockBounded(m_fd, LOCK_EX);
    }
    ~Guard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

private:
    int m_fd;
};

// Someone holds the name when a fresh descriptor cannot take it exclusively.
// Call with the guard held, so that two tests never mistake each other for a holder.
bool heldByAnyone(const Location &loc)
{
    const int probe = openLockFile(loc.path, false, loc.global);
    if (probe < 0)
        return false;
    const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(probe);
    return held;
}

} // namespace

QString namedMutexPath(const QByteArray &name)
{
    return locate(name).path;
}

NamedMutex::~NamedMutex()
{
    close();
}

bool NamedMutex::create(const QByteArray &name, bool initialOwner, unsigned *err)
{
    close();
    const Location loc = locate(name);
    if (loc.path.isEmpty()) {
        *err = ErrInvalidName;
        return false;
    }
    Guard guard(loc);
    const bool existed = heldByAnyone(loc);
    const int fd = openLockFile(loc.path, true, loc.global);
    if (fd < 0 || lockBounded(fd, LOCK_SH) != 0) {
        *err = ErrAccessDenied;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = loc.path;
    // As on Windows, the initial-owner request counts only for a new mutex.
    if (initialOwner && !existed) {
        const int own = openLockFile(loc.path + QStringLiteral(".own"), true, loc.global);
        if (own >= 0 && ::flock(own, LOCK_EX | LOCK_NB) == 0)
            m_ownFd = own;
        else if (own >= 0)
            ::close(own);
    }
    *err = existed ? ErrAlreadyExists : ErrNone;
    return true;
}

bool NamedMutex::open(const QByteArray &name, unsigned *err)
{
    close();
    const Location loc = locate(name);
    if (loc.path.isEmpty()) {
        *err = ErrInvalidName;
        return false;
    }
    Guard guard(loc);
    if (!heldByAnyone(loc)) {
        *err = ErrFileNotFound;
        return false;
    }
    const int fd = openLockFile(loc.path, false, loc.global);
    if (fd < 0 || lockBounded(fd, LOCK_SH) != 0) {
        *err = fd < 0 ? errnoToWin(errno) : ErrAccessDenied;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = loc.path;
    *err = ErrNone;
    return true;
}

bool NamedMutex::acquire(int ms, unsigned *err)
{
    if (m_fd < 0) {
        *err = ErrInvalidName;
        return false;
    }
    if (m_ownFd >= 0) {
        *err = ErrNone;
        return true;
    }
    const int own = openLockFile(m_path + QStringLiteral(".own"), true, m_path.startsWith(QLatin1String(kGlobalDir)));
    if (own < 0) {
        *err = errnoToWin(errno);
        return false;
    }
    // flock has no timed wait: poll, which also lets a waiter see its own deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        if (::flock(own, LOCK_EX | LOCK_NB) == 0) {
            m_ownFd = own;
            *err = ErrNone;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(own);
            *err = ErrAccessDenied;
            return false;
        }
        if (ms >= 0 && std::chrono::steady_clock::now() >= deadline) {
            ::close(own);
            *err = ErrTimeout;
            return false;
        }
        ::usleep(5000);
    }
}

bool NamedMutex::exists(const QByteArray &name)
{
    const Location loc = locate(name);
    if (loc.path.isEmpty())
        return false;
    Guard guard(loc);
    return heldByAnyone(loc);
}

bool NamedMutex::release(unsigned *err)
{
    if (m_ownFd < 0) {
        *err = ErrNotOwner;
        return false;
    }
    ::close(m_ownFd);
    m_ownFd = -1;
    *err = ErrNone;
    return true;
}

void NamedMutex::close()
{
    if (m_ownFd >= 0)
        ::close(m_ownFd);
    if (m_fd >= 0)
        ::close(m_fd);
    m_ownFd = m_fd = -1;
    m_path.clear();
}

void Event::set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    m_cond.notify_all();
}

void Event::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool Event::isSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled;
}

bool Event::wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms < 0) {
        m_cond.wait(lock, [this] { return m_signalled; });
        return true;
    }
    return m_cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_signalled; });
}

} // namespace plat
