#pragma once
// Named mutexes between processes, kept as lock files that are never deleted.
// "Local\X" lives in the private runtime folder (R/mtx/X), "Global\X" in /run/lock
// (or R when that is not writable). A holder keeps flock(LOCK_SH) on its file, so the
// name "exists" while any process holds it and vanishes when the last holder dies,
// SIGKILL included: the kernel drops the lock with the descriptor.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat {

// Windows error numbers the callers test for.
enum : unsigned {
    ErrNone = 0,
    ErrFileNotFound = 2,
    ErrAccessDenied = 5,
    ErrNotSupported = 50,
    ErrInvalidName = 123,
    ErrAlreadyExists = 183,
    ErrTimeout = 258,
    ErrNotOwner = 288,
};

// Lock-file path of a mutex name; empty when the name is not allowed (only letters,
// digits and '_' after an optional "Local\" or "Global\" prefix; no prefix means Local).
QString namedMutexPath(const QByteArray &name);

class NamedMutex
{
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // Creates or opens the name; *err is 183 when it existed before, 0 when new.
    // With initialOwner the caller also owns it until release().
    bool create(const QByteArray &name, bool initialOwner, unsigned *err);
    // Opens an existing name; false and *err = 2 when nobody holds it.
    bool open(const QByteArray &name, unsigned *err);
    // True while some process holds the name.
    static bool exists(const QByteArray &name);

    // Waits up to ms (ms < 0: without limit) to own the mutex opened or created here;
    // false with *err = 258 when the time ran out. Owning it twice is owning it once.
    bool acquire(int ms, unsigned *err);
    // Gives up ownership taken with initialOwner or acquire; false and *err = 288 when not owned.
    bool release(unsigned *err);
    void close();
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    int m_ownFd = -1;
    QString m_path;
};

// An unnamed manual-reset event.
class Event
{
public:
    explicit Event(bool signalled = false) : m_signalled(signalled) {}
    void set();
    void reset();
    bool isSet() const;
    // Waits until the event is set or ms milliseconds passed (ms < 0: no limit).
    // True when the event is set.
    bool wait(int ms);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signalled;
};

} // namespace plat
