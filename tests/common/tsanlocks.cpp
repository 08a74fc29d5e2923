// Only in the ThreadSanitizer build (TRX_TSAN): Qt is not instrumented, so a QMutex,
// QReadWriteLock or QWaitCondition taken in our code, or a QThread::wait(), orders
// nothing that the sanitizer can see, and every value they guard would be reported. These definitions take the
// place of Qt's for calls from our code (Qt's own calls stay inside its library), call
// Qt's and tell the sanitizer what was acquired and released.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QMutex>
#include <QReadWriteLock>
#include <QThread>
#include <QThreadStorage>
#include <QWaitCondition>

#include <dlfcn.h>

extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

namespace {

// A queued call crosses threads through the receiving thread's event list, guarded by an
// uninstrumented Qt mutex. The sanitizer is told of it through one address: what a thread
// did before it emitted or posted comes before every queued call delivered after that.
// That is coarser than Qt's own order (one list per receiving thread) only in joining the
// threads' lists into one.
char queuedHandoff;
// A connection made in one thread is seen by an emission in another through Qt's
// connection lists (its mutex and atomics): a connect comes before every later emission.
char connectionHandoff;

template <class F> F real(const char *name)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f)
        __builtin_trap();
    return reinterpret_cast<F>(f);
}

} // namespace

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto f = real<void (*)(QBasicMutex *)>("_ZN11QBasicMutex12lockInternalEv");
    f(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto f = real<bool (*)(QBasicMutex *, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool ok = f(this, timeout);
    if (ok)
        __tsan_acquire(this);
    return ok;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto f = real<void (*)(QBasicMutex *)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    f(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto f = real<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    f(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto f = real<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    const bool ok = f(this, timeout);
    if (ok)
        __tsan_acquire(this);
    return ok;
}

void QMutex::unlock() noexcept
{
    static const auto f = real<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    f(this);
}

void QReadWriteLock::lockForRead()
{
    static const auto f = real<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock11lockForReadEv");
    f(this);
    __tsan_acquire(this);
}

void QReadWriteLock::lockForWrite()
{
    static const auto f = real<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock12lockForWriteEv");
    f(this);
    __tsan_acquire(this);
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const auto f = real<bool (*)(QReadWriteLock *, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    const bool ok = f(this, timeout);
    if (ok)
        __tsan_acquire(this);
    return ok;
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const auto f = real<bool (*)(QReadWriteLock *, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool ok = f(this, timeout);
    if (ok)
        __tsan_acquire(this);
    return ok;
}

void QReadWriteLock::unlock()
{
    static const auto f = real<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock6unlockEv");
    __tsan_release(this);
    f(this);
}

// A wait gives the mutex up and takes it again; a wake orders the waker's work before
// the woken thread's.
bool QWaitCondition::wait(QMutex *mutex, QDeadlineTimer deadline)
{
    static const auto f =
        real<bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(mutex);
    const bool woken = f(this, mutex, deadline);
    __tsan_acquire(mutex);
    __tsan_acquire(this);
    return woken;
}

bool QWaitCondition::wait(QMutex *mutex, unsigned long time)
{
    static const auto f = real<bool (*)(QWaitCondition *, QMutex *, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(mutex);
    const bool woken = f(this, mutex, time);
    __tsan_acquire(mutex);
    __tsan_acquire(this);
    return woken;
}

void QWaitCondition::wakeOne()
{
    static const auto f = real<void (*)(QWaitCondition *)>("_ZN14QWaitCondition7wakeOneEv");
    __tsan_release(this);
    f(this);
}

void QWaitCondition::wakeAll()
{
    static const auto f = real<void (*)(QWaitCondition *)>("_ZN14QWaitCondition7wakeAllEv");
    __tsan_release(this);
    f(this);
}

// A thread's end and QThread::wait() meet inside Qt. The thread tells its end twice: when
// Qt emits finished() in it, through a connection made before any other, so that the
// queued calls finished() makes to other threads (a worker's answer, its deleteLater) come
// after it; and when Qt ends the thread's storage, after that emission (which reads the
// thread object for its queued calls) and before the thread counts as finished. Both need
// signals that are not blocked (threadexcept.cpp marks its body's end for a thread whose
// signals are). Every QThread made in our code comes through the constructor or
// QThread::create().
namespace {

struct ThreadEnd
{
    QThread *thread;
    ~ThreadEnd() { __tsan_release(thread); }
};

QThreadStorage<ThreadEnd *> &threadEnds()
{
    static QThreadStorage<ThreadEnd *> ends;
    return ends;
}

void watchEnd(QThread *thread)
{
    threadEnds();
    QObject::connect(
        thread, &QThread::started, thread, [thread] { threadEnds().setLocalData(new ThreadEnd{thread}); },
        Qt::DirectConnection);
    QObject::connect(
        thread, &QThread::finished, thread,
        [thread] {
            __tsan_release(thread);
            __tsan_release(&queuedHandoff);
        },
        Qt::DirectConnection);
}

} // namespace

// QThread::QThread(QObject *), both constructor symbols (one body in Qt).
extern "C" void trxThreadConstruct1(QThread *self, QObject *parent) __asm__("_ZN7QThreadC1EP7QObject");
extern "C" void trxThreadConstruct2(QThread *self, QObject *parent) __asm__("_ZN7QThreadC2EP7QObject");

void trxThreadConstruct1(QThread *self, QObject *parent)
{
    static const auto f = real<void (*)(QThread *, QObject *)>("_ZN7QThreadC1EP7QObject");
    f(self, parent);
    watchEnd(self);
}

void trxThreadConstruct2(QThread *self, QObject *parent)
{
    static const auto f = real<void (*)(QThread *, QObject *)>("_ZN7QThreadC2EP7QObject");
    f(self, parent);
    watchEnd(self);
}

// QThread::create() makes its thread inside Qt; our connections to it come after this.
QThread *QThread::createThreadImpl(std::future<void> &&future)
{
    static const auto f = real<QThread *(*)(std::future<void> &&)>("_ZN7QThread16createThreadImplEOSt6futureIvE");
    QThread *thread = f(std::move(future));
    watchEnd(thread);
    return thread;
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto f = real<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = f(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto f = real<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = f(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

// A thread seen no longer running has ended as far as the asker is concerned.
bool QThread::isRunning() const
{
    static const auto f = real<bool (*)(const QThread *)>("_ZNK7QThread9isRunningEv");
    const bool running = f(this);
    if (!running)
        __tsan_acquire(const_cast<QThread *>(this));
    return running;
}

bool QThread::isFinished() const
{
    static const auto f = real<bool (*)(const QThread *)>("_ZNK7QThread10isFinishedEv");
    const bool finished = f(this);
    if (finished)
        __tsan_acquire(const_cast<QThread *>(this));
    return finished;
}

// ---------------------------------------------------------------- signals and queued calls

QMetaObject::Connection QObject::connectImpl(const QObject *sender, void **signal, const QObject *receiver,
                                             void **slot, QtPrivate::QSlotObjectBase *slotObject,
                                             Qt::ConnectionType type, const int *types,
                                             const QMetaObject *senderMeta)
{
    static const auto f =
        real<QMetaObject::Connection (*)(const QObject *, void **, const QObject *, void **,
                                         QtPrivate::QSlotObjectBase *, Qt::ConnectionType, const int *,
                                         const QMetaObject *)>(
            "_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject");
    QMetaObject::Connection made = f(sender, signal, receiver, slot, slotObject, type, types, senderMeta);
    __tsan_release(&connectionHandoff);
    return made;
}

// Every signal of ours is emitted through one of these (moc's code calls them). The queued
// call's event and argument copies are made inside, after the first release: the second
// one covers them for a delivery that comes after the emission has returned.
void QMetaObject::activate(QObject *sender, const QMetaObject *meta, int localSignalIndex, void **argv)
{
    static const auto f = real<void (*)(QObject *, const QMetaObject *, int, void **)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_acquire(&connectionHandoff);
    __tsan_release(&queuedHandoff);
    f(sender, meta, localSignalIndex, argv);
    __tsan_release(&queuedHandoff);
}

void QMetaObject::activate(QObject *sender, int signalOffset, int localSignalIndex, void **argv)
{
    static const auto f = real<void (*)(QObject *, int, int, void **)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    __tsan_acquire(&connectionHandoff);
    __tsan_release(&queuedHandoff);
    f(sender, signalOffset, localSignalIndex, argv);
    __tsan_release(&queuedHandoff);
}

bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type,
                                   void *ret)
{
    static const auto f = real<bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(&queuedHandoff);
    const bool ok = f(object, slot, type, ret);
    __tsan_release(&queuedHandoff);
    return ok;
}

void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority)
{
    static const auto f = real<void (*)(QObject *, QEvent *, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&queuedHandoff);
    f(receiver, event, priority);
    __tsan_release(&queuedHandoff);
}

// The delivery: our classes' tables name these, Qt's own classes keep Qt's.
bool QObject::event(QEvent *event)
{
    static const auto f = real<bool (*)(QObject *, QEvent *)>("_ZN7QObject5eventEP6QEvent");
    __tsan_acquire(&queuedHandoff);
    return f(this, event);
}

bool QThread::event(QEvent *event)
{
    static const auto f = real<bool (*)(QThread *, QEvent *)>("_ZN7QThread5eventEP6QEvent");
    __tsan_acquire(&queuedHandoff);
    return f(this, event);
}
