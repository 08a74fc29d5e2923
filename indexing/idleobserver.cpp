/*
 * A timer calls update(), which first brings observation in line with the window's visibility
 * through activate() or deactivate(), and on ticks where that already fits compares the user's
 * presence with the last known value. A change goes out as userCome or userLeft, and once a window
 * is attached these signals reach ProcessSchedule, which turns them into a priority class. The
 * observer's atomic flags let indexing threads ask for presence while the main thread polls. The
 * free functions at the end work on one process-wide observer.
 */
#include "indexing/idleobserver.h"
#include "core/testhooks.h"

#include "platform/priority.h"

#include <QTimer>
#include <QVariant>

namespace {

// Set once the process-wide observer exists; the tasks ask it without making it, since
// it must be made in the main thread.
std::atomic<IdleObserver *> g_instance{nullptr};

} // namespace

// ---- ProcessSchedule

ProcessSchedule::ProcessSchedule(QObject *parent)
    : QObject(parent), setter_([](unsigned c) { return plat::setPriorityClass(c); })
{
}

void ProcessSchedule::apply(int mode)
{
    // The mode is kept even while the idle class is forced, so that setForcedIdle(false) knows
    // what to go back to.
    mode_ = mode;
    if (forcedIdle_)
        return;
    // Failures are ignored: an unprivileged process may not be able to speed up again.
    setter_(mode == UserPresent ? plat::IdlePriorityClass : plat::NormalPriorityClass);
}

void ProcessSchedule::up()
{
    apply(UserAway);
}

void ProcessSchedule::down()
{
    apply(UserPresent);
}

void ProcessSchedule::neutral()
{
    apply(Neutral);
}

void ProcessSchedule::setForcedIdle(bool forced)
{
    forcedIdle_ = forced;
    if (forced) {
        setter_(plat::IdlePriorityClass);
        return;
    }
    // forcedIdle_ is already false here, so apply() gets past its check and reaches the setter
    // again.
    switch (mode_) {
    case UserAway:
        up();
        break;
    case UserPresent:
        down();
        break;
    case Neutral:
        neutral();
        break;
    default:
        break;
    }
}

// ---- IdleObserver

IdleObserver::IdleObserver(std::unique_ptr<plat::IdleSource> source)
    : source_(std::move(source)), schedule_(new ProcessSchedule(this))
{
    if (source_ && source_->init()) {
        initialised_ = true;
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &IdleObserver::update);
        timer_->start(kPollMs);
    } else {
        // computeAway() uses source_ without a null check, so its callers must return early while
        // disabled_ is set.
        disabled_ = true;
        source_.reset();
    }
}

IdleObserver::~IdleObserver()
{
    if (initialised_) {
        // deactivate() does nothing while disabled_ is set, as it is after stop(). Lifting the
        // flag for this one call lets the priority return to neutral before the source is shut
        // down.
        const bool wasDisabled = disabled_;
        disabled_ = false;
        deactivate();
        disabled_ = wasDisabled;
        source_->term();
    }
    // Clears the global pointer only if it names this object, so destroying a separately made
    // observer leaves the process-wide one registered. The local copy is needed because a failed
    // exchange overwrites its first argument.
    IdleObserver *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

IdleObserver *IdleObserver::instance()
{
    static std::unique_ptr<IdleObserver> observer;
    if (!observer) {
        observer.reset(new IdleObserver(plat::createIdleSource()));
        g_instance = observer.get();
    }
    return observer.get();
}

bool IdleObserver::windowVisible() const
{
    // The QPointer turns null when the window is destroyed, which then counts as not visible.
    return window_ && window_->property("visible").toBool() && !suppressed_;
}

bool IdleObserver::computeAway()
{
    // The end-to-end run asks for a short absence: its walks are not held back for minutes
    // by the input it makes itself.
    const int testAwayMs = testhooks::number("TROVAREX_TEST_AWAY_AFTER_MS");
    const quint32 awayAfter = testAwayMs >= 0 ? quint32(testAwayMs) : kAwayAfterMs;
    const quint32 now = plat::tickCount();
    // Unsigned subtraction survives the wrap of the tick counter: last input at 4294967000 and now
    // at 704 give 296 + 704 = 1000 ms. Exactly the limit still counts as present.
    return quint32(now - source_->lastInputTick()) > awayAfter;
}

void IdleObserver::attachWindow(QObject *window)
{
    if (disabled_)
        return;
    window_ = window;
    priorityControl_ = true;
    schedule_->neutral();
    // The unique connections keep a second attachWindow() from running each priority change twice.
    connect(this, &IdleObserver::userCome, schedule_, &ProcessSchedule::down, Qt::UniqueConnection);
    connect(this, &IdleObserver::userLeft, schedule_, &ProcessSchedule::up, Qt::UniqueConnection);
    if (timer_)
        timer_->start(kPollMs);
    update();
}

void IdleObserver::setSuppressed(bool suppressed)
{
    suppressed_ = suppressed;
}

void IdleObserver::activate()
{
    if (observing_ || disabled_)
        return;
    observing_ = true;
    if (!window_ && timer_)
        timer_->start(kPollMs);
    const bool away = computeAway();
    // The first reading is announced whatever away_ held before, so receivers start from a known
    // state.
    away_ = away;
    if (away)
        emit userLeft();
    else
        emit userCome();
}

void IdleObserver::deactivate()
{
    if (!observing_ || disabled_)
        return;
    observing_ = false;
    // With a window the timer must go on, because its ticks are what notice the window being
    // hidden again.
    if (!window_ && timer_)
        timer_->stop();
    if (priorityControl_)
        schedule_->neutral();
}

void IdleObserver::update()
{
    if (disabled_)
        return;
    const bool visible = windowVisible();
    // Observation belongs to the time when the window is not visible, so equal flags mean a switch
    // is due: both true stops it, both false starts it. Presence is not compared on such a tick,
    // as activate() has just read it.
    if (visible == observing_) {
        if (observing_)
            deactivate(); // the window has come up
        else
            activate(); // the window is hidden or there is none
        return;
    }
    if (!observing_)
        return;
    const bool away = computeAway();
    if (away != away_) {
        away_ = away;
        if (away)
            emit userLeft();
        else
            emit userCome();
    }
}

void IdleObserver::stop()
{
    if (!disabled_ && timer_) {
        timer_->stop();
        delete timer_;
        timer_ = nullptr;
    }
    disabled_ = true;
}

void IdleObserver::setForcedIdle(bool forced)
{
    schedule_->setForcedIdle(forced);
}

bool IdleObserver::isUserPresent() const
{
    return !disabled_ && observing_ && !away_;
}

// ---- wrappers

IdleObserver *idleObserver()
{
    return IdleObserver::instance();
}

void idleAttachWindow(QObject *window)
{
    idleObserver()->attachWindow(window);
}

void idleSetSuppressed(bool suppressed)
{
    idleObserver()->setSuppressed(suppressed);
}

void idleActivate()
{
    idleObserver()->activate();
}

void idleDeactivate()
{
    idleObserver()->deactivate();
}

void idleStop()
{
    idleObserver()->stop();
}

void idleSetForced(bool forced)
{
    idleObserver()->setForcedIdle(forced);
}

bool idleUserPresent()
{
    // Before the first instance() call the pointer is null and the answer is false, so tasks are
    // not slowed down.
    IdleObserver *observer = g_instance.load();
    return observer && observer->isUserPresent();
}
