#include "core/threadexcept.h"

#include "core/crashhandler.h"
#include "core/exceptions.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cxxabi.h>
#include <exception>
#include <sys/syscall.h>
#include <unistd.h>

// QThread::wait() learns of the end inside Qt, which ThreadSanitizer cannot see into, and
// a thread whose signals were blocked (a reader being replaced) gives no finished() for
// the tests' build to mark it by: the body's end is told here. Nothing elsewhere.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_release(void *addr);
#define TRX_BODY_ENDED(p) __tsan_release(p)
#else
#define TRX_BODY_ENDED(p) ((void)(p))
#endif

namespace trdexcept {

namespace {

const char kUnknownError[] = "Unknown error";

// Thread objects owned by other process-wide objects can outlive the dispatcher.
std::atomic<bool> g_dispatcherGone{false};

} // namespace

ThreadExceptBase::ThreadExceptBase(QObject *parent) : QThread(parent) {}

void ThreadExceptBase::run()
{
    m_tid = int(::syscall(SYS_gettid));
    plat::crash::prepareThread();
    if (run_()) {
        // The record and the filter's line. A record that cannot be written (no private
        // folder for it, a full disk) is no reason to abort: the failure is still
        // handled as one, without a report to send.
        if (threadExceptionFilter(plat::CodeCppException))
            startCrashReporter();
        reportFailure();
    }
    plat::crash::releaseThread();
    TRX_BODY_ENDED(static_cast<QThread *>(this));
}

bool ThreadExceptBase::waitExited(int timeoutMs)
{
    if (QThread::currentThread() == this)
        return false;
    QElapsedTimer clock;
    clock.start();
    if (!wait(timeoutMs))
        return false;
    const int tid = m_tid.load();
    if (tid <= 0)
        return true;
    // The kernel knows the thread until it has run its exit, Qt's release of its data
    // among it; the thread may be waiting for a processor after its last wake-up.
    while (::syscall(SYS_tgkill, ::getpid(), tid, 0) == 0) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::usleep(200);
    }
    return true;
}

bool ThreadExceptBase::run_()
{
    const bool wasRunning = false;
    m_bodyRunning = true;
    setInWorkerBody(true);
    QByteArray text;
    bool failed = true;
    try {
        tryRun();
        failed = false;
    } catch (abi::__forced_unwind &) {
        // Thread cancellation must unwind through.
        m_bodyRunning = wasRunning;
        setInWorkerBody(false);
        throw;
    } catch (const except::BaseException &e) {
        text = e.what();
    } catch (const except::BaseException *e) {
        text = e ? QByteArray(e->what()) : QByteArray(kUnknownError);
    } catch (const std::exception &e) {
        text = e.what();
    } catch (const std::exception *e) {
        text = e ? QByteArray(e->what()) : QByteArray(kUnknownError);
    } catch (...) {
        text = kUnknownError;
    }
    m_bodyRunning = wasRunning;
    setInWorkerBody(false);
    if (failed)
        writeErrFile(QString::fromUtf8(text));
    return failed;
}

ThreadExcept::ThreadExcept(QObject *parent) : ThreadExceptBase(parent)
{
    ThreadExceptDispatcher::instance()->connectThread(this);
}

ThreadExcept::~ThreadExcept()
{
    if (!g_dispatcherGone.load())
        ThreadExceptDispatcher::instance()->disconnectThread(this);
}

void ThreadExcept::threadStop_(ThreadExcept *failed)
{
    threadStop(failed);
}

void ThreadExcept::threadStop(ThreadExcept *failed)
{
    (void)failed;
}

void ThreadExcept::reportFailure()
{
    emit exception(this);
}

ThreadExceptDispatcher *ThreadExceptDispatcher::instance()
{
    static ThreadExceptDispatcher dispatcher;
    return &dispatcher;
}

ThreadExceptDispatcher::ThreadExceptDispatcher()
{
    start();
}

ThreadExceptDispatcher::~ThreadExceptDispatcher()
{
    finish();
    // Destroyed at the process's end: the thread is gone before the leak check and the
    // libraries' own ends.
    waitExited(kProcessEndWaitMs);
    g_dispatcherGone = true;
}

void ThreadExceptDispatcher::connectThread(ThreadExcept *thread)
{
    if (!thread)
        return;
    disconnect(thread, &ThreadExcept::exception, nullptr, nullptr);
    connect(thread, &ThreadExcept::exception, this, &ThreadExceptDispatcher::threadException,
            Qt::DirectConnection);
    QMutexLocker lock(&m_threadsLock);
    if (!m_threads.contains(thread))
        m_threads.append(thread);
}

void ThreadExceptDispatcher::disconnectThread(ThreadExcept *thread)
{
    QMutexLocker lock(&m_threadsLock);
    m_threads.removeAll(thread);
    while (m_calling == thread)
        m_callEnded.wait(&m_threadsLock);
}

void ThreadExceptDispatcher::stopThreads(ThreadExcept *failed)
{
    QMutexLocker lock(&m_threadsLock);
    const QList<ThreadExcept *> order = m_threads;
    for (ThreadExcept *thread : order) {
        // Gone since the list was taken: its destructor took it off.
        if (!m_threads.contains(thread))
            continue;
        m_calling = thread;
        lock.unlock();
        thread->threadStop_(failed);
        lock.relock();
        m_calling = nullptr;
        m_callEnded.wakeAll();
    }
}

void ThreadExceptDispatcher::threadException(QThread *thread)
{
    post(new ExceptedThreadEvent(thread));
}

void ThreadExceptDispatcher::tryRun()
{
    loop(false);
}

void ThreadExceptDispatcher::reportFailure()
{
    emit applicationQuit();
}

void ThreadExceptDispatcher::handle(trd::BaseEvents<ThreadExceptDispatcherEvent> *event)
{
    if (event->kind() != ThreadFailed)
        return;
    QThread *failed = static_cast<ExceptedThreadEvent *>(event)->thread();
    if (auto *worker = qobject_cast<ThreadExcept *>(failed)) {
        emit threadsStop(worker);
        stopThreads(worker);
    }
    emit applicationQuit();
}

} // namespace trdexcept
