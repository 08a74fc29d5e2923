#include "bench/benchquery.h"

#include "bench/benchutil.h"
#include "core/errorjournal.h"
#include "formats/registerformats.h"
#include "indexing/indexdata.h"
#include "mail/registermail.h"
#include "search/corecomponents.h"
#include "search/searchtask.h"
#include "vfs/locationplugins.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <CLucene.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace bench {

namespace {

// Hits shown per query, and the page whose arrival is the query's latency.
constexpr int kShownHits = 10;
constexpr int kPageHits = 20;
// The task gives at most SearchTask::maxResultsPerRun hits a run and slows down after
// 500 of them; a run is paused and resumed here before that, as the search program
// asks for more results, so every hit is counted.
constexpr int kHitsPerRun = 500;

struct Shown
{
    double relevance;
    QString where;
};

// A plain file by its path; anything inside a file with its content hops marked.
QString displayText(const vfs::VFSLoc &loc)
{
    for (int i = 1; i < loc.count(); ++i) {
        if (!loc.at(i).scheme.isEmpty())
            return loc.toString(3);
    }
    const QByteArray path = loc.toFilePath();
    return path.startsWith('/') ? QString::fromUtf8(path) : loc.toString(3);
}

// What one query gave, filled from the task's thread.
class QueryRun
{
public:
    explicit QueryRun(SearchTask &task) : task_(task)
    {
        links_ << QObject::connect(
            &task, &SearchTask::searchResult, &task,
            [this](const vfs::VFSLoc &loc, const CommonSearchResult &r, const MailSearchResult &) {
                const qint64 at = clock_.nsecsElapsed();
                std::lock_guard<std::mutex> lock(mutex_);
                if (hits_ == 0)
                    firstNs_ = at;
                ++hits_;
                if (!r.pathOnly)
                    ++contentHits_;
                if (hits_ == kPageHits)
                    pageNs_ = at;
                if (shown_.size() < kShownHits)
                    shown_.push_back({r.relevance, displayText(loc)});
                if (++inRun_ == kHitsPerRun)
                    changed_.notify_all();
            },
            Qt::DirectConnection);
        auto ending = [this](Ending how) {
            return [this, how] {
                std::lock_guard<std::mutex> lock(mutex_);
                ending_ = how;
                changed_.notify_all();
            };
        };
        links_ << QObject::connect(&task, &SearchTask::searchFinished, &task, ending(Ending::Finished),
                                   Qt::DirectConnection);
        links_ << QObject::connect(&task, &SearchTask::searchFailed, &task, ending(Ending::Failed),
                                   Qt::DirectConnection);
        links_ << QObject::connect(&task, &SearchTask::searchTerminated, &task, ending(Ending::Terminated),
                                   Qt::DirectConnection);
        // The user's agreement to a query whose wildcard expands past the clause limit.
        links_ << QObject::connect(
            &task, &SearchTask::tooManyClauses, &task,
            [this](const QString &) {
                lifted_ = true;
                task_.setProceed(true);
            },
            Qt::DirectConnection);
    }

    // The task outlives this record.
    ~QueryRun()
    {
        for (const QMetaObject::Connection &link : qAsConst(links_))
            QObject::disconnect(link);
    }
    QueryRun(const QueryRun &) = delete;
    QueryRun &operator=(const QueryRun &) = delete;

    // Runs the query to its last hit; false when the task failed.
    bool run(const QString &text)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = Ending::None;
            hits_ = contentHits_ = inRun_ = 0;
            firstNs_ = pageNs_ = totalNs_ = 0;
            shown_.clear();
            lifted_ = false;
        }
        clock_.start();
        task_.startSearch({}, text, true, false, 0.0, false);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return ending_ != Ending::None || inRun_ >= kHitsPerRun; });
            if (ending_ != Ending::None)
                break; // nobody else stops the task: a termination here is a failure
            // More hits may wait: pause and resume to go on with a new run.
            lock.unlock();
            task_.pause();
            lock.lock();
            inRun_ = 0;
            if (ending_ == Ending::Terminated) {
                ending_ = Ending::None;
                lock.unlock();
                task_.resume();
                lock.lock();
            }
            // Otherwise the run ended on its own before the pause; its ending is in or
            // still to come.
        }
        const bool finished = ending_ == Ending::Finished;
        lock.unlock();
        task_.wait();
        lock.lock();
        totalNs_ = clock_.nsecsElapsed();
        if (hits_ < kPageHits)
            pageNs_ = totalNs_;
        return finished;
    }

    int hits() const { return hits_; }
    int contentHits() const { return contentHits_; }
    bool lifted() const { return lifted_; }
    double firstMs() const { return hits_ ? double(firstNs_) / 1e6 : double(totalNs_) / 1e6; }
    double pageMs() const { return double(pageNs_) / 1e6; }
    double totalMs() const { return double(totalNs_) / 1e6; }
    const std::vector<Shown> &shown() const { return shown_; }

private:
    enum class Ending { None, Finished, Failed, Terminated };

    SearchTask &task_;
    QList<QMetaObject::Connection> links_;
    std::mutex mutex_;
    std::condition_variable changed_;
    QElapsedTimer clock_;
    Ending ending_ = Ending::None;
    int hits_ = 0;
    int contentHits_ = 0;
    int inRun_ = 0;
    std::atomic<bool> lifted_{false};
    qint64 firstNs_ = 0;
    qint64 pageNs_ = 0;
    qint64 totalNs_ = 0;
    std::vector<Shown> shown_;
};

} // namespace

int runQueries(const QString &indexArg, const QStringList &queries)
{
    const QString indexDir = QFileInfo(indexArg).absoluteFilePath();
    const QString luceneDir = luceneDirIn(indexDir);
    if (!QFileInfo(indexDir).isDir()) {
        std::fprintf(stderr, "trovarex-bench: %s is not a folder\n", qPrintable(indexArg));
        return kBadInput;
    }
    if (!QFileInfo(settingsFileIn(indexDir)).isFile() || !QFileInfo(luceneDir).isDir() ||
        !lucene::index::IndexReader::indexExists(QFile::encodeName(luceneDir).constData())) {
        std::fprintf(stderr, "trovarex-bench: %s is not an index made by trovarex-bench index\n",
                     qPrintable(indexArg));
        return kBadInput;
    }
    // Settings are read from a folder of this run only, never from the user's; its
    // working-index list names this index alone.
    QTemporaryDir state;
    if (!state.isValid() || !usePrivateState(state.path())) {
        std::fprintf(stderr, "trovarex-bench: cannot create a temporary folder\n");
        return kFailed;
    }
    IndexData::setReadOnlyModules(true);
    IndexDataStorage entry;
    entry.path = settingsFileIn(indexDir);
    entry.active = true;
    entry.id = IndexDataBase(entry).id();
    cmnt::saveWorkingIndices({entry});

    registerLocationPlugins();
    registerFormatPlugins();
    registerMailPlugins();
    setFormatErrorJournal(ErrorJournal::programInstance());

    // The search program's objects; its engine hands the task the working indexes.
    CoreComponents components(QCoreApplication::applicationDirPath().toLocal8Bit());
    SearchTask &task = *components.searchTask();
    task.setIndexPaths(CoreComponents::workingIndexPaths());
    QueryRun run(task);
    int code = kOk;
    for (const QString &text : queries) {
        const bool ok = run.run(text);
        if (!ok)
            code = kFailed;
        std::printf("query \"%s\": %s%d hits (%d in content), first hit %.2f ms, first %d hits %.2f ms, "
                    "all hits %.2f ms%s\n",
                    qPrintable(text), ok ? "" : "FAILED after ", run.hits(), run.contentHits(), run.firstMs(),
                    kPageHits, run.pageMs(), run.totalMs(), run.lifted() ? " (clause limit lifted)" : "");
        for (const Shown &s : run.shown())
            std::printf("  %6.1f  %s\n", s.relevance, qPrintable(s.where));
        std::printf(
            "%s\n",
            qPrintable(resultLine({
                {QStringLiteral("mode"), QStringLiteral("query")},
                {QStringLiteral("query"), text},
                {QStringLiteral("status"), ok ? QStringLiteral("finished") : QStringLiteral("failed")},
                {QStringLiteral("hits"), QString::number(run.hits())},
                {QStringLiteral("content_hits"), QString::number(run.contentHits())},
                {QStringLiteral("first_ms"), QString::number(run.firstMs(), 'f', 3)},
                {QStringLiteral("page_ms"), QString::number(run.pageMs(), 'f', 3)},
                {QStringLiteral("total_ms"), QString::number(run.totalMs(), 'f', 3)},
            })));
        std::fflush(stdout);
    }
    return code;
}

} // namespace bench
