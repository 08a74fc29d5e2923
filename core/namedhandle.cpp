/*
 * Holds at most one object, a mutex or an event, and keeps an error code for the calls made on it.
 * Each create or open call closes whatever was held before it does anything else, so a failed call
 * leaves the holder empty. m_handle is only a view of the object that one of the two unique
 * pointers owns, and it is set and cleared together with them.
 */
#include "core/namedhandle.h"

#include "platform/namedmutex.h"

namespace {
constexpr quint32 kErrInvalidHandle = 6;
}

NamedHandle::NamedHandle()
{
    reset();
}

NamedHandle::~NamedHandle()
{
    close();
}

NamedHandle::Handle NamedHandle::createMutex(const void *security, bool initialOwner, const char *name)
{
    (void)security;
    close();
    auto mutex = std::make_unique<plat::NamedMutex>();
    unsigned err = 0;
    if (!name || !mutex->create(QByteArray(name), initialOwner, &err)) {
        // A null name never reaches create, so err would still read 0 here; the not-supported code
        // is stored instead.
        m_lastError = name ? err : plat::ErrNotSupported;
        return nullptr;
    }
    // The code is kept on success too, because create can succeed and still report that the mutex
    // existed before.
    m_lastError = err;
    m_mutex = std::move(mutex);
    m_handle = m_mutex.get();
    return m_handle;
}

NamedHandle::Handle NamedHandle::openMutex(quint32 desiredAccess, bool inherit, const char *name)
{
    (void)desiredAccess;
    (void)inherit;
    close();
    auto mutex = std::make_unique<plat::NamedMutex>();
    // Preset because a null name skips open, which would otherwise fill this in.
    unsigned err = plat::ErrFileNotFound;
    if (!name || !mutex->open(QByteArray(name), &err)) {
        m_lastError = err;
        return nullptr;
    }
    m_lastError = err;
    m_mutex = std::move(mutex);
    m_handle = m_mutex.get();
    return m_handle;
}

NamedHandle::Handle NamedHandle::createEvent(const void *security, bool manualReset, bool initialState,
                                             const char *name)
{
    (void)security;
    close();
    // An empty name counts as unnamed. A refused request has already cost the caller the old
    // handle, closed above.
    if ((name && *name) || !manualReset) {
        m_lastError = plat::ErrNotSupported;
        return nullptr;
    }
    m_event = std::make_unique<plat::Event>(initialState);
    m_handle = m_event.get();
    m_lastError = 0;
    return m_handle;
}

NamedHandle::Handle NamedHandle::openEvent(quint32 desiredAccess, bool inherit, const char *name)
{
    (void)desiredAccess;
    (void)inherit;
    (void)name;
    close();
    m_lastError = plat::ErrNotSupported;
    return nullptr;
}

bool NamedHandle::setEvent()
{
    if (!m_event) {
        m_lastError = kErrInvalidHandle;
        return false;
    }
    m_event->set();
    m_lastError = 0;
    return true;
}

bool NamedHandle::resetEvent()
{
    if (!m_event) {
        m_lastError = kErrInvalidHandle;
        return false;
    }
    m_event->reset();
    m_lastError = 0;
    return true;
}

bool NamedHandle::releaseMutex()
{
    if (!m_mutex) {
        m_lastError = kErrInvalidHandle;
        return false;
    }
    unsigned err = 0;
    const bool ok = m_mutex->release(&err);
    m_lastError = err;
    return ok;
}

bool NamedHandle::waitMutex(int ms)
{
    if (!m_mutex) {
        m_lastError = kErrInvalidHandle;
        return false;
    }
    unsigned err = 0;
    const bool ok = m_mutex->acquire(ms, &err);
    m_lastError = err;
    return ok;
}

bool NamedHandle::waitEvent(int ms)
{
    // m_lastError stays as it was, so a false result alone does not tell a time-out from a missing
    // event.
    return m_event && m_event->wait(ms);
}

int NamedHandle::close()
{
    // Noted before the pointers are cleared, since the result depends on what was held on entry.
    const bool held = m_handle != nullptr;
    m_mutex.reset();
    m_event.reset();
    m_handle = nullptr;
    return held ? 1 : 0;
}

void NamedHandle::reset()
{
    // Owned objects cannot be forgotten without leaking them; forgetting happens only
    // on construction, where nothing is held yet.
    m_handle = nullptr;
}
