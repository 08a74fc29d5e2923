#include "indexing/indexingtask.h"

#include "core/heavyfiles.h"
#include "indexing/idleobserver.h"
#include "indexing/indexpool.h"
#include "indexing/logjournal.h"
#include "indexing/lucenemodule.h"
#include "platform/memory.h"
#include "vfs/walknodekinds.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QMutexLocker>

#include <CLucene.h>

#include <cerrno>
#include <memory>

#include <sys/stat.h>

using lucene::document::Document;

namespace {

// Names that make an object heavy whatever its size, tested in this order.
const char *const kHeavyEndings[] = {".cab", ".zip", ".rar", ".chm",  ".jar",   ".tar",
                                     ".gz",  ".lzh", ".arj", ".gzip", ".bzip2", ".7z"};
// Objects of which only the image or media metadata is read.
const char *const kMetadataHops[] = {"#Picinfo:", "#AVInfo:", "#exif:"};

bool isFileScheme(const QByteArray &scheme)
{
    return scheme == "file" || scheme == "unc" || scheme == "unca" || scheme == "wa";
}

// Objects at least this long are opened only once the large document before them is
// written (see DocumentFeeder): two such texts at once would make the peak.
constexpr qint64 kLargeObjectBytes = 4 * 1024 * 1024;

// A location's flush put off while more is queued behind it waits for no more documents
// than this and no longer than this. Ten of the writer's own buffers of 100: each early
// commit leaves a small segment that later merges copy again, which cost the walk of a
// folder of many put-off archives a tenth of its time.
constexpr int kMaxPutOffDocs = 1000;
constexpr qint64 kMaxPutOffMs = 1000;

// Threads that make terms ahead of the writer: the walk and the writer keep two cores,
// and one of them may spend a while handing a long document's terms to the writer.
int analyserThreads()
{
    return qBound(1, QThread::idealThreadCount() - 2, 4);
}

// What the file system says of a file, to the nanosecond: 0 when it cannot tell.
struct FileStamp
{
    qint64 mtimeNs = 0;
    qint64 changeNs = 0;
    qint64 size = -1;
    bool operator==(const FileStamp &o) const
    {
        return mtimeNs != 0 && mtimeNs == o.mtimeNs && changeNs == o.changeNs && size == o.size;
    }
};

FileStamp stampOf(const vfs::VFSLoc &location)
{
    FileStamp stamp;
    if (location.isEmpty() || !isFileScheme(location.at(0).scheme))
        return stamp;
    for (int i = 1; i < location.count(); ++i) {
        if (!location.at(i).scheme.isEmpty())
            return stamp; // inside another file
    }
    const QByteArray path = location.toFilePath();
    struct stat st;
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return stamp;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.size = qint64(st.st_size);
    return stamp;
}

// The objects (index and location) whose stored copy was read within the second of
// their file's time, with what the file system said of the file then, for every task of
// the process: the start-up walk may read a file whose change in that second the
// background walk is then told of.
class UnsureCopies
{
public:
    void add(const QString &key, const FileStamp &stamp)
    {
        QMutexLocker lock(&m_mutex);
        // Bounded: forgetting one costs at most a change within one second missed.
        if (m_stamps.size() >= 10000)
            m_stamps.clear();
        m_stamps.insert(key, stamp);
    }
    bool take(const QString &key, FileStamp *stamp)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_stamps.find(key);
        if (it == m_stamps.end())
            return false;
        *stamp = it.value();
        m_stamps.erase(it);
        return true;
    }

private:
    QMutex m_mutex;
    QHash<QString, FileStamp> m_stamps;
};

UnsureCopies &unsureCopies()
{
    static UnsureCopies copies;
    return copies;
}

} // namespace

IndexingTask::IndexingTask(int taskKey, QObject *parent) : WalkingTask(taskKey, parent)
{
    feeder_.reset(new DocumentFeeder(
        [this](DocumentFeeder::Item &item, TaskState *state) {
            // Nothing more of a run whose writes failed: a folder's document written after
            // its lost children would pass them over as unchanged next time.
            if (checkWrites(item.index))
                return;
            if (!item.doc) {
                // The end of a location: what it added reaches the disk. While the walk
                // is ahead, the ends of several locations share one flush: a flush for
                // each of thousands of put-off objects cost more than writing them.
                if (item.followed && putOffDocs_ < kMaxPutOffDocs &&
                    (!putOffSince_.isValid() || putOffSince_.elapsed() < kMaxPutOffMs)) {
                    if (!putOffSince_.isValid())
                        putOffSince_.start();
                    return;
                }
                flushLocations(item.index);
                checkWrites(item.index);
                return;
            }
            if (putOffSince_.isValid())
                ++putOffDocs_;
            if (item.large) {
                // No flush is put off past it: an open writer could not give its memory back.
                if (putOffSince_.isValid())
                    flushLocations(item.index);
                // The memory kept by the writer and by the heap is given back first.
                if (LuceneModule *module = item.index->module())
                    module->releaseWriterMemory();
                plat::returnFreeMemory();
            }
            writeDocument(item.index, item.doc, state, item.result, item.replace);
            checkWrites(item.index);
        },
        [this] { return stopRequested() || writesFailed_; }, [this] { return isPaused(); }, analyserThreads()));
    const auto direct = Qt::DirectConnection;
    connect(this, &WalkingTask::walkingStarted, this, &IndexingTask::indexingStarted, direct);
    connect(this, &WalkingTask::walkingPaused, this, &IndexingTask::indexingPaused, direct);
    connect(this, &WalkingTask::walkingResumed, this, &IndexingTask::indexingResumed, direct);
    connect(this, &WalkingTask::walkinPacking, this, &IndexingTask::indexingPacking, direct);
    connect(this, &WalkingTask::walkingFinished, this, &IndexingTask::walkFinished, direct);
}

IndexingTask::~IndexingTask()
{
    // The walk calls this class's operations: it must end before they go.
    stopWalking(QString());
    wait();
    feeder_.reset();
}

IndexDataCPtr IndexingTask::currentIndex() const
{
    QMutexLocker lock(&taskMutex_);
    return current_;
}

void IndexingTask::setCurrentIndex(const IndexDataCPtr &index)
{
    QMutexLocker lock(&taskMutex_);
    current_ = index;
    writeBase_ = index && index->module() ? index->module()->lostWrites() : 0;
}

QString IndexingTask::writeFailureText(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return QCoreApplication::translate("QObject", "Indexing aborted. There is no free space on a disk");
    return QString();
}

bool IndexingTask::checkWrites(const IndexDataCPtr &index)
{
    if (writesFailed_)
        return true;
    LuceneModule *module = index ? index->module() : nullptr;
    if (!module || module->lostWrites() == writeBase_)
        return false;
    writeError_ = module->lostWriteError();
    if (!writesFailed_.exchange(true))
        emit writesFailed(writeFailureText(writeError_));
    return true;
}

cmnt::IndexIdList IndexingTask::queuedIndexes() const
{
    QMutexLocker lock(&indexQueueMutex_);
    return indexQueue_;
}

ProgressNodeInfo IndexingTask::totals() const
{
    QMutexLocker lock(&progressMutex());
    return const_cast<IndexingTask *>(this)->totalsRecord();
}

// ---- control

void IndexingTask::startIndexing(const cmnt::IndexIdList &ids)
{
    {
        QMutexLocker task(&taskMutex_);
        QMutexLocker queue(&indexQueueMutex_);
        LogJournal::instance()->clear();
        LogJournal::backgroundInstance()->clear();
        {
            QMutexLocker lock(&progressMutex());
            totalsRecord() = ProgressNodeInfo();
        }
        if (ids.isEmpty()) {
            indexQueue_ = IndexPool::instance()->indexIds();
        } else {
            const cmnt::IndexId currentId = current_ ? current_->id() : cmnt::IndexId();
            for (const cmnt::IndexId &id : ids) {
                if (id.isNull())
                    continue;
                if (!currentId.isNull() && id == currentId) {
                    // Walked again from the start once the current location is done.
                    indexQueue_.removeAll(id);
                    indexQueue_.prepend(id);
                    setBatchDone();
                } else if (!indexQueue_.contains(id)) {
                    indexQueue_.append(id);
                }
            }
        }
    }
    startWalking();
}

void IndexingTask::stopIndexing(const QString &text)
{
    stopWalking(text);
}

void IndexingTask::pauseIndexing()
{
    pauseWalking();
}

void IndexingTask::resumeIndexing()
{
    resumeWalking();
}

void IndexingTask::setDelayedFileSize(long size)
{
    delayedFileSize_ = qint32(qBound<long>(0, size, INT_MAX));
}

void IndexingTask::addProgressToTotals()
{
    QMutexLocker lock(&progressMutex());
    ProgressNodeInfo &totals = totalsRecord();
    const ProgressNodeInfo &progress = progressRecord();
    totals.processedSize += progress.processedSize;
    totals.processedObjects += progress.processedObjects;
    totals.skippedObjects += progress.skippedObjects;
}

void IndexingTask::commitCurrent()
{
    drainDocuments();
    unsynced_.clear();
    IndexDataCPtr index = currentIndex();
    if (!index)
        return;
    emit indexingOptimization();
    if (LuceneModule *module = index->module())
        module->commit();
    checkWrites(index);
    emit indexingResumed();
}

bool IndexingTask::selectNextIndex()
{
    if (currentIndex()) {
        commitCurrent();
        addProgressToTotals();
        writeStopIndexing(progress());
    }
    for (;;) {
        cmnt::IndexId id;
        {
            QMutexLocker queue(&indexQueueMutex_);
            if (indexQueue_.isEmpty()) {
                // Decided under the queue's lock: a start from now on restarts the walk.
                markEnding();
                return false;
            }
            id = indexQueue_.takeFirst();
        }
        if (id.isNull())
            continue;
        IndexDataCPtr index = IndexPool::instance()->find(id);
        if (!index) {
            // Gone from the pool: that index fails, the others are still walked.
            countMissingIndex();
            continue;
        }
        setCurrentIndex(index);
        clearLocations();
        addLocations(index->locations());
        VFSPluginRegistry::instance()->setIndexFilter(index->filter(), taskKey());
        IndexDataBaseCPtr copy(new IndexDataBase(*index));
        emit nextIndexSelected(copy);
        writeStartIndexing(id);
        return true;
    }
}

void IndexingTask::walkFinished(WalkFinishStatus status, const QString &text)
{
    drainDocuments();
    setCurrentIndex(IndexDataCPtr());
    WalkFinishStatus reported = status;
    QString reportedText = text;
    const bool missing = missingIndexes_.exchange(0) > 0;
    if (writesFailed_.exchange(false) && status != WalkFinishStatus::Failed) {
        // Documents were lost with the writer: never a completed run. The next run walks
        // the locations again and brings them in.
        reported = WalkFinishStatus::Aborted;
        reportedText = writeFailureText(writeError_);
    } else if (status == WalkFinishStatus::Completed && missing) {
        reported = WalkFinishStatus::Failed;
        reportedText = tr("Indexing failed: an index to update was not found");
    }
    emit indexingFinished(reported, reportedText);
    // A completed run has added every index already.
    if (status != WalkFinishStatus::Completed)
        addProgressToTotals();
    writeFinishIndexing(totals());
}

// ---- the walk's rules

cmnt::IndexId IndexingTask::currentIndexId()
{
    IndexDataCPtr index = currentIndex();
    return index ? index->id() : cmnt::IndexId();
}

void IndexingTask::beginIndex()
{
    IndexDataCPtr index = currentIndex();
    if (index && index->module())
        syncDocuments(index);
}

void IndexingTask::endLocation()
{
    // The writer flushes once the location's documents are in; the walk goes on.
    IndexDataCPtr index = currentIndex();
    if (index && index->module())
        feeder_->pushMark(index);
}

void IndexingTask::flushLocations(const IndexDataCPtr &index)
{
    putOffSince_.invalidate();
    putOffDocs_ = 0;
    if (LuceneModule *module = index->module())
        module->reopen();
}

void IndexingTask::syncDocuments(const IndexDataCPtr &index)
{
    drainDocuments();
    index->module()->reopen();
    checkWrites(index);
    unsynced_.clear();
}

bool IndexingTask::isHeavy(const vfs::VFSLoc &location, const char *, qint64 size)
{
    const QString text = location.toString(4);
    for (const char *ending : kHeavyEndings) {
        if (text.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    if (size <= qint64(delayedFileSize_))
        return false;
    for (const char *hop : kMetadataHops) {
        if (text.contains(QLatin1String(hop), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void IndexingTask::deferHeavy(const vfs::VFSLoc &location, qint64 size)
{
    QMutexLocker lock(&queueMutex());
    QList<QPair<vfs::VFSLoc, qint64>> &queue = deferredQueue();
    int i = 0;
    while (i < queue.size() && queue.at(i).second <= size)
        ++i;
    queue.insert(i, qMakePair(location, size));
}

int IndexingTask::addDocument(Document *doc)
{
    std::unique_ptr<Document> owned(doc);
    if (!doc)
        return 1;
    IndexDataCPtr index = currentIndex();
    if (!index || !index->module())
        return 1;
    // Bounded: past that, the queue is synced and the set starts anew.
    if (unsynced_.size() >= 65536)
        syncDocuments(index);
    const QString loc = LuceneModule::storedText(*doc, L"loc");
    const uint locHash = qHash(loc);
    const bool replace = !replaceNext_.isEmpty() && replaceNext_.remove(loc);
    feeder_->push(owned.release(), index, remainingTime(), replace);
    unsynced_.insert(locHash);
    return LuceneModule::Added;
}

void IndexingTask::drainDocuments()
{
    feeder_->drain();
}

int IndexingTask::writeDocument(const IndexDataCPtr &index, Document *doc, TaskState *state, int result,
                                bool replace)
{
    int r = LuceneModule::NotAdded;
    try {
        bool add = true;
        // Without a time every stored copy is outdated.
        index->module()->deleteOutdated(LuceneModule::storedText(*doc, L"loc"),
                                        replace ? QString() : LuceneModule::storedText(*doc, L"mtime"), &add,
                                        LuceneModule::storedText(*doc, L"size"),
                                        LuceneModule::storedText(*doc, L"crc"));
        if (add)
            r = result >= 0 ? result : index->module()->addDocument(doc, state);
    } catch (...) {
        // An index error costs this document, not the run.
        r = LuceneModule::NotAdded;
    }
    documentWritten(doc, r);
    return r;
}

void IndexingTask::documentWritten(Document *, int) {}

bool IndexingTask::isUnchanged(WalkLink *link)
{
    IndexDataCPtr index = currentIndex();
    // Something recognised inside another object is always indexed anew.
    if (!index || !index->module() || !link->node || link->node->owner)
        return false;
    qint64 mtime = 0;
    qint64 size = 0;
    int crc = 0;
    const QString loc = link->location.toEscapedText();
    // A copy of this very object may still be on its way to the index.
    if (unsynced_.contains(qHash(loc)))
        syncDocuments(index);
    bool unchanged = index->module()->storedState(loc, &mtime, &size, &crc) &&
                     link->node->compareState(size, mtime, quint32(crc)) == 0;
    // Times are kept in whole seconds: a copy read within the second of its file's time
    // cannot tell a change later in that second that kept the size. What the file system
    // said of such a file when it was read tells; the file is read again when that
    // differs now or cannot be had.
    const QString key = index->id().toString() + QLatin1Char('\n') + loc;
    const bool thisSecond = link->node->mtime() / 1000 >= QDateTime::currentSecsSinceEpoch();
    FileStamp seen;
    if (unchanged && unsureCopies().take(key, &seen)) {
        if (stampOf(link->location) == seen) {
            if (thisSecond)
                unsureCopies().add(key, seen);
        } else {
            unchanged = false;
            replaceNext_.insert(loc);
        }
    }
    if (!unchanged && thisSecond)
        unsureCopies().add(key, stampOf(link->location));
    return unchanged;
}

bool IndexingTask::isPlainFile(WalkLink *link)
{
    const vfs::VFSLoc &loc = link->location;
    for (int i = 1; i < loc.count(); ++i) {
        if (!loc.at(i).scheme.isEmpty())
            return false; // inside an archive, a document, a mail store
    }
    if (!loc.isEmpty() && isFileScheme(loc.at(0).scheme))
        return true;
    for (WalkLink *up = link; up; up = up->parent) {
        if (walkkinds::is(walkkinds::MailAttachment, up->node))
            return true;
    }
    return false;
}

bool IndexingTask::acceptNode(WalkLink *link)
{
    VFSNode *node = link->node;
    if (!node)
        return true;
    const vfs::VFSLoc &loc = link->location;
    if (link->parent && link->parent->node && link->parent->node->isContainer() && !loc.isEmpty() &&
        isFileScheme(loc.at(0).scheme) && loc.at(loc.count() - 1).id.endsWith(".index")) {
        // The agent's own index folders are never walked.
        const QByteArray path = loc.toFilePath();
        if (!path.isEmpty() && QFileInfo(QFile::decodeName(path)).isDir())
            return false;
    }
    if (node->isContainer() || !isPlainFile(link))
        return true;
    IndexDataCPtr index = currentIndex();
    if (!index)
        return true;
    const int state = index->heavyFiles().stateOf(loc);
    if (state == HeavyFiles::Skip)
        return false;
    // Listed objects are never timed.
    link->timed = state == HeavyFiles::NotListed;
    return true;
}

void IndexingTask::throttle(WalkLink *, int kind)
{
    if (kind != 0 && kind != 1)
        return;
    if (idleUserPresent())
        msleep(kind == 0 ? 200 : 50);
}

int IndexingTask::fileTimeLimit()
{
    IndexDataCPtr index = currentIndex();
    if (!index)
        return 120000;
    return int(index->heavyFiles().timeLimit()) * 60000;
}

void IndexingTask::preNode(WalkLink *link)
{
    // The largest documents make the process's peak: a long object is opened only once
    // the large document before it is written.
    if (link->node && link->node->size() >= kLargeObjectBytes)
        feeder_->waitForLarge();
    if (fileTimeLimit() < 0 || !link->node || link->node->isContainer() || !isPlainFile(link))
        return;
    IndexDataCPtr index = currentIndex();
    if (index && index->heavyFiles().stateOf(link->location) != HeavyFiles::NotListed)
        return;
    WalkingTask::preNode(link);
}

void IndexingTask::askTimeout(WalkLink *link)
{
    IndexDataCPtr index = currentIndex();
    if (!index || IndexPool::instance()->contains(index->id())) {
        WalkingTask::askTimeout(link);
        return;
    }
    // Nobody would answer for an index that left the pool: take its remembered answer
    // here and go on.
    HeavyFiles &heavy = index->heavyFiles();
    if (heavy.add(link->location, heavy.defaultState() == HeavyFiles::IndexAnyway ? HeavyFiles::IndexAnyway
                                                                                  : HeavyFiles::Skip))
        heavy.saveForIndex(index->settingsPath());
}

// ---- the foreground journal

void IndexingTask::writeIndexingLoc(const QString &text)
{
    LogJournal::instance()->write(text);
}

void IndexingTask::writeStartIndexing(const cmnt::IndexId &id)
{
    LogJournal::instance()->startIndexing(id);
}

void IndexingTask::writeStopIndexing(const ProgressNodeInfo &progress)
{
    LogJournal::instance()->stopIndexing(progress);
}

void IndexingTask::writeFinishIndexing(const ProgressNodeInfo &totals)
{
    LogJournal::instance()->finishIndexing(totals);
}

void IndexingTask::writeStopRequest(const ProgressNodeInfo &progress)
{
    LogJournal::instance()->stopIndexing(progress);
}

// ---- BackgroundIndexingTask

BackgroundIndexingTask::BackgroundIndexingTask(QObject *parent) : IndexingTask(VFS_TASK_BACKGROUND, parent) {}

BackgroundIndexingTask::~BackgroundIndexingTask()
{
    stopWalking(QString());
    wait();
}

void BackgroundIndexingTask::addChangedLocation(const cmnt::IndexId &id, const vfs::VFSLoc &location)
{
    {
        QMutexLocker lock(&changeMutex_);
        changes_.append(Change{id, location});
    }
    // A walk that already found the queue empty is let end and started again.
    startWalking();
}

int BackgroundIndexingTask::queuedChanges() const
{
    QMutexLocker lock(&changeMutex_);
    return changes_.size();
}

bool BackgroundIndexingTask::selectNextIndex()
{
    commitCurrent();
    for (;;) {
        Change change;
        {
            QMutexLocker lock(&changeMutex_);
            if (changes_.isEmpty()) {
                markEnding();
                return false;
            }
            change = changes_.takeFirst();
        }
        if (change.id.isNull())
            continue;
        IndexDataCPtr index = IndexPool::instance()->find(change.id);
        if (!index)
            continue; // the index went away: its change is dropped, the next ones go on
        setCurrentIndex(index);
        clearLocations();
        VFSPluginRegistry::instance()->setIndexFilter(index->filter(), taskKey());
        addLocation(change.location);
        const QString text = change.location.toString(2);
        if (!journaled_.contains(text)) {
            LogJournal *journal = LogJournal::backgroundInstance();
            journal->writeLine(QString(47, QLatin1Char('-')));
            journal->writeLine(QStringLiteral("Added in ") + QFileInfo(index->settingsPath()).fileName() +
                               QStringLiteral(": "));
            journal->writeLine(text);
            journaled_.append(text);
        }
        return true;
    }
}

void BackgroundIndexingTask::writeStopRequest(const ProgressNodeInfo &progress)
{
    LogJournal::backgroundInstance()->stopIndexing(progress);
}
