#pragma once
// Whether the user is at the computer: the observer polls the time of the last input
// every second and announces the user's coming and leaving; the schedule moves the whole
// agent between the normal and the idle priority class accordingly. While the agent's
// progress window is on screen, observation is off and the process runs normally. The
// indexing tasks ask before every object and slow down while the user is present.
// Without an idle source (no display) the observer is disabled for the whole run.

#include "platform/idlesource.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

class ProcessSchedule : public QObject
{
    Q_OBJECT
public:
    enum Mode { UserAway = 0, UserPresent = 1, Neutral = 2, NoMode = 3 };
    // Sets a priority class; plat::setPriorityClass unless a test gives its own.
    using ClassSetter = std::function<bool(unsigned)>;

    explicit ProcessSchedule(QObject *parent = nullptr);

    int mode() const { return mode_; }
    bool forcedIdle() const { return forcedIdle_; }
    void neutral();
    // True: the idle class now, whatever the mode; false: the class of the current mode.
    void setForcedIdle(bool forced);
    void setClassSetter(const ClassSetter &setter) { setter_ = setter; }

public slots:
    // The user left: the normal class, so the indexing runs at full speed.
    void up();
    // The user came: the idle class.
    void down();

private:
    void apply(int mode);

    int mode_ = NoMode;
    bool forcedIdle_ = false;
    ClassSetter setter_;
};

class IdleObserver : public QObject
{
    Q_OBJECT
public:
    // The user counts as away after two minutes without input.
    static constexpr quint32 kAwayAfterMs = 120000;
    static constexpr int kPollMs = 1000;

    // A null source, or one whose init() fails, leaves the observer disabled.
    explicit IdleObserver(std::unique_ptr<plat::IdleSource> source);
    ~IdleObserver() override;

    // The process-wide observer over plat::createIdleSource(), made on first use in the
    // main thread.
    static IdleObserver *instance();

    // The progress window: observation runs only while it is hidden (or suppressed).
    void attachWindow(QObject *window);
    void setSuppressed(bool suppressed);
    void activate();
    void deactivate();
    // Stops polling for good.
    void stop();
    void setForcedIdle(bool forced);
    // May be called from any thread.
    bool isUserPresent() const;
    bool isDisabled() const { return disabled_; }
    bool isObserving() const { return observing_; }
    ProcessSchedule *schedule() const { return schedule_; }

signals:
    void userCome();
    void userLeft();

public slots:
    void update();

private:
    bool computeAway();
    bool windowVisible() const;

    std::unique_ptr<plat::IdleSource> source_;
    bool priorityControl_ = false;
    ProcessSchedule *schedule_;
    QTimer *timer_ = nullptr;
    std::atomic<bool> away_{true};
    std::atomic<bool> observing_{false};
    bool suppressed_ = false;
    std::atomic<bool> disabled_{false};
    bool initialised_ = false;
    QPointer<QObject> window_;
};

// The wrappers the agent's main function and application object call (main thread),
// and idleUserPresent, which the indexing tasks call from their threads.
IdleObserver *idleObserver();
void idleAttachWindow(QObject *window);
void idleSetSuppressed(bool suppressed);
void idleActivate();
void idleDeactivate();
void idleStop();
void idleSetForced(bool forced);
bool idleUserPresent();
