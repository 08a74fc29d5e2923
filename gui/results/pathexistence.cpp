#include "gui/results/pathexistence.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <sys/stat.h>

#include <algorithm>

namespace {

// A check in hand this long no longer holds the paths behind it.
constexpr int kStuckMs = 1000;
// Workers left in stuck checks at most; then the paths that remain are not asked.
constexpr int kMaxLeft = 4;

QMutex g_probeLock;

std::function<bool(const QString &)> &probeOverride()
{
    static std::function<bool(const QString &)> probe;
    return probe;
}

bool exists(const QString &path)
{
    std::function<bool(const QString &)> probe;
    {
        QMutexLocker lock(&g_probeLock);
        probe = probeOverride();
    }
    if (probe)
        return probe(path);
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

// The queue of one worker; every field is guarded by lock.
struct PathExistence::Lane
{
    QMutex lock;
    QWaitCondition work;
    QStringList queue;
    QString current;
    QElapsedTimer since;
    bool closing = false;        // the worker ends once idle or done with its check
    PathExistence *owner = nullptr; // null once the owner let the lane go
};

PathExistence::PathExistence(QObject *parent) : QObject(parent)
{
    m_watch.setInterval(kStuckMs / 2);
    connect(&m_watch, &QTimer::timeout, this, &PathExistence::watchLane);
}

PathExistence::~PathExistence()
{
    QList<std::shared_ptr<Lane>> lanes;
    if (m_lane)
        lanes << m_lane;
    for (const std::weak_ptr<Lane> &left : qAsConst(m_left)) {
        if (std::shared_ptr<Lane> lane = left.lock())
            lanes << lane;
    }
    for (const std::shared_ptr<Lane> &lane : qAsConst(lanes)) {
        QMutexLocker lock(&lane->lock);
        lane->owner = nullptr;
        lane->closing = true;
        lane->queue.clear();
        lane->work.wakeAll();
    }
}

int PathExistence::leftWorkers() const
{
    int n = 0;
    for (const std::weak_ptr<Lane> &left : m_left)
        n += left.expired() ? 0 : 1;
    return n;
}

void PathExistence::setProbe(std::function<bool(const QString &)> probe)
{
    QMutexLocker lock(&g_probeLock);
    probeOverride() = std::move(probe);
}

void PathExistence::startLane()
{
    auto lane = std::make_shared<Lane>();
    lane->owner = this;
    QThread *worker = QThread::create([lane] {
        QMutexLocker lock(&lane->lock);
        for (;;) {
            while (lane->queue.isEmpty() && !lane->closing)
                lane->work.wait(&lane->lock);
            if (lane->closing)
                return;
            const QString path = lane->queue.takeFirst();
            lane->current = path;
            lane->since.start();
            lock.unlock();
            const bool found = exists(path);
            lock.relock();
            lane->current.clear();
            // Posted under the lock: the owner cannot go in between.
            if (PathExistence *owner = lane->owner)
                QMetaObject::invokeMethod(
                    owner, [owner, path, found] { owner->answer(path, found); }, Qt::QueuedConnection);
        }
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    m_lane = lane;
    worker->start();
}

void PathExistence::ask(const QString &path)
{
    if (path.isEmpty() || m_pending.contains(path) || leftWorkers() >= kMaxLeft)
        return;
    if (!m_lane)
        startLane();
    m_pending.insert(path);
    QMutexLocker lock(&m_lane->lock);
    m_lane->queue.append(path);
    m_lane->work.wakeAll();
    if (!m_watch.isActive())
        m_watch.start();
}

void PathExistence::watchLane()
{
    if (!m_lane)
        return;
    QStringList rest;
    {
        QMutexLocker lock(&m_lane->lock);
        if (m_lane->current.isEmpty()) {
            if (m_lane->queue.isEmpty())
                m_watch.stop();
            return;
        }
        if (m_lane->since.elapsed() < kStuckMs)
            return;
        // Stuck: the worker ends after its check, whose answer still counts; till then
        // the path stays pending and is not asked again.
        rest = m_lane->queue;
        m_lane->queue.clear();
        m_lane->closing = true;
    }
    m_left.erase(std::remove_if(m_left.begin(), m_left.end(), [](const std::weak_ptr<Lane> &l) { return l.expired(); }),
                 m_left.end());
    m_left << m_lane;
    m_lane.reset();
    if (m_left.size() >= kMaxLeft) {
        for (const QString &p : rest)
            m_pending.remove(p);
        m_watch.stop();
        return;
    }
    startLane();
    QMutexLocker lock(&m_lane->lock);
    m_lane->queue = rest;
    m_lane->work.wakeAll();
}

void PathExistence::answer(const QString &path, bool exists)
{
    m_pending.remove(path);
    emit checked(path, exists);
}
