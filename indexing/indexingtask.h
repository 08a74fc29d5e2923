#pragma once
// The agent's indexers. IndexingTask walks the working indexes it is given one after
// another, every location of each into that index's module: heavy objects (archives by
// name, large files) are put off to the end of the index, an object that runs past the
// index's time limit raises the question what to do with it, objects listed to skip are
// skipped, unchanged objects are passed over, and the walk slows down while the user is
// at the computer. It writes the foreground journal and keeps totals over the run.
// BackgroundIndexingTask walks single changed locations into their indexes, one change
// after another, with the same rules, and keeps to the background journal.

#include "indexing/documentfeeder.h"
#include "indexing/indexdata.h"
#include "indexing/walkingtask.h"
#include "vfs/vfsregistry.h"

#include <QElapsedTimer>
#include <QList>
#include <QRecursiveMutex>
#include <QSet>
#include <QStringList>

class IndexingTask : public WalkingTask
{
    Q_OBJECT
public:
    // Objects larger than this (bytes) are heavy unless only their metadata is read.
    static constexpr qint32 kDelayedFileSize = 31457280;

    explicit IndexingTask(int taskKey = VFS_TASK_FOREGROUND, QObject *parent = nullptr);
    ~IndexingTask() override;

    // A new reference to the index being walked; empty between indexes.
    IndexDataCPtr currentIndex() const;
    cmnt::IndexIdList queuedIndexes() const;
    qint32 delayedFileSize() const { return delayedFileSize_; }
    // The totals of the current (or last) run.
    ProgressNodeInfo totals() const;

    // Queues the document for the index being walked (0); 1 without an index. Each
    // document's outcome is reported through documentWritten().
    int addDocument(lucene::document::Document *doc) override;
    // Waits until every queued document is in the index's writer.
    void drainDocuments();

    // The end text of a run whose index writes failed with errno error: the no-free-space
    // text for a full disk or quota, else empty (the plain abort).
    static QString writeFailureText(int error);

signals:
    void indexingStarted();
    void indexingPaused();
    void indexingResumed();
    void indexingPacking();
    void indexingOptimization();
    void indexingFinished(WalkFinishStatus status, const QString &text);
    void nextIndexSelected(const IndexDataBaseCPtr &index);
    // Writes to the index failed and cost documents: the run is to stop with text. Once a
    // run, from the writer's or the walk's thread; the run then writes nothing more and
    // ends aborted.
    void writesFailed(const QString &text);

public slots:
    // Queues the indexes (an empty list: every working index) and starts the walk. An id
    // of the index being walked puts it first and walks it again from the start.
    void startIndexing(const cmnt::IndexIdList &ids);
    void stopIndexing(const QString &text);
    void stopIndexing() { stopIndexing(QString()); }
    void pauseIndexing();
    void resumeIndexing();
    void setDelayedFileSize(long size);

protected slots:
    // The end of the run (in the task's thread).
    void walkFinished(WalkFinishStatus status, const QString &text);

protected:
    void beginIndex() override;
    void endLocation() override;
    bool isHeavy(const vfs::VFSLoc &location, const char *mimeType, qint64 size) override;
    void deferHeavy(const vfs::VFSLoc &location, qint64 size) override;
    bool isUnchanged(WalkLink *link) override;
    bool acceptNode(WalkLink *link) override;
    void throttle(WalkLink *link, int kind) override;
    int fileTimeLimit() override;
    void preNode(WalkLink *link) override;
    bool mayFinish() override { return true; }
    bool selectNextIndex() override;
    cmnt::IndexId currentIndexId() override;
    void askTimeout(WalkLink *link) override;
    void writeIndexingLoc(const QString &text) override;
    void writeStartIndexing(const cmnt::IndexId &id) override;
    void writeStopIndexing(const ProgressNodeInfo &progress) override;
    void writeFinishIndexing(const ProgressNodeInfo &totals) override;
    void writeStopRequest(const ProgressNodeInfo &progress) override;

    // A document's outcome (a LuceneModule::AddResult), on the thread that wrote it,
    // before the document is freed. A subclass that overrides it drains the queue in its
    // own destructor.
    virtual void documentWritten(lucene::document::Document *doc, int result);

    // The end of an index: commit its module and announce it.
    void commitCurrent();
    void setCurrentIndex(const IndexDataCPtr &index);
    // Adds the progress record into the totals.
    void addProgressToTotals();
    // Counts an index that was queued but is gone from the pool.
    void countMissingIndex() { ++missingIndexes_; }

    // An object is a plain file of a file system (also inside a mail attachment), not
    // something inside another file.
    static bool isPlainFile(WalkLink *link);

private:
    // Deletes the outdated copies of the document and adds it (kept by the caller).
    int writeDocument(const IndexDataCPtr &index, lucene::document::Document *doc, TaskState *state,
                      int result, bool replace);

    // Makes the documents queued so far visible to lookups: waits for the queue, then
    // flushes the index.
    void syncDocuments(const IndexDataCPtr &index);

    // On the writer's thread: flushes what the locations ended so far added.
    void flushLocations(const IndexDataCPtr &index);

    // Whether writes of this run failed, noting it when the index's module lost writes
    // since the task took the index.
    bool checkWrites(const IndexDataCPtr &index);

    std::unique_ptr<DocumentFeeder> feeder_;
    // The first location end whose flush was put off, and the documents written since
    // (writer's thread only).
    QElapsedTimer putOffSince_;
    int putOffDocs_ = 0;
    // Hashes of the locations of documents queued since the last sync (walk thread only):
    // a lookup of one of them waits for the queue.
    QSet<uint> unsynced_;
    // Locations to be written over a stored copy of the same time and size (walk thread
    // only): that copy was read within the second of its file's time.
    QSet<QString> replaceNext_;
    IndexDataCPtr current_;
    mutable QRecursiveMutex taskMutex_;
    std::atomic<qint32> delayedFileSize_{kDelayedFileSize};
    cmnt::IndexIdList indexQueue_;
    mutable QRecursiveMutex indexQueueMutex_;
    std::atomic<int> missingIndexes_{0};
    // The module's count of lost writes when the current index was taken.
    std::atomic<quint64> writeBase_{0};
    std::atomic<bool> writesFailed_{false};
    std::atomic<int> writeError_{0};
};

class BackgroundIndexingTask : public IndexingTask
{
    Q_OBJECT
public:
    explicit BackgroundIndexingTask(QObject *parent = nullptr);
    ~BackgroundIndexingTask() override;

    // Queues the change and starts the walk unless it runs; may be called from any thread.
    void addChangedLocation(const cmnt::IndexId &id, const vfs::VFSLoc &location);
    int queuedChanges() const;

protected:
    bool selectNextIndex() override;
    void writeIndexingLoc(const QString &) override {}
    void writeStartIndexing(const cmnt::IndexId &) override {}
    void writeStopIndexing(const ProgressNodeInfo &) override {}
    void writeFinishIndexing(const ProgressNodeInfo &) override {}
    void writeStopRequest(const ProgressNodeInfo &progress) override;

private:
    struct Change
    {
        cmnt::IndexId id;
        vfs::VFSLoc location;
    };
    QList<Change> changes_;
    mutable QRecursiveMutex changeMutex_;
    QStringList journaled_;
};
