// The agent's application object: the tray follows the foreground state, the tray's
// actions send their requests, auto-start writes and hides the XDG entry, exit asks
// while indexing runs (also on the search program's finish request), the language
// switch installs its translator, and the search program is asked to show its window.
#include "agent/qkxapplication.h"
#include "core/namedhandle.h"
#include "core/settingsfiles.h"
#include "indexing/indexingstate.h"
#include "ipc/endpoints.h"
#include "tests/common/testutil.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

QKXApplication *app()
{
    return static_cast<QKXApplication *>(QCoreApplication::instance());
}

void setForeground(IndexState state, const QString &text = QString())
{
    foregroundIndexingState()->setState(state, cmnt::IndexId(), text);
    QCoreApplication::processEvents();
}

QMessageBox *exitQuestion()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(QKXApplication::kExitQuestionName) && w->isVisible())
            return qobject_cast<QMessageBox *>(w);
    return nullptr;
}

// Answers the exit question once it shows: records its text, makes a second exit
// request while it is open, and clicks the named button.
struct ExitAnswer
{
    explicit ExitAnswer(const QString &button) : button(button)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QMessageBox *box = exitQuestion();
            if (!box)
                return;
            timer.stop();
            text = box->text();
            title = box->windowTitle();
            app()->on_actExitProgram_triggered(); // must not open a second one
            for (QAbstractButton *b : box->buttons())
                if (b->text() == this->button)
                    b->click();
        });
        timer.start();
    }
    QString button;
    QString text;
    QString title;
    QTimer timer;
};

QString autostartFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/autostart/trovarexagent.desktop";
}

} // namespace

TEST(AgentTray, TheForegroundStateDrivesTooltipAnimationAndMenu)
{
    app()->retranslateUi();
    TrayPresenter *t = app()->tray();
    EXPECT_EQ(t->actStartUp()->text(), "Auto start up");
    EXPECT_EQ(t->actShowMainWindow()->text(), "Trovarex main window");
    EXPECT_EQ(t->actShowProgress()->text(), "Show indexing progress");
    EXPECT_EQ(t->actExitProgram()->text(), "Exit");
    EXPECT_EQ(t->actShowProgress()->font().weight(), 75);
    EXPECT_TRUE(t->actStartUp()->isCheckable());

    struct Step
    {
        IndexState state;
        const char *text;
        const char *tooltip;
        const char *animation;
        const char *pause;
        bool pauseOn;
        const char *stop;
        bool stopOn;
        bool menuOn;
        bool balloon;
    } steps[] = {
        {IndexState::Indexing, "", "Now indexing", ":/Resources/working.mng", "Pause indexing", true,
         "Stop indexing", true, true, true},
        {IndexState::Paused, "", "Now indexing", ":/Resources/pause.mng", "Continue indexing", true,
         "Stop indexing", true, true, false},
        {IndexState::Completed, "", "Indexing completed", ":/Resources/actual.png", "Pause indexing", false,
         "Update indexing", true, true, true},
        {IndexState::Indexing, "", "Now indexing", ":/Resources/working.mng", "Pause indexing", true,
         "Stop indexing", true, true, true},
        {IndexState::Completed, "All folders are indexed", "All folders are indexed",
         ":/Resources/actual.png", "Pause indexing", false, "Update indexing", true, true, true},
        {IndexState::Aborted, "Indexing aborted. There is no free space on a disk",
         "Indexing aborted. There is no free space on a disk", ":/Resources/actual.png", "Pause indexing",
         false, "Update indexing", true, true, true},
        {IndexState::Disabled, "", "Indexing aborted. There is no free space on a disk",
         ":/Resources/actual.png", "Pause indexing", false, "Update indexing", true, false, false},
        {IndexState::None, "", "Indexing aborted. There is no free space on a disk", ":/Resources/actual.png",
         "Pause indexing", false, "Update indexing", true, true, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(int(s.state));
        const int balloons = t->balloonCount();
        setForeground(s.state, QString::fromUtf8(s.text));
        EXPECT_EQ(t->tooltip(), QString::fromUtf8(s.tooltip));
        EXPECT_EQ(t->icon()->toolTip(), t->tooltip());
        EXPECT_EQ(t->animationFile(), QLatin1String(s.animation));
        EXPECT_EQ(t->actPauseIndexing()->text(), QLatin1String(s.pause));
        EXPECT_EQ(t->actPauseIndexing()->isEnabled(), s.pauseOn);
        EXPECT_EQ(t->actStopIndexing()->text(), QLatin1String(s.stop));
        EXPECT_EQ(t->actStopIndexing()->isEnabled(), s.stopOn);
        EXPECT_EQ(t->menuEnabled(), s.menuOn);
        EXPECT_EQ(t->balloonCount(), balloons + (s.balloon ? 1 : 0));
        if (s.balloon) {
            EXPECT_EQ(t->lastBalloonTitle(), "Progress information");
            EXPECT_EQ(t->lastBalloonText(), QString::fromUtf8(s.tooltip));
        }
    }
    // The icon is the animation's current frame.
    EXPECT_FALSE(t->icon()->icon().isNull());

    // A background run never picks the animation: the foreground state does.
    backgroundIndexingState()->setState(IndexState::Indexing);
    QCoreApplication::processEvents();
    EXPECT_EQ(t->animationFile(), ":/Resources/actual.png");
    backgroundIndexingState()->setState(IndexState::Completed);
    QCoreApplication::processEvents();
}

TEST(AgentTray, ThePicturesAreCompiledInAndTheAnimationsMove)
{
    const QImage still(QStringLiteral(":/Resources/actual.png"));
    EXPECT_EQ(still.size(), QSize(32, 32));
    for (const char *file :
         {":/Resources/working.mng", ":/Resources/pause.mng", ":/Resources/wait_response.mng"}) {
        SCOPED_TRACE(file);
        QMovie movie(QString::fromLatin1(file));
        ASSERT_TRUE(movie.isValid());
        ASSERT_TRUE(movie.jumpToNextFrame());
        const QImage first = movie.currentImage();
        EXPECT_EQ(first.size(), QSize(32, 32));
        ASSERT_TRUE(movie.jumpToNextFrame());
        EXPECT_NE(movie.currentImage(), first);
    }
}

TEST(AgentTray, TheActionsSendTheRequestsOfTheState)
{
    QSignalSpy pause(app(), &QKXApplication::pauseIndexing);
    QSignalSpy resume(app(), &QKXApplication::resumeIndexing);
    QSignalSpy stop(app(), &QKXApplication::stopIndexing);
    QSignalSpy update(app(), &QKXApplication::updateIndexing);
    QSignalSpy progress(app(), &QKXApplication::showIndexProgress);
    TrayPresenter *t = app()->tray();

    setForeground(IndexState::Paused);
    t->actPauseIndexing()->trigger();
    t->actStopIndexing()->trigger();
    EXPECT_EQ(resume.count(), 1);
    EXPECT_EQ(stop.count(), 1);
    EXPECT_TRUE(stop.at(0).at(0).value<cmnt::IndexIdList>().isEmpty());

    setForeground(IndexState::Indexing);
    t->actPauseIndexing()->trigger();
    EXPECT_EQ(pause.count(), 1);

    setForeground(IndexState::Completed);
    t->actStopIndexing()->trigger();
    EXPECT_EQ(update.count(), 1);
    EXPECT_TRUE(update.at(0).at(0).value<cmnt::IndexIdList>().isEmpty());

    // Idle: the stop/update action asks for nothing.
    setForeground(IndexState::Idle);
    app()->on_actStopIndexing_trigged(false);
    EXPECT_EQ(stop.count(), 1);
    EXPECT_EQ(update.count(), 1);

    app()->on_sysTrayIcon_clicked(QSystemTrayIcon::Trigger);
    app()->on_sysTrayIcon_clicked(QSystemTrayIcon::DoubleClick);
    app()->on_sysTrayIcon_clicked(QSystemTrayIcon::Context);
    t->actShowProgress()->trigger();
    EXPECT_EQ(progress.count(), 2);

    QSignalSpy answer(app(), &QKXApplication::responseState);
    app()->requestState({cmnt::IndexId::create()});
    ASSERT_EQ(answer.count(), 1);
    EXPECT_TRUE(answer.at(0).at(0).value<cmnt::IndexId>().isNull());
    EXPECT_EQ(answer.at(0).at(1).value<IndexState>(), IndexState::Idle);
}

TEST(AgentAutoStart, OnWritesTheEntryOffHidesItAndAFailedWriteKeepsTheMark)
{
    QAction *a = app()->tray()->actStartUp();
    const QString file = autostartFile();
    const QString folder = QFileInfo(file).absolutePath();
    EXPECT_FALSE(a->isChecked());

    a->trigger();
    EXPECT_TRUE(a->isChecked());
    const QByteArray entry = testutil::readFile(file);
    const QByteArray exec =
        "\nExec=\"" + QFile::encodeName(testutil::binDir()) + "/trovarexagent\" -autostart-mode -wait 10\n";
    EXPECT_TRUE(entry.contains(exec)) << entry.constData();
    EXPECT_TRUE(entry.contains("\nHidden=false\n"));
    app()->tray()->actStartUp()->setChecked(false);
    app()->loadAutoStartState();
    EXPECT_TRUE(a->isChecked());

    // Off: the entry stays hidden, and the wait it carried becomes the default.
    userSettings()->setValue("AGENT_DEF_PARAMS/minutes_wait_on_autostart", 3);
    a->trigger();
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(testutil::readFile(file).contains("\nHidden=true\n"));
    EXPECT_EQ(userSettings()->value("AGENT_DEF_PARAMS/minutes_wait_on_autostart").toInt(), 10);
    app()->loadAutoStartState();
    EXPECT_FALSE(a->isChecked());

    // Without waiting, the entry starts the agent at once.
    userSettings()->setValue("AGENT_DEF_PARAMS/is_wait_on_autostart", false);
    a->trigger();
    EXPECT_TRUE(testutil::readFile(file).contains("\nExec=\"" + QFile::encodeName(testutil::binDir()) +
                                                  "/trovarexagent\" -autostart-mode\n"));
    userSettings()->remove("AGENT_DEF_PARAMS");

    // An entry that cannot be written: switching off keeps the mark...
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    a->trigger();
    EXPECT_TRUE(a->isChecked());
    // ...and a folder that cannot be made takes it away again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(testutil::writeFile(folder, "in the way"));
    a->setChecked(false);
    a->trigger();
    EXPECT_FALSE(a->isChecked());
    QFile::remove(folder);
}

TEST(AgentExit, IdleQuitsAtOnceWhileIndexingItAsksAndCancelKeepsRunning)
{
    QSignalSpy quit(app(), &QKXApplication::quitAgent);
    setForeground(IndexState::Completed);
    app()->on_actExitProgram_triggered();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(exitQuestion(), nullptr);

    setForeground(IndexState::Indexing);
    {
        ExitAnswer cancel("Cancel");
        app()->on_actExitProgram_triggered();
        EXPECT_EQ(cancel.title, "Closing of the indexing progress");
        EXPECT_TRUE(cancel.text.startsWith("<b>Please note!</b><br>In case you cancel indexing process"));
        EXPECT_TRUE(cancel.text.contains(
            "Click \"Exit\" to stop indexing, click \"Cancel\" to continue indexing. <br>"));
        EXPECT_TRUE(cancel.text.endsWith("(Index-> Update Index). "));
    }
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(foregroundIndexingState()->state(), IndexState::Indexing);
    {
        ExitAnswer exit("Exit");
        app()->on_actExitProgram_triggered();
        EXPECT_FALSE(exit.text.isEmpty());
    }
    EXPECT_EQ(quit.count(), 2);

    // A background run counts too.
    setForeground(IndexState::Completed);
    backgroundIndexingState()->setState(IndexState::Indexing);
    {
        ExitAnswer cancel("Cancel");
        app()->on_actExitProgram_triggered();
        EXPECT_FALSE(cancel.text.isEmpty());
    }
    EXPECT_EQ(quit.count(), 2);
    backgroundIndexingState()->setState(IndexState::Completed);
}

TEST(AgentExit, TheSearchProgramsFinishRequestDuringIndexingAsksInstead)
{
    snd::ReceiverAgent *receiver = snd::ReceiverAgent::instanceRef();
    QObject::connect(receiver, &snd::ReceiverAgent::finishApp, app(),
                     &QKXApplication::on_actExitProgram_triggered);
    NamedHandle started;
    started.createMutex(nullptr, false, snd::kAgentStartedMutex);
    snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
    QSignalSpy quit(app(), &QKXApplication::quitAgent);
    setForeground(IndexState::Indexing);

    ExitAnswer cancel("Cancel");
    std::atomic<bool> delivered{false};
    std::thread searchProgram([&] { delivered = sender->finishApp(); });
    QElapsedTimer clock;
    clock.start();
    while (cancel.text.isEmpty() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    searchProgram.join();
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(cancel.text.isEmpty());
    EXPECT_EQ(quit.count(), 0);

    // Idle, the same request quits.
    setForeground(IndexState::Completed);
    std::thread again([&] { delivered = sender->finishApp(); });
    clock.restart();
    while (quit.count() == 0 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    again.join();
    EXPECT_EQ(quit.count(), 1);

    snd::SenderAgent::releaseRef();
    started.close();
    snd::ReceiverAgent::releaseRef();
}

TEST(AgentLanguage, OnlyTheChosenLanguageIsInstalledAndASwitchRetranslates)
{
    app()->loadTranslators(testutil::binDir() + "/Lang/agent");
    EXPECT_EQ(app()->translatorLanguages(), QStringList{"de"});
    QSignalSpy changed(app(), &QKXApplication::languageChanged);

    app()->changeLanguage();
    EXPECT_EQ(app()->installedLanguage(), QString());
    EXPECT_EQ(app()->tray()->actExitProgram()->text(), "Exit");
    EXPECT_EQ(changed.count(), 1);

    // The search program writes the language into user.ini and tells the agent.
    {
        QSettings other(dataDirPath() + "/user.ini", QSettings::IniFormat);
        other.setValue("LANGUAGE/lang", "de");
    }
    app()->changeLanguage();
    EXPECT_EQ(app()->installedLanguage(), "de");
    EXPECT_EQ(app()->tray()->actExitProgram()->text(), QString::fromUtf8("Beenden"));
    EXPECT_EQ(app()->tray()->actStartUp()->text(), QString::fromUtf8("Automatisch starten"));
    EXPECT_EQ(changed.count(), 2);

    {
        QSettings other(dataDirPath() + "/user.ini", QSettings::IniFormat);
        other.setValue("LANGUAGE/lang", "en");
    }
    app()->changeLanguage();
    EXPECT_EQ(app()->installedLanguage(), QString());
    EXPECT_EQ(app()->tray()->actExitProgram()->text(), "Exit");
}

TEST(AgentShowMainWindow, ARunningSearchProgramIsAskedToShowItsWindow)
{
    NamedHandle exists;
    exists.createMutex(nullptr, false, "Local\\mutname_ZorvelExists");
    snd::ReceiverZorvel *receiver = snd::ReceiverZorvel::instanceRef();
    NamedHandle started;
    started.createMutex(nullptr, false, snd::kZorvelStartedMutex);
    QSignalSpy shown(receiver, &snd::ReceiverZorvel::showMainWindow);

    app()->tray()->actShowMainWindow()->trigger();
    EXPECT_TRUE(shown.count() == 1 || shown.wait(10000));

    started.close();
    snd::ReceiverZorvel::releaseRef();
    exists.close();
}
