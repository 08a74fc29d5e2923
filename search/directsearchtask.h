#pragma once
// The direct search: walks locations that no index covers, exactly as the indexing walk
// does, and tests every document it builds on the spot against the query's words
// instead of adding it to an index. A matching document gives the same pair of records
// the index search emits, so the engine front handles both kinds of hit alike.

#include "core/vfsloc.h"
#include "indexing/indexreport.h"
#include "indexing/walkingtask.h"
#include "search/qkxsearchresult.h"

#include <QList>
#include <QString>

class SearchQuery;

class DirectSearchTask : public WalkingTask
{
    Q_OBJECT
public:
    // The provider set of the direct search.
    static constexpr int kTaskKey = 4;

    // query: not owned; kept for the task's whole life.
    explicit DirectSearchTask(SearchQuery *query, QObject *parent = nullptr);
    ~DirectSearchTask() override;

    int addDocument(lucene::document::Document *doc) override;

signals:
    void directSearchResult(const vfs::VFSLoc &loc, const CommonSearchResult &result, const MailSearchResult &mail);
    void directSearchResultLocation(const vfs::VFSLoc &loc, const QString &mimeType);
    void setDirectSearchLoc(const QString &path);
    void directSearchStarted();
    void directSearchPaused();
    void directSearchResumed();
    void directSearchFinished(WalkFinishStatus status);
    void beginWithAsterix();

public slots:
    // skip: locations left out of the walk; unused: not read; recursive: whether the
    // children of containers (archives, mail stores) are walked.
    void startDirectSearch(const QList<vfs::VFSLoc> &locations, const QList<vfs::VFSLoc> &skip, const QString &text,
                           bool unused, bool recursive, bool caseSensitive);
    void stopDirectSearch();
    void pauseDirectSearch();
    void resumeDirectSearch();

protected:
    bool isUnchanged(WalkLink *link) override;
    void throttle(WalkLink *link, int kind) override;

private:
    SearchQuery *query_;
};
