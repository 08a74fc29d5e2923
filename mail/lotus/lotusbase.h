#pragma once
// The central object of the Lotus Notes reader as its items see it: the session, the
// failed flag, the busy count, the recursive mutex of base-level updates and the
// last-check time. The folder tree, the item cache and the change timer build on it.

#include "mail/lotus/lotussession.h"
#include "mail/lotus/nxobjects.h"

#include <QRecursiveMutex>

#include <atomic>
#include <memory>

namespace lotus {

class LotusNotesBase
{
public:
    // Builds the session; throws except::LotusNotesExcept "Error of session LotusNotes"
    // when there is none.
    LotusNotesBase();
    virtual ~LotusNotesBase();
    LotusNotesBase(const LotusNotesBase &) = delete;
    LotusNotesBase &operator=(const LotusNotesBase &) = delete;

    LotusSession &session() { return *session_; }
    bool hasSession() const { return session_ && !session_->isNull(); }

    bool failed() const { return failed_.load(); }
    // Sets the failed flag; gives whether it was set before.
    bool setFailed() { return failed_.exchange(true); }

    QRecursiveMutex &mutex() { return mutex_; }
    // Waits while a base-level update holds the mutex, without keeping it.
    void waitMutex()
    {
        mutex_.lock();
        mutex_.unlock();
    }

    int busyCount() const { return busy_.load(); }
    void raiseBusy() { busy_.fetch_add(1); }
    void lowerBusy() { busy_.fetch_sub(1); }

    nx::NRef<nx::DateTime> lastCheckTime() const;
    void setLastCheckTime(const nx::NRef<nx::DateTime> &time);

private:
    std::unique_ptr<LotusSession> session_;
    std::atomic<bool> failed_{false};
    std::atomic<int> busy_{0};
    mutable QRecursiveMutex mutex_;
    nx::NRef<nx::DateTime> lastCheck_;
};

// Raises a base's busy count for its lifetime; a null base is allowed.
class BusyGuard
{
public:
    explicit BusyGuard(LotusNotesBase *base) : base_(base)
    {
        if (base_)
            base_->raiseBusy();
    }
    ~BusyGuard()
    {
        if (base_)
            base_->lowerBusy();
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    LotusNotesBase *base_;
};

} // namespace lotus
