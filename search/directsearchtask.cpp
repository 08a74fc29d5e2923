#include "search/directsearchtask.h"

#include <CLucene.h>

DirectSearchTask::DirectSearchTask(SearchQuery *query, QObject *parent)
    : WalkingTask(kTaskKey, parent), query_(query)
{
    connect(this, &WalkingTask::walkingStarted, this, &DirectSearchTask::directSearchStarted, Qt::DirectConnection);
    connect(this, &WalkingTask::walkingPaused, this, &DirectSearchTask::directSearchPaused, Qt::DirectConnection);
    connect(this, &WalkingTask::walkingResumed, this, &DirectSearchTask::directSearchResumed, Qt::DirectConnection);
    connect(
        this, &WalkingTask::walkingFinished, this,
        [this](WalkFinishStatus status, const QString &) { emit directSearchFinished(status); }, Qt::DirectConnection);
}

DirectSearchTask::~DirectSearchTask()
{
    stopWalking();
    wait();
}

int DirectSearchTask::addDocument(lucene::document::Document *doc)
{
    if (!doc)
        return 1;
    delete doc;
    return 0;
}

void DirectSearchTask::startDirectSearch(const QList<vfs::VFSLoc> &locations, const QList<vfs::VFSLoc> &,
                                         const QString &, bool, bool recursive, bool)
{
    clearLocations();
    addLocations(locations);
    setRecursive(recursive);
    startWalking();
    emit directSearchStarted();
}

void DirectSearchTask::stopDirectSearch()
{
    stopWalking(QString());
}

void DirectSearchTask::pauseDirectSearch()
{
    pauseWalking();
}

void DirectSearchTask::resumeDirectSearch()
{
    resumeWalking();
}

bool DirectSearchTask::isUnchanged(WalkLink *)
{
    return false;
}

void DirectSearchTask::throttle(WalkLink *, int)
{
}
