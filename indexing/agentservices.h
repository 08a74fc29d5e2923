#pragma once
// What the indexing control thread asks of the agent application. The agent program
// implements it; tests hand in their own.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace plat {
struct Volume;
}

class AgentServices
{
public:
    virtual ~AgentServices() = default;
    // Whether every drive that holds a working index has required bytes free besides
    // its reserve.
    virtual bool hasFreeDiskSpace(quint64 required);
};

// The reserve a path keeps free: 300 MiB on the root file system, 50 MiB on another
// fixed or removable volume, 10 MiB anywhere else. Each path's reserve is its own, so
// the order of the indexes never changes the verdict.
quint64 diskReserveOf(const QString &path, const QList<plat::Volume> &volumes);

// The bytes free to the caller on the volume of path, or of its nearest existing parent
// (an index folder may not exist yet); false when they cannot be read.
using FreeSpaceSource = std::function<bool(const QString &path, quint64 *available)>;
bool statvfsFreeSpace(const QString &path, quint64 *available);

// Whether every path has required bytes plus its reserve free. A path whose free space
// cannot be read is not judged.
bool hasFreeDiskSpace(quint64 required, const QStringList &paths, const QList<plat::Volume> &volumes,
                      const FreeSpaceSource &freeSpace);

// The same over the storage paths of the working indexes, the mounted volumes and the
// process's free-space source.
bool hasFreeDiskSpace(quint64 required);
// The same with a volume list the caller keeps (the agent's frequent check reads no
// mount table).
bool hasFreeDiskSpace(quint64 required, const QList<plat::Volume> &volumes);
// Replaces the process's free-space source (tests); an empty one restores statvfs.
void setFreeSpaceSource(const FreeSpaceSource &source);
