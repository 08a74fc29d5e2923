#include "search/searchengine.h"

#include "search/corecomponents.h"
#include "search/directsearchtask.h"
#include "search/searchtask.h"
#include "vfs/vfsregistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QMutexLocker>

namespace {

// 100 ns units from 1601-01-01 to 1970-01-01 UTC.
constexpr qint64 kEpochOffset = Q_INT64_C(116444736000000000);

} // namespace

// ---- SearchResultSet

bool SearchResultSet::addMimeType(const QString &text)
{
    const QString lower = text.toLower();
    if (mimeStrings.contains(lower))
        return false;
    mimeStrings.append(lower);
    return true;
}

bool SearchResultSet::takes(const QString &mimeType) const
{
    for (const QString &s : mimeStrings) {
        if (mimeType.contains(s, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// ---- SearchCb

void SearchCb::failed(const vfs::VFSLoc &location, int code)
{
    emit search_failed(location.toString(2), code);
}

void SearchCb::aborted()
{
    emit search_aborted();
}

void SearchCb::done()
{
    emit search_done();
}

// ---- QKXSearchEngine

QKXSearchEngine::QKXSearchEngine(CoreComponents *components, QObject *parent)
    : QObject(parent), set0_(new SearchResultSet), components_(components), callback_(new SearchCb(this))
{
    set0_->enabled = false;
    sets_.append(set0_);

    connect(callback_, &SearchCb::search_item, this, &QKXSearchEngine::search_item, Qt::QueuedConnection);
    connect(callback_, &SearchCb::search_failed, this,
            qOverload<const QString &, int>(&QKXSearchEngine::search_failed), Qt::QueuedConnection);
    connect(callback_, &SearchCb::search_aborted, this, &QKXSearchEngine::search_aborted,
            Qt::QueuedConnection);
    connect(callback_, &SearchCb::search_done, this, &QKXSearchEngine::search_done, Qt::QueuedConnection);

    // Without a data folder the components hold no tasks: every search then fails at once.
    DirectSearchTask *direct = components_->directSearchTask();
    if (direct) {
        connect(direct, &DirectSearchTask::directSearchStarted, this, &QKXSearchEngine::signal_searchstarted);
        connect(direct, &DirectSearchTask::directSearchPaused, this, &QKXSearchEngine::signal_searchpaused);
        connect(direct, &DirectSearchTask::directSearchResumed, this, &QKXSearchEngine::signal_searchresumed);
        connect(direct, &DirectSearchTask::directSearchFinished, this, &QKXSearchEngine::searchFinished);
        connect(direct, &DirectSearchTask::directSearchResult, this, &QKXSearchEngine::searchResult,
                Qt::QueuedConnection);
        connect(direct, &DirectSearchTask::searchRefused, this, &QKXSearchEngine::search_refused,
                Qt::QueuedConnection);
    }

    SearchTask *index = components_->searchTask();
    if (!index)
        return;
    connect(index, &SearchTask::searchResult, this, &QKXSearchEngine::searchResult, Qt::QueuedConnection);
    connect(index, &SearchTask::searchStarted, this, &QKXSearchEngine::signal_searchstarted,
            Qt::QueuedConnection);
    connect(index, &SearchTask::queryPrepared, this, &QKXSearchEngine::signal_queryprepared,
            Qt::QueuedConnection);
    connect(index, &SearchTask::searchPaused, this, &QKXSearchEngine::signal_searchpaused,
            Qt::QueuedConnection);
    connect(index, &SearchTask::searchResumed, this, &QKXSearchEngine::signal_searchresumed,
            Qt::QueuedConnection);
    connect(index, &SearchTask::searchStopped, this, &QKXSearchEngine::search_aborted, Qt::QueuedConnection);
    connect(index, &SearchTask::searchRefused, this, &QKXSearchEngine::search_refused, Qt::QueuedConnection);
    connect(index, &SearchTask::searchFailed, this, qOverload<>(&QKXSearchEngine::search_failed),
            Qt::QueuedConnection);
    connect(index, &SearchTask::searchFinished, this, &QKXSearchEngine::search_done, Qt::QueuedConnection);
}

QKXSearchEngine::~QKXSearchEngine()
{
    // Not waited for: a walk held in a dead mount ends by itself, and the components
    // give it a bounded wait at the program's end.
    if (DirectSearchTask *direct = components_->directSearchTask())
        direct->stopDirectSearch();
    for (SearchResultSet *set : qAsConst(sets_))
        delete set;
}

qint64 QKXSearchEngine::currentSystemTime()
{
    return QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 10000 + kEpochOffset;
}

void QKXSearchEngine::setRunning(bool running)
{
    QMutexLocker lock(&mutex_);
    running_ = running;
}

bool QKXSearchEngine::isSearching() const
{
    QMutexLocker lock(&mutex_);
    return running_;
}

void QKXSearchEngine::startSearch(bool direct, bool inResults, const QList<vfs::VFSLoc> &locations,
                                  const QString &text, bool searchMetadata, bool fuzzy, double similarity,
                                  bool caseSensitive)
{
    SearchTask *index = components_->searchTask();
    DirectSearchTask *directTask = components_->directSearchTask();
    queryText_ = text;
    refusal_.clear();
    if (!index || !directTask) {
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        setRunning(true);
        direct_ = direct;
        clearResults();
        emit signal_allresultsetchanged();
        outcome_ = Outcome::Done;
        owed_ = AllParts;
        callback_->failed(vfs::VFSLoc(), -1);
        return;
    }

    // The previous search ends here without a report: both threads are stopped and
    // whatever they queued for us is dropped, so nothing of it ends or fills this one.
    directTask->stopDirectSearch();
    directTask->wait();
    index->setIndexPaths(CoreComponents::workingIndexPaths());
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);

    setRunning(true);
    direct_ = direct;
    inResults_ = inResults;
    searchLocations_ = locations;
    if (inResults) {
        searchLocations_.clear();
        for (const QKXSearchEngineResult &r : qAsConst(all_))
            searchLocations_.append(r.location());
    }

    firstResultSeen_ = false;
    startTime_ = firstResultTime_ = currentSystemTime();
    clearResults();
    emit signal_allresultsetchanged();

    outcome_ = Outcome::Done;
    failText_.clear();
    failCode_ = 0;

    // A direct search walks only the given locations, and a search in results only the
    // previous results; with none there is nothing to search, and no locations would
    // mean everything to the index task.
    if ((direct || inResults) && searchLocations_.isEmpty()) {
        owed_ = AllParts;
        callback_->done();
        return;
    }
    if (direct) {
        owed_ = AllParts;
        directTask->startDirectSearch(searchLocations_, QList<vfs::VFSLoc>(), text, !searchMetadata,
                                      !inResults, caseSensitive);
    } else {
        owed_ = IndexPart;
    }
    index->startSearch(searchLocations_, text, !searchMetadata, fuzzy, similarity, caseSensitive);
}

void QKXSearchEngine::stopSearch()
{
    if (DirectSearchTask *direct = components_->directSearchTask())
        direct->stopDirectSearch();
    if (SearchTask *index = components_->searchTask())
        index->stop();
}

void QKXSearchEngine::stopDirectSearch()
{
    // The walk reports its own end; waiting here would hold the window for as long as a
    // folder of a dead mount holds the walker.
    if (DirectSearchTask *direct = components_->directSearchTask())
        direct->stopDirectSearch();
}

void QKXSearchEngine::clearResults()
{
    for (SearchResultSet *set : qAsConst(sets_))
        set->results.clear();
    shown_.clear();
    all_.clear();
    locationIndex_.clear();
}

void QKXSearchEngine::clear()
{
    clearResults();
    emit signal_allresultsetchanged();
}

QList<QKXSearchEngineResult> QKXSearchEngine::results(bool shownOnly) const
{
    return shownOnly ? shown_ : all_;
}

SearchResultSet *QKXSearchEngine::resultSet(int index) const
{
    if (index < 0 || index >= sets_.size())
        return nullptr;
    return sets_.at(index);
}

int QKXSearchEngine::addResultSet()
{
    sets_.append(new SearchResultSet);
    return sets_.size() - 1;
}

void QKXSearchEngine::searchResult(const vfs::VFSLoc &location, const CommonSearchResult &result,
                                   const MailSearchResult &mail)
{
    // Hits of a plug-in that is missing or not loaded are dropped.
    VFSPluginRegistry *registry = VFSPluginRegistry::instance();
    if (!registry || location.isEmpty())
        return;
    VFSPlugin *plugin = registry->pluginById(location.at(0).scheme.constData());
    if (!plugin || !plugin->loaded)
        return;
    search_item(QKXSearchEngineResult::fromHit(location, result, mail));
}

void QKXSearchEngine::search_item(const QKXSearchEngineResult &result)
{
    if (!firstResultSeen_) {
        firstResultTime_ = currentSystemTime();
        firstResultSeen_ = true;
    }
    addResult(result);
}

void QKXSearchEngine::addResult(const QKXSearchEngineResult &result)
{
    const vfs::VFSLoc location = result.location();
    const QString key = location.key();
    // Both tasks of a direct search may find the same document.
    if (locationIndex_.contains(key))
        return;
    const int row = all_.size();
    locationIndex_.insert(key, row);
    all_.append(result);

    const QString mimeType = result.mimeType();
    for (int i = 0; i < sets_.size(); ++i) {
        SearchResultSet *set = sets_.at(i);
        if (!set->takes(mimeType))
            continue;
        set->results.append(result);
        if (set->enabled) {
            shown_.append(result);
            emit signal_resultsetchanged(row, shown_.size() - 1, i);
            emit signal_resultsetchanged2(location);
        }
        return;
    }
    set0_->results.append(result);
    int shownRow = -1;
    if (set0_->enabled) {
        shown_.append(result);
        shownRow = shown_.size() - 1;
    }
    emit signal_resultsetchanged(row, shownRow, 0);
    emit signal_resultsetchanged2(location);
}

int QKXSearchEngine::partsOf(QObject *source) const
{
    if (source && source == components_->directSearchTask())
        return DirectPart;
    if (source && source == components_->searchTask())
        return IndexPart;
    // The callback and direct calls speak for the whole search.
    return AllParts;
}

void QKXSearchEngine::endParts(int parts, Outcome outcome, const QString &text, int code)
{
    // A part that has reported already, or a report when no search is owed one, is a
    // repeat: a task that both finished and was stopped, or a call after the end.
    if (!(owed_ & parts))
        return;
    owed_ &= ~parts;
    if (outcome == Outcome::Aborted) {
        outcome_ = Outcome::Aborted;
    } else if (outcome == Outcome::Failed && outcome_ == Outcome::Done) {
        outcome_ = Outcome::Failed;
        failText_ = text;
        failCode_ = code;
    }
    if (owed_)
        return;
    setRunning(false);
    endTime_ = currentSystemTime();
    if (outcome_ == Outcome::Aborted)
        emit signal_searchaborted();
    else
        emit signal_searchdone(outcome_ == Outcome::Failed, failText_, failCode_);
}

void QKXSearchEngine::search_done()
{
    endParts(partsOf(sender()), Outcome::Done);
}

void QKXSearchEngine::search_failed(const QString &text, int code)
{
    endParts(partsOf(sender()), Outcome::Failed, text, code);
}

void QKXSearchEngine::search_failed()
{
    endParts(partsOf(sender()), Outcome::Failed);
}

void QKXSearchEngine::search_refused(const QString &reason)
{
    // Queued before the failure it explains; a stopped search's leftovers are dropped
    // with the other posted calls when the next one starts.
    refusal_ = reason;
}

void QKXSearchEngine::search_aborted()
{
    endParts(partsOf(sender()), Outcome::Aborted);
}

void QKXSearchEngine::searchFinished(WalkFinishStatus status)
{
    // The direct task's walk: this slot speaks for it alone.
    switch (status) {
    case WalkFinishStatus::Completed:
        endParts(DirectPart, Outcome::Done);
        break;
    case WalkFinishStatus::Failed:
        endParts(DirectPart, Outcome::Failed);
        break;
    default:
        endParts(DirectPart, Outcome::Aborted);
        break;
    }
}
