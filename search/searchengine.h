#pragma once
// The search program's front over its two search threads. The GUI starts and stops
// searches here and follows the "signal_" signals; it never talks to the threads. Hits
// of both tasks become QKXSearchEngineResult values, a location already held is
// dropped, and every result is filed into one result set chosen by its MIME type.
// Everything here runs on the GUI thread; the tasks report through queued signals.

#include "core/indexreport.h"
#include "core/vfsloc.h"
#include "search/qkxsearchresult.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class CoreComponents;

// One bucket of results: a result belongs here when its MIME type contains one of the
// set's MIME strings.
class SearchResultSet
{
public:
    QList<QKXSearchEngineResult> results;
    QStringList mimeStrings; // lower case
    bool enabled = true;

    // Adds the lower-cased text unless the set holds it already; true when added.
    bool addMimeType(const QString &text);
    bool takes(const QString &mimeType) const;
};

// The engine's callback interface; its signals reach the engine queued.
class SearchCb : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void failed(const vfs::VFSLoc &location, int code);
    void aborted();
    void done();

signals:
    void search_item(const QKXSearchEngineResult &result);
    void search_failed(const QString &text, int code);
    void search_aborted();
    void search_done();
};

class QKXSearchEngine : public QObject
{
    Q_OBJECT
public:
    // Takes the two tasks of components, which must outlive the engine.
    explicit QKXSearchEngine(CoreComponents *components, QObject *parent = nullptr);
    ~QKXSearchEngine() override;

    // searchMetadata: also search the summary fields. similarity: of fuzzy terms.
    void startSearch(bool direct, bool inResults, const QList<vfs::VFSLoc> &locations, const QString &text,
                     bool searchMetadata, bool fuzzy, double similarity, bool caseSensitive);
    void stopSearch();
    // Asks the direct task to stop, never waiting for its thread; its end comes as usual.
    void stopDirectSearch();
    bool isSearching() const;
    // The engine objects the preview and the data cloud reach through the engine.
    CoreComponents *components() const { return components_; }
    bool isDirectSearch() const { return direct_; }
    bool isInResults() const { return inResults_; }
    // The locations the current search runs over.
    QList<vfs::VFSLoc> searchLocations() const { return searchLocations_; }
    // The text of the current (or last) search as it was given to startSearch.
    QString queryText() const { return queryText_; }

    // Empties every set and both lists.
    void clear();
    // The shown results, or all of them.
    QList<QKXSearchEngineResult> results(bool shownOnly) const;
    // Null outside 0 to resultSetCount() - 1. Set 0 takes what no other set takes.
    SearchResultSet *resultSet(int index) const;
    int resultSetCount() const { return sets_.size(); }
    // A new enabled set without MIME strings; its index.
    int addResultSet();

    // System times in 100 ns units since 1601-01-01 UTC.
    qint64 startTime() const { return startTime_; }
    qint64 firstResultTime() const { return firstResultTime_; }
    qint64 endTime() const { return endTime_; }
    static qint64 currentSystemTime();

    SearchCb *callback() const { return callback_; }
    // Why the query parser refused the last search's text, in plain words; empty when it
    // did not.
    const QString &refusal() const { return refusal_; }

signals:
    // row in all results, row in the shown results or -1, index of the set
    void signal_resultsetchanged(int row, int shownRow, int set);
    void signal_resultsetchanged2(const vfs::VFSLoc &location);
    void signal_allresultsetchanged();
    void signal_searchstarted();
    void signal_queryprepared();
    void signal_searchpaused();
    void signal_searchresumed();
    void signal_searchdone(bool failed, const QString &text, int code);
    void signal_searchaborted();
    // Emitted through the engine by the home panel when it starts a new query.
    void signal_newsearch();

public slots:
    void search_item(const QKXSearchEngineResult &result);
    void search_failed(const QString &text, int code);
    void search_failed();
    void search_refused(const QString &reason);
    void search_aborted();
    void search_done();
    void searchFinished(WalkFinishStatus status);
    void searchResult(const vfs::VFSLoc &location, const CommonSearchResult &result,
                      const MailSearchResult &mail);

private:
    // What each task of the current search still owes: its one ending.
    enum Part { IndexPart = 1, DirectPart = 2, AllParts = IndexPart | DirectPart };
    enum class Outcome { Done, Failed, Aborted };

    void setRunning(bool running);
    void clearResults();
    void addResult(const QKXSearchEngineResult &result);
    // The parts the sender of the running slot stands for.
    int partsOf(QObject *source) const;
    // One ending of the given parts; the search ends once no part is owed.
    void endParts(int parts, Outcome outcome, const QString &text = QString(), int code = 0);

    SearchResultSet *set0_;
    QList<SearchResultSet *> sets_;
    QList<QKXSearchEngineResult> all_;
    QList<QKXSearchEngineResult> shown_;
    QMap<QString, int> locationIndex_; // location key -> row in all_
    QList<vfs::VFSLoc> searchLocations_;
    QString queryText_;
    CoreComponents *components_;
    SearchCb *callback_;
    bool direct_ = false;
    bool inResults_ = false;
    bool running_ = false;
    mutable QMutex mutex_;
    qint64 startTime_ = 0;
    qint64 firstResultTime_ = 0;
    qint64 endTime_ = 0;
    bool firstResultSeen_ = false;

    int owed_ = 0;
    Outcome outcome_ = Outcome::Done;
    QString failText_;
    QString refusal_;
    int failCode_ = 0;
};
