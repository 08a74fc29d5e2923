#include "core/localtimer.h"

LocalTimer::LocalTimer(QObject *parent) : trdexcept::ThreadExcept(parent)
{
    m_event.createEvent(nullptr, true, false, nullptr);
}

LocalTimer::~LocalTimer()
{
    stop(true);
}

void LocalTimer::start()
{
    startWith(-1);
}

void LocalTimer::start(int ms)
{
    startWith(ms);
}

void LocalTimer::startWith(int ms)
{
    for (;;) {
        QMutexLocker lock(&m_control);
        if (!isRunning()) {
            if (ms >= 0)
                m_interval = ms;
            // Cleared here, not in the new thread: a stop() that follows at once must
            // find the timer started and must not be wiped out by it.
            m_stop = false;
            m_event.resetEvent();
            QThread::start();
            return;
        }
        if (!m_stop || QThread::currentThread() == this)
            return; // running (the interval stays), or stopping itself
        // A stop is winding down: let the old thread end, then start anew.
        lock.unlock();
        wait();
    }
}

void LocalTimer::stop(bool waitForEnd)
{
    {
        QMutexLocker lock(&m_control);
        m_stop = true;
        m_event.setEvent();
    }
    if (waitForEnd && QThread::currentThread() != this)
        wait();
}

void LocalTimer::stop()
{
    stop(true);
}

void LocalTimer::tryRun()
{
    while (!m_stop) {
        if (m_event.waitEvent(m_interval))
            continue; // woken by a stop
        if (m_stop)
            break;
        emit timeout();
    }
}

void LocalTimer::threadStop(trdexcept::ThreadExcept *failed)
{
    if (failed == this)
        return;
    stop(true);
}
