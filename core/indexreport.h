#pragma once
// What the indexing reports: indexing states, how a walk ended, the progress record of
// a walk and the folder states of an index. The pipe carries them too, so everything
// here lives in this header.

#include "core/commontypes.h"
#include "core/cptr.h"
#include "core/metatypes.h"
#include "core/vfsloc.h"

#include <QDataStream>
#include <QList>
#include <QPair>

// The state objects' values; 32-bit on the pipe. The agent never produces 12.
enum class IndexState : qint32 {
    None = 0,
    Idle = 1,
    Active = 2,
    Indexing = 3,
    Stopped = 4,
    Resumed = 5,
    Paused = 6,
    Packing = 7,
    Aborted = 8,
    Completed = 9,
    Failed = 10,
    IndexCleared = 11,
    IndexChanged = 13,
    IndexReleased = 14,
    WaitingCompletion = 15,
    Disabled = 16,
};

// Whether a run is going on (paused and packing included): the agent's exit question, its
// tray and its progress window decide by it.
inline bool isRunState(IndexState s)
{
    return s == IndexState::Active || s == IndexState::Indexing || s == IndexState::Resumed ||
           s == IndexState::Paused || s == IndexState::Packing;
}

// How a walk ended.
enum class WalkFinishStatus : qint32 {
    Completed = 0,
    Stopped = 1,
    Aborted = 2,
    Failed = 3,
};

// The state a walk's end is announced with; any unknown status counts as a failure.
inline IndexState indexStateOf(WalkFinishStatus status)
{
    switch (status) {
    case WalkFinishStatus::Completed:
        return IndexState::Completed;
    case WalkFinishStatus::Stopped:
        return IndexState::Stopped;
    case WalkFinishStatus::Aborted:
        return IndexState::Aborted;
    default:
        return IndexState::Failed;
    }
}

inline QDataStream &operator<<(QDataStream &s, IndexState v)
{
    return s << qint32(v);
}
inline QDataStream &operator>>(QDataStream &s, IndexState &v)
{
    qint32 n = 0;
    s >> n;
    v = IndexState(n);
    return s;
}

// The progress record of one walk.
struct ProgressNodeInfo
{
    vfs::VFSLoc currentObject;     // the object the walk has started on
    vfs::VFSLoc lastIndexedObject; // the last object it finished
    qint64 processedSize = 0;      // bytes of the finished objects
    qint32 processedObjects = 0;
    qint32 skippedObjects = 0;
    cmnt::IndexId indexId;
};

using ProgressNodeInfoCPtr = CPtr<ProgressNodeInfo>;

namespace cmnt {

// The folder states of one index: (location, flag) pairs, the flag telling whether the
// folder itself (true) or only something below it (false) was indexed.
using FolderStateListType = QList<QPair<vfs::VFSLoc, bool>>;
using FolderStateListTypeCPtr = CPtr<FolderStateListType>;

// Stream form: a 32-bit count, then per pair the location's stream form and the flag
// as one byte.
inline void writeFolderStates(QDataStream &s, const FolderStateListType &list)
{
    s << quint32(list.size());
    for (const auto &pair : list) {
        s << pair.first;
        s << quint8(pair.second ? 1 : 0);
    }
}

// Reads into list (emptied first) the pairs that are complete, up to the count.
inline void readFolderStates(QDataStream &s, FolderStateListType &list)
{
    list.clear();
    quint32 count = 0;
    s >> count;
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok && !s.atEnd(); ++i) {
        vfs::VFSLoc loc;
        quint8 flag = 0;
        s >> loc;
        s >> flag;
        if (s.status() != QDataStream::Ok)
            break;
        list.append(qMakePair(loc, flag != 0));
    }
}

} // namespace cmnt

Q_DECLARE_METATYPE(IndexState)
Q_DECLARE_METATYPE(WalkFinishStatus)
Q_DECLARE_METATYPE(ProgressNodeInfoCPtr)
Q_DECLARE_METATYPE(cmnt::FolderStateListTypeCPtr)

inline bool registerIndexReportTypes()
{
    trx::registerType<IndexState>("IndexState");
    trx::registerType<WalkFinishStatus>("WalkFinishStatus");
    trx::registerType<ProgressNodeInfoCPtr>("ProgressNodeInfoCPtr");
    trx::registerType<cmnt::FolderStateListTypeCPtr>("cmnt::FolderStateListTypeCPtr");
    return true;
}

namespace {
[[maybe_unused]] const bool kIndexReportTypesRegistered = registerIndexReportTypes();
}
