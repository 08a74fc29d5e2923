#pragma once
// One change below a watched folder, as the folder watchers report it and the drive
// and folder watcher hands it on, with the indexes and locations it concerns.

#include "core/commontypes.h"
#include "core/cptr.h"
#include "core/vfsloc.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace fnotif {

// One watched location of one index; changed is set when a change matches it.
struct ProtocolEntry
{
    cmnt::IndexId index;
    vfs::VFSLoc watched;
    vfs::VFSLoc changed;

    // Same index and same watched location (by segment hashes).
    bool operator==(const ProtocolEntry &o) const
    {
        return index == o.index && watched.compareHashed(o.watched) == 0;
    }
};

struct NotifyInfo
{
    enum Action : qint32 { None = 0, Added = 1, Removed = 2, Modified = 3, Renamed = 4 };
    enum Kind : quint32 { Unknown = 0, File = 1, Folder = 2 };

    qint32 action = None;
    quint32 kind = Unknown;
    QString path;    // "/" separators; a folder's path ends with "/"; a rename's new path
    QString oldPath; // a rename's previous path
    QList<ProtocolEntry> entries;
};

using NotifyInfoCPtr = CPtr<NotifyInfo>;

// Registers "fnotif::NotifyInfo" and "fnotif::NotifyInfoCPtr" (and their short names).
bool registerNotifyTypes();

} // namespace fnotif

Q_DECLARE_METATYPE(fnotif::NotifyInfo)
Q_DECLARE_METATYPE(fnotif::NotifyInfoCPtr)

namespace {
[[maybe_unused]] const bool kNotifyTypes = fnotif::registerNotifyTypes();
}
