/*
 * Turns indexing events into text blocks and lines and appends them to a journal file from a
 * dedicated thread. The public slots wrap their arguments in an event and post it; handle() later
 * picks the matching block or line method on the journal's thread. Per-file lines gather in a
 * buffer, while begin, result and finish blocks first push that buffer out, so the file keeps the
 * order of the events. The totals in a finish block come from the result blocks before it, so a
 * run has to arrive as begin, files and result for each index, then one finish. One mutex guards
 * both buffer and file, because some methods bypass the queue.
 */
#include "indexing/logjournal.h"

#include "core/filefiltermask.h"
#include "core/settingsfiles.h"
#include "indexing/indexingstate.h"
#include "indexing/indexpool.h"
#include "vfs/vfsregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

// The queue and QThread::wait() hand events and the ended thread over through Qt's own
// mutexes, which ThreadSanitizer cannot see into; these marks tell it about the hand-over
// so that a hand run under it reports only real races. They cost nothing elsewhere.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#define TRX_HANDOVER_RELEASE(p) __tsan_release(p)
#define TRX_HANDOVER_ACQUIRE(p) __tsan_acquire(p)
#else
#define TRX_HANDOVER_RELEASE(p) ((void)(p))
#define TRX_HANDOVER_ACQUIRE(p) ((void)(p))
#endif

namespace {

// Marks the event before post() sees it, since the journal's thread may take it at once; the
// matching acquire opens handle(). Returning the pointer lets the call wrap a new expression.
template <class Event> Event *handedOver(Event *event)
{
    TRX_HANDOVER_RELEASE(event);
    return event;
}

const QString kSeparator(109, QLatin1Char('-'));
// More buffered lines than this are written out.
const int kBufferedLines = 20;

QString journalPath(const char *name)
{
    return pathAppendSeparator(dataDirPath()) + QLatin1String(name);
}

// The files directly in the index folder, in MiB.
double folderMebibytes(const QString &folder)
{
    // An empty path would make QDir list the working directory, and its files would be counted as
    // the index.
    if (folder.isEmpty())
        return 0;
    qint64 bytes = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        bytes += entry.size();
    // Dividing as double keeps the fraction: 1572864 bytes give 1.5, which sizeText() shows as
    // "1.500 MB".
    return double(bytes) / 1048576.0;
}

// How the foreground run ended: the state's own text, or the text of the state.
QString resultText(IndexState state, const QString &text)
{
    const char *fallback = nullptr;
    switch (state) {
    case IndexState::Stopped:
        fallback = "Indexing stopped";
        break;
    case IndexState::Aborted:
        fallback = "Indexing aborted by user";
        break;
    case IndexState::Completed:
        fallback = "Indexing completed";
        break;
    case IndexState::Failed:
        fallback = "Indexing failed";
        break;
    // States that do not end a run give a null string, even when text is set.
    default:
        return QString();
    }
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

} // namespace

// The thread starts in the body, after the path and the members have been initialised, so it finds
// them ready.
LogJournal::LogJournal(const QString &path) : fileName_(path)
{
    start();
}

// The closing has to happen here and not in a base class: once this destructor is done, the thread
// could no longer reach this class's handle() or its buffer.
LogJournal::~LogJournal()
{
    // Let the thread write what is queued, then write what is left in the buffer: lines
    // of the last moments before exit are the ones that tell what went wrong.
    if (isRunning() && QThread::currentThread() != this) {
        post(handedOver(new LogJournalEvents(CloseJournalEvent)));
        wait();
    }
    finish();
    // Pairs with the release at the end of tryRun().
    TRX_HANDOVER_ACQUIRE(this);
    std::lock_guard<std::mutex> lock(fileMutex_);
    // Writes lines that the close event did not cover, for example when the thread was no longer
    // running and no such event was posted.
    flushLocked();
}

namespace {

// Objects with static storage go in the reverse order of their making: what a journal
// reads while it closes at exit must be made before the journal.
void makeWhatJournalsRead()
{
    foregroundIndexingState();
    backgroundIndexingState();
    IndexPool::instance();
}

} // namespace

LogJournal *LogJournal::instance()
{
    // Both accessors call this before their static, since either journal may be the first one
    // asked for.
    makeWhatJournalsRead();
    static LogJournal journal(journalPath("Indexing journal.log"));
    return &journal;
}

LogJournal *LogJournal::backgroundInstance()
{
    makeWhatJournalsRead();
    static LogJournal journal(journalPath("Indexing journal (bgr).log"));
    return &journal;
}

QString LogJournal::timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss  dd.MM.yyyy"));
}

QString LogJournal::sizeText(double mebibytes)
{
    return QString::number(mebibytes, 'f', 3) + QStringLiteral(" MB");
}

void LogJournal::write(const QString &text)
{
    if (!isRunning())
        qDebug() << "No running";
    post(handedOver(new LogJournalAddFile(text)));
}

// Only the filter text is taken on the caller's thread; the index name is looked up in
// beginBlock(), when the event is handled.
void LogJournal::startIndexing(const QUuid &id)
{
    // The plug-in registry may be gone by the time a journal closes at exit.
    post(handedOver(new LogJournalStartIndexing(cmnt::IndexId(id), filterText())));
}

// Ends one index of a run and leads to resultBlock(); finishIndexing() ends the whole run.
void LogJournal::stopIndexing(const ProgressNodeInfo &info)
{
    post(handedOver(new LogJournalFinishResult(info)));
}

void LogJournal::finishIndexing(const ProgressNodeInfo &info)
{
    post(handedOver(new LogJournalFinishIndexing(info)));
}

void LogJournal::clear()
{
    std::lock_guard<std::mutex> lock(fileMutex_);
    QFile file(fileName_);
    // Opening with Truncate is what empties the file, so there is nothing to write before closing
    // it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        file.close();
}

// The line can land in the file ahead of lines that were posted earlier but are still queued or
// buffered.
void LogJournal::writeLine(const QString &text)
{
    std::lock_guard<std::mutex> lock(fileMutex_);
    appendLocked(QStringList{text});
}

void LogJournal::flush()
{
    std::lock_guard<std::mutex> lock(fileMutex_);
    flushLocked();
}

void LogJournal::flushLocked()
{
    // Without this check an empty flush would still open the file, and create it if it is missing.
    if (buffer_.isEmpty())
        return;
    appendLocked(buffer_);
    buffer_.clear();
}

void LogJournal::appendLocked(const QStringList &lines)
{
    // Opened for each batch and closed again, so other programs can read and empty the
    // file between writes. When it cannot be opened the batch is lost.
    QFile file(fileName_);
    // Text mode turns each '\n' into the platform's line ending, so the lines below are joined
    // with a bare '\n'.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    file.write(bytes);
    file.close();
}

void LogJournal::tryRun()
{
    loop(false);
    TRX_HANDOVER_RELEASE(this);
}

void LogJournal::threadStop(trdexcept::ThreadExcept *failed)
{
    if (failed == this)
        return;
    stop(true);
    // A thread cannot wait for its own end, so on the journal's own thread the stop is only
    // requested.
    if (QThread::currentThread() != this)
        wait();
}

void LogJournal::handle(LogJournalEvents *event)
{
    TRX_HANDOVER_ACQUIRE(event);
    // The casts rely on each event class passing its own kind to the base constructor; a new kind
    // needs both its class and a case here.
    switch (event->kind()) {
    case StartIndexingEvent:
        beginBlock(static_cast<LogJournalStartIndexing *>(event)->id,
                   static_cast<LogJournalStartIndexing *>(event)->filter);
        break;
    case AddFileEvent:
        addLine(static_cast<LogJournalAddFile *>(event)->text);
        break;
    case FinishResultEvent:
        resultBlock(static_cast<LogJournalFinishResult *>(event)->info);
        break;
    case FinishIndexingEvent:
        finishBlock(static_cast<LogJournalFinishIndexing *>(event)->info);
        break;
    case CloseJournalEvent: {
        std::lock_guard<std::mutex> lock(fileMutex_);
        // Fewer lines than the limit may still be buffered, and no later event would push them
        // out.
        flushLocked();
        stop(false);
        break;
    }
    }
}

void LogJournal::addLine(const QString &text)
{
    std::lock_guard<std::mutex> lock(fileMutex_);
    // Repeats are looked for in the current buffer only, so a line can appear again after a flush.
    // The buffer holds at most 20 lines between calls: the 21st distinct one sends all 21 to the
    // file.
    if (!buffer_.contains(text))
        buffer_.append(text);
    if (buffer_.size() > kBufferedLines)
        flushLocked();
}

QString LogJournal::filterText()
{
    const FileFilterMask filter = VFSPluginRegistry::instance()->defaultFilter();
    QString text;
    switch (filter.kind()) {
    case FileFilterMask::Custom:
        text = filter.allFiles() ? QStringLiteral("All available files") : QStringLiteral("Custom Index");
        break;
    case FileFilterMask::MaximumSpeed:
        text = QStringLiteral("Maximum speed");
        break;
    case FileFilterMask::ImageFiles:
        text = QStringLiteral("Image files");
        break;
    case FileFilterMask::AudioFiles:
        text = QStringLiteral("Audio Files");
        break;
    case FileFilterMask::VideoFiles:
        text = QStringLiteral("Video files");
        break;
    case FileFilterMask::OfficeDocuments:
        text = QStringLiteral("MS Office Documents");
        break;
    default:
        break;
    }
    const QStringList include = filter.includeList();
    const QStringList exclude = filter.excludeList();
    // Has to come before first(), which needs a non-empty list. The label chosen above is dropped
    // here.
    if (include.isEmpty())
        return QCoreApplication::translate("LogJournal", "Filter is not specified");
    // A leading catch-all mask replaces the whole text, label and exclude list included.
    if (include.first() == QLatin1String("*.*") || include.first() == QLatin1String("*"))
        return QStringLiteral("All available files");
    text += QStringLiteral(" (") + include.join(QLatin1Char(','));
    if (!exclude.isEmpty())
        text += QStringLiteral(" exclude:") + exclude.join(QLatin1Char(','));
    return text + QLatin1Char(')');
}

void LogJournal::beginBlock(const cmnt::IndexId &id, const QString &filter)
{
    finished_ = false;
    QStringList lines;
    startTime_ = QDateTime::currentDateTime();
    lines << QString() << kSeparator << QStringLiteral("Begin indexing: ") + timeText(startTime_);

    // An index no longer in the pool is named by its identifier.
    const IndexDataCPtr data = IndexPool::instance()->find(id);
    indexName_ = data ? data->name() : id.toString();
    // Name, path and id are kept for resultBlock(), which may run after the index has left the
    // pool.
    indexSettingsPath_ = data ? data->settingsPath() : QString();
    indexId_ = id;
    lines << QString() << QStringLiteral("Current indexing file: ") << indexName_;
    lines << QString() << QStringLiteral("Filters: ") + filter << QString();

    // The lock is taken only once the text is ready, and held over both calls so that no
    // writeLine() from another thread gets between the buffered lines and the block.
    std::lock_guard<std::mutex> lock(fileMutex_);
    flushLocked();
    appendLocked(lines);
}

// Reports one index and adds its figures to the run's totals. For an index gone from the pool, the
// size is still measured through the remembered path, while its skipped count is 0.
void LogJournal::resultBlock(const ProgressNodeInfo &info)
{
    const IndexDataCPtr data = IndexPool::instance()->find(indexId_);
    const QString settingsPath = data ? data->settingsPath() : indexSettingsPath_;
    const double indexSize =
        settingsPath.isEmpty() ? 0.0 : folderMebibytes(indexDirFromDataFile(settingsPath));
    indexSizeSum_ += indexSize;
    indexSkipped_ = data ? data->heavyFiles().countInStates({HeavyFiles::Skip}) : 0;
    skippedSum_ += indexSkipped_;

    QStringList lines;
    lines << QString();
    // dirName() keeps the last path component: "/data/Docs" becomes "Docs".
    lines << QStringLiteral("Indexing over ") + QDir(indexName_).dirName() + QStringLiteral(": ") +
                 timeText(QDateTime::currentDateTime());
    lines << QStringLiteral("Object processed: ") + QString::number(quint32(info.processedObjects));
    lines << QStringLiteral("Skipped objects: ") + QString::number(indexSkipped_);
    lines << QStringLiteral("Processed objects size: ") + sizeText(double(info.processedSize) / 1048576.0);
    lines << QStringLiteral("Index size: ") + sizeText(indexSize);

    std::lock_guard<std::mutex> lock(fileMutex_);
    flushLocked();
    appendLocked(lines);
}

// Sizes and skipped counts are sums over the result blocks, so indexes of 1.5 and 2.25 MiB give
// "3.750 MB"; the processed figures come from info as they are.
void LogJournal::finishBlock(const ProgressNodeInfo &info)
{
    const IndexingStateT *foreground = foregroundIndexingState();
    QStringList lines;
    lines << QString() << QString() << kSeparator;
    lines << resultText(foreground->state(), foreground->text()) + QStringLiteral(": ") +
                 timeText(QDateTime::currentDateTime());
    lines << QStringLiteral("Object processed: ") + QString::number(quint32(info.processedObjects));
    lines << QStringLiteral("Skipped objects: ") + QString::number(skippedSum_);
    lines << QStringLiteral("Processed objects size: ") + sizeText(double(info.processedSize) / 1048576.0);
    lines << QStringLiteral("Index size: ") + sizeText(indexSizeSum_);
    lines << QString();
    // The totals restart here and not in beginBlock(), which runs for each index and would lose
    // the earlier ones.
    indexSizeSum_ = 0;
    skippedSum_ = 0;
    finished_ = true;

    std::lock_guard<std::mutex> lock(fileMutex_);
    flushLocked();
    appendLocked(lines);
}
