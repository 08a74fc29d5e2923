#pragma once
// One mutex or event handle with the error code of the last call, in the shape the
// callers were written for: create a named mutex and read 183 when another instance
// made it first; open one and get null with error 2 when nobody holds it.
// Mutexes are named lock files shared between processes; events are unnamed.

#include <QtGlobal>

#include <memory>

namespace plat {
class NamedMutex;
class Event;
} // namespace plat

class NamedHandle
{
public:
    using Handle = const void *;

    NamedHandle();
    ~NamedHandle();
    NamedHandle(const NamedHandle &) = delete;
    NamedHandle &operator=(const NamedHandle &) = delete;

    // Security attributes are always the default ones; the parameter keeps the callers' shape.
    Handle createMutex(const void *security, bool initialOwner, const char *name);
    Handle openMutex(quint32 desiredAccess, bool inherit, const char *name);
    // Only unnamed manual-reset events exist; anything else gives null with error 50.
    Handle createEvent(const void *security, bool manualReset, bool initialState, const char *name);
    Handle openEvent(quint32 desiredAccess, bool inherit, const char *name);

    bool setEvent();
    bool resetEvent();
    bool releaseMutex();
    // Waits up to ms (ms < 0: without limit) to own the mutex; false on time-out (error
    // 258) or when no mutex is held.
    bool waitMutex(int ms);
    // Waits for the event (ms < 0: without limit); true when it is set.
    bool waitEvent(int ms);

    // Closes a held handle; gives 0 when nothing was held.
    int close();
    // Forgets the handle without closing it.
    void reset();

    Handle handle() const { return m_handle; }
    quint32 lastError() const { return m_lastError; }

private:
    std::unique_ptr<plat::NamedMutex> m_mutex;
    std::unique_ptr<plat::Event> m_event;
    Handle m_handle = nullptr;
    quint32 m_lastError = 0;
};
