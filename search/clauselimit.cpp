/*
 * Counts lifts under a mutex, so that the first one raises CLucene's process-wide clause limit and
 * the last release restores it.
 */
#include "search/clauselimit.h"

#include <QMutex>
#include <QMutexLocker>

#include <CLucene.h>

#include <cstdint>

namespace {
QMutex limitMutex;
int liftCount = 0;
} // namespace

void ClauseLimit::lift()
{
    QMutexLocker lock(&limitMutex);
    if (liftCount++ == 0)
        lucene::search::BooleanQuery::setMaxClauseCount(UINT32_MAX);
}

void ClauseLimit::release()
{
    QMutexLocker lock(&limitMutex);
    // Keeps the count from going negative, which would stop the next lift from working.
    if (liftCount == 0)
        return;
    if (--liftCount == 0)
        lucene::search::BooleanQuery::setMaxClauseCount(defaultLimit);
}

int ClauseLimit::holders()
{
    QMutexLocker lock(&limitMutex);
    return liftCount;
}
