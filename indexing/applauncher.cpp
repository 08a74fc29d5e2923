/*
 * Runs a control loop that stops, reloads and restarts two indexing tasks, with a second path
 * beside it for what those tasks and the folder watcher report. Command slots post an event, and
 * handle() later calls the matching handler on the body's thread, where waiting for a task is
 * allowed. Reports, time-out questions and file changes bypass the queue: setUp() connects them
 * directly, so their slots run in the emitting thread. The task pointers are shared between both
 * paths, guarded by m_changeMutex and m_taskMutex, taken in that order. tryRun() makes the tasks,
 * then connects them, then loops; windDown() or the catch branch takes them down.
 */
#include "indexing/applauncher.h"

#include "core/exceptions.h"
#include "core/settingsfiles.h"
#include "indexing/indexingstate.h"
#include "indexing/indexingtask.h"
#include "indexing/indexpool.h"
#include "indexing/logjournal.h"
#include "ipc/endpoints.h"
#include "vfs/vfsregistry.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>

namespace {

// Only marked for translation here; startRun() translates it when it is needed, so the context
// "QObject" must be the same in both places.
const char kNoFreeSpace[] =
    QT_TRANSLATE_NOOP("QObject", "Indexing aborted. There is no free space on a disk");

// States in which the progress timer asks for fresh figures. Paused, Packing and WaitingCompletion
// do not count, so the polling rests during them.
bool isBusy(IndexState state)
{
    return state == IndexState::Active || state == IndexState::Indexing || state == IndexState::Resumed;
}

// Waits until a task's thread has ended, its announced end included: isRunning() turns
// false as the thread starts announcing it, and what runs then (its final state, the
// progress request to both tasks) must be done before a task may go.
void waitEnded(QThread *task)
{
    task->wait();
}

} // namespace

// The timer is started here and not in the body because a QTimer has to be started from the thread
// it lives in, and the body runs in another one.
AppLauncher::AppLauncher(AgentServices *services) : m_services(services)
{
    // Ticks do nothing until the body connects the timer.
    m_progressTimer.start(kProgressIntervalMs);
}

// The order matters: the body ends first, then the watcher, then the tasks, and the receiver
// reference goes last.
AppLauncher::~AppLauncher()
{
    // Also bound to the timer's own thread, so the object has to be destroyed where it was made.
    m_progressTimer.stop();
    finish();
    // No change may reach this object while its members go.
    m_watcher.setEnabled(false);
    // Cut before the wait below, so that a change the watcher is still working on finds no slot
    // here.
    disconnect(&m_watcher, nullptr, this, nullptr);
    m_watcher.stop(true);
    m_watcher.wait();
    if (m_receiver)
        disconnect(m_receiver, nullptr, this, nullptr);
    m_started.close();
    // After a normal end windDown() has already set both pointers to null and this does nothing.
    // It matters when the body returned early, as it does when the data folder cannot be made.
    deleteTasks();
    if (m_receiver) {
        // Pairs with the single instanceRef() in tryRun(), which is skipped while m_receiver is
        // set.
        snd::ReceiverAgent::releaseRef();
        m_receiver = nullptr;
    }
}

// The lock covers the reading of the pointer, not its use: the task lives only until the body
// calls deleteTasks(), and null is returned before the body has made it and after that.
IndexingTask *AppLauncher::foregroundTask() const
{
    QMutexLocker lock(&m_taskMutex);
    return m_foreground;
}

BackgroundIndexingTask *AppLauncher::backgroundTask() const
{
    QMutexLocker lock(&m_taskMutex);
    return m_background;
}

// ---------------------------------------------------------------- the body

void AppLauncher::tryRun()
{
    // Everything from making the tasks to winding down sits in one try, so a failure at any step
    // still takes the tasks down before the exception leaves.
    try {
        foregroundIndexingState()->setState(IndexState::Disabled);
        {
            auto *foreground = new IndexingTask(VFS_TASK_FOREGROUND);
            auto *background = new BackgroundIndexingTask;
            // Has to come before the two locks below, because it takes the same mutexes itself.
            deleteTasks();
            // m_changeMutex first, then m_taskMutex, as in deleteTasks(). The opposite order in
            // one of the two places could deadlock.
            QMutexLocker changes(&m_changeMutex);
            QMutexLocker lock(&m_taskMutex);
            m_foreground = foreground;
            m_background = background;
        }
        if (!m_receiver)
            m_receiver = snd::ReceiverAgent::instanceRef();
        // Without the data folder the application is told to quit and the body ends before
        // anything is connected. The state stays Disabled.
        if (!QDir().mkpath(dataDirPath())) {
            QCoreApplication::exit(0);
            return;
        }
        // Connections come before the Idle state and the named mutex, so a command sent as soon as
        // the mutex is visible already finds its slot.
        setUp();
        foregroundIndexingState()->setState(IndexState::Idle);
        m_started.createMutex(nullptr, false, snd::kAgentStartedMutex);
        // The exception is raised inside the try, so the branch below stops and deletes the tasks
        // before passing it on.
        if (m_started.lastError() == 183)
            except::raiseKX(QStringLiteral("Failed create mutex:") + QLatin1String(snd::kAgentStartedMutex),
                            QStringLiteral("AppLauncher::tryRun"), 0);
        // From here the search program may send to the agent.
        loop(false);
        windDown();
    } catch (...) {
        // The tasks use the plug-in registry: they go first.
        stopAll(QString());
        // stopAll() has already waited for both threads, so no walk is using a plug-in when the
        // registry goes.
        deleteTasks();
        VFSPluginRegistry::destroyInstance();
        throw;
    }
}

// Direct connections are used throughout because this object lives in the thread that made it: an
// automatic connection from a task or a pipe thread would queue the slot to that thread's event
// loop. The price is that slots run in foreign threads, so they may only post an event or touch
// shared members under a mutex.
void AppLauncher::setUp()
{
    // Read without the mutex, here and in the handlers: while the body runs it is the only writer
    // of these pointers, so its own reads cannot race.
    IndexingTask *fg = m_foreground;
    BackgroundIndexingTask *bg = m_background;
    const auto direct = Qt::DirectConnection;

    connect(&m_progressTimer, &QTimer::timeout, this, &AppLauncher::progressTimeout, direct);

    m_watcher.start(QThread::InheritPriority);
    // locationChanged() has two overloads, one for the watcher and one for the pool, so qOverload
    // has to name the one meant.
    connect(&m_watcher, &fnotif::DisksNotify::change, this,
            qOverload<const fnotif::NotifyInfoCPtr &>(&AppLauncher::locationChanged), direct);

    IndexPool *pool = IndexPool::instance();
    connect(pool, &IndexPool::backgroundLocationUpdate, this,
            qOverload<const cmnt::IndexId &, const vfs::VFSLocCPtr &>(&AppLauncher::locationChanged), direct);
    // Each reload of the pool rebuilds the watch lists, in the thread that called reload().
    connect(pool, &IndexPool::indicesReloaded, this, &AppLauncher::indexPoolReloaded, direct);

    VFSPluginRegistry *registry = VFSPluginRegistry::instance();
    for (int i = 0; i < registry->pluginCount(); ++i) {
        VFSPlugin *plugin = registry->pluginAt(i);
        // The registry, the pool and the receiver outlive this object: never twice.
        const auto once = Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection);
        connect(plugin, &VFSPlugin::elementChanged, pool, &IndexPool::locationChanged, once);
        connect(m_receiver, &snd::ReceiverAgent::indexCleared, plugin, &VFSPlugin::indexClearing, once);
        // Both tasks are cast to QThread because the signals used are the thread's own. A plug-in
        // is therefore told of the start and end of each walk thread, foreground or background.
        for (QThread *task : {static_cast<QThread *>(fg), static_cast<QThread *>(bg)}) {
            connect(task, &QThread::started, plugin, &VFSPlugin::indexingStarted, direct);
            connect(task, &QThread::finished, plugin, &VFSPlugin::indexingFinished, direct);
        }
    }

    // These slots post events, so the receiver's thread does not wait for the command to be
    // carried out. The last two, getState and heavyFilesChanged, do their work before the signal
    // returns.
    connect(m_receiver, &snd::ReceiverAgent::changeIndex, this, &AppLauncher::changeIndex, direct);
    connect(m_receiver, &snd::ReceiverAgent::startIndexing, this, &AppLauncher::startIndexing, direct);
    connect(m_receiver, &snd::ReceiverAgent::stopIndexing, this, &AppLauncher::stopIndexing, direct);
    connect(m_receiver, &snd::ReceiverAgent::stopAllIndexing, this, &AppLauncher::stopAllIndexing, direct);
    connect(m_receiver, &snd::ReceiverAgent::stopBackgroundIndexing, this,
            &AppLauncher::stopBackgroundIndexing, direct);
    connect(m_receiver, &snd::ReceiverAgent::releaseIndex, this, &AppLauncher::releaseIndex, direct);
    connect(m_receiver, &snd::ReceiverAgent::indexCleared, this, &AppLauncher::indexCleared, direct);
    connect(m_receiver, &snd::ReceiverAgent::getState, this, &AppLauncher::getState, direct);
    connect(m_receiver, &snd::ReceiverAgent::heavyFilesChanged, this, &AppLauncher::heavyFilesChanged,
            direct);

    // The tasks are new on each run of the body, and Qt drops their connections when they are
    // deleted, so no check for duplicates is needed.
    connect(fg, &IndexingTask::indexingStarted, this, &AppLauncher::indexingStarted, direct);
    connect(fg, &IndexingTask::indexingPaused, this, &AppLauncher::indexingPaused, direct);
    connect(fg, &IndexingTask::indexingResumed, this, &AppLauncher::indexingResumed, direct);
    connect(fg, &IndexingTask::indexingPacking, this, &AppLauncher::indexingPacking, direct);
    connect(fg, &IndexingTask::indexingFinished, this, &AppLauncher::indexingFinished, direct);
    connect(bg, &IndexingTask::indexingStarted, this, &AppLauncher::backgroundIndexingStarted, direct);
    connect(bg, &IndexingTask::indexingPaused, this, &AppLauncher::backgroundIndexingPaused, direct);
    connect(bg, &IndexingTask::indexingResumed, this, &AppLauncher::backgroundIndexingResumed, direct);
    connect(bg, &IndexingTask::indexingPacking, this, &AppLauncher::backgroundIndexingPacking, direct);
    connect(bg, &IndexingTask::indexingFinished, this, &AppLauncher::backgroundIndexingFinished, direct);

    connect(fg, &IndexingTask::nextIndexSelected, this, &AppLauncher::nextIndexSelected, direct);
    // Index writes that failed stop every task as a full disk does: queued from the
    // thread that saw them.
    for (IndexingTask *task : {fg, static_cast<IndexingTask *>(bg)})
        connect(task, &IndexingTask::writesFailed, this, &AppLauncher::stopAllTasks, direct);

    // A time-out question travels from the walk to a slot here and returns as a response signal,
    // inside the walk's own call when the answer is known. Foreground and background have separate
    // response signals, so an answer cannot reach the wrong task.
    connect(fg, &WalkingTask::requestWalkingTimeout, this, &AppLauncher::requestIndexingTimeout_, direct);
    connect(this, &AppLauncher::responseIndexingTimeout, fg, &WalkingTask::responseWalkingTimeout, direct);
    connect(bg, &WalkingTask::requestWalkingTimeout, this, &AppLauncher::requestIndexingTimeoutForChanges_,
            direct);
    connect(this, &AppLauncher::responseIndexingTimeoutForChanges, bg, &WalkingTask::responseWalkingTimeout,
            direct);

    for (WalkingTask *task : {static_cast<WalkingTask *>(fg), static_cast<WalkingTask *>(bg)}) {
        // One request goes to both tasks; responseProgressInfo() then sorts the answers by sender
        // and decides which are shown.
        connect(this, &AppLauncher::requestProgressInfo, task, &WalkingTask::requestProgressInfo, direct);
        connect(task, &WalkingTask::responseProgressInfo, this, &AppLauncher::responseProgressInfo, direct);
    }
}

// Runs on the body's thread after the loop has ended, so no further command can be carried out
// while the tasks are taken apart.
void AppLauncher::windDown()
{
    // The watcher is silenced before the tasks stop; otherwise a change could still be handed to
    // the background task during the stop.
    m_watcher.setEnabled(false);
    m_watcher.clear();
    stopAll(QString());
    // Set after stopAll(), so the final state reported by an ending walk cannot replace it.
    foregroundIndexingState()->setState(IndexState::Disabled);
    deleteTasks();
    if (m_receiver)
        disconnect(m_receiver, nullptr, this, nullptr);
    // Emitted last, when no task is left to report anything to the listeners.
    emit stopVisualization();
    emit quitAgent();
}

// May be called repeatedly: the pointers are set to null when taken, and deleting null does
// nothing.
void AppLauncher::deleteTasks()
{
    IndexingTask *fg;
    BackgroundIndexingTask *bg;
    {
        // Holding this mutex means that no locationChanged() is still using the background task;
        // later calls see null and return.
        QMutexLocker changes(&m_changeMutex);
        QMutexLocker lock(&m_taskMutex);
        fg = m_foreground;
        bg = m_background;
        m_foreground = nullptr;
        m_background = nullptr;
    }
    // Each destructor stops its walk and waits for its thread.
    delete bg;
    // Both locks are released by now. An ending walk reports progress through
    // responseProgressInfo(), which takes m_taskMutex, so deleting under it would deadlock.
    delete fg;
}

// When this thread itself failed, windDown() was not reached, so its two closing signals are sent
// from here. A failure of another thread ends the loop instead, and windDown() then sends them.
void AppLauncher::threadStop(trdexcept::ThreadExcept *failed)
{
    if (failed == this) {
        emit stopVisualization();
        emit quitAgent();
    } else {
        stop(true);
    }
}

// ---------------------------------------------------------------- commands

void AppLauncher::startIndexing(const cmnt::IndexIdList &ids)
{
    // The list travels inside the event, so the caller need not keep it until the command is
    // carried out.
    post(new AppLauncherEvents(CmdStartIndexing, ids));
}
void AppLauncher::stopIndexing(const cmnt::IndexIdList &ids)
{
    post(new AppLauncherEvents(CmdStopIndexing, ids));
}
void AppLauncher::stopAllIndexing()
{
    post(new AppLauncherEvents(CmdStopAllIndexing));
}
void AppLauncher::stopBackgroundIndexing()
{
    post(new AppLauncherEvents(CmdStopBackgroundIndexing));
}
void AppLauncher::pauseIndexing()
{
    post(new AppLauncherEvents(CmdPauseIndexing), true);
}
void AppLauncher::resumeIndexing()
{
    post(new AppLauncherEvents(CmdResumeIndexing), true);
}
void AppLauncher::indexingQuit()
{
    post(new AppLauncherEvents(CmdIndexingQuit), true);
}
void AppLauncher::updateIndex(const cmnt::IndexIdList &ids)
{
    post(new AppLauncherEvents(CmdUpdateIndex, ids));
}
void AppLauncher::updateIndexStart()
{
    // The same command as updateIndex(), with an empty list.
    post(new AppLauncherEvents(CmdUpdateIndex));
}
void AppLauncher::changeIndex(const cmnt::IndexIdList &ids)
{
    post(new AppLauncherEvents(CmdChangeIndex, ids));
}
void AppLauncher::releaseIndex(const cmnt::IndexIdList &ids)
{
    post(new AppLauncherEvents(CmdReleaseIndex, ids));
}
void AppLauncher::indexCleared(const cmnt::IndexIdList &ids)
{
    post(new AppLauncherEvents(CmdIndexCleared, ids));
}
void AppLauncher::stopAllTasks(const QString &text)
{
    // The caller may be one of the task threads, since writesFailed is connected here. stopAll()
    // waits for those threads, and a thread cannot wait for its own end, so the work has to move
    // to the body.
    post(new AppLauncherStopAllTasks(text), true);
}
void AppLauncher::updateIndexPool()
{
    post(new AppLauncherEvents(CmdUpdateIndexPool), true);
}

// Runs on the body's thread. A handler may block until a walk has ended; later commands stay in
// the queue meanwhile.
void AppLauncher::handle(AppLauncherEvents *event)
{
    switch (event->kind()) {
    case CmdStartIndexing:
    case CmdUpdateIndex:
        startRun(event->ids);
        break;
    // The ids in the event are not looked at: the whole foreground run stops, whichever indexes
    // were named.
    case CmdStopIndexing:
        stopForeground();
        break;
    case CmdStopAllIndexing:
        stopAll(QString());
        break;
    case CmdStopBackgroundIndexing:
        break; // taken; stop-all is what stops the background task
    case CmdPauseIndexing:
        pauseTasks();
        break;
    case CmdResumeIndexing:
        resumeTasks();
        break;
    case CmdIndexingQuit:
        // The walks end before the loop does, so windDown() finds both tasks idle.
        stopAll(QString());
        stop(true);
        break;
    case CmdChangeIndex:
        change(event->ids);
        break;
    case CmdReleaseIndex:
        release(event->ids);
        break;
    case CmdIndexCleared:
        cleared(event->ids);
        break;
    case CmdStopAllTasks:
        // The kind alone decides this cast, so an event of kind CmdStopAllTasks has to be an
        // AppLauncherStopAllTasks.
        stopAll(static_cast<AppLauncherStopAllTasks *>(event)->text);
        break;
    case CmdUpdateIndexPool:
        IndexPool::instance()->reload();
        break;
    }
}

// ---------------------------------------------------------------- handlers

bool AppLauncher::hasFreeDiskSpace(quint64 required)
{
    // The leading colons matter: without them the name would find this method again and recurse
    // without end.
    return m_services ? m_services->hasFreeDiskSpace(required) : ::hasFreeDiskSpace(required);
}

// Returns only when the foreground thread has ended. The background task is left running.
void AppLauncher::stopForeground()
{
    IndexingTask *fg = m_foreground;
    if (!fg)
        return;
    // An idle task gets no WaitingCompletion, because no ending walk would come to replace that
    // state.
    if (fg->isRunning()) {
        foregroundIndexingState()->setState(IndexState::WaitingCompletion);
        foregroundIndexingState()->frozen = true;
    }
    fg->stopIndexing(QString());
    // After this the old run's final state has been set, so it cannot overwrite a state set for
    // the next run.
    waitEnded(fg);
}

// Leaves the watcher disabled. startRun(), change() and cleared() are the handlers that enable it
// again, so after a plain stop-all, file changes are ignored until one of them runs.
void AppLauncher::stopAll(const QString &text)
{
    IndexingTask *fg = m_foreground;
    BackgroundIndexingTask *bg = m_background;
    // The pointers are set and cleared together, so one null means that there are no tasks, as in
    // the catch branch when making them failed.
    if (!fg || !bg)
        return;
    if (fg->isRunning()) {
        foregroundIndexingState()->setState(IndexState::WaitingCompletion);
        foregroundIndexingState()->frozen = true;
    }
    if (bg->isRunning()) {
        backgroundIndexingState()->setState(IndexState::WaitingCompletion);
        backgroundIndexingState()->frozen = true;
    }
    m_watcher.setEnabled(false);
    // Both are asked before either is waited for, so the two walks wind down at the same time and
    // the wait is as long as the slower one, not the sum.
    fg->stopIndexing(text);
    bg->stopIndexing(text);
    waitEnded(fg);
    waitEnded(bg);
}

void AppLauncher::startRun(const cmnt::IndexIdList &ids)
{
    // The limit is 20 * 1024 * 1024 = 20971520. It is checked before anything is stopped or
    // reloaded.
    if (!hasFreeDiskSpace(kStartFreeSpace)) {
        foregroundIndexingState()->setState(IndexState::None);
        foregroundIndexingState()->setState(IndexState::Aborted, cmnt::IndexId(),
                                            QCoreApplication::translate("QObject", kNoFreeSpace));
        LogJournal::instance()->clear();
        return;
    }
    // The old walk has to be over before the pool is reloaded and the same task object is started
    // again.
    stopForeground();
    // An empty record clears the figures of the previous run from the display before the new walk
    // reports its own.
    emit progressInfo(true, ProgressNodeInfoCPtr(new ProgressNodeInfo), false);
    IndexPool::instance()->reload();
    if (IndexingTask *fg = m_foreground) {
        foregroundIndexingState()->frozen = false;
        fg->startIndexing(ids);
    }
    // Needed even after the reload: indexPoolReloaded() restores the flag as it found it, and an
    // earlier stopAll() may have left it off.
    m_watcher.setEnabled(true);
}

// Only asks, without waiting. WaitingCompletion stands until the task reports its pause through
// indexingPaused() or its background twin.
void AppLauncher::pauseTasks()
{
    if (m_foreground && m_foreground->isRunning()) {
        foregroundIndexingState()->setState(IndexState::WaitingCompletion);
        m_foreground->pauseIndexing();
    }
    if (m_background && m_background->isRunning()) {
        backgroundIndexingState()->setState(IndexState::WaitingCompletion);
        m_background->pauseIndexing();
    }
}

void AppLauncher::resumeTasks()
{
    // The pool is reloaded before either walk continues, and also when neither is paused.
    IndexPool::instance()->reload();
    if (m_foreground && m_foreground->isPaused()) {
        foregroundIndexingState()->setState(IndexState::WaitingCompletion);
        m_foreground->resumeIndexing();
    }
    if (m_background && m_background->isPaused()) {
        backgroundIndexingState()->setState(IndexState::WaitingCompletion);
        m_background->resumeIndexing();
    }
}

// Both tasks stop, since either could be walking an index that has changed. Only the foreground
// one is started again, with the ids given.
void AppLauncher::change(const cmnt::IndexIdList &ids)
{
    stopAll(QString());
    IndexPool::instance()->reload();
    IndexingTask *fg = m_foreground;
    if (!fg)
        return;
    for (const cmnt::IndexId &id : ids)
        foregroundIndexingState()->setState(IndexState::IndexChanged, id);
    m_watcher.setEnabled(true);
    foregroundIndexingState()->frozen = false;
    fg->startIndexing(ids);
}

// Stops both walks before letting go of an index. The watcher stays off afterwards, so no change
// sets the background task to work on a released index; cleared() or a new start turns it on
// again.
void AppLauncher::release(const cmnt::IndexIdList &ids)
{
    // An empty list must not cost the running walks their progress.
    if (ids.isEmpty())
        return;
    // stopAll() also does this, but not when it returns early for want of tasks.
    m_watcher.setEnabled(false);
    stopAll(QString());
    for (const cmnt::IndexId &id : ids)
        if (IndexPool::instance()->releaseIndex(id))
            foregroundIndexingState()->setState(IndexState::IndexReleased, id);
}

// Announces the state and restores the watcher, but starts no walk.
void AppLauncher::cleared(const cmnt::IndexIdList &ids)
{
    for (const cmnt::IndexId &id : ids)
        foregroundIndexingState()->setState(IndexState::IndexCleared, id);
    m_watcher.setEnabled(true);
}

// ---------------------------------------------------------------- relays

void AppLauncher::indexingStarted()
{
    // Like the other relays, this runs in the task's thread while the body may be waiting for that
    // thread, so it must not wait for the body.
    foregroundIndexingState()->setState(IndexState::Indexing);
}
void AppLauncher::indexingPaused()
{
    foregroundIndexingState()->setState(IndexState::Paused);
}
void AppLauncher::indexingResumed()
{
    foregroundIndexingState()->setState(IndexState::Resumed);
}
void AppLauncher::indexingPacking()
{
    foregroundIndexingState()->setState(IndexState::Packing);
}
void AppLauncher::indexingFinished(WalkFinishStatus status, const QString &text)
{
    foregroundIndexingState()->setFinished(status, text);
    // The state is no longer a busy one, so the timer will not ask again; this request fetches the
    // last figures of the run.
    emit requestProgressInfo(true);
}
void AppLauncher::backgroundIndexingStarted()
{
    backgroundIndexingState()->setState(IndexState::Indexing);
}
void AppLauncher::backgroundIndexingPaused()
{
    backgroundIndexingState()->setState(IndexState::Paused);
}
void AppLauncher::backgroundIndexingResumed()
{
    backgroundIndexingState()->setState(IndexState::Resumed);
}
void AppLauncher::backgroundIndexingPacking()
{
    backgroundIndexingState()->setState(IndexState::Packing);
}
void AppLauncher::backgroundIndexingFinished(WalkFinishStatus status, const QString &text)
{
    backgroundIndexingState()->setFinished(status, text);
    emit requestProgressInfo(true);
}

void AppLauncher::progressTimeout()
{
    // Checked every 500 ms. With both tasks at rest no request goes out.
    if (isBusy(foregroundIndexingState()->state()) || isBusy(backgroundIndexingState()->state()))
        emit requestProgressInfo(true);
}

void AppLauncher::responseProgressInfo(QObject *task, bool current, const ProgressNodeInfoCPtr &progress,
                                       const cmnt::FolderStateListTypeCPtr &folderStates)
{
    // A null task must be refused before the comparison, since the stored pointers can be null
    // too.
    if (!task || progress.isNull())
        return;
    bool fromForeground, foregroundRuns;
    {
        // The sender is compared with the current tasks and an unknown one is dropped. Both facts
        // are taken under one lock, which is released before the signals below, because a listener
        // may call foregroundTask() and would block on it.
        QMutexLocker lock(&m_taskMutex);
        fromForeground = m_foreground && task == m_foreground;
        if (!fromForeground && !(m_background && task == m_background))
            return;
        foregroundRuns = m_foreground && m_foreground->isRunning();
    }
    const QString text = (current ? progress->currentObject : progress->lastIndexedObject).toString(2);
    // Takes a reference that is given back at the end, so no return may be added in between.
    snd::SenderZorvel *sender = snd::SenderZorvel::instanceRef();
    if (fromForeground) {
        ProgressNodeInfoCPtr shown = progress;
        // The record is shared and read-only, so the number of skipped heavy files is put into a
        // copy. If the index has left the pool, the record is shown as it came.
        if (const IndexDataCPtr index = IndexPool::instance()->find(progress->indexId)) {
            auto *copy = new ProgressNodeInfo(*progress);
            copy->skippedObjects = index->heavyFiles().countInStates({HeavyFiles::Skip});
            shown = ProgressNodeInfoCPtr(copy);
        }
        emit progressInfo(current, shown, false);
        sender->currentLocation(progress->indexId, text);
        sender->folderState(progress->indexId, folderStates);
    } else if (!foregroundRuns) {
        // Background progress is shown only while the foreground is not running, so the two do not
        // alternate in the display. No folder states are sent for it.
        emit progressInfo(current, progress, true);
        sender->currentLocation(progress->indexId, text);
    }
    snd::SenderZorvel::releaseRef();
}

// On false *skip is left untouched, so the caller's preset value is the answer for a missing
// index.
bool AppLauncher::answerFromList(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location, bool *skip)
{
    const IndexDataCPtr index = IndexPool::instance()->find(id);
    if (!index)
        return false;
    HeavyFiles &heavy = index->heavyFiles();
    const int state = heavy.defaultState();
    // The file is written only when add() reports a new entry, so a location that times out again
    // costs no write. A null location still gets an answer but is not remembered.
    if (location && heavy.add(*location, state))
        heavy.saveForIndex(index->settingsPath());
    *skip = state == HeavyFiles::Skip;
    return true;
}

// There are three outcomes. An index that asks the user passes the question on, and the walk waits
// until someone emits responseIndexingTimeout. One that does not is answered from its default
// state. A missing one is answered with skip = true.
void AppLauncher::requestIndexingTimeout_(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location)
{
    const IndexDataCPtr index = IndexPool::instance()->find(id);
    bool skip = true;
    // An index that left the pool is skipped: without an answer the walk would wait
    // paused for ever.
    if (index && index->heavyFiles().askUser()) {
        emit requestIndexingTimeout(id, location);
        return;
    }
    if (index)
        answerFromList(id, location, &skip);
    emit responseIndexingTimeout(id, skip, location);
}

// The background task does not put the question to the user, even when the index has askUser()
// set; the default state decides at once.
void AppLauncher::requestIndexingTimeoutForChanges_(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location)
{
    bool skip = true;
    answerFromList(id, location, &skip);
    emit responseIndexingTimeoutForChanges(id, skip, location);
}

// Runs in the watcher's thread. Removals are not handed on, nor are modified folders.
void AppLauncher::locationChanged(const fnotif::NotifyInfoCPtr &info)
{
    if (info.isNull() || info->action == fnotif::NotifyInfo::Removed ||
        (info->action == fnotif::NotifyInfo::Modified && info->kind == fnotif::NotifyInfo::Folder))
        return;
    // Keeps the task alive during the loop, since deleteTasks() needs this mutex before it can
    // take the pointer away.
    QMutexLocker lock(&m_changeMutex);
    if (!m_background)
        return;
    for (const fnotif::ProtocolEntry &entry : info->entries)
        m_background->addChangedLocation(entry.index, entry.changed);
}

void AppLauncher::locationChanged(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location)
{
    // The same guard as for the watcher's changes: the pool may emit from another thread while the
    // body is replacing the tasks.
    QMutexLocker lock(&m_changeMutex);
    if (m_background && location)
        m_background->addChangedLocation(id, *location);
}

// Rebuilds the watch lists from nothing, so locations of indexes that left the pool are no longer
// watched. Exclusions and watched locations may be added in mixed order, because the watcher
// compares a change with both complete lists.
void AppLauncher::indexPoolReloaded()
{
    // Remembered and put back at the end, so a reload made while the tasks are stopped does not
    // switch the watcher on.
    const bool enabled = m_watcher.isEnabled();
    m_watcher.setEnabled(false);
    m_watcher.clear();
    // The agent writes here itself; without the exclusion an index covering this folder would be
    // told of its own agent's writes.
    m_watcher.appendExcludeFilter(dataDirPath(), cmnt::IndexId());
    // Soft, because someone may index a folder within the temporary one. With /tmp excluded this
    // way, a watched /tmp/work still hears of its changes, while a watched / does not hear of
    // them.
    m_watcher.appendSoftExcludeFilter(QDir::tempPath(), cmnt::IndexId());
    QString windows;
    if (windowsPath(windows))
        m_watcher.appendExcludeFilter(windows, cmnt::IndexId());
    IndexPool *pool = IndexPool::instance();
    for (int i = 0; i < pool->count(); ++i) {
        const IndexDataCPtr index = pool->at(i);
        if (!index)
            continue;
        // Index files can lie outside the data folder, so each storage folder is excluded as well.
        m_watcher.appendExcludeFilter(index->storagePath(), cmnt::IndexId());
        for (const vfs::VFSLoc &location : index->locations())
            m_watcher.appendProtocol(location, index->id());
    }
    m_watcher.setEnabled(enabled);
}

void AppLauncher::heavyFilesChanged(const cmnt::IndexId &id, const QByteArray &payload)
{
    // Acts only on an index in the pool; a decision about any other is dropped.
    if (const IndexDataCPtr index = IndexPool::instance()->find(id))
        index->heavyFiles().changed(id, payload);
}

void AppLauncher::getState(const snd::ProcReturnMessageCPtr &returned)
{
    if (returned.isNull())
        return;
    // Held to the end, so the task cannot be deleted between the two questions put to it.
    QMutexLocker lock(&m_taskMutex);
    if (!m_foreground)
        return;
    // Paused is tested first, because a paused walk keeps its thread and would otherwise be
    // reported as Active.
    const IndexState state = m_foreground->isPaused()    ? IndexState::Paused
                             : m_foreground->isRunning() ? IndexState::Active
                                                         : IndexState::Idle;
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // The reader of the reply has to use the same stream version to decode the state.
    s.setVersion(snd::kStreamVersion);
    s << state;
    // The reply is filled in place before the pipe thread sends it back.
    const_cast<snd::ProcReturnMessage *>(returned.get())->setPayload(bytes);
}
