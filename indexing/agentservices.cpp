#include "indexing/agentservices.h"

#include "indexing/indexpool.h"
#include "platform/volumes.h"

#include <QFile>

#include <sys/statvfs.h>

bool AgentServices::hasFreeDiskSpace(quint64 required)
{
    return ::hasFreeDiskSpace(required);
}

namespace {

// The volume a path lies on: the one with the longest mount root above it.
const plat::Volume *volumeOf(const QList<plat::Volume> &volumes, const QString &path)
{
    const plat::Volume *best = nullptr;
    for (const plat::Volume &v : volumes) {
        const QString root = v.root.endsWith(QLatin1Char('/')) ? v.root : v.root + QLatin1Char('/');
        if ((path == v.root || path.startsWith(root)) && (!best || v.root.size() > best->root.size()))
            best = &v;
    }
    return best;
}

} // namespace

bool hasFreeDiskSpace(quint64 required)
{
    const QStringList paths = IndexPool::instance()->storagePaths();
    if (paths.isEmpty())
        return true;
    const QList<plat::Volume> volumes = plat::listVolumes();
    quint64 reserve = 10485760;
    for (const QString &path : paths) {
        if (const plat::Volume *volume = volumeOf(volumes, path)) {
            if (volume->root == QLatin1String("/"))
                reserve = 314572800;
            else if (volume->kind == plat::VolumeKind::Fixed || volume->kind == plat::VolumeKind::Removable)
                reserve = 52428800;
        }
        struct statvfs st;
        if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        const quint64 available = quint64(st.f_bavail) * quint64(st.f_frsize);
        if (available < required + reserve)
            return false;
    }
    return true;
}
