#pragma once
// The agent's indexing control thread. It owns the foreground and background indexing
// tasks and the drive and folder watcher, and turns every indexing command into an
// event of its own queue, carried out one at a time in arrival order. What the tasks
// report (states, progress, time-out questions) it relays at once, in their threads.

#include "core/indexreport.h"
#include "core/namedhandle.h"
#include "core/threadexcept.h"
#include "indexing/agentservices.h"
#include "indexing/disksnotify.h"
#include "indexing/indexdata.h"
#include "ipc/procmessage.h"

#include <QMutex>
#include <QTimer>

class IndexingTask;
class BackgroundIndexingTask;
namespace snd {
class ReceiverAgent;
}

enum AppLauncherEvent : qint32 {
    CmdStartIndexing = 0,
    CmdStopIndexing = 1,
    CmdStopAllIndexing = 2,
    CmdStopBackgroundIndexing = 3,
    CmdPauseIndexing = 4,
    CmdResumeIndexing = 5,
    CmdIndexingQuit = 6,
    CmdUpdateIndex = 7,
    CmdChangeIndex = 8,
    CmdReleaseIndex = 9,
    CmdIndexCleared = 10,
    CmdStopAllTasks = 11,
    CmdUpdateIndexPool = 12,
};

class AppLauncherEvents : public trd::BaseEvents<AppLauncherEvent>
{
public:
    explicit AppLauncherEvents(AppLauncherEvent kind, const cmnt::IndexIdList &ids = cmnt::IndexIdList())
        : BaseEvents(kind), ids(ids)
    {
    }
    cmnt::IndexIdList ids;
};

class AppLauncherStopAllTasks : public AppLauncherEvents
{
public:
    explicit AppLauncherStopAllTasks(const QString &text) : AppLauncherEvents(CmdStopAllTasks), text(text) {}
    QString text;
};

class AppLauncher : public trdexcept::ThreadEventLoop<AppLauncherEvents>
{
    Q_OBJECT
public:
    static constexpr int kProgressIntervalMs = 500;
    static constexpr quint64 kStartFreeSpace = 20971520;

    // Made in the main thread, so its timer and slots live there. Without services the
    // free-space check looks at the volumes of the working indexes.
    explicit AppLauncher(AgentServices *services = nullptr);
    ~AppLauncher() override;

    fnotif::DisksNotify &watcher() { return m_watcher; }
    // Exist while the body runs (for the tests and the agent's windows).
    IndexingTask *foregroundTask() const;
    BackgroundIndexingTask *backgroundTask() const;

signals:
    void requestProgressInfo(bool current);
    void progressInfo(bool current, const ProgressNodeInfoCPtr &progress, bool background);
    void requestIndexingTimeout(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location);
    void responseIndexingTimeout(const cmnt::IndexId &id, bool skip, const vfs::VFSLocCPtr &location);
    void responseIndexingTimeoutForChanges(const cmnt::IndexId &id, bool skip,
                                           const vfs::VFSLocCPtr &location);
    void quitAgent();
    void stopVisualization();
    void nextIndexSelected(const IndexDataBaseCPtr &index);

public slots:
    // Commands: each only queues its event.
    void startIndexing(const cmnt::IndexIdList &ids);
    void stopIndexing(const cmnt::IndexIdList &ids);
    void stopAllIndexing();
    void stopBackgroundIndexing();
    void pauseIndexing();
    void resumeIndexing();
    void updateIndex(const cmnt::IndexIdList &ids);
    void changeIndex(const cmnt::IndexIdList &ids);
    void releaseIndex(const cmnt::IndexIdList &ids);
    void indexCleared(const cmnt::IndexIdList &ids);
    void updateIndexStart();
    void updateIndexPool();
    void indexingQuit();
    void stopAllTasks(const QString &text);

    // Acting at once, in the calling thread.
    void getState(const snd::ProcReturnMessageCPtr &returned);
    void heavyFilesChanged(const cmnt::IndexId &id, const QByteArray &payload);
    void indexingStarted();
    void indexingPaused();
    void indexingResumed();
    void indexingPacking();
    void indexingFinished(WalkFinishStatus status, const QString &text);
    void backgroundIndexingStarted();
    void backgroundIndexingPaused();
    void backgroundIndexingResumed();
    void backgroundIndexingPacking();
    void backgroundIndexingFinished(WalkFinishStatus status, const QString &text);
    void requestIndexingTimeout_(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location);
    void requestIndexingTimeoutForChanges_(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location);
    void progressTimeout();
    void responseProgressInfo(QObject *task, bool current, const ProgressNodeInfoCPtr &progress,
                              const cmnt::FolderStateListTypeCPtr &folderStates);
    void locationChanged(const fnotif::NotifyInfoCPtr &info);
    void locationChanged(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location);
    void indexPoolReloaded();

protected:
    void tryRun() override;
    void threadStop(trdexcept::ThreadExcept *failed) override;
    void handle(AppLauncherEvents *event) override;

private:
    void setUp();
    void windDown();
    void deleteTasks();
    void stopForeground();
    void stopAll(const QString &text);
    void startRun(const cmnt::IndexIdList &ids);
    void pauseTasks();
    void resumeTasks();
    void change(const cmnt::IndexIdList &ids);
    void release(const cmnt::IndexIdList &ids);
    void cleared(const cmnt::IndexIdList &ids);
    bool hasFreeDiskSpace(quint64 required);
    // Answers a time-out from the index's remembered decision; false when the index is
    // not in the pool.
    bool answerFromList(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location, bool *skip);

    QTimer m_progressTimer;
    fnotif::DisksNotify m_watcher;
    // Written by the body under the mutex; read by slots of other threads under it.
    mutable QMutex m_taskMutex;
    // Held, instead of the one above, while a change is handed to the background task:
    // that may wait for the task's ending walk, whose end takes m_taskMutex. The body
    // writes the task pointers under both.
    QMutex m_changeMutex;
    IndexingTask *m_foreground = nullptr;
    BackgroundIndexingTask *m_background = nullptr;
    NamedHandle m_started;
    snd::ReceiverAgent *m_receiver = nullptr;
    AgentServices *m_services;
};
