/*
 * Builds a new index of one folder with the agent's indexing task and reports its speed, size and
 * memory. runIndex checks the folders, redirects the process's state, registers the plug-ins and
 * creates the index, then starts the walk and sleeps until the task signals its end. Meanwhile the
 * task's overridden hooks keep atomic counters. The figures are taken once the index has been
 * released, and the readable report and the result line are printed from the same values.
 */
#include "bench/benchindex.h"

#include "bench/benchutil.h"
#include "core/errorjournal.h"
#include "core/filefiltermask.h"
#include "formats/registerformats.h"
#include "indexing/indexingtask.h"
#include "indexing/indexpool.h"
#include "indexing/lucenemodule.h"
#include "mail/registermail.h"
#include "vfs/locationplugins.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <CLucene.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace bench {

namespace {

// The agent's foreground task with counters; every decision stays the task's own.
class CountingIndexingTask : public IndexingTask
{
public:
    CountingIndexingTask() : IndexingTask(VFS_TASK_FOREGROUND) {}
    // The walk is ended here and not left to the base destructor: by then the counters are gone
    // and virtual calls no longer reach the overrides below.
    ~CountingIndexingTask() override
    {
        stopWalking(QString());
        wait();
        // documentWritten() is ours: no document may still be on its way.
        drainDocuments();
    }


    // The three counts may differ: filesSeen follows the walk's decisions, while the other two
    // follow what the index accepted. A folder's document raises documents alone.
    std::atomic<int> filesSeen{0};
    std::atomic<int> filesIndexed{0};
    std::atomic<int> documents{0};

protected:
    void documentWritten(lucene::document::Document *doc, int result) override
    {
        if (result == LuceneModule::Added) {
            ++documents;
            if (doc && isFileDocument(doc))
                ++filesIndexed;
        }
    }
    bool acceptNode(WalkLink *link) override
    {
        // The base class decides first, so a rejected node is never counted. Containers are left
        // out even when accepted.
        const bool accepted = IndexingTask::acceptNode(link);
        if (accepted && link->node && !link->node->isContainer() && isPlainFile(link))
            ++filesSeen;
        return accepted;
    }
    void deferHeavy(const vfs::VFSLoc &location, qint64 size) override
    {
        // Walked again at the end of the index, and counted then.
        --filesSeen;
        IndexingTask::deferHeavy(location, size);
    }

private:
    // A document of a file itself: not a folder's, not of something inside a file.
    static bool isFileDocument(lucene::document::Document *doc)
    {
        if (doc->get(L"folderloc"))
            return false;
        const TCHAR *text = doc->get(L"loc");
        if (!text)
            return false;
        vfs::VFSLoc loc;
        loc.setText(QString::fromWCharArray(text));
        // The first hop is skipped, as it has a scheme for an ordinary file too. A scheme on a
        // later hop means the location leads on into a file's content.
        for (int i = 1; i < loc.count(); ++i) {
            if (!loc.at(i).scheme.isEmpty())
                return false;
        }
        return !loc.isEmpty();
    }
};

// The path with its nearest existing ancestor resolved, links included.
QString resolvedPath(const QString &path)
{
    QString head = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString tail;
    // Moves missing trailing names from head to tail, since canonicalFilePath() gives an empty
    // string for a path that does not exist. With /data a link to /mnt/d and /data/new/idx not yet
    // made, tail grows to /idx and then /new/idx, head stops at /data, and the result is
    // /mnt/d/new/idx.
    while (!QFileInfo::exists(head) && head != QLatin1String("/")) {
        tail = QLatin1Char('/') + QFileInfo(head).fileName() + tail;
        head = QFileInfo(head).path();
    }
    // When head is the root, joining gives a double slash such as //new; cleanPath reduces it to
    // /new.
    return QDir::cleanPath(QFileInfo(head).canonicalFilePath() + tail);
}

bool isInside(const QString &inner, const QString &outer)
{
    const QString a = resolvedPath(inner);
    const QString b = resolvedPath(outer);
    // The slash is added so that only whole names match: /data/docs2 is not inside /data/docs. The
    // root already ends in one, and a second would match nothing.
    return a == b || a.startsWith(b == QLatin1String("/") ? b : b + QLatin1Char('/'));
}

} // namespace

int runIndex(const QString &dirArg, const QString &indexArg)
{
    const QFileInfo dirInfo(dirArg);
    if (!dirInfo.isDir()) {
        std::fprintf(stderr, "trovarex-bench: %s is not a folder\n", qPrintable(dirArg));
        return kBadInput;
    }
    const QString dir = dirInfo.absoluteFilePath();
    const QString indexDir = QFileInfo(indexArg).absoluteFilePath();
    // An absent path is fine and is created below. Hidden and system entries count as content, so
    // a folder holding only a dot file is refused.
    if (QFileInfo::exists(indexDir) &&
        (!QFileInfo(indexDir).isDir() ||
         !QDir(indexDir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))) {
        std::fprintf(stderr, "trovarex-bench: %s exists and is not an empty folder; give a new one\n",
                     qPrintable(indexDir));
        return kBadInput;
    }
    // Tested before anything is created, so a refused run leaves no new folder behind;
    // resolvedPath copes with an index folder that does not exist yet.
    if (isInside(indexDir, dir)) {
        // The walk would index the index's own files while it writes them.
        std::fprintf(stderr, "trovarex-bench: the index folder must not lie inside %s\n", qPrintable(dir));
        return kBadInput;
    }
    // usePrivateState puts its own folders into the index folder, so it must follow the emptiness
    // test above. It must also precede the plug-ins, the journal and the pool below, so that none
    // of them reads the user's settings.
    if (!QDir().mkpath(indexDir) || !usePrivateState(indexDir)) {
        std::fprintf(stderr, "trovarex-bench: cannot create %s\n", qPrintable(indexDir));
        return kBadInput;
    }

    registerLocationPlugins();
    registerFormatPlugins();
    registerMailPlugins();
    setFormatErrorJournal(ErrorJournal::agentInstance());

    IndexPool *pool = IndexPool::instance();
    IndexDataCPtr index = pool->createIndex(settingsFileIn(indexDir), QStringLiteral("bench"),
                                            QStringLiteral("trovarex-bench index of ") + dir);
    if (!index || !index->module()) {
        std::fprintf(stderr, "trovarex-bench: cannot create the index in %s\n", qPrintable(indexDir));
        return kFailed;
    }
    // Every file name, as a peer that indexes all files does.
    FileFilterMask all(FileFilterMask::Custom);
    all.setIncludeMasks({QStringLiteral("*")});
    FileFilterMask::saveAll(index->settings(), {all}, all.id());
    vfs::VFSLoc location;
    location.setPath(QStringLiteral("file"), dir);
    pool->setLocations(index->id(), {location});
    index->reload();

    CountingIndexingTask task;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    WalkFinishStatus status = WalkFinishStatus::Failed;
    QString finishText;
    std::atomic<int> timedOut{0};
    // The direct connection runs the handler in the thread that emits the signal. A queued one
    // would need an event loop in this thread, which is blocked in the wait below, and the run
    // would never end.
    QObject::connect(
        &task, &IndexingTask::indexingFinished, &task,
        [&](WalkFinishStatus s, const QString &text) {
            // Status and text are set under the same lock as the flag, so the waiter that sees
            // finished also sees both of them.
            std::lock_guard<std::mutex> lock(mutex);
            status = s;
            finishText = text;
            finished = true;
            ended.notify_all();
        },
        Qt::DirectConnection);
    // Nobody is there to answer the question about an object past the time limit: it is
    // left as the index's default answer would leave it, and the walk goes on.
    QObject::connect(
        &task, &WalkingTask::requestWalkingTimeout, &task,
        [&](const cmnt::IndexId &id, const vfs::VFSLocCPtr &loc) {
            ++timedOut;
            task.responseWalkingTimeout(id, true, loc);
        },
        Qt::DirectConnection);

    QElapsedTimer timer;
    timer.start();
    task.startIndexing({index->id()});
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a walk that ends before the wait begins, as well as wake-ups
        // without a cause.
        ended.wait(lock, [&] { return finished; });
    }
    // The end is signalled from within the task, so its thread may still be running when the flag
    // is seen. It has to be over before the index is released.
    task.wait();
    // The index is complete once its writer is closed.
    pool->releaseIndex(index->id());
    // Read after the release, so the time includes closing the writer but not the setup before the
    // timer started.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    const ProgressNodeInfo totals = task.totals();
    const qint64 indexBytes = folderBytes(luceneDirIn(indexDir));
    const qint64 peak = peakResidentKiB();
    // Rates use files indexed, not files seen, and decimal megabytes: 300 files and 250,000,000
    // bytes in 12.5 seconds give 24.0 files/s and 20.00 MB/s. A zero time gives zero rates instead
    // of a division by zero.
    const double filesPerSecond = seconds > 0 ? task.filesIndexed / seconds : 0.0;
    const double mbPerSecond = seconds > 0 ? double(totals.processedSize) / 1e6 / seconds : 0.0;
    // Any other status counts as failed, both in the result line and in the exit code, though the
    // figures are still printed.
    const bool completed = status == WalkFinishStatus::Completed;

    std::printf("trovarex-bench index\n");
    std::printf("  folder:         %s\n", qPrintable(dir));
    std::printf("  index:          %s\n", qPrintable(luceneDirIn(indexDir)));
    std::printf("  status:         %s%s%s\n", completed ? "completed" : "not completed",
                finishText.isEmpty() ? "" : ": ", qPrintable(finishText));
    std::printf("  files seen:     %d\n", int(task.filesSeen));
    std::printf("  files indexed:  %d\n", int(task.filesIndexed));
    std::printf("  documents:      %d (files, folders and items inside files)\n", int(task.documents));
    if (timedOut > 0)
        std::printf("  timed out:      %d (past the per-object time limit)\n", int(timedOut));
    std::printf("  bytes read:     %s (%lld bytes)\n", qPrintable(megabytes(totals.processedSize)),
                static_cast<long long>(totals.processedSize));
    std::printf("  seconds:        %.3f\n", seconds);
    std::printf("  files/s:        %.1f\n", filesPerSecond);
    std::printf("  MB/s:           %.2f\n", mbPerSecond);
    std::printf("  index size:     %s (%lld bytes)\n", qPrintable(megabytes(indexBytes)),
                static_cast<long long>(indexBytes));
    // megabytes() takes bytes, hence the factor: 2048 KiB is 2,097,152 bytes and shows as 2.10 MB.
    std::printf("  peak memory:    %s (%lld KiB resident)\n", qPrintable(megabytes(peak * 1024)),
                static_cast<long long>(peak));
    std::printf(
        "%s\n",
        qPrintable(resultLine({
            {QStringLiteral("mode"), QStringLiteral("index")},
            {QStringLiteral("status"), completed ? QStringLiteral("completed") : QStringLiteral("failed")},
            {QStringLiteral("files_seen"), QString::number(task.filesSeen)},
            {QStringLiteral("files_indexed"), QString::number(task.filesIndexed)},
            {QStringLiteral("documents"), QString::number(task.documents)},
            {QStringLiteral("timed_out"), QString::number(timedOut)},
            {QStringLiteral("bytes"), QString::number(totals.processedSize)},
            {QStringLiteral("seconds"), QString::number(seconds, 'f', 3)},
            {QStringLiteral("files_per_s"), QString::number(filesPerSecond, 'f', 1)},
            {QStringLiteral("mb_per_s"), QString::number(mbPerSecond, 'f', 2)},
            {QStringLiteral("index_bytes"), QString::number(indexBytes)},
            {QStringLiteral("peak_rss_kib"), QString::number(peak)},
        })));
    // Pushes the report out before main goes on to tear down the plug-in registry.
    std::fflush(stdout);
    return completed ? kOk : kFailed;
}

} // namespace bench
