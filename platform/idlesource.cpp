/*
 * Tells when the user last gave input by subtracting the idle time reported by the X server from a
 * monotonic millisecond clock. createIdleSource() gives the installed factory's result or else an
 * X11 back end, which the caller must init() before its ticks mean anything; until then it reports
 * the present moment. One mutex guards the factory.
 */
#include "platform/idlesource.h"

#include <QMutex>
#include <QMutexLocker>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>
#include <ctime>

namespace plat {

namespace {

QMutex &factoryMutex()
{
    static QMutex m;
    return m;
}

std::function<std::unique_ptr<IdleSource>()> &factory()
{
    static std::function<std::unique_ptr<IdleSource>()> f;
    return f;
}

// The screen-saver extension tells how long the server has seen no input.
class X11IdleSource : public IdleSource
{
public:
    ~X11IdleSource() override { term(); }

    bool init() override
    {
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name)
            return false;
        display_ = XOpenDisplay(name);
        if (!display_)
            return false;
        int event = 0;
        int error = 0;
        if (!XScreenSaverQueryExtension(display_, &event, &error)) {
            term();
            return false;
        }
        info_ = XScreenSaverAllocInfo();
        if (!info_) {
            term();
            return false;
        }
        return true;
    }

    // Runs from failed init() steps and again from the destructor, so each pointer is nulled once
    // freed.
    void term() override
    {
        if (info_) {
            XFree(info_);
            info_ = nullptr;
        }
        if (display_) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
    }

    quint32 lastInputTick() override
    {
        const quint32 now = tickCount();
        if (!display_ || !info_)
            return now;
        if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_))
            return now;
        // Unsigned wrap does no harm: with now 200 and idle 1200 the result is 4294966296, and 200
        // minus that is again 1200.
        return now - quint32(info_->idle);
    }

private:
    Display *display_ = nullptr;
    XScreenSaverInfo *info_ = nullptr;
};

} // namespace

IdleSource::~IdleSource() = default;

quint32 tickCount()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return quint32(quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u);
}

std::unique_ptr<IdleSource> createIdleSource()
{
    {
        // The factory runs with this mutex held, so it must not call setIdleSourceFactory().
        QMutexLocker lock(&factoryMutex());
        if (factory())
            return factory()();
    }
    return std::unique_ptr<IdleSource>(new X11IdleSource);
}

void setIdleSourceFactory(const std::function<std::unique_ptr<IdleSource>()> &f)
{
    QMutexLocker lock(&factoryMutex());
    factory() = f;
}

} // namespace plat
