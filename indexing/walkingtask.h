#pragma once
// The walk: a worker thread that turns locations into index documents. Each queued
// location is resolved into a chain of links through the task's provider set, and the
// object tree below the last link is walked depth first: every node is tested (unchanged,
// heavy), its items are run through (children, streams, texts), its texts become fields
// of a document (the document builder, walkdocument.cpp) and the finished document goes
// to addDocument(). Everything that depends on an index is a virtual operation; the base
// is the walk without an index.

#include "core/commontypes.h"
#include "core/indexreport.h"
#include "core/threadexcept.h"
#include "core/vfsloc.h"
#include "vfs/vfsplugin.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <functional>

namespace lucene {
namespace document {
class Document;
}
} // namespace lucene

class VFSProviders;
class WalkingTask;

// CLucene field configurations of the index documents.
namespace walkfield {
// Stored, one untokenized term.
constexpr int Key = 0x41;
// Not stored, tokenized.
constexpr int Words = 0x22;
// Stored and tokenized.
constexpr int Text = 0x21;
// Stored, not indexed.
constexpr int Value = 0x11;

// UTF-8 text as a field keeps it: zero-terminated wide text in memory of malloc(), which
// the field takes over and frees; the same characters QString::fromUtf8() gives (up to
// the first zero byte). length receives the characters before the terminator.
wchar_t *wideValue(const QByteArray &utf8, size_t *length);
} // namespace walkfield

// One link of a resolved chain: an object of the walk with its node and the document
// its texts go into. Owns the node and the document.
class WalkLink
{
public:
    WalkLink(WalkLink *parent, const vfs::VFSLoc &location, WalkingTask *task);
    // Hands over a document still held (unless the task stopped, the link is deferred or
    // the object's time is used up), then deletes node and document.
    ~WalkLink();
    WalkLink(const WalkLink &) = delete;
    WalkLink &operator=(const WalkLink &) = delete;

    // Makes the document when there is none. keepExisting: a field of that name already
    // there stays and nothing is added; otherwise the old field is replaced.
    void addField(const QString &name, const QString &value, int config, bool keepExisting);
    // The same with a value that value() makes (as walkfield::wideValue() does), taken
    // over; made only when the field is added.
    void addField(const QString &name, const std::function<wchar_t *()> &value, int config, bool keepExisting);
    bool hasField(const QString &name) const;
    QString fieldText(const QString &name) const;
    // The link whose document receives this link's texts: the link of the node's owner
    // when that is an ancestor, else this link.
    WalkLink *documentHolder();
    // Hands the document to the task's addDocument() and gives its result; 1 without
    // doing so when the task stopped or the link is deferred.
    int flushDocument();
    // The location of the nearest link from this one upward whose node is a container;
    // empty when there is none.
    vfs::VFSLoc containerLocation() const;
    // The plug-in identifier of the node's provider, or of the nearest ancestor's node
    // that has one; empty when none has.
    QByteArray pluginId() const;

    WalkLink *parent;
    vfs::VFSLoc location;
    VFSNode *node = nullptr;
    lucene::document::Document *document = nullptr;
    WalkingTask *task;
    // What a mail item's link remembers for the objects inside it.
    QString subject;
    QString sender;
    QString recipients;
    bool folderDocument = false;
    // Put off as heavy: the document is never handed over.
    bool deferred = false;
    // Subject to the per-object time limit; inherited from the parent.
    bool timed = false;
};

// The task state a walk hands to its provider set and to the index writer.
class WalkingTaskState final : public TaskState
{
public:
    explicit WalkingTaskState(WalkingTask *task) : task(task) {}
    bool isStopped() override;
    void waitWhilePaused() override;
    bool isTimedOut() override;
    bool isPaused() override;
    bool isRunning() override;

    WalkingTask *task;
};

class WalkingTask : public trdexcept::ThreadExcept
{
    Q_OBJECT
public:
    // Largest content of a stream that is walked: 650 MiB.
    static constexpr qint64 kSizeLimit = 681574400;

    // taskKey chooses the provider set of the plug-in registry.
    explicit WalkingTask(int taskKey, QObject *parent = nullptr);
    ~WalkingTask() override;

    int taskKey() const { return taskKey_; }
    VFSProviders *providers() const { return providers_; }
    TaskState *taskState() { return &state_; }

    // Received documents are owned by the callee, which deletes them. 0: added.
    virtual int addDocument(lucene::document::Document *doc) = 0;
    void setPriority(QThread::Priority priority);
    void setRecursive(bool recursive);
    bool isRecursive() const { return recursive_; }

    // Milliseconds left for the timed object; -1 when no object is timed or the limit is
    // negative; never below 0.
    int remainingTime() const;
    bool isTimedOut() const { return remainingTime() == 0; }
    // While paused: announces the pause, waits for the resume and counts the time.
    void waitWhilePaused();
    // Waits while paused, then answers the stop flag.
    bool isStopped();
    bool isPaused() const { return pause_.isPaused(); }
    // The stop flag alone, without waiting.
    bool stopRequested() const { return stop_.load(); }

    // Resolves a location into a chain of this task's links. The caller owns the chain,
    // also on failure, and frees it with releaseChain(). A stop during the resolution
    // gives 0 and the chain built so far.
    int resolve(const vfs::VFSLoc &location, WalkLink **root, WalkLink **leaf, int *failedElement);
    static void releaseChain(WalkLink *leaf);

    // Whether the document builder adds the case-sensitive copies ("_csf"); the user's
    // option when the task is made.
    bool caseSensitiveFields() const { return caseSensitiveFields_; }
    void setCaseSensitiveFields(bool on) { caseSensitiveFields_ = on; }

    // Snapshots for the owner (and tests).
    ProgressNodeInfo progress() const;
    WalkFinishStatus finishStatus() const { return finishStatus_.load(); }
    int queuedLocations() const;
    // The deferred objects in the order they will be walked.
    QList<QPair<vfs::VFSLoc, qint64>> deferredLocations() const;

    // The document builder: reads one text item of the link's node into a field.
    virtual int addTextField(WalkLink *link, const char *itemName, qint64 limit);

signals:
    void walkingStarted();
    void walkingPaused();
    void walkingResumed();
    void walkinPacking();
    void walkingFinished(WalkFinishStatus status, const QString &text);
    void requestWalkingTimeout(const cmnt::IndexId &id, const vfs::VFSLocCPtr &location);
    void responseProgressInfo(QObject *task, bool current, const ProgressNodeInfoCPtr &progress,
                              const cmnt::FolderStateListTypeCPtr &folderStates);

public slots:
    void requestProgressInfo(bool current);
    // A null id with false queues the location again; then the walk goes on.
    void responseWalkingTimeout(const cmnt::IndexId &id, bool skip, const vfs::VFSLocCPtr &location);
    void startWalking();
    void stopWalking(const QString &text);
    void stopWalking() { stopWalking(QString()); }
    void resumeWalking();
    void pauseWalking();
    void addLocation(const vfs::VFSLoc &location);
    void addLocations(const vfs::VFSLocQList &locations);
    void deleteLocation(const vfs::VFSLoc &location);
    void clearLocations();

private slots:
    void threadgStarted();
    void threadFinished();

protected:
    void tryRun() override;
    void threadStop(trdexcept::ThreadExcept *failed) override;
    void reportFailure() override;

    // Called at the start of every batch and after every location.
    virtual void beginIndex() {}
    // Called once on the walker thread at the start of each pass over the queue, before
    // its first location. A stop from here ends the walk before any location is walked.
    virtual void startPass() {}
    virtual void endLocation() {}
    virtual bool isHeavy(const vfs::VFSLoc &location, const char *mimeType, qint64 size);
    virtual void deferHeavy(const vfs::VFSLoc &location, qint64 size);
    virtual int processNode(WalkLink *link, qint64 limit);
    virtual int walkNode(WalkLink *link, qint64 limit);
    virtual int processItem(int kind, WalkLink *link, const char *name, qint64 limit);
    virtual int walkChild(WalkLink *link, const char *name, qint64 limit);
    virtual int walkStream(WalkLink *link, const char *name, qint64 limit);
    virtual bool isUnchanged(WalkLink *link) = 0;
    virtual bool acceptNode(WalkLink *link);
    // kind 0 before a node, 1 before an item.
    virtual void throttle(WalkLink *link, int kind) = 0;
    // Per-object time limit in ms; negative: none.
    virtual int fileTimeLimit() { return -1; }
    virtual void preNode(WalkLink *link);
    virtual void postNode(WalkLink *link);
    // The walk ends only when this answers true; polled every 200 ms.
    virtual bool mayFinish() { return true; }
    // Chooses the next batch; true when there is one.
    virtual bool selectNextIndex() { return false; }
    virtual cmnt::IndexId currentIndexId() { return cmnt::IndexId(); }
    // The object ran past its time limit: the base pauses the walk, asks through
    // requestWalkingTimeout() and waits for the answer.
    virtual void askTimeout(WalkLink *link);
    virtual void writeIndexingLoc(const QString &text);
    virtual void writeStartIndexing(const cmnt::IndexId &id);
    virtual void writeStopIndexing(const ProgressNodeInfo &progress);
    virtual void writeFinishIndexing(const ProgressNodeInfo &totals);
    // The result block of a stop request, written by stopWalking().
    virtual void writeStopRequest(const ProgressNodeInfo &progress);

    // The walk leaves its current batch at the next location boundary.
    void setBatchDone() { batchDone_ = true; }
    // Marks the walk as ending: a start from now on waits for the thread and starts it
    // again. Call with the lock that guards the decision to end (see startWalking()).
    void markEnding();
    // The deferred queue; guarded by queueMutex().
    QList<QPair<vfs::VFSLoc, qint64>> &deferredQueue() { return deferred_; }
    QRecursiveMutex &queueMutex() const { return queueMutex_; }
    QRecursiveMutex &progressMutex() const { return progressMutex_; }
    // Guarded by progressMutex().
    ProgressNodeInfo &progressRecord() { return progress_; }
    ProgressNodeInfo &totalsRecord() { return totals_; }
    void setFinishStatus(WalkFinishStatus status) { finishStatus_ = status; }

private:
    friend class WalkLink;
    friend class WalkingTaskState;

    void resetObjectTimer();
    void appendFolderState(const vfs::VFSLoc &location, bool flag);

    const int taskKey_;
    trd::ThreadPause pause_;
    ProgressNodeInfo progress_;
    ProgressNodeInfo totals_;
    mutable QRecursiveMutex progressMutex_;
    mutable QRecursiveMutex controlMutex_;
    mutable QRecursiveMutex queueMutex_;
    vfs::VFSLocQList locations_;
    QList<QPair<vfs::VFSLoc, qint64>> deferred_;
    std::atomic<bool> batchDone_{false};
    std::atomic<bool> stop_{true};
    QString finishText_;
    QMutex textMutex_;
    std::atomic<bool> packing_{false};
    std::atomic<bool> ending_{false};
    bool recursive_ = true;
    VFSProviders *providers_ = nullptr;
    QThread::Priority priority_ = QThread::InheritPriority;
    bool deferredWalk_ = false;
    WalkLink *deferredObject_ = nullptr; // the put-off object now walked, found changed before
    bool topLevel_ = false;
    WalkLink *topObject_ = nullptr; // the top-level object whose stream is being walked
    qint64 objectStartMs_ = 0; // coarseMs() when the timer was armed
    bool timerArmed_ = false;
    int armedLimit_ = -1; // fileTimeLimit() when the timer was armed: read for every token
    WalkLink *timedLink_ = nullptr;
    std::atomic<qint64> pausedTotal_{0};
    QElapsedTimer pauseTimer_;
    std::atomic<bool> pauseRunning_{false};
    vfs::VFSLoc lastFolder_;
    cmnt::FolderStateListType folderStates_;
    QMutex folderStatesMutex_;
    WalkingTaskState state_;
    std::atomic<WalkFinishStatus> finishStatus_{WalkFinishStatus::Completed};
    bool caseSensitiveFields_ = false;
};
