#pragma once
// A worker thread that emits timeout() every interval milliseconds, independent of
// any event loop being free. Receivers in other threads get the signal queued.

#include "core/namedhandle.h"
#include "core/threadexcept.h"

#include <QMutex>

#include <atomic>

class LocalTimer : public trdexcept::ThreadExcept
{
    Q_OBJECT
public:
    explicit LocalTimer(QObject *parent = nullptr);
    ~LocalTimer() override;

    int interval() const { return m_interval; }

signals:
    void timeout();

public slots:
    // Starts the ticks; a running timer is left as it is.
    void start();
    // Sets the interval and starts; a running timer keeps its interval.
    void start(int ms);
    // Stops at once (not at the next tick); with wait, returns after the thread ended.
    void stop(bool wait);
    void stop();

protected:
    void tryRun() override;
    void threadStop(trdexcept::ThreadExcept *failed) override;

private:
    void startWith(int ms);

    std::atomic<int> m_interval{10000};
    std::atomic<bool> m_stop{true};
    NamedHandle m_event;
    QMutex m_control;
};
