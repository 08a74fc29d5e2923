// Idle detection over a scripted idle source, the priority schedule it drives, and the
// X11 back end under a virtual display.

#include "indexing/idleobserver.h"
#include "platform/priority.h"

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An idle source whose last input the test sets, in ms before now.
struct ScriptedSource : plat::IdleSource
{
    explicit ScriptedSource(std::shared_ptr<quint32> idleMs, bool works = true) : idleMs(idleMs), works(works)
    {
    }
    bool init() override { return works; }
    void term() override { ++terms; }
    quint32 lastInputTick() override { return plat::tickCount() - *idleMs; }
    std::shared_ptr<quint32> idleMs;
    bool works;
    int terms = 0;
};

// A window stand-in: the observer reads its "visible" property.
class FakeWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible)
public:
    bool isVisible() const { return shown; }
    bool shown = false;
};

struct Seen
{
    QStringList signals_;
    QList<unsigned> classes;
};

std::unique_ptr<IdleObserver> makeObserver(std::shared_ptr<quint32> idle, Seen &seen, bool works = true)
{
    std::unique_ptr<IdleObserver> o(
        new IdleObserver(std::unique_ptr<plat::IdleSource>(new ScriptedSource(idle, works))));
    QObject::connect(o.get(), &IdleObserver::userCome, [&seen] { seen.signals_.append("come"); });
    QObject::connect(o.get(), &IdleObserver::userLeft, [&seen] { seen.signals_.append("left"); });
    o->schedule()->setClassSetter([&seen](unsigned c) {
        seen.classes.append(c);
        return true;
    });
    return o;
}

} // namespace

TEST(IdleObserver, PresenceTransitionsAreAnnouncedOnce)
{
    auto idle = std::make_shared<quint32>(1000);
    Seen seen;
    auto o = makeObserver(idle, seen);
    EXPECT_FALSE(o->isDisabled());
    EXPECT_FALSE(o->isUserPresent());
    // Without a window the first poll starts observing and tells the presence once.
    o->update();
    EXPECT_TRUE(o->isObserving());
    EXPECT_EQ(seen.signals_, QStringList{"come"});
    EXPECT_TRUE(o->isUserPresent());
    o->update();
    EXPECT_EQ(seen.signals_.size(), 1);

    *idle = IdleObserver::kAwayAfterMs; // exactly two minutes is still present
    o->update();
    EXPECT_EQ(seen.signals_.size(), 1);
    *idle = IdleObserver::kAwayAfterMs + 1000;
    o->update();
    o->update();
    EXPECT_EQ(seen.signals_, (QStringList{"come", "left"}));
    EXPECT_FALSE(o->isUserPresent());
    *idle = 0;
    o->update();
    EXPECT_EQ(seen.signals_, (QStringList{"come", "left", "come"}));
}

TEST(IdleObserver, WindowOnScreenStopsObservationAndRunsNormally)
{
    auto idle = std::make_shared<quint32>(IdleObserver::kAwayAfterMs * 2);
    Seen seen;
    auto o = makeObserver(idle, seen);
    FakeWindow window;
    window.shown = true;
    o->attachWindow(&window);
    // Attached: neutral (normal) class; the visible window keeps observation off.
    EXPECT_EQ(seen.classes, QList<unsigned>{plat::NormalPriorityClass});
    EXPECT_FALSE(o->isObserving());
    EXPECT_FALSE(o->isUserPresent());

    // Hidden: observation starts at once with the presence; away means full speed.
    window.shown = false;
    o->update();
    EXPECT_TRUE(o->isObserving());
    EXPECT_EQ(seen.signals_, QStringList{"left"});
    EXPECT_EQ(o->schedule()->mode(), ProcessSchedule::UserAway);

    // The user comes back: the idle class.
    *idle = 10;
    o->update();
    EXPECT_EQ(seen.classes.last(), plat::IdlePriorityClass);

    // Shown again: off, neutral. Suppressed (background mode): counts as hidden.
    window.shown = true;
    o->update();
    EXPECT_FALSE(o->isObserving());
    EXPECT_EQ(o->schedule()->mode(), ProcessSchedule::Neutral);
    EXPECT_EQ(seen.classes.last(), plat::NormalPriorityClass);
    o->setSuppressed(true);
    o->update();
    EXPECT_TRUE(o->isObserving());
}

TEST(IdleObserver, ForcedIdleHoldsTheClassUntilReleased)
{
    auto idle = std::make_shared<quint32>(IdleObserver::kAwayAfterMs * 2);
    Seen seen;
    auto o = makeObserver(idle, seen);
    FakeWindow window;
    o->attachWindow(&window); // hidden: observing, user away, normal class
    seen.classes.clear();
    o->setForcedIdle(true);
    EXPECT_EQ(seen.classes, QList<unsigned>{plat::IdlePriorityClass});
    *idle = 0;
    o->update(); // user came: nothing changes while forced
    o->schedule()->up();
    EXPECT_EQ(seen.classes.size(), 1);
    o->setForcedIdle(false); // the class of the current mode (away) again
    EXPECT_EQ(seen.classes.last(), plat::NormalPriorityClass);
}

TEST(IdleObserver, WithoutASourceEverythingIsOff)
{
    auto idle = std::make_shared<quint32>(0);
    Seen seen;
    auto o = makeObserver(idle, seen, false);
    EXPECT_TRUE(o->isDisabled());
    FakeWindow window;
    o->attachWindow(&window);
    o->activate();
    o->update();
    EXPECT_TRUE(seen.signals_.isEmpty());
    EXPECT_TRUE(seen.classes.isEmpty());
    EXPECT_FALSE(o->isUserPresent());
    o->setForcedIdle(true); // forcing still works
    EXPECT_EQ(seen.classes, QList<unsigned>{plat::IdlePriorityClass});

    IdleObserver none(nullptr);
    EXPECT_TRUE(none.isDisabled());
}

TEST(IdleObserver, StopEndsObservationForGood)
{
    auto idle = std::make_shared<quint32>(0);
    Seen seen;
    auto o = makeObserver(idle, seen);
    o->update();
    EXPECT_TRUE(o->isUserPresent());
    o->stop();
    EXPECT_FALSE(o->isUserPresent());
    *idle = IdleObserver::kAwayAfterMs * 2;
    o->update();
    EXPECT_EQ(seen.signals_, QStringList{"come"});
}

TEST(IdleSource, NoDisplayMeansNoIdleDetection)
{
    qputenv("DISPLAY", "");
    std::unique_ptr<plat::IdleSource> source = plat::createIdleSource();
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->init());
    IdleObserver o(plat::createIdleSource());
    EXPECT_TRUE(o.isDisabled());
}

TEST(IdleSource, ScreenSaverExtensionOfAVirtualDisplay)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess server;
    server.setProgram(xvfb);
    // A display number of our own; -displayfd tells which one the server took.
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    server.start();
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty());
    qputenv("DISPLAY", ":" + number.trimmed());

    std::unique_ptr<plat::IdleSource> source = plat::createIdleSource();
    ASSERT_TRUE(source->init());
    const quint32 before = plat::tickCount();
    const quint32 last = source->lastInputTick();
    // No input on a fresh server: the last input lies in the past.
    EXPECT_LE(quint32(before - last), quint32(3600000));
    source->term();

    server.terminate();
    server.waitForFinished(10000);
}

#include "test_idleobserver.moc"
