#pragma once
// The index search: a worker thread that runs a query over the working indexes and
// emits one result per hit, best first, at most 1000 per run, with pause and resume
// between hits and a question to the user when a wildcard expands too far.

#include "core/threadexcept.h"
#include "core/vfsloc.h"
#include "search/filemaskfilter.h"
#include "search/qkxsearchresult.h"
#include "search/snippetmaker.h"

#include <CLucene.h>
#include <CLucene/document/FieldSelector.h>

#include <QList>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <set>
#include <string>

class SearchQuery;

// The stored fields a hit's record is made of, loaded alone: a document's other fields
// (the text's copy of the other case, the location keys, the path) are never read.
class HitFieldSelector : public lucene::document::FieldSelector
{
public:
    // bodyFields: the snippet's candidates; masks: the file name fields as well.
    HitFieldSelector(const QStringList &bodyFields, bool masks);
    FieldSelectorResult accept(const TCHAR *fieldName) const override;

private:
    std::set<std::wstring, std::less<>> names_;
};

// Records the documents a query matched.
class BodyHitCollector : public lucene::search::HitCollector
{
public:
    void collect(const int32_t doc, const float_t score) override;
    bool contains(int32_t doc) const { return docs_.contains(doc); }
    void clear() { docs_.clear(); }

private:
    QSet<int32_t> docs_;
};

class SearchTask : public trdexcept::ThreadExcept
{
    Q_OBJECT
public:
    enum State : int { Idle = 0, Running = 1, Paused = 2, Resumed = 3 };
    // Results of one run at most; a resumed run may give as many again.
    static constexpr int maxResultsPerRun = 1000;

    // query: not owned, may be null (every start then fails).
    SearchTask(SearchQuery *query, const QStringList &indexPaths, QObject *parent = nullptr);
    ~SearchTask() override;

    void setIndexPaths(const QStringList &paths);
    void startSearch(const QList<vfs::VFSLoc> &locations, const QString &text, bool skipMetadata, bool fuzzy,
                     double similarity, bool caseSensitive);
    void stop();
    // Asks a run to end and returns at once; stop() still gives it back and announces it.
    void requestStop();
    void pause();
    void resume();
    int state() const;
    bool stopRequested() const { return stopRequest_; }

    // The fields a query runs over, from the names an index holds.
    static QStringList bodyFields(const QStringList &names, bool skipMetadata, bool caseSensitive);
    static QStringList searchFields(const QStringList &names, bool skipMetadata, bool caseSensitive);
    // The query restricting hits to the locations; an empty boolean query for none.
    static lucene::search::BooleanQuery *locationQuery(const QList<vfs::VFSLoc> &locations);

public slots:
    void setProceed(bool proceed);

signals:
    void searchResult(const vfs::VFSLoc &loc, const CommonSearchResult &result, const MailSearchResult &mail);
    void searchFinished();
    void searchTerminated();
    void searchResumed();
    void searchPaused();
    void searchStarted();
    void searchStopped();
    void queryPrepared();
    void searchFailed();
    // Just before searchFailed when the parser refused the text: why, in plain words.
    void searchRefused(const QString &reason);
    void tooManyClauses(const QString &term);
    void beginWithAsterix();

protected:
    void tryRun() override;
    void threadStop(trdexcept::ThreadExcept *failed) override;

private:
    enum class Step { Ok, End, Failed, Stopped };
    // The text the query parser gets: the search text less its file masks.
    QString queryText() const;

    void reset();
    void setState(int state);
    // Stops the thread and waits for it; the caller holds the control mutex.
    void stopThread();
    Step openSearchers();
    Step prepareQuery();
    Step buildLocationQuery();
    Step runBodyQuery();
    Step runMainQuery();
    bool emitHit(int n);
    // Gives back the clause-limit lift this task holds, if any.
    void releaseLift();
    void freeLocation();
    void closeDirectories();

    bool answered_ = false;
    bool proceed_ = false;
    bool liftHeld_ = false;
    int state_ = Idle;
    std::atomic<bool> stopRequest_{false};
    mutable QMutex stateMutex_;
    QWaitCondition answer_;
    QMutex controlMutex_;

    SearchQuery *query_;
    QString text_;
    FileMaskFilter maskFilter_;
    lucene::search::Query *locationQuery_ = nullptr; // restriction, or the query itself for masks alone
    lucene::search::Query *runQuery_ = nullptr;      // not owned
    int runCount_ = 0;
    bool skipMetadata_ = true;
    bool fuzzy_ = false;
    double similarity_ = 0.0;
    bool caseSensitive_ = false;
    QList<vfs::VFSLoc> locations_;
    QStringList bodyFields_;

    lucene::search::Hits *hits_ = nullptr;
    std::unique_ptr<HitFieldSelector> hitFields_;
    int hitIndex_ = -1;
    std::unique_ptr<SnippetHighlighter> highlighter_;
    SnippetMaker snippets_;
    BodyHitCollector bodyHits_;
    lucene::search::Filter *locationFilter_ = nullptr;
    lucene::search::IndexSearcher *searcher_ = nullptr;
    lucene::index::MultiReader *reader_ = nullptr;
    QList<lucene::store::Directory *> directories_; // held for reader_'s index readers
    QStringList indexPaths_;
};
