/*
 * Decides whether the volumes that hold index storage have enough room left. The shorter overloads
 * of hasFreeDiskSpace gather paths, volumes and the measuring function for the longest one, which
 * tests each path against the required bytes plus its reserve; FreeSpaceCheck runs that one on a
 * worker thread. The measuring function is shared by the process and copied under g_sourceMutex,
 * so the lock is not held during a slow measurement.
 */
#include "indexing/agentservices.h"

#include "indexing/indexpool.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <mutex>
#include <sys/statvfs.h>

bool AgentServices::hasFreeDiskSpace(quint64 required)
{
    return ::hasFreeDiskSpace(required);
}

namespace {

constexpr quint64 kBaseReserve = 10485760;
constexpr quint64 kSystemReserve = 314572800;
constexpr quint64 kFixedReserve = 52428800;

// The volume a path lies on: the one with the longest mount root above it.
const plat::Volume *volumeOf(const QList<plat::Volume> &volumes, const QString &path)
{
    const plat::Volume *best = nullptr;
    for (const plat::Volume &v : volumes) {
        // The slash limits matches to whole folder names: with roots "/" and "/mnt/a", the path
        // "/mnt/a/x" gets "/mnt/a", but "/mnt/ab" gets "/".
        const QString root = v.root.endsWith(QLatin1Char('/')) ? v.root : v.root + QLatin1Char('/');
        if ((path == v.root || path.startsWith(root)) && (!best || v.root.size() > best->root.size()))
            best = &v;
    }
    return best;
}

std::mutex g_sourceMutex;
FreeSpaceSource g_source;

} // namespace

quint64 diskReserveOf(const QString &path, const QList<plat::Volume> &volumes)
{
    if (const plat::Volume *volume = volumeOf(volumes, path)) {
        // Tested before the kind, since the root volume may be a fixed one too and must get the
        // larger reserve.
        if (volume->root == QLatin1String("/"))
            return kSystemReserve;
        if (volume->kind == plat::VolumeKind::Fixed || volume->kind == plat::VolumeKind::Removable)
            return kFixedReserve;
    }
    return kBaseReserve;
}

bool statvfsFreeSpace(const QString &path, quint64 *available)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    QString probe = QDir::cleanPath(path);
    // Climbs to the nearest existing parent: for /data/idx/new with only /data present, /data is
    // measured.
    while (!QFileInfo::exists(probe) && probe != QLatin1String("/"))
        probe = QFileInfo(probe).path();
    struct statvfs st;
    if (::statvfs(QFile::encodeName(probe).constData(), &st) != 0)
        return false;
    *available = quint64(st.f_bavail) * quint64(st.f_frsize);
    return true;
}

bool hasFreeDiskSpace(quint64 required, const QStringList &paths, const QList<plat::Volume> &volumes,
                      const FreeSpaceSource &freeSpace)
{
    for (const QString &path : paths) {
        quint64 available = 0;
        if (!freeSpace(path, &available))
            continue;
        // For 104857600 required bytes on a fixed volume other than the root, 157286400 must be
        // available; exactly that many pass.
        if (available < required + diskReserveOf(path, volumes))
            return false;
    }
    return true;
}

bool hasFreeDiskSpace(quint64 required, const QList<plat::Volume> &volumes)
{
    const QStringList paths = IndexPool::instance()->storagePaths();
    if (paths.isEmpty())
        return true;
    FreeSpaceSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_source;
    }
    return hasFreeDiskSpace(required, paths, volumes, source ? source : statvfsFreeSpace);
}

bool hasFreeDiskSpace(quint64 required)
{
    // Returns before listVolumes, so the volumes are not listed when there is nothing to judge.
    if (IndexPool::instance()->storagePaths().isEmpty())
        return true;
    return hasFreeDiskSpace(required, plat::listVolumes());
}

void setFreeSpaceSource(const FreeSpaceSource &source)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = source;
}

FreeSpaceCheck::FreeSpaceCheck(QObject *parent) : QObject(parent) {}

FreeSpaceCheck::~FreeSpaceCheck() = default;

bool FreeSpaceCheck::request(quint64 required, const QStringList &paths, const QList<plat::Volume> &volumes)
{
    // m_busy has no lock: it is set here and cleared in this object's thread, so request must be
    // called from that thread.
    if (m_busy)
        return false;
    FreeSpaceSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_source;
    }
    if (!source)
        source = statvfsFreeSpace;
    m_busy = true;
    // Shared by the worker and the answer, so it stays valid if this object is destroyed while the
    // check runs.
    auto enough = std::make_shared<bool>(true);
    QThread *worker = QThread::create([=] { *enough = hasFreeDiskSpace(required, paths, volumes, source); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Queued from the worker after its last write; gone with this object.
    connect(worker, &QThread::finished, this, [this, enough] {
        // Cleared before the signal, so a slot of answered can make the next request directly.
        m_busy = false;
        m_last = *enough;
        emit answered(m_last);
    });
    worker->start();
    return true;
}
