/*
 * Keeps a mutex-guarded map from a location's key to its folder state, fed by the walk through
 * addFolders and by the index's answers through addFolderFromDB. Either path settles the location
 * itself first, may then raise its ancestors to 1, and ends with the deep signal carrying the
 * state read back from the map. FolderStateStorage ties this to a LuceneModule: a question leaves
 * as a queued signal, the answer returns through folderState, and a cleared or changed index
 * empties the map.
 */
#include "indexing/folderstatestorage.h"

#include "indexing/lucenemodule.h"

#include <QMutexLocker>

namespace {

bool isOpen(int state)
{
    return state == 0 || state == 3;
}

} // namespace

FolderStateStorageInterface::FolderStateStorageInterface() = default;

FolderStateStorageInterface::~FolderStateStorageInterface()
{
    QMutexLocker lock(&mutex_);
    emit storageCleared();
}

void FolderStateStorageInterface::markParents(const vfs::VFSLoc &loc, bool skipFileRoot)
{
    // Prefix lengths stop at count - 1, so loc itself is not marked: a location of three elements
    // marks the prefixes of one and two.
    for (int n = 1; n < loc.count(); ++n) {
        if (n == 1 && skipFileRoot && loc.at(0).scheme == "file")
            continue;
        vfs::VFSLoc parent;
        loc.copyPrefix(parent, n);
        int &value = states_[parent.key()]; // entered as 0 when absent
        if (isOpen(value)) {
            value = 1;
            emit folderStateChanged(parent, 1);
        }
    }
}

void FolderStateStorageInterface::setFromWalk(const vfs::VFSLoc &loc, int state)
{
    if (loc.isEmpty())
        return;
    int &value = states_[loc.key()];
    // A stored 2 reported as 1 stays 2; for loc itself only the deep signal then goes out,
    // carrying 2.
    if (state == 2 || isOpen(value)) {
        value = state;
        emit folderStateChanged(loc, state);
    }
    markParents(loc, false);
    emit folderStateChanged_deep(loc, states_.value(loc.key()));
}

void FolderStateStorageInterface::addFolders(const cmnt::IndexId &,
                                             const cmnt::FolderStateListTypeCPtr &folders)
{
    if (!folders)
        return;
    QMutexLocker lock(&mutex_);
    for (const auto &pair : *folders)
        setFromWalk(pair.first, pair.second ? 2 : 1);
}

void FolderStateStorageInterface::addFolderFromDB(const vfs::VFSLoc &loc, int state)
{
    if (loc.isEmpty())
        return;
    QMutexLocker lock(&mutex_);
    const QString key = loc.key();
    int v = state;
    auto it = states_.find(key);
    if (it == states_.end())
        states_.insert(key, state);
    else if (state == 2 || isOpen(it.value()))
        it.value() = state;
    else
        v = it.value();
    // Unlike the walk's path, this announces the state even when nothing changed, since somebody
    // may be waiting for the answer: a stored 2 answered with 0 announces 2.
    emit folderStateChanged(loc, v);
    if (v == 1 || v == 2)
        markParents(loc, true);
    emit folderStateChanged_deep(loc, states_.value(key));
}

void FolderStateStorageInterface::deleteFolder(const vfs::VFSLoc &loc)
{
    QMutexLocker lock(&mutex_);
    if (states_.remove(loc.key()) > 0)
        emit folderStateChanged(loc, 0);
}

void FolderStateStorageInterface::clearStorage()
{
    {
        // The lock ends before the signal, so a directly connected receiver can call back here
        // without a deadlock.
        QMutexLocker lock(&mutex_);
        states_.clear();
    }
    emit storageCleared();
}

void FolderStateStorageInterface::getFolderStateSlot(const vfs::VFSLoc &loc)
{
    emit getFolderStateSignal(loc);
}

FolderStateStorage::FolderStateStorage(LuceneModule *source) : source_(source)
{
    if (!source)
        return;
    connect(source, &LuceneModule::folderState, this, &FolderStateStorage::addFolderFromDB);
    connect(source, &LuceneModule::indexCleared, this, &FolderStateStorage::clearStorage,
            Qt::QueuedConnection);
    connect(source, &LuceneModule::indexChanged, this, &FolderStateStorage::clearStorage,
            Qt::QueuedConnection);
    connect(this, &FolderStateStorage::getFolderStateSignal, source, &LuceneModule::getIndexingState,
            Qt::QueuedConnection);
}

int FolderStateStorage::databaseState(const vfs::VFSLoc &loc)
{
    return source_ ? source_->locationState(loc) : 0;
}
