// The agent's application object: the tray follows the foreground state, the tray's
// actions send their requests, auto-start writes and hides the XDG entry, exit asks
// while indexing runs (also on the search program's finish request), the language
// switch installs its translator, and the search program is asked to show its window.
#include "agent/drives.h"
#include "agent/qkxapplication.h"
#include "core/filefiltermask.h"
#include "core/namedhandle.h"
#include "core/rdstorage.h"
#include "core/settingsfiles.h"
#include "indexing/agentservices.h"
#include "indexing/applauncher.h"
#include "indexing/indexingstate.h"
#include "indexing/indexpool.h"
#include "ipc/endpoints.h"
#include "tests/common/testutil.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QMovie>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {

QKXApplication *app()
{
    // The cast relies on main, which makes a QKXApplication before it runs the tests.
    return static_cast<QKXApplication *>(QCoreApplication::instance());
}

void setForeground(IndexState state, const QString &text = QString())
{
    // The tray gets the state through a queued connection, so the events must be processed before
    // a test looks at it.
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
    // Make it before the call that opens the question: the tests read title and text right after
    // that call returns, so the timer has to fire while the question is still open.
    explicit ExitAnswer(const QString &button) : button(button)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QMessageBox *box = exitQuestion();
            if (!box)
                return;
            // Stopped before anything else, so that events handled during the second exit request
            // or the click cannot enter this handler again.
            timer.stop();
            // Text and title are copied while the box is still open; after the click it may be
            // gone.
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
    // 75 is QFont::Bold on the weight scale of Qt 5.
    EXPECT_EQ(t->actShowProgress()->font().weight(), 75);
    EXPECT_TRUE(t->actStartUp()->isCheckable());

    // The steps build on each other and their order matters. An empty text lets the state choose
    // its own tooltip, but Disabled and None have none and keep the one of the step before, here
    // the abort message. Completed and Aborted turn the stop action into an update action.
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
        // The count runs on over the whole test, so each step is compared with the value just
        // before it. The eight steps add 1, 0, 1, 1, 1, 1, 0 and 0: five balloons in all.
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
    // Put back to Completed, because a background run that still counts as indexing would make the
    // exit tests meet a question where they expect to quit at once.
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
        // Fails when Qt finds no image plugin that reads the file, so this also checks that the
        // format's plugin is there.
        ASSERT_TRUE(movie.isValid());
        ASSERT_TRUE(movie.jumpToNextFrame());
        // The image is a value of its own and keeps the first frame when the movie moves on. The
        // comparison below is by pixels, so two equal frames in a row would fail.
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

    // The same two actions change their meaning with the state: the pause action resumes while
    // paused and pauses while indexing, and the stop action stops in both but updates after
    // completion. The counts run on through the test, so a wrong request shows up as a count that
    // is too high later.
    setForeground(IndexState::Paused);
    t->actPauseIndexing()->trigger();
    t->actStopIndexing()->trigger();
    EXPECT_EQ(resume.count(), 1);
    EXPECT_EQ(stop.count(), 1);
    // The tray names no index: the request carries an empty list.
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
    // The slot is called directly, so that its own look at the state is tested. Both counts must
    // stay at the 1 they had reached above.
    app()->on_actStopIndexing_trigged(false);
    EXPECT_EQ(stop.count(), 1);
    EXPECT_EQ(update.count(), 1);

    app()->on_sysTrayIcon_clicked(QSystemTrayIcon::Trigger);
    app()->on_sysTrayIcon_clicked(QSystemTrayIcon::DoubleClick);
    app()->on_sysTrayIcon_clicked(QSystemTrayIcon::Context);
    t->actShowProgress()->trigger();
    // The count covers the three clicks and the menu action together, so at least one of the
    // clicks must ask for nothing.
    EXPECT_EQ(progress.count(), 2);

    QSignalSpy answer(app(), &QKXApplication::responseState);
    // The id asked for is new and belongs to no index. The answer does not repeat it: it comes at
    // once, with a null id and the foreground state.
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

    // trigger flips the mark first and then runs the action's slot, so the slot sees the new mark
    // as the user's wish.
    a->trigger();
    EXPECT_TRUE(a->isChecked());
    const QByteArray entry = testutil::readFile(file);
    // The newlines at both ends make the whole line match, so a further argument would fail the
    // test. No wait has been set here, which shows the default of 10.
    const QByteArray exec =
        "\nExec=\"" + QFile::encodeName(testutil::binDir()) + "/trovarexagent\" -autostart-mode -wait 10\n";
    EXPECT_TRUE(entry.contains(exec)) << entry.constData();
    EXPECT_TRUE(entry.contains("\nHidden=false\n"));
    // setChecked changes the mark without emitting triggered, so the entry stays as it is and
    // loadAutoStartState has to bring the mark back from the file.
    app()->tray()->actStartUp()->setChecked(false);
    app()->loadAutoStartState();
    EXPECT_TRUE(a->isChecked());

    // Off: the entry stays hidden, and the wait it carried becomes the default.
    userSettings()->setValue("AGENT_DEF_PARAMS/minutes_wait_on_autostart", 3);
    a->trigger();
    EXPECT_FALSE(a->isChecked());
    // The file is kept and only marked: desktops treat an autostart entry with Hidden=true as if
    // it were not there.
    EXPECT_TRUE(testutil::readFile(file).contains("\nHidden=true\n"));
    EXPECT_EQ(userSettings()->value("AGENT_DEF_PARAMS/minutes_wait_on_autostart").toInt(), 10);
    app()->loadAutoStartState();
    EXPECT_FALSE(a->isChecked());

    // Without waiting, the entry starts the agent at once.
    userSettings()->setValue("AGENT_DEF_PARAMS/is_wait_on_autostart", false);
    a->trigger();
    EXPECT_TRUE(testutil::readFile(file).contains("\nExec=\"" + QFile::encodeName(testutil::binDir()) +
                                                  "/trovarexagent\" -autostart-mode\n"));
    // Removes the whole group, so both the wait and its switch are back at their defaults.
    userSettings()->remove("AGENT_DEF_PARAMS");

    // An entry that cannot be written: switching off keeps the mark...
    ASSERT_TRUE(QFile::remove(file));
    // A folder in the file's place cannot be opened for writing, not even by root, whom missing
    // write permission would not stop.
    ASSERT_TRUE(QDir().mkpath(file));
    // The mark is on from the step before, so this is a request to switch off; the failed write
    // has to turn the mark back on.
    a->trigger();
    EXPECT_TRUE(a->isChecked());
    // ...and a folder that cannot be made takes it away again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A plain file now stands where the folder should be, so the folder cannot be made.
    ASSERT_TRUE(testutil::writeFile(folder, "in the way"));
    // Cleared without the slot, so that the trigger asks for switching on and the failure has to
    // end with the mark off.
    a->setChecked(false);
    a->trigger();
    EXPECT_FALSE(a->isChecked());
    // Takes the blocking file away, so that the folder can be made again.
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
        // The block limits the timer's life: an answer that met no question ends here and cannot
        // click the next one.
        ExitAnswer cancel("Cancel");
        app()->on_actExitProgram_triggered();
        EXPECT_EQ(cancel.title, "Closing of the indexing progress");
        EXPECT_TRUE(cancel.text.startsWith("<b>Please note!</b><br>In case you cancel indexing process"));
        EXPECT_TRUE(cancel.text.contains(
            "Click \"Exit\" to stop indexing, click \"Cancel\" to continue indexing. <br>"));
        EXPECT_TRUE(cancel.text.endsWith("(Index-> Update Index). "));
    }
    // Still the one quit from the idle case: Cancel has added none and the run goes on.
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
    // The test makes the agent's started lock itself and keeps it until both requests are through.
    started.createMutex(nullptr, false, snd::kAgentStartedMutex);
    snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
    QSignalSpy quit(app(), &QKXApplication::quitAgent);
    setForeground(IndexState::Indexing);

    ExitAnswer cancel("Cancel");
    std::atomic<bool> delivered{false};
    // The request goes out from a second thread while this one runs the event loop. The question
    // and the timer that answers it live here and could not work if this thread were waiting in
    // finishApp.
    std::thread searchProgram([&] { delivered = sender->finishApp(); });
    QElapsedTimer clock;
    clock.start();
    // The answer's text is filled in from inside processEvents, so it ends the loop once the
    // question has been met. The limit of 30 seconds keeps a lost request from looping forever.
    while (cancel.text.isEmpty() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    searchProgram.join();
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(cancel.text.isEmpty());
    EXPECT_EQ(quit.count(), 0);

    // Idle, the same request quits.
    setForeground(IndexState::Completed);
    std::thread again([&] { delivered = sender->finishApp(); });
    // The second request gets its own 30 seconds instead of what the first has left.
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
    EXPECT_EQ(app()->translatorLanguages(), (QStringList{"de", "ru"}));
    QSignalSpy changed(app(), &QKXApplication::languageChanged);

    app()->changeLanguage();
    // English has no translator of its own: an empty language means that the source texts show.
    EXPECT_EQ(app()->installedLanguage(), QString());
    EXPECT_EQ(app()->tray()->actExitProgram()->text(), "Exit");
    // The signal comes even though no translator was installed.
    EXPECT_EQ(changed.count(), 1);

    // The search program writes the language into user.ini and tells the agent.
    {
        // The block ends before changeLanguage is called, because the destructor of QSettings
        // writes the pending value to the file.
        QSettings other(dataDirPath() + "/user.ini", QSettings::IniFormat);
        other.setValue("LANGUAGE/lang", "de");
    }
    app()->changeLanguage();
    EXPECT_EQ(app()->installedLanguage(), "de");
    // The tray's texts have changed without a call of retranslateUi from here: the switch itself
    // must have led to it.
    EXPECT_EQ(app()->tray()->actExitProgram()->text(), QString::fromUtf8("Beenden"));
    EXPECT_EQ(app()->tray()->actStartUp()->text(), QString::fromUtf8("Automatisch starten"));
    EXPECT_EQ(changed.count(), 2);

    {
        QSettings other(dataDirPath() + "/user.ini", QSettings::IniFormat);
        other.setValue("LANGUAGE/lang", "en");
    }
    // Going back must take the German translator out again. It also restores the English texts for
    // the tests that follow.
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
    // Made after the receiver, so whoever sees this lock finds the receiver already there.
    started.createMutex(nullptr, false, snd::kZorvelStartedMutex);
    // The receiver emits in its own thread: counted here, queued (a spy would count there).
    int shown = 0;
    // Declared after shown, so it is destroyed first and its connection ends before the counter
    // goes. The queued slot runs in this object's thread, the one that reads the counter, so a
    // plain int is enough.
    QObject here;
    QObject::connect(
        receiver, &snd::ReceiverZorvel::showMainWindow, &here, [&shown] { ++shown; }, Qt::QueuedConnection);

    app()->tray()->actShowMainWindow()->trigger();
    EXPECT_TRUE(testutil::waitUntil([&] { return shown == 1; }, 10000));

    started.close();
    snd::ReceiverZorvel::releaseRef();
    exists.close();
}

namespace {

using testutil::runTool;
using testutil::systemTool;

using testutil::waitUntil;

} // namespace

TEST(AgentDrives, MountedVolumesAreRegisteredAndFollowed)
{
    // Every volume present at start is registered under its mount root.
    EXPECT_FALSE(RdStorage::instance().letterOfSerial(0).isNull());
    // This part needs no special rights and so comes before the checks that may skip the rest.
    for (const plat::Volume &v : plat::listVolumes())
        EXPECT_EQ(RdStorage::instance().serialOfLetter(v.root), removableVolumeSerial(v))
            << v.root.toStdString();

    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    if (systemTool("mount").isEmpty() || systemTool("umount").isEmpty() || systemTool("mkfs.vfat").isEmpty())
        GTEST_SKIP() << "mount, umount or mkfs.vfat is missing";
    QTemporaryDir dir;
    const QString image = dir.filePath("stick.img"), mountPoint = dir.filePath("mnt");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Gives the image its size, 8388608 bytes, without writing data; mkfs.vfat takes the size
        // of the volume from it.
        ASSERT_TRUE(f.resize(8 * 1024 * 1024));
    }
    QString out;
    ASSERT_TRUE(runTool(systemTool("mkfs.vfat"), {"-i", "1234ABCD", image}, &out)) << out.toStdString();
    // Both spies are set up before the mount, so that a quick arrival is not missed.
    QSignalSpy added(&RdStorage::instance(), &RdStorage::driveAdded);
    QSignalSpy removed(&RdStorage::instance(), &RdStorage::driveRemoved);
    if (!runTool(systemTool("mount"), {"-o", "loop", image, mountPoint}, &out))
        GTEST_SKIP() << "this machine cannot loop-mount the image (" << out.toStdString() << ")";
    // Mounts are listed by their resolved path, and the temporary folder may be reached through a
    // symbolic link. Without this, root could differ from the path in the signal.
    const QString root = QFileInfo(mountPoint).canonicalFilePath();
    // The result is only kept for now. An ASSERT here would leave the test with the image still
    // mounted, and the temporary folder could not be removed; so the volume is read, then
    // unmounted, and only then is the arrival checked.
    const bool arrived = waitUntil([&] { return !added.isEmpty(); }, 20000);
    plat::Volume seen;
    for (const plat::Volume &v : plat::listVolumes())
        if (v.root == root)
            seen = v;
    runTool(systemTool("umount"), {mountPoint});
    ASSERT_TRUE(arrived);
    EXPECT_EQ(added.at(0).at(0).toString(), root);
    // A loop device is no removable medium: it is registered, with the serial its kind gives.
    EXPECT_EQ(added.at(0).at(1).value<quint32>(), removableVolumeSerial(seen));
    ASSERT_TRUE(waitUntil([&] { return !removed.isEmpty(); }, 20000));
    EXPECT_EQ(removed.at(0).at(0).toString(), root);
    // 0 stands for a root that is not registered, so the removal has also cleared the table and
    // not just sent its signal.
    EXPECT_EQ(RdStorage::instance().serialOfLetter(root), 0u);
}

TEST(AgentDiskGuard, ADiskRunningShortStopsIndexingWithItsTextAndTheNextRunGoesOn)
{
    QTemporaryDir home(QDir::homePath() + "/guard-XXXXXX");
    const QString docs = home.path() + "/docs";
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(testutil::writeFile(docs + QStringLiteral("/f%1.txt").arg(i), "guarded words"));
    IndexDataCPtr index = IndexPool::instance()->createIndex(home.path() + "/guard.dat", "guard", QString());
    ASSERT_TRUE(index);
    FileFilterMask all(FileFilterMask::Custom);
    all.setIncludeMasks({QStringLiteral("*")});
    FileFilterMask::saveAll(index->settings(), {all}, all.id());
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), docs);
    IndexPool::instance()->setLocations(index->id(), {loc});
    // Gives up the test's own hold on the index before the indexing starts.
    index = IndexDataCPtr();

    // Atomic because the walk's thread changes it while the guard may be reading it. 100000 MiB
    // count as plenty, and the later value of 1 gives the guard 1048576 bytes.
    std::atomic<quint64> freeMiB{100000};
    setFreeSpaceSource([&](const QString &, quint64 *available) {
        *available = freeMiB * 1048576;
        return true;
    });
    AppLauncher launcher;
    // Carries the guard's request from the application to the launcher; without it the text would
    // be sent but no task would stop.
    QObject::connect(app(), &QKXApplication::stopAllTasks, &launcher, &AppLauncher::stopAllTasks);
    // The disk runs short as soon as the walk has begun; the walk (whose thread announces
    // the state) waits until the guard's stop has reached the tasks, so it cannot end first.
    std::atomic<bool> stopping{false};
    // With the direct connection this runs in the thread that sets the state. The sleep below
    // therefore holds up the walk and leaves the main thread free to check the disk and send the
    // stop.
    QObject::connect(
        foregroundIndexingState(), &IndexingStateT::changed, app(),
        [&](IndexState s) {
            if (s == IndexState::Indexing) {
                freeMiB = 1;
                // At most 3000 waits of 10 ms, so after 30 seconds the walk goes on even if no
                // stop has come.
                for (int i = 0; i < 3000 && !stopping; ++i)
                    QThread::msleep(10);
                QThread::msleep(50);
            } else if (s == IndexState::WaitingCompletion) {
                // Comes from another call of this same function while the first one is still
                // sleeping, which is why the flag is atomic.
                stopping = true;
            }
        },
        Qt::DirectConnection);
    QSignalSpy stops(app(), &QKXApplication::stopAllTasks);
    launcher.start();
    // The exit tests leave the foreground state at Completed, so when they have run before, Idle
    // shows that the launcher has set the state itself.
    ASSERT_TRUE(waitUntil([] { return foregroundIndexingState()->state() == IndexState::Idle; }, 30000));
    launcher.startIndexing({});
    ASSERT_TRUE(waitUntil([] { return foregroundIndexingState()->state() == IndexState::Aborted; }, 60000));
    EXPECT_EQ(foregroundIndexingState()->text(), "Indexing aborted. There is no free space on a disk");
    // The tray takes the state queued.
    EXPECT_TRUE(waitUntil(
        [] { return app()->tray()->tooltip() == "Indexing aborted. There is no free space on a disk"; },
        10000));
    ASSERT_GE(stops.count(), 1);
    EXPECT_EQ(stops.at(0).at(0).toString(), "Indexing aborted. There is no free space on a disk");
    // Idle, the ticks ask nothing.
    const int asked = stops.count();
    // Only 1 MiB is still reported as free, so it is the ended run and not the disk that keeps the
    // guard quiet.
    app()->checkDiskFreeSpace();
    EXPECT_EQ(stops.count(), asked);

    // Drops every connection from this signal to the application: the function above, which would
    // cut the free space to 1 MiB again in the next run, and also the application's own
    // changeState. The latter is connected again right after, or the tray would stop following the
    // state.
    QObject::disconnect(foregroundIndexingState(), &IndexingStateT::changed, app(), nullptr);
    QObject::connect(foregroundIndexingState(), &IndexingStateT::changed, app(),
                     &QKXApplication::changeState);
    freeMiB = 100000;
    // The same launcher is used again, so this also shows that the stop has not left it refusing
    // work.
    launcher.startIndexing({});
    ASSERT_TRUE(
        waitUntil([] { return foregroundIndexingState()->state() == IndexState::Completed; }, 120000));
    launcher.indexingQuit();
    // The launcher is a local object, so it must have finished before the test leaves and destroys
    // it.
    EXPECT_TRUE(waitUntil([&] { return launcher.isFinished(); }, 30000));
    // The source refers to the local freeMiB and must be taken out before that variable goes.
    setFreeSpaceSource(nullptr);
}
