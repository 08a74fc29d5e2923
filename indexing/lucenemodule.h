#pragma once
// The CLucene objects of one working index: writer, reader and searcher over the index
// folder, and the index analyzer. The agent adds and removes documents through it; the
// search program opens it read-only and only queries (and, when no writer is alive
// elsewhere, clears) it.
//
// CLucene cannot add through a writer while a reader deletes, so writer and reader are
// opened lazily and swapped as additions and deletions come.

#include "core/vfsloc.h"
#include "platform/filelock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>

#include <CLucene.h>

#include <atomic>

class KXAnalyzer;
class TaskState;

class LuceneModule : public QObject
{
    Q_OBJECT
public:
    // Results of addDocument.
    enum AddResult { Added = 0, NotAdded = 1, AddFailed = 2, AddTimedOut = 3 };
    // Answers of locationState.
    enum LocationState { NotIndexed = 0, PartlyIndexed = 1, Indexed = 2 };

    // readOnly: the search program's module, which never writes documents and never
    // removes a lock.
    explicit LuceneModule(bool readOnly = false);
    ~LuceneModule() override;

    // Opens (or, for a writable module, creates) the index in folder path and emits
    // indexChanged(). A lock file left by a dead writer is removed; one held by a live
    // writer is left alone, and this module then cannot write. False for an empty path.
    bool open(const QString &path);
    // Replaces the index by an empty one and emits indexCleared(). False, with nothing
    // changed, when another live process holds the index for writing.
    bool clearIndex();
    QString indexPath() const;
    bool isReadOnly() const { return readOnly_; }

    // Adds doc (kept by the caller), analysed under the task state: Added (also when the
    // task asked to stop during the analysis), NotAdded (no document, or no writer),
    // AddFailed (an index error), AddTimedOut (the analysis ran out of time).
    int addDocument(lucene::document::Document *doc, TaskState *taskState);
    // Removes the stored documents of location text loc whose "mtime" differs from
    // newTime (null: always); *add becomes false when a stored copy has the same time.
    // True when a document was removed.
    // newSize and newCrc, when given, tell two versions of one second apart (times keep
    // whole seconds, a file written right after it was created keeps its second, and an
    // archive saved again keeps its members' times, zip's to two seconds).
    bool deleteOutdated(const QString &loc, const QString &newTime, bool *add, const QString &newSize = QString(),
                        const QString &newCrc = QString());
    // The time (ms since 1970 UTC), size and check value stored for the location's newest
    // document; false when none is stored or the index cannot be read.
    bool storedState(const QString &loc, qint64 *mtime, qint64 *size, int *crc);
    // Writes what was added (and removed) to the disk, so later lookups see it.
    void reopen();
    // Closes a writer that holds no added documents, so the memory it keeps between
    // flushes is given back; the next addition opens it again.
    void releaseWriterMemory();
    // Flushes what was added since the last commit.
    void commit();
    // Indexed (the location is stored), PartlyIndexed (something below it) or NotIndexed;
    // lags the writer by at most about ten seconds.
    int locationState(const vfs::VFSLoc &loc);

    // Number of live documents as the index on disk holds them now (-1: no index).
    int numDocs() const;

    // Failed writes that cost the writer's documents since the last commit, counted over
    // the module's life (every task writing the index shares that writer), and the errno
    // of the last one (0: not known).
    quint64 lostWrites() const { return lostWrites_.load(); }
    int lostWriteError() const { return lostWriteError_.load(); }

    // The "mtime" text of a time in ms since 1970: UTC, ISO 8601, "2008-05-17T14:03:09Z".
    static QString timeText(qint64 ms);
    // Its inverse, in ms; a text without zone is taken as UTC; 0 when unreadable.
    static qint64 timeFromText(const QString &text);
    // The stored text of a document's field; empty when the document has none.
    static QString storedText(const lucene::document::Document &doc, const TCHAR *name);
    // A reader of the latest commit of the index in path; null when the folder holds no
    // index. Throws CLucene's error when the open keeps failing. The reader does not hold
    // CLucene's directory object of the folder: *directory does, and the caller closes it
    // (Directory::close, never delete) after closing the reader.
    static lucene::index::IndexReader *openReader(const char *path, lucene::store::Directory **directory);
    // Closes and deletes a reader of openReader, then gives back its directory hold; the
    // reader's error from closing comes out after both.
    static void closeOpened(lucene::index::IndexReader *reader, lucene::store::Directory *directory);

signals:
    void folderState(const vfs::VFSLoc &loc, int state);
    void indexCleared();
    void indexChanged();
    void indexReleased();

public slots:
    void getIndexingState(const vfs::VFSLoc &loc);
    // Closes writer, reader and searcher (and gives up the index for writing elsewhere).
    void releaseIndex();

private:
    // All under the writer mutex; they throw CLucene errors.
    void createWriter(bool create);
    // loc: the location a lookup concerns; a stale reader is kept when it still tells
    // the truth about it.
    void ensureReader(const QString *loc = nullptr);
    // Flushes the writer (a commit) and marks the reader stale; the writer is dropped
    // when the flush fails to write.
    void flushWriter();
    void noteFlushed();
    void renewReader();
    void ensureWriter();
    // Whether the reader is as current as the index and may delete (the writer closed).
    bool readerMayDelete() const;
    void prepareDeletion();
    void recreate(bool create);
    void closeWriter();
    // Drops the writer and what it holds since the last commit, after a failed write.
    void abandonWriter();
    // Counts a failed write of the writer over dir that cost its documents.
    void noteLostWrites(lucene::store::Directory *dir);
    void closeReader();
    void closeSearcher();
    // The lookups' searcher over a reader of the latest commit; none when there is no index.
    void openSearcher();
    bool takeOwnership();
    bool indexExists() const;
    QString ownerFile() const;
    std::vector<int32_t> documentsOf(const QString &loc);

    const bool readOnly_;
    QByteArray path_;
    lucene::index::IndexWriter *writer_ = nullptr;
    lucene::store::Directory *writerDir_ = nullptr;
    lucene::index::IndexReader *reader_ = nullptr;
    lucene::store::Directory *readerDir_ = nullptr;
    lucene::search::IndexSearcher *searcher_ = nullptr;
    lucene::store::Directory *searcherDir_ = nullptr;
    KXAnalyzer *analyzer_;
    QElapsedTimer searcherAge_;
    // Order: writerMutex_, then readerMutex_ (reader_ and its flags), then searcherMutex_.
    mutable QRecursiveMutex writerMutex_;
    QRecursiveMutex readerMutex_;
    QMutex searcherMutex_;
    QRecursiveMutex openMutex_;
    bool writerDirty_ = false;
    bool readerDirty_ = false;
    // The writer committed since the reader was opened.
    bool readerStale_ = false;
    // Hashes of the locations added since the writer's last flush (under the writer
    // mutex), and of those flushed since the reader was opened (under locsMutex_).
    QSet<uint> bufferedLocs_;
    QSet<uint> committedLocs_;
    int staleCommits_ = 0;
    QMutex locsMutex_;
    // Held while this module may write: a live holder keeps every other module from
    // writing and from removing the index's lock file.
    plat::FileLock owner_;
    std::atomic<quint64> lostWrites_{0};
    std::atomic<int> lostWriteError_{0};
};
