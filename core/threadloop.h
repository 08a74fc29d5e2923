#pragma once
// Queue threads: a mutex-guarded first-in first-out queue of event records served by
// one thread, with an optional pause. The queue owns the records it holds.

#include "core/lists.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <utility>

namespace trd {

// Base of every queued event; Kind is the enumeration of event kinds of one queue.
template <class Kind> class BaseEvents
{
public:
    using KindType = Kind;
    explicit BaseEvents(Kind kind) : m_kind(kind) {}
    virtual ~BaseEvents() = default;
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Events wait while paused. Also used on its own by tasks that pause their work.
class ThreadPause
{
public:
    bool isPaused() const
    {
        QMutexLocker lock(&m_mutex);
        return m_paused;
    }
    void pause()
    {
        QMutexLocker lock(&m_mutex);
        m_paused = true;
    }
    void resume()
    {
        QMutexLocker lock(&m_mutex);
        m_paused = false;
        m_cond.wakeAll();
    }
    // The flag is tested under the mutex, so a resume between test and wait is not lost.
    void waitWhilePaused()
    {
        QMutexLocker lock(&m_mutex);
        while (m_paused)
            m_cond.wait(&m_mutex);
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_cond;
    bool m_paused = false;
};

// The policy of a queue that never pauses.
class FakePausePolice
{
public:
    bool isPaused() const { return false; }
    void pause() {}
    void resume() {}
    void waitWhilePaused() {}
};

// The stop flag is set at construction and cleared when loop() starts, except when a
// stop() came after the thread was started but before it reached loop(): that stop
// holds, so starting and at once stopping or destroying a loop never hangs.
//
// Base is trdexcept::ThreadExcept or trdexcept::ThreadExceptBase; Event derives from
// BaseEvents; Pause is ThreadPause or FakePausePolice. A derived class calls loop()
// from its tryRun() and must call finish() in its own destructor, so the thread never
// calls handle() on a half-destroyed object.
template <class Base, class Event, class Pause> class ThreadLoop : public Base
{
public:
    template <class... Args> explicit ThreadLoop(Args &&...args) : Base(std::forward<Args>(args)...)
    {
        // A stop that came while the thread ran is spent once the thread has ended.
        QObject::connect(
            this, &QThread::finished, this, [this] { m_stopBeforeLoop = false; }, Qt::DirectConnection);
    }
    ~ThreadLoop() override
    {
        finish();
        clear();
    }

    // Queues an event and takes ownership of it in every case. With unique set, an
    // event whose kind is already queued is dropped. position < 0 or past the end appends.
    void post(Event *event, bool unique = false, int position = -1)
    {
        if (!event)
            return;
        {
            QMutexLocker lock(&m_mutex);
            if (unique) {
                for (int i = 0; i < m_queue.count(); ++i) {
                    if (m_queue.at(i)->kind() == event->kind()) {
                        lock.unlock();
                        destroy(event);
                        return;
                    }
                }
            }
            m_queue.insert(event, position); // negative or past the end appends
        }
        // The loop tests the queue under the mutex before it waits, so a post that
        // finds it not waiting needs no wake.
        if (m_waiting)
            m_cond.wakeAll();
    }

    // Ends the loop after the event being handled. A paused loop stopped without
    // resume stays blocked until it is resumed.
    void stop(bool resume)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stop = true;
            // A thread started but not yet in loop() must still see this stop.
            if (this->isRunning())
                m_stopBeforeLoop = true;
            m_cond.wakeAll();
        }
        if (resume)
            m_pause.resume();
    }
    void stop() { stop(true); }

    void pause() { m_pause.pause(); }
    void resume() { m_pause.resume(); }
    bool isPaused() const { return m_pause.isPaused(); }

    // Deletes every queued event, under the queue mutex.
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        while (m_queue.count() > 0)
            destroy(m_queue.takeAt(m_queue.count() - 1));
        m_queue.clear();
    }

    // Deletes every queued event the predicate matches, under the queue mutex; the
    // number deleted. An event being handled is not in the queue and stays untouched.
    template <class Predicate> int removeIf(Predicate matches)
    {
        QMutexLocker lock(&m_mutex);
        int removed = 0;
        for (int i = m_queue.count() - 1; i >= 0; --i) {
            if (matches(m_queue.at(i))) {
                destroy(m_queue.takeAt(i));
                ++removed;
            }
        }
        return removed;
    }
    int queuedCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_queue.count();
    }

protected:
    void loop(bool startPaused)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stop = m_stopBeforeLoop.exchange(false);
            m_waiting = false;
        }
        if (startPaused)
            m_pause.pause();
        else
            m_pause.resume();

        while (!m_stop) {
            {
                QMutexLocker lock(&m_mutex);
                if (m_queue.count() == 0) {
                    bool quit = false;
                    idle(&quit);
                    if (quit) {
                        m_stop = true;
                        break;
                    }
                    // stop() sets the flag under this mutex: test it before waiting.
                    if (m_stop)
                        break;
                    m_waiting = true;
                    m_cond.wait(&m_mutex);
                    m_waiting = false;
                }
            }
            while (!m_stop) {
                m_pause.waitWhilePaused();
                Event *event = nullptr;
                {
                    QMutexLocker lock(&m_mutex);
                    if (m_queue.count() == 0)
                        break;
                    event = m_queue.takeAt(0); // the others move up one place
                }
                if (!m_stop) {
                    try {
                        handle(event);
                    } catch (...) {
                        destroy(event);
                        throw;
                    }
                }
                destroy(event);
            }
        }
        m_stopBeforeLoop = false;
        clear();
    }

    // Called with the queue mutex held whenever the queue is empty; setting *quit ends
    // the loop. Must not post into its own queue.
    virtual void idle(bool *quit) { (void)quit; }
    // Called for each event, without the queue mutex.
    virtual void handle(Event *event) = 0;

    // Stops the loop (releasing a pause) and waits for the thread without limit.
    void finish()
    {
        stop(true);
        if (this->isRunning() && QThread::currentThread() != this)
            this->wait();
    }

private:
    static void destroy(Event *event)
    {
        try {
            delete event;
        } catch (...) {
            // An event's destructor must not take the loop down.
        }
    }

    mutable QMutex m_mutex;
    QWaitCondition m_cond;
    lst::List<Event> m_queue; // owning; 16 slots to start
    std::atomic<bool> m_stop{true};
    std::atomic<bool> m_waiting{false};
    std::atomic<bool> m_stopBeforeLoop{false};
    Pause m_pause;
};

} // namespace trd
