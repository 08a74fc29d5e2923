/*
 * Runs one search over one or more Lucene indexes on its own thread and sends the hits out as
 * signals. startSearch(), stop(), pause() and resume() take controlMutex_ and wait for the earlier
 * run to end before they change what a run uses. A run opens the readers, prepares the query,
 * builds the location filter, collects the body matches, runs the main query and then emits hit by
 * hit. The hit list and hitIndex_ outlive a pause, which is how resume() goes on where the run
 * stopped. state_ and the answer about too many clauses are shared under stateMutex_.
 */
#include "search/searchtask.h"

#include "indexing/lucenemodule.h"
#include "search/clauselimit.h"
#include "search/queryrefusal.h"
#include "search/queryutil.h"
#include "search/searchquery.h"

#include <CLucene/search/MatchAllDocsQuery.h>
#include <CLucene/search/QueryFilter.h>

#include <QMutexLocker>

#include <stdexcept>

using namespace lucene::search;
using lucene::index::IndexReader;

namespace {

// Fields that name a document rather than hold its content.
const QStringList &nameFields()
{
    static const QStringList list =
        QStringLiteral("path,file:file,file:folder,outlook:name,outlookexpress:name,"
                       "lotusnotes:name,thunderbird:name,windowsmail:name,wa:file,"
                       "wa:folder,unc:file,unc:folder,unca:file,unca:folder,base,ext,"
                       "folderloc")
            .split(',');
    return list;
}

// The last test works both ways: a case-sensitive search keeps only names ending in "_csf", any
// other search only the rest. With caseSensitive set, "Subject_csf" stays and "Subject" goes.
bool keepField(const QString &name, bool skipMetadata, bool caseSensitive)
{
    if (name.startsWith(QLatin1String("loc")))
        return false;
    if (skipMetadata && name.contains(QLatin1String(":Summary Information")))
        return false;
    return name.endsWith(QLatin1String("_csf")) == caseSensitive;
}

} // namespace

HitFieldSelector::HitFieldSelector(const QStringList &bodyFields, bool masks)
{
    // Each stored field emitHit() reads by name must be here; one left out is not loaded with the
    // document.
    for (const TCHAR *name : {L"loc", L"mimetype", L"size", L"mtime", L"From", L"To", L"Subject", L"Name"})
        names_.insert(name);
    if (masks) {
        names_.insert(L"base");
        names_.insert(L"ext");
    }
    for (const QString &name : bodyFields)
        names_.insert(name.toStdWString());
}

lucene::document::FieldSelector::FieldSelectorResult HitFieldSelector::accept(const TCHAR *fieldName) const
{
    return fieldName && names_.find(fieldName) != names_.end() ? LOAD : NO_LOAD;
}

// The score is ignored: emitHit() only asks whether a hit's document is in the set. Both searches
// go through the same reader, so the document numbers agree.
void BodyHitCollector::collect(const int32_t doc, const float_t)
{
    docs_.insert(doc);
}

SearchTask::SearchTask(SearchQuery *query, const QStringList &indexPaths, QObject *parent)
    : ThreadExcept(parent), query_(query), maskFilter_(nullptr, QString()), indexPaths_(indexPaths)
{
}

SearchTask::~SearchTask()
{
    {
        QMutexLocker control(&controlMutex_);
        // Every wait of the thread watches the stop request, so it ends on its own.
        stopThread();
    }
    reset();
}

QStringList SearchTask::bodyFields(const QStringList &names, bool skipMetadata, bool caseSensitive)
{
    QStringList out;
    for (const QString &name : names) {
        bool listed = false;
        for (const QString &word : nameFields())
            listed = listed || word.compare(name, Qt::CaseInsensitive) == 0;
        if (!listed && keepField(name, skipMetadata, caseSensitive))
            out << name;
    }
    return out;
}

// Unlike bodyFields() this keeps name fields such as "file:file". A hit found through such a field
// alone is missing from the body hits, and emitHit() then marks it as path only.
QStringList SearchTask::searchFields(const QStringList &names, bool skipMetadata, bool caseSensitive)
{
    QStringList out;
    for (const QString &name : names) {
        if (name.compare(QLatin1String("base"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("ext"), Qt::CaseInsensitive) == 0 ||
            name == QLatin1String("folderloc"))
            continue;
        if (keepField(name, skipMetadata, caseSensitive))
            out << name;
    }
    return out;
}

// Within a location every level that has a key must match; among the locations one match is
// enough. An element's key is its id, or its scheme when the id is empty. A result without clauses
// means no restriction, so the caller must test the count.
BooleanQuery *SearchTask::locationQuery(const QList<vfs::VFSLoc> &locations)
{
    auto *all = new BooleanQuery();
    for (const vfs::VFSLoc &loc : locations) {
        auto *one = new BooleanQuery();
        for (int i = 0; i < loc.count(); ++i) {
            const vfs::VFSLocElement &e = loc.at(i);
            const QByteArray &part = e.id.isEmpty() ? e.scheme : e.id;
            // A skipped element still uses up its number: with elements 0 and 2 filled, the
            // clauses are on loc0 and loc2.
            if (part.isEmpty())
                continue;
            const std::wstring field = QStringLiteral("loc%1").arg(i).toStdWString();
            const std::wstring key = vfs::escapeLocPart(part).toStdWString();
            lucene::index::Term *term = _CLNEW lucene::index::Term(field.c_str(), key.c_str());
            one->add(_CLNEW TermQuery(term), true, true, false);
            _CLDECDELETE(term);
        }
        if (one->getClauseCount() == 0) {
            // A location of no keys is everything: no restriction at all.
            delete one;
            delete all;
            return new BooleanQuery();
        }
        all->add(one, true, false, false);
    }
    return all;
}

int SearchTask::state() const
{
    QMutexLocker lock(&stateMutex_);
    return state_;
}

void SearchTask::setState(int state)
{
    QMutexLocker lock(&stateMutex_);
    state_ = state;
}

// Answers tooManyClauses. The answer stays until prepareQuery() takes it or reset() clears it.
void SearchTask::setProceed(bool proceed)
{
    QMutexLocker lock(&stateMutex_);
    answered_ = true;
    proceed_ = proceed;
    answer_.wakeAll();
}

// Callers hold controlMutex_. The request stays set after the wait, so whoever starts a run next
// must clear it first.
void SearchTask::stopThread()
{
    requestStop();
    wait();
}

// The flag is set before the lock is taken: prepareQuery() tests it under that lock, so it either
// sees the flag or is already waiting when the wake-up comes.
void SearchTask::requestStop()
{
    stopRequest_ = true;
    QMutexLocker lock(&stateMutex_);
    answer_.wakeAll();
}

void SearchTask::threadStop(trdexcept::ThreadExcept *)
{
    requestStop();
}

void SearchTask::setIndexPaths(const QStringList &paths)
{
    QMutexLocker control(&controlMutex_);
    stopThread();
    stopRequest_ = false;
    reset();
    indexPaths_ = paths;
    setState(Idle);
}

void SearchTask::startSearch(const QList<vfs::VFSLoc> &locations, const QString &text, bool skipMetadata,
                             bool fuzzy, double similarity, bool caseSensitive)
{
    QMutexLocker control(&controlMutex_);
    setState(Running);
    stopThread();
    locations_ = locations;
    text_ = text;
    if (!query_) {
        emit searchFailed();
        setState(Idle);
        return;
    }
    skipMetadata_ = skipMetadata;
    fuzzy_ = fuzzy;
    similarity_ = similarity;
    caseSensitive_ = caseSensitive;
    // stopThread() left the request set; the new run would end at its first check of it.
    stopRequest_ = false;
    start(QThread::InheritPriority);
    emit searchStarted();
}

void SearchTask::stop()
{
    const int before = state();
    {
        QMutexLocker control(&controlMutex_);
        stopThread();
        stopRequest_ = false;
        // Nothing resumes a stopped run: its readers go now, not at the next search.
        reset();
        setState(Idle);
    }
    if (before != Idle)
        emit searchStopped();
}

void SearchTask::pause()
{
    const int st = state();
    if (st != Running && st != Resumed)
        return;
    {
        QMutexLocker control(&controlMutex_);
        // The thread ends instead of sleeping, but nothing is reset here: readers, hits and
        // hitIndex_ are kept for resume().
        stopThread();
        stopRequest_ = false;
        setState(Paused);
    }
    emit searchPaused();
}

void SearchTask::resume()
{
    if (state() != Paused)
        return;
    {
        QMutexLocker control(&controlMutex_);
        stopThread();
        stopRequest_ = false;
        setState(Resumed);
        start(QThread::InheritPriority);
    }
    emit searchResumed();
}

void SearchTask::releaseLift()
{
    if (liftHeld_) {
        liftHeld_ = false;
        ClauseLimit::release();
    }
}

void SearchTask::freeLocation()
{
    // The filter was made from the query and goes first. The pointers are cleared because reset()
    // comes here again after buildLocationQuery() has failed.
    delete locationFilter_;
    locationFilter_ = nullptr;
    delete locationQuery_;
    locationQuery_ = nullptr;
}

void SearchTask::reset()
{
    // Hits point at the searcher, the query and the filter: they go first.
    delete hits_;
    hits_ = nullptr;
    hitFields_.reset();
    runQuery_ = nullptr;
    // snippets_ was given a plain pointer to the highlighter, so it lets go before the highlighter
    // is freed.
    snippets_.setHighlighter(nullptr);
    highlighter_.reset();
    if (searcher_) {
        searcher_->close();
        delete searcher_;
        searcher_ = nullptr;
    }
    maskFilter_.setReader(nullptr);
    if (reader_) {
        try {
            reader_->close();
        } catch (...) {
        }
        delete reader_;
        reader_ = nullptr;
    }
    closeDirectories();
    bodyHits_.clear();
    freeLocation();
    {
        QMutexLocker lock(&stateMutex_);
        answered_ = false;
        proceed_ = false;
    }
    releaseLift();
    hitIndex_ = -1;
}

void SearchTask::closeDirectories()
{
    // After the readers over them.
    for (lucene::store::Directory *dir : qAsConst(directories_))
        dir->close();
    directories_.clear();
}

SearchTask::Step SearchTask::openSearchers()
{
    if (indexPaths_.isEmpty())
        return Step::End;
    lucene::util::ValueArray<IndexReader *> readers(indexPaths_.size());
    int opened = 0;
    // All or nothing: one index that does not open fails the search. readers and directories_ grow
    // together, so entry i of both belongs to the same path when the opened ones are closed again.
    try {
        for (const QString &path : indexPaths_) {
            // The agent commits while we open: LuceneModule tries again.
            lucene::store::Directory *dir = nullptr;
            IndexReader *reader = LuceneModule::openReader(path.toUtf8().constData(), &dir);
            if (!reader)
                throw std::runtime_error("no index");
            readers[opened++] = reader;
            directories_.append(dir);
        }
    } catch (...) {
        for (int i = 0; i < opened; ++i) {
            try {
                LuceneModule::closeOpened(readers[i], directories_.at(i));
            } catch (...) {
            }
        }
        directories_.clear();
        return Step::Failed;
    }
    try {
        // With true the MultiReader closes the readers it was given. From here on reset() cleans
        // up, also after a failure below.
        reader_ = new lucene::index::MultiReader(&readers, true);
        searcher_ = new IndexSearcher(reader_);
        maskFilter_.setReader(reader_);
        maskFilter_.parse(text_, true);
        // With masks and no other text the query keeps its former text, which prepareQuery() then
        // does not parse.
        if (!maskFilter_.hasMasks())
            query_->setText(text_);
        else if (!maskFilter_.remainingText().isEmpty())
            query_->setText(maskFilter_.remainingText());
    } catch (...) {
        return Step::Failed;
    }
    return Step::Ok;
}

QString SearchTask::queryText() const
{
    return maskFilter_.hasMasks() ? maskFilter_.remainingText() : text_;
}

SearchTask::Step SearchTask::prepareQuery()
{
    // Runs at most twice: once the lift is held, a second clause error counts as a refusal.
    for (;;) {
        if (!query_)
            return Step::Failed;
        bodyHits_.clear();
        QStringList names;
        try {
            StringArrayWithDeletor list;
            reader_->getFieldNames(IndexReader::INDEXED, list);
            for (const TCHAR *name : list)
                names << QString::fromWCharArray(name);
        } catch (...) {
            return Step::Failed;
        }
        if (!liftHeld_)
            bodyFields_ = bodyFields(names, skipMetadata_, caseSensitive_);
        try {
            if (maskFilter_.hasMasks()) {
                if (!maskFilter_.remainingText().isEmpty())
                    query_->prepare(bodyFields_, QStringList(), reader_, fuzzy_, similarity_, caseSensitive_);
                else
                    query_->setFieldNames(bodyFields_);
            } else {
                query_->prepare(searchFields(names, skipMetadata_, caseSensitive_), bodyFields_, reader_,
                                fuzzy_, similarity_, caseSensitive_);
            }
            return Step::Ok;
        } catch (CLuceneError &e) {
            if (e.number() == CL_ERR_TooManyClauses && !liftHeld_) {
                // Sent before stateMutex_ is locked, because a slot called directly may answer
                // through setProceed(), which locks it.
                emit tooManyClauses(query_->message());
                QMutexLocker lock(&stateMutex_);
                // A stop request ends the wait too: stop() blocks the thread that answers.
                while (!answered_ && !stopRequest_)
                    answer_.wait(&stateMutex_, 1000);
                if (!answered_)
                    return Step::Stopped;
                answered_ = false;
                if (!proceed_)
                    return Step::Failed;
                ClauseLimit::lift();
                liftHeld_ = true;
                continue;
            }
            // The index is open by now: what fails here is the parser refusing the text.
            emit searchRefused(queryrefusal::explain(queryText()));
            if (e.number() == CL_ERR_Parse &&
                QString::fromUtf8(e.what()).startsWith(QLatin1String("Unrecognized char ")))
                emit beginWithAsterix();
            return Step::Failed;
        } catch (...) {
            emit searchRefused(queryrefusal::explain(queryText()));
            return Step::Failed;
        }
    }
}

// Leaves one of three results: a filter for the main query, no filter, or, with masks alone, a
// query that itself becomes the main one. Masks and locations given together must both match.
SearchTask::Step SearchTask::buildLocationQuery()
{
    try {
        BooleanQuery *loc = locationQuery(locations_);
        Query *restriction = loc;
        const bool restricted = loc->getClauseCount() > 0;
        if (maskFilter_.hasMasks() && maskFilter_.maskQuery()) {
            auto *both = new BooleanQuery();
            both->add(queryutil::copyQuery(maskFilter_.maskQuery()), true, true, false);
            if (restricted)
                both->add(loc, true, true, false);
            else
                delete loc;
            restriction = both;
        } else if (!restricted) {
            // An empty boolean query matches nothing; without locations nothing is restricted.
            delete loc;
            restriction = nullptr;
        }
        locationQuery_ = restriction;
        if (maskFilter_.hasMasks() && maskFilter_.remainingText().isEmpty()) {
            // With nothing to restrict, each document becomes a hit; emitHit() still tests the
            // masks.
            if (!locationQuery_)
                locationQuery_ = new MatchAllDocsQuery();
            return Step::Ok;
        }
        if (locationQuery_)
            locationFilter_ = new QueryFilter(locationQuery_);
    } catch (...) {
        freeLocation();
        return Step::Failed;
    }
    return Step::Ok;
}

// Collects the numbers of the documents whose content matches, under the same filter as the main
// query. The stop request is looked at only after the search, and then the set is emptied; a
// resume without hits builds it anew.
SearchTask::Step SearchTask::runBodyQuery()
{
    if (!searcher_)
        return Step::Failed;
    try {
        Query *body = query_->bodyQuery();
        if (body && !queryutil::matchesNothing(body))
            searcher_->_search(body, locationFilter_, &bodyHits_);
    } catch (...) {
        return Step::Failed;
    }
    if (stopRequest_) {
        bodyHits_.clear();
        return Step::Stopped;
    }
    return Step::Ok;
}

SearchTask::Step SearchTask::runMainQuery()
{
    // End, not Failed: a query that can match nothing finishes as a search without results.
    if (maskFilter_.matchesNothing())
        return Step::End;
    try {
        Query *q = nullptr;
        if (!maskFilter_.hasMasks() || !maskFilter_.remainingText().isEmpty()) {
            q = query_->rewrittenQuery();
            if (!q || queryutil::matchesNothing(q))
                return Step::End;
            hits_ = searcher_->search(q, locationFilter_);
        } else {
            q = locationQuery_;
            hits_ = searcher_->search(q);
        }
        runQuery_ = q;
        hitFields_ = std::make_unique<HitFieldSelector>(bodyFields_, maskFilter_.hasMasks());
        highlighter_ = std::make_unique<SnippetHighlighter>(q);
        snippets_.setHighlighter(highlighter_.get());
        hitIndex_ = 0;
        releaseLift();
    } catch (...) {
        return Step::Failed;
    }
    return Step::Ok;
}

// n is the place in the hit list, not a document number. False fails the whole run, so a hit the
// masks reject returns true and is just passed over.
bool SearchTask::emitHit(int n)
{
    try {
        // Read for this hit alone: the hit list's own cache would keep the last 200
        // documents whole, every stored text in them four bytes a character.
        lucene::document::Document doc;
        if (!reader_->document(hits_->id(n), doc, hitFields_.get()))
            return false;
        const bool masks = maskFilter_.hasMasks();
        if (masks && !maskFilter_.matches(&doc))
            return true;
        vfs::VFSLoc loc;
        loc.setText(LuceneModule::storedText(doc, L"loc"));

        CommonSearchResult result;
        result.mimeType = LuceneModule::storedText(doc, L"mimetype");
        bool ok = false;
        const qint64 size = LuceneModule::storedText(doc, L"size").toLongLong(&ok);
        result.size = ok ? size : 0;
        const QString mtime = LuceneModule::storedText(doc, L"mtime");
        // Cut to whole seconds: 1234567 becomes 1234000.
        result.modifiedMs = mtime.isEmpty() ? 0 : LuceneModule::timeFromText(mtime) / 1000 * 1000;
        result.snippet = snippets_.snippetOf(&doc, bodyFields_, caseSensitive_);
        result.fromIndex = true;
        // With masks a hit is path only when no text was left to search; without them, when the
        // body query did not find the document.
        result.pathOnly = masks ? maskFilter_.remainingText().isEmpty() : !bodyHits_.contains(hits_->id(n));
        const float best = hits_->score(0);
        // A percentage of the best hit, the first in the list: a score of 0.2 with a best of 0.8
        // gives 25. A best score of zero gives 0 instead of a division.
        result.relevance = best > 0 ? double(hits_->score(n)) * 100.0 / double(best) : 0.0;

        MailSearchResult mail;
        mail.from = LuceneModule::storedText(doc, L"From");
        mail.to = LuceneModule::storedText(doc, L"To");
        mail.subject = LuceneModule::storedText(doc, L"Subject");
        mail.attachmentName = LuceneModule::storedText(doc, L"Name");

        emit searchResult(loc, result, mail);
        // From the 501st result of a run on, each is followed by a short sleep that leaves the
        // receiver time to catch up.
        if (++runCount_ > 500)
            msleep(10);
    } catch (...) {
        return false;
    }
    return true;
}

void SearchTask::tryRun()
{
    // Every run ends with exactly one of searchFinished, searchFailed or searchTerminated.
    Step step = Step::Ok;
    // A new search starts from nothing. So does a resumed one that was paused before the main
    // query had produced hits; otherwise a resume goes straight to the loop below.
    if (state() == Running || !hits_) {
        reset();
        step = openSearchers();
        if (step == Step::Ok)
            step = stopRequest_ ? Step::Stopped : prepareQuery();
        if (step == Step::Ok)
            step = stopRequest_ ? Step::Stopped : buildLocationQuery();
        if (step == Step::Ok) {
            emit queryPrepared();
            if (!maskFilter_.hasMasks())
                step = runBodyQuery();
        }
        if (step == Step::Ok)
            step = runMainQuery();
    }
    if (step == Step::Ok && hits_) {
        runCount_ = 0;
        // The request is tested between hits and the index moves on only after a hit was handled,
        // so a resume neither repeats nor loses one. Reaching maxResultsPerRun ends the search as
        // a normal finish.
        while (hitIndex_ < int(hits_->length()) && runCount_ < maxResultsPerRun && !stopRequest_) {
            if (!emitHit(hitIndex_)) {
                step = Step::Failed;
                break;
            }
            ++hitIndex_;
        }
    }
    if (step == Step::Failed) {
        reset();
        setState(Idle);
        emit searchFailed();
        return;
    }
    // Also taken when the last hit had just been sent. The state is left to the caller of
    // stopThread(), which sets it after the wait.
    if (stopRequest_ || step == Step::Stopped) {
        // Hits and hit index stay for a resume.
        releaseLift();
        emit searchTerminated();
        return;
    }
    reset();
    setState(Idle);
    emit searchFinished();
}
