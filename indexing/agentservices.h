#pragma once
// What the indexing control thread asks of the agent application. The agent program
// implements it; tests hand in their own.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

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

// The agent's frequent free-space check off its main thread: a dead network mount can
// hold statvfs for minutes. One check runs at a time, on a worker of its own; a request
// while one is outstanding is dropped, never queued behind it, and the last answer
// stands meanwhile. The answer comes back to the owner's thread queued.
class FreeSpaceCheck : public QObject
{
    Q_OBJECT
public:
    explicit FreeSpaceCheck(QObject *parent = nullptr);
    // Never waits for an outstanding check: it ends on its own and answers nobody.
    ~FreeSpaceCheck() override;

    // Starts a check of the paths over the volumes with the process's free-space source,
    // unless one is outstanding; false then.
    bool request(quint64 required, const QStringList &paths, const QList<plat::Volume> &volumes);
    bool isBusy() const { return m_busy; }
    // The answer of the last check that ended; true before the first.
    bool lastAnswer() const { return m_last; }

signals:
    void answered(bool enough);

private:
    bool m_busy = false;
    bool m_last = true;
};

