#pragma once
// The time of the user's last keyboard or mouse input, for idle detection. One back end
// reads it from the X11 screen-saver extension when a display is there; without one
// there is no source and idle detection stays off.

#include <QtGlobal>

#include <functional>
#include <memory>

namespace plat {

class IdleSource
{
public:
    virtual ~IdleSource();
    // False when the source cannot work (no display, no extension).
    virtual bool init() = 0;
    virtual void term() = 0;
    // The tick of the last input, on the scale of tickCount().
    virtual quint32 lastInputTick() = 0;
};

// Milliseconds of a monotonic clock, truncated to 32 bits (it wraps after 49.7 days;
// differences taken as unsigned 32-bit values stay right).
quint32 tickCount();

// The source of this session: the X11 back end, whose init() fails unless $DISPLAY names
// a display with the extension. A factory installed with setIdleSourceFactory (tests)
// replaces it; a factory may give null (no source).
std::unique_ptr<IdleSource> createIdleSource();
void setIdleSourceFactory(const std::function<std::unique_ptr<IdleSource>()> &factory);

} // namespace plat
