#pragma once
// Worker threads whose failures end the program in order: a body that runs inside a
// catch-all, and a process-wide dispatcher that, when one worker fails, tells every
// other worker to stop and the application to quit.

#include "core/threadloop.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

namespace trdexcept {

class ThreadExceptBase : public QThread
{
public:
    explicit ThreadExceptBase(QObject *parent = nullptr);

    // True exactly while tryRun() runs.
    bool isBodyRunning() const { return m_bodyRunning; }

    // Waits, up to timeoutMs, until the thread of the last start is gone from the
    // process, not only done with run() as wait() tells: after wait() the thread still
    // ends on its own and only then gives back Qt's data of it. For threads ended at
    // the process's end; false on the timeout.
    bool waitExited(int timeoutMs);
    // How long a process-wide thread may take to leave after its run has ended.
    static constexpr int kProcessEndWaitMs = 2000;

protected:
    // The thread entry: runs the body inside a catch-all; a failure writes its text
    // and the crash record, starts the crash-report sender and calls reportFailure().
    void run() final;
    virtual void tryRun() = 0;
    // Called once after a failure of this thread was caught.
    virtual void reportFailure() = 0;

private:
    // Runs tryRun(); on a failure writes its text and gives true.
    bool run_();

    std::atomic<bool> m_bodyRunning{false};
    std::atomic<int> m_tid{0}; // the kernel's id of the thread of the last start
};

class ThreadExcept : public ThreadExceptBase
{
    Q_OBJECT
public:
    explicit ThreadExcept(QObject *parent = nullptr);
    // Waits while the dispatcher is telling this thread to stop, so that a failure
    // handled during shut-down never reaches a destroyed thread object.
    ~ThreadExcept() override;

signals:
    void exception(QThread *thread);

public slots:
    void threadStop_(trdexcept::ThreadExcept *failed);

protected:
    // Another (or this) worker failed; runs in the dispatcher's thread. Threads that
    // must end then override it; it may wait for its own thread to end.
    virtual void threadStop(ThreadExcept *failed);
    void reportFailure() override;
};

enum ThreadExceptDispatcherEvent : int { ThreadFailed = 0 };

class ExceptedThreadEvent : public trd::BaseEvents<ThreadExceptDispatcherEvent>
{
public:
    explicit ExceptedThreadEvent(QThread *thread) : BaseEvents(ThreadFailed), m_thread(thread) {}
    // Null once the thread object has been destroyed.
    QThread *thread() const { return m_thread.data(); }

private:
    QPointer<QThread> m_thread;
};

using DispatcherLoop =
    trd::ThreadLoop<ThreadExceptBase, trd::BaseEvents<ThreadExceptDispatcherEvent>, trd::FakePausePolice>;

class ThreadExceptDispatcher : public DispatcherLoop
{
    Q_OBJECT
public:
    // The process-wide dispatcher, created and started on first use. Call it early in
    // main, before any worker thread exists.
    static ThreadExceptDispatcher *instance();

    // Wires a thread as its constructor does: its exception() to threadException(),
    // direct, and the thread to the stop requests that follow threadsStop(), in the
    // order of connection. Nothing for null.
    void connectThread(ThreadExcept *thread);
    // Takes the thread off the stop requests; waits while one is being delivered to it.
    void disconnectThread(ThreadExcept *thread);

signals:
    void threadsStop(trdexcept::ThreadExcept *failed);
    void applicationQuit();

public slots:
    // Runs in the failing thread: only queues the failure.
    void threadException(QThread *thread);

protected:
    void tryRun() override;
    void reportFailure() override;
    void handle(trd::BaseEvents<ThreadExceptDispatcherEvent> *event) override;

private:
    ThreadExceptDispatcher();
    ~ThreadExceptDispatcher() override;

    // Calls threadStop_() of every connected thread, one after another, never holding
    // the lock during a call: a threadStop() may wait for a thread that is itself
    // destroying other thread objects.
    void stopThreads(ThreadExcept *failed);

    QMutex m_threadsLock;
    QWaitCondition m_callEnded;
    QList<ThreadExcept *> m_threads;
    ThreadExcept *m_calling = nullptr;
};

template <class Event> using ThreadEventLoop = trd::ThreadLoop<ThreadExcept, Event, trd::ThreadPause>;

} // namespace trdexcept
