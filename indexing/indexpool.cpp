/*
 * Keeps the live index objects in one list behind a recursive mutex and hands each out as a holder
 * with its own reference, so clearing or rebuilding the list leaves objects in use alive. The list
 * is filled from the stored working-index entries at construction and on each reload; creating or
 * renaming an index also rewrites the stored entries. Questions about a folder's state go to the
 * modules, and the answers return as signals. A second, global mutex guards the pointer through
 * which heavy-file lookups reach the newest pool.
 */
#include "indexing/indexpool.h"

#include "indexing/lucenemodule.h"

#include <QCoreApplication>

namespace {

// The pool whose indexes the heavy-file lists look up: the newest one alive.
std::mutex g_lookupMutex;
IndexPool *g_lookupPool = nullptr;

QString settingsPathInPool(const cmnt::IndexId &id)
{
    // Held across find() as well: the destructor takes this mutex first, so a pool being destroyed
    // waits until a running lookup has left it.
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    if (!g_lookupPool)
        return QString();
    const IndexDataCPtr data = g_lookupPool->find(id);
    return data ? data->settingsPath() : QString();
}

} // namespace

// ---- FolderStateStoragePool ----

FolderStateStoragePool::FolderStateStoragePool(IndexPool *source) : source_(source)
{
    if (!source)
        return;
    connect(source, &IndexPool::folderState, this, &FolderStateStorageInterface::addFolderFromDB);
    // Once: a second connection would only clear the cache twice per change.
    connect(source, &IndexPool::indexPoolChanged, this, &FolderStateStorageInterface::clearStorage,
            Qt::QueuedConnection);
    // Queued, so the asking thread goes on at once and the modules are searched in the pool's
    // thread; the answer arrives through the folderState connection above.
    connect(this, &FolderStateStorageInterface::getFolderStateSignal, source, &IndexPool::getIndexingState,
            Qt::QueuedConnection);
}

int FolderStateStoragePool::databaseState(const vfs::VFSLoc &loc)
{
    IndexPool *pool = source_.data();
    return pool ? pool->indexingState(loc) : 0;
}

// ---- IndexPool ----

IndexPool::IndexPool(QObject *parent) : QObject(parent), items_(true), folderStates_(nullptr)
{
    folderStates_ = new FolderStateStoragePool(this);
    folderStates_->setParent(this);
    // The first user may be a worker without an event loop (a journal, a task): the
    // pool's queued slots must still run, so it lives on the main thread.
    QCoreApplication *app = QCoreApplication::instance();
    // Qt refuses to move an object that has a parent, hence the first test. The state cache moves
    // along because it was made a child beforehand.
    if (!parent && app && thread() != app->thread())
        moveToThread(app->thread());
    {
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        g_lookupPool = this;
    }
    HeavyFiles::setIndexLookup(settingsPathInPool);
    reload();
}

IndexPool::~IndexPool()
{
    {
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        // A newer pool may have replaced this one; its pointer must stay.
        if (g_lookupPool == this)
            g_lookupPool = nullptr;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        items_.clear();
    }
    emit indexPoolChanged();
    // Deleted here rather than by the QObject base, which would run only after the list and mutex
    // are gone.
    delete folderStates_;
    folderStates_ = nullptr;
}

IndexPool *IndexPool::instance()
{
    static IndexPool pool;
    return &pool;
}

IndexDataCPtr IndexPool::find(const cmnt::IndexId &id) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (int i = 0; i < items_.count(); ++i) {
        IndexData *item = items_.at(i);
        if (item && item->id() == id) {
            // The reference is taken under the lock, so a reload on another thread can't release
            // the object before the holder has it.
            item->addRef();
            return IndexDataCPtr(item);
        }
    }
    return IndexDataCPtr();
}

int IndexPool::count() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return items_.count();
}

IndexDataCPtr IndexPool::at(int pos) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    IndexData *item = items_.at(pos);
    if (!item)
        return IndexDataCPtr();
    item->addRef();
    return IndexDataCPtr(item);
}

bool IndexPool::contains(const cmnt::IndexId &id) const
{
    return !find(id).isNull();
}

cmnt::IndexIdList IndexPool::indexIds() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    cmnt::IndexIdList ids;
    for (int i = 0; i < items_.count(); ++i)
        ids.append(items_.at(i)->id());
    return ids;
}

QStringList IndexPool::storagePaths() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    QStringList paths;
    for (int i = 0; i < items_.count(); ++i)
        paths.append(items_.at(i)->storagePath());
    return paths;
}

vfs::VFSLocQList IndexPool::locations(const cmnt::IndexId &id) const
{
    const IndexDataCPtr data = find(id);
    return data ? data->locations() : vfs::VFSLocQList();
}

vfs::VFSLocQList IndexPool::locationLists() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    vfs::VFSLocQList all;
    for (int i = 0; i < items_.count(); ++i)
        all += items_.at(i)->locations();
    return all;
}

void IndexPool::setLocations(const cmnt::IndexId &id, const vfs::VFSLocQList &locations)
{
    const IndexDataCPtr data = find(id);
    if (data)
        data->setLocations(locations);
}

int IndexPool::indexingState(const vfs::VFSLoc &loc) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int state = LuceneModule::NotIndexed;
    for (int i = 0; i < items_.count(); ++i) {
        LuceneModule *module = items_.at(i)->module();
        const int answer = module ? module->locationState(loc) : LuceneModule::NotIndexed;
        // Nothing outranks Indexed, so the search ends here. PartlyIndexed is only remembered,
        // since a later index may still hold the location itself: NotIndexed, PartlyIndexed,
        // Indexed gives Indexed, while PartlyIndexed, NotIndexed gives PartlyIndexed.
        if (answer == LuceneModule::Indexed)
            return answer;
        if (answer == LuceneModule::PartlyIndexed)
            state = answer;
    }
    return state;
}

IndexDataCPtr IndexPool::addIndex(const IndexDataStorage &entry)
{
    // The holder owns the creation reference; a data object that is not kept goes with it.
    IndexDataCPtr data(new IndexData(entry));
    if (!data->isOpened())
        return IndexDataCPtr();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Two modules on one index folder would fight over it: an index already here stays.
    for (int i = 0; i < items_.count(); ++i) {
        IndexData *item = items_.at(i);
        // Compared with the opened object's identifier, not the entry's, because createIndex()
        // passes an entry without one. On a match the new object goes with its holder and the
        // caller gets the existing index.
        if (item->id() == data->id()) {
            item->addRef();
            return IndexDataCPtr(item);
        }
    }
    // This reference belongs to the list; the creation reference leaves with the returned holder.
    data->addRef();
    items_.append(data.get());
    connect(data->module(), &LuceneModule::folderState, this, &IndexPool::folderState);
    return data;
}

void IndexPool::reload()
{
    const IndexDataBaseStorageList entries = cmnt::loadWorkingIndices();
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Emptied first, otherwise addIndex() would find the old objects by identifier and keep
        // them instead of building new ones.
        items_.clear();
        for (const IndexDataStorage &entry : entries) {
            // Checked before an object is built, so a repeated entry opens no second module: of
            // active entries A, B, A the last is passed over. contains() locks again, which the
            // recursive mutex allows.
            if (!entry.active || contains(entry.id))
                continue;
            addIndex(entry);
        }
        for (int i = 0; i < items_.count(); ++i)
            items_.at(i)->reload();
    }
    // Sent after the lock taken above is released, so a slow slot doesn't hold up other threads'
    // lookups.
    emit indicesReloaded();
    emit indexPoolChanged();
}

void IndexPool::getIndexingState(const vfs::VFSLoc &loc)
{
    emit folderState(loc, indexingState(loc));
}

void IndexPool::locationChanged(const vfs::VFSLocCPtr &loc)
{
    if (!loc)
        return;
    // The list isn't locked between steps, so slots run without the pool's mutex. It may shrink
    // after count() was read; at() then gives an empty holder and the walk ends.
    for (int pos = 0; pos < count(); ++pos) {
        const IndexDataCPtr data = at(pos);
        if (!data)
            break;
        for (const vfs::VFSLoc &own : data->locations()) {
            const int c = own.compare(*loc);
            if (c == 0 || c == -2) {
                emit backgroundLocationUpdate(data->id(), loc);
                // Leaves only the inner loop: an index with both a folder and its subfolder as
                // locations reports a change in the subfolder once, and the next index is still
                // checked.
                break;
            }
        }
    }
}

IndexDataCPtr IndexPool::createIndex(const QString &settingsPath, const QString &name,
                                     const QString &description)
{
    IndexDataStorage entry;
    entry.path = settingsPath;
    entry.active = true;
    // When the settings file's identifier is already in the pool, this is the existing index, and
    // the name and description below are written to it.
    IndexDataCPtr data = addIndex(entry);
    if (!data)
        return data;
    data->setName(name.isEmpty() ? settingsPath : name);
    data->setDescription(description);
    data->save();

    // Read afresh rather than built from the pool, which lacks inactive entries; saving the pool's
    // items alone would drop those.
    IndexDataBaseStorageList list = cmnt::loadWorkingIndices();
    for (const IndexDataStorage &known : list)
        if (known.id == data->id())
            return data;
    list.append(data->storageInfo());
    cmnt::saveWorkingIndices(list);
    return data;
}

bool IndexPool::renameIndex(const cmnt::IndexId &id, const QString &newSettingsPath)
{
    const IndexDataCPtr data = find(id);
    if (!data)
        return false;
    // Taken before the move, because the signal must carry the path the index had until then.
    const QString oldPath = data->settingsPath();
    if (!data->moveStorage(newSettingsPath))
        return false;
    emit indexRenamed(id, oldPath, newSettingsPath);

    IndexDataBaseStorageList list = cmnt::loadWorkingIndices();
    for (IndexDataStorage &entry : list) {
        if (entry.id == id) {
            entry.path = newSettingsPath;
            break;
        }
    }
    cmnt::saveWorkingIndices(list);
    return true;
}

bool IndexPool::clearIndex(const cmnt::IndexId &id)
{
    const IndexDataCPtr data = find(id);
    if (!data)
        return false;
    const bool cleared = data->clearIndex();
    // Sent even when clearing failed, so the folder-state cache is emptied in both cases.
    emit indexPoolChanged();
    return cleared;
}

bool IndexPool::releaseIndex(const cmnt::IndexId &id)
{
    const IndexDataCPtr data = find(id);
    if (!data)
        return false;
    // The item itself stays in the list, so find() and indexIds() still return it.
    data->releaseModule();
    emit indexPoolChanged();
    return true;
}
