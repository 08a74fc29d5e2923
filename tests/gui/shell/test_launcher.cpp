// The start-up step in this process, and the real program: one instance, the started
// mutex only once the window is up, the agent started when it is not running.
#include "gui/shell/applauncher.h"
#include "gui/shell/qkxhomemainwindow.h"
#include "gui/update/updateschedule.h"

#include "core/namedhandle.h"
#include "core/rdstorage.h"
#include "core/settingsfiles.h"
#include "ipc/endpoints.h"
#include "platform/namedmutex.h"
#include "platform/volumes.h"
#include "search/corecomponents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <unistd.h>

namespace {

bool mutexExists(const char *name)
{
    NamedHandle h;
    const bool found = h.openMutex(0x1F0001, false, name) != nullptr;
    h.close();
    return found;
}

// Records, when the main window is first shown, whether the started mutex exists.
class ShowWatcher : public QObject
{
public:
    bool seen = false;
    bool mutexAtShow = true;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!seen && e->type() == QEvent::Show && qobject_cast<QKXHomeMainWindow *>(o)) {
            seen = true;
            mutexAtShow = mutexExists(trxgui::kStartedMutex);
        }
        return false;
    }
};

void noAgent()
{
    SettingsPtr user = userSettings();
    user->setValue("SETTINGS/agentautostartup", false);
    user->sync();
}

// Stands in for the update offer, the first thing of the window's own start step, while it
// lives. The real check reads "config/config.ini" beside the test program, which the update
// tests of other processes point at their servers: its dialog could wait for a click.
class OfferStandIn
{
public:
    OfferStandIn()
    {
        SettingsPtr user = userSettings();
        user->remove("UPDATE/last_manual_update");
        user->sync();
        updateschedule::setOffer([this](QWidget *, bool) {
            ++count;
            inStart = !startReturned;
            mutexAtOffer = mutexExists(trxgui::kStartedMutex);
            return false;
        });
    }
    ~OfferStandIn() { updateschedule::setOffer({}); }
    OfferStandIn(const OfferStandIn &) = delete;
    OfferStandIn &operator=(const OfferStandIn &) = delete;

    bool startReturned = false;
    int count = 0;
    bool inStart = false;
    bool mutexAtOffer = false;
};

TEST(Launcher, TheStartedMutexComesAfterTheWindow)
{
    noAgent();
    OfferStandIn offer;
    ShowWatcher watcher;
    qApp->installEventFilter(&watcher);
    {
        trxgui::AppLauncher launcher;
        EXPECT_FALSE(mutexExists(trxgui::kStartedMutex));
        launcher.start();
        qApp->removeEventFilter(&watcher);
        ASSERT_FALSE(launcher.failure());
        ASSERT_NE(launcher.mainWindow(), nullptr);
        EXPECT_TRUE(launcher.mainWindow()->isVisible());
        ASSERT_NE(launcher.coreComponents(), nullptr);
        EXPECT_TRUE(launcher.coreComponents()->isComplete());
        EXPECT_TRUE(watcher.seen);
        EXPECT_FALSE(watcher.mutexAtShow);
        EXPECT_TRUE(mutexExists(trxgui::kStartedMutex));
    }
    // The launcher's end closes it.
    EXPECT_FALSE(mutexExists(trxgui::kStartedMutex));
}

// The window's own start step (the update offer first, then the agent) belongs to the
// event loop after the start-up: run inside it, a modal offer would hold the start-up,
// and with it the started mutex, for as long as the dialog stays open.
TEST(Launcher, TheWindowsStartStepRunsInTheEventLoopAfterTheStartedMutex)
{
    noAgent();
    OfferStandIn offer;
    trxgui::AppLauncher launcher;
    launcher.start();
    offer.startReturned = true;
    ASSERT_FALSE(launcher.failure());
    EXPECT_EQ(offer.count, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return offer.count > 0; }, 10000));
    EXPECT_EQ(offer.count, 1);
    EXPECT_FALSE(offer.inStart);
    EXPECT_TRUE(offer.mutexAtOffer);
}

TEST(Launcher, AStartedMutexHeldElsewhereFailsTheStartWithoutThrowing)
{
    noAgent();
    OfferStandIn offer;
    NamedHandle other;
    other.createMutex(nullptr, false, trxgui::kStartedMutex);
    trxgui::AppLauncher launcher;
    launcher.start();
    ASSERT_TRUE(launcher.failure());
    const QString text = trxgui::failureText(launcher.failure());
    EXPECT_TRUE(text.contains("Failed create mutex:Local\\mutname_ZorvelStarted")) << text.toStdString();
    EXPECT_TRUE(text.contains("AppLauncher::start"));
    other.close();
    // The failure asked the application to quit: until an application event loop has run,
    // every later modal dialog of this test program would return at once.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST(Launcher, TheSplashCarriesTheBuildText)
{
    const QPixmap plain(":/Resources/splash.png");
    ASSERT_EQ(plain.size(), QSize(260, 390));
    const QImage withVersion = trxgui::AppLauncher::splashPixmap("4.1.0.27").toImage();
    const QImage empty = trxgui::AppLauncher::splashPixmap(QString()).toImage();
    // Text is drawn only in the build line, between rows 94 and 113.
    auto changedRows = [&](const QImage &drawn) {
        QList<int> rows;
        const QImage base = plain.toImage();
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                if (drawn.pixel(x, y) != base.pixel(x, y)) {
                    rows << y;
                    break;
                }
        return rows;
    };
    const QList<int> rows = changedRows(withVersion);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_GE(rows.first(), 94);
    EXPECT_LE(rows.last(), 113);
    // "Build: " alone still draws, and less than with the numbers.
    EXPECT_FALSE(changedRows(empty).isEmpty());
    EXPECT_NE(withVersion, empty);
}

// ---- the real program

class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program_ = QString(TRX_BINARY_DIR) + "/bin/trovarex";
        ASSERT_TRUE(QFile::exists(program_));
        ASSERT_TRUE(home_.isValid());
        shots_ = home_.path() + "/shots";
        QDir().mkpath(home_.path() + "/data/Trovarex");
        QDir().mkpath(home_.path() + "/run");
        QFile::setPermissions(home_.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The program's environment: its own folders, the caller's runtime folder (so this
    // test sees its mutexes), the picture hook, and Xvfb when it is there.
    QProcessEnvironment environment(int delayMs) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        env.insert("XDG_DATA_HOME", home_.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.insert("TROVAREX_SCREENSHOT_DIR", shots_);
        env.insert("TROVAREX_SCREENSHOT_DELAY", QString::number(delayMs));
        return env;
    }
    void writeUserIni(const QByteArray &text)
    {
        QFile ini(home_.path() + "/data/Trovarex/user.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }
    void start(QProcess &p, const QString &program, int delayMs)
    {
        p.setProcessEnvironment(environment(delayMs));
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
        if (!xvfb.isEmpty()) {
            p.start(xvfb, {"-a", "-s", "-screen 0 1280x1024x24", program});
        } else {
            QProcessEnvironment env = p.processEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            p.setProcessEnvironment(env);
            p.start(program, QStringList());
        }
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    QString program_;
    QTemporaryDir home_;
    QString shots_;
};

TEST_F(Program, ASecondInstanceReturnsZeroAndTheFirstRunsOn)
{
    writeUserIni("[SETTINGS]\nagentautostartup=false\n");
    QProcess first;
    start(first, program_, 6000);
    QElapsedTimer timer;
    timer.start();
    while (!mutexExists(trxgui::kStartedMutex) && timer.elapsed() < 60000)
        QTest::qWait(50);
    ASSERT_TRUE(mutexExists(trxgui::kStartedMutex));
    // The window was up before the started mutex: the splash has been saved already.
    EXPECT_TRUE(QFile::exists(shots_ + "/splash.png"));

    QProcess second;
    second.setProcessEnvironment(environment(0));
    QProcessEnvironment env = second.processEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(program_, QStringList());
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The first instance still owns the started mutex.
    EXPECT_TRUE(mutexExists(trxgui::kStartedMutex));

    ASSERT_TRUE(first.waitForFinished(90000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(shots_ + "/main-window.png"));
    EXPECT_FALSE(mutexExists(trxgui::kStartedMutex));
    EXPECT_FALSE(mutexExists("Local\\mutname_ZorvelExists"));
}

// A slot that throws inside the event loop: the crash record, the report sender beside
// the program, and main's -1.
TEST_F(Program, AnExceptionInsideTheEventLoopTakesTheCrashPath)
{
    writeUserIni("[SETTINGS]\nagentautostartup=false\n");
    const QString kit = home_.path() + "/kit";
    ASSERT_TRUE(QDir().mkpath(kit));
    const QString program = kit + "/trovarex";
    if (::link(QFile::encodeName(program_).constData(), QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(program_, program));
    }
    const QString marker = kit + "/sender-args";
    {
        QFile sender(kit + "/faultmail");
        ASSERT_TRUE(sender.open(QIODevice::WriteOnly));
        sender.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(marker) + ".tmp'\nmv '" +
                     QFile::encodeName(marker) + ".tmp' '" + QFile::encodeName(marker) + "'\n");
    }
    QFile::setPermissions(kit + "/faultmail", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess p;
    QProcessEnvironment env = environment(60000);
    env.insert("XDG_RUNTIME_DIR", home_.path() + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TROVAREX_TEST_HOOKS", "1");
    env.insert("TROVAREX_TEST_FAIL", "event");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, QStringList());
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 255);

    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(marker) && clock.elapsed() < 20000)
        QTest::qWait(20);
    QFile args(marker);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << "no report sender was started";
    const QStringList sent = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.at(0).endsWith(".dmp"));
    EXPECT_TRUE(sent.at(1).endsWith(".err"));
    const QString crash = home_.path() + "/run/trovarex/crash/";
    EXPECT_TRUE(QFile::exists(crash + sent.at(0)));
    QFile err(crash + sent.at(1));
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(err.readAll());
    EXPECT_TRUE(text.startsWith("Test failure inside the event loop")) << text.toStdString();
    EXPECT_TRUE(text.contains("Thread exception filter, SEH codes: 0xE06D7363")) << text.toStdString();
}

#ifdef TRX_FAKEAGENT
TEST_F(Program, TheAgentIsStartedWhenItIsNotRunning)
{
    // The program beside a stand-in agent, in a folder of its own.
    const QString kit = QString(TRX_BINARY_DIR) + "/tests/guikit-" + QString::number(::getpid());
    QDir(kit).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(kit));
    const QString program = kit + "/trovarex";
    ASSERT_EQ(::link(program_.toLocal8Bit().constData(), program.toLocal8Bit().constData()), 0);
    ASSERT_TRUE(QFile::copy(TRX_FAKEAGENT, kit + "/trovarexagent"));
    QFile::setPermissions(kit + "/trovarexagent", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString out = home_.path() + "/agent";
    QDir().mkpath(out);
    qputenv("TRX_AGENTKIT_OUT", out.toLocal8Bit());

    QProcess p;
    start(p, program, 1000);
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0);
    QFile args(out + "/args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << "the agent was not started";
    const QList<QByteArray> lines = args.readAll().split('\n');
    EXPECT_TRUE(lines.contains("-start-from-zorvel"));
    EXPECT_TRUE(lines.contains("-no-update-index"));
    // The program does not wait for the agent to get ready before it may quit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out + "/ready"); }, 30000));
    QFile stop(out + "/stop");
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    // The stand-in takes the file away as it ends; the home folder goes with this test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(out + "/stop"); }, 30000));
    qunsetenv("TRX_AGENTKIT_OUT");
    QDir(kit).removeRecursively();
}
#endif

} // namespace

namespace {

TEST(Drives, EveryVolumeIsRegisteredRemovableOnesWithTheirSerial)
{
    plat::FakeVolumeSource fake;
    plat::Volume root;
    root.root = "/";
    root.kind = plat::VolumeKind::Fixed;
    root.serial = 0x11112222;
    plat::Volume stick;
    stick.root = "/media/u/STICK";
    stick.kind = plat::VolumeKind::Removable;
    stick.serial = 0xABCDEF01;
    plat::Volume disc;
    disc.root = "/media/u/CD";
    disc.kind = plat::VolumeKind::CdRom;
    disc.serial = 0x0BADF00D;
    fake.add(root);
    fake.add(stick);
    fake.add(disc);
    plat::setVolumeSource(&fake);
    QSignalSpy added(&RdStorage::instance(), &RdStorage::driveAdded);
    trxgui::QKXApplication::registerDrives();
    plat::setVolumeSource(nullptr);
    EXPECT_EQ(RdStorage::instance().serialOfLetter("/media/u/STICK"), 0xABCDEF01u);
    EXPECT_EQ(RdStorage::instance().serialOfLetter("/media/u/CD"), 0x0BADF00Du);
    // Fixed volumes are registered without a serial.
    ASSERT_EQ(added.count(), 3);
    EXPECT_EQ(added.at(0).at(0).toString(), "/");
    EXPECT_EQ(added.at(0).at(1).toUInt(), 0u);
    EXPECT_EQ(RdStorage::instance().letterOfSerial(0xABCDEF01), "/media/u/STICK");
}

} // namespace
