#pragma once
// The direct search: walks locations that no index covers, exactly as the indexing walk
// does, and tests every document it builds on the spot against the query's words
// instead of adding it to an index. A matching document gives the same pair of records
// the index search emits, so the engine front handles both kinds of hit alike.
//
// Matching compares the document's tokens with the query's words and wildcard terms:
// any word of the query makes a hit whatever the operators between the words, except
// that words under NOT are no query words, and a document holding one is not reported.
// The prepared query only scores and cuts the snippet.

#include "core/indexreport.h"
#include "core/vfsloc.h"
#include "indexing/walkingtask.h"
#include "search/filemaskfilter.h"
#include "search/qkxsearchresult.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class KXAnalyzer;
class SearchQuery;
class SnippetHighlighter;

class DirectSearchTask : public WalkingTask
{
    Q_OBJECT
public:
    // The provider set of the direct search.
    static constexpr int kTaskKey = 4;
    // Pause before every node, so that the walk does not load the machine.
    static constexpr int kNodePauseMs = 20;

    // query: not owned; kept for the task's whole life.
    explicit DirectSearchTask(SearchQuery *query, QObject *parent = nullptr);
    ~DirectSearchTask() override;

    int addDocument(lucene::document::Document *doc) override;

    // Adds the tokens of text to tokens and the tokens that are query words or match a
    // wildcard term to hits (each token at most once); true when both are above 0.
    // prohibited (may be null) becomes true when the text holds a word under NOT.
    bool countHits(const QString &text, int *hits, int *tokens, bool *prohibited = nullptr) const;
    // The best fragment of text with the query's terms marked; empty without a query.
    SearchSnippet makeSnippet(const QString &text) const;
    // log2(1 + hits / tokens) in percent; at least 0.01.
    static double relevanceOf(int hits, int tokens);

    // What the current search compares with (for the owner and tests).
    QString queryText() const { return queryText_; }
    QStringList queryTerms() const { return queryTerms_; }
    QStringList parserTerms() const { return parserTerms_; }

signals:
    void directSearchResult(const vfs::VFSLoc &loc, const CommonSearchResult &result,
                            const MailSearchResult &mail);
    void directSearchResultLocation(const vfs::VFSLoc &loc, const QString &mimeType);
    void setDirectSearchLoc(const QString &path);
    void directSearchStarted();
    void directSearchPaused();
    void directSearchResumed();
    void directSearchFinished(WalkFinishStatus status);
    void beginWithAsterix();
    // Before the failed end when the parser refused the text: why, in plain words.
    void searchRefused(const QString &reason);

public slots:
    // skip: locations left out of the walk; unused: not read; recursive: whether the
    // children of containers (archives, mail stores) are walked.
    void startDirectSearch(const QList<vfs::VFSLoc> &locations, const QList<vfs::VFSLoc> &skip,
                           const QString &text, bool unused, bool recursive, bool caseSensitive);
    void stopDirectSearch();
    void pauseDirectSearch();
    void resumeDirectSearch();

public:
    // Asks the walker thread to run at the idle class (or back at the normal one) from its
    // next node on. Only this task's own thread slows down: a niced thread cannot come back
    // without privileges, so shared workers are never touched.
    void setSlowedDown(bool slow);

protected:
    void startPass() override;
    bool isUnchanged(WalkLink *link) override;
    void throttle(WalkLink *link, int kind) override;
    void preNode(WalkLink *) override {}
    void postNode(WalkLink *) override {}
    // The direct search keeps no journal.
    void writeIndexingLoc(const QString &) override {}
    void writeStartIndexing(const cmnt::IndexId &) override {}
    void writeStopIndexing(const ProgressNodeInfo &) override {}
    void writeFinishIndexing(const ProgressNodeInfo &) override {}

private:
    // Ends the walk before its first location with the status.
    void endPass(WalkFinishStatus status);
    void prepareQuery();
    // Sorts the words and wildcard terms of queryText_ into those under NOT and the rest.
    void collectTerms();
    // Calls fn with the text of every token of text as the analyzer gives it.
    void forEachToken(const QString &text, const std::function<void(const QString &)> &fn) const;
    QString comparable(const QString &token) const;
    // Walker thread: moves itself to the class setSlowedDown() asked for.
    void followPace();

    SearchQuery *query_;
    FileMaskFilter masks_;
    std::unique_ptr<KXAnalyzer> analyzer_;
    QString queryText_;
    QStringList queryTerms_;
    QStringList parserTerms_;
    bool caseSensitive_ = false;
    // Built on the walker thread at the start of the walk; replaced at every start.
    std::unique_ptr<SnippetHighlighter> highlighter_;
    // Lookups of the walker thread, made from the lists above (lower case unless the
    // search is case-sensitive).
    QSet<QString> termSet_;
    QStringList patterns_;
    // Words and phrases under NOT; a document holding one is not reported.
    QList<QStringList> prohibitedWords_;
    QStringList prohibitedPatterns_;
    std::atomic<bool> slow_{false};
    // The walker thread's class as it last set it; walker thread only.
    bool threadSlow_ = false;
};
