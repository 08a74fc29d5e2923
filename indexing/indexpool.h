#pragma once
// The process-wide registry of the working indexes: one live IndexData per active
// entry of the working-index list, each with its module open. Everything that needs an
// index asks the pool by identifier and gets a counted holder, so an index lives while
// anyone uses it, also across a reload. Each program has its own pool over the same
// files.

#include "core/commontypes.h"
#include "core/lists.h"
#include "core/vfsloc.h"
#include "indexing/folderstatestorage.h"
#include "indexing/indexdata.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <mutex>

// The pool's items are found by identifier equality only.
struct IndexDataFind
{
    int compare(const IndexData *a, const IndexData *b, std::intptr_t) const
    {
        return a && b && a->id() == b->id() ? 0 : 1;
    }
};

// Holding an item is holding one reference to it.
struct IndexDataAllocList
{
    static IndexData *create() { return nullptr; }
    static IndexData *copy(const IndexData *item)
    {
        auto *data = const_cast<IndexData *>(item);
        if (data)
            data->addRef();
        return data;
    }
    static void destroy(IndexData *item)
    {
        if (item)
            item->release();
    }
};

class IndexPool;

// The folder-state cache over all working indexes of a pool.
class FolderStateStoragePool : public FolderStateStorageInterface
{
    Q_OBJECT
public:
    explicit FolderStateStoragePool(IndexPool *source);
    // 2 when an index answers 2, else 1 when one answers 1, else 0; 0 without a pool.
    int databaseState(const vfs::VFSLoc &loc) override;

private:
    QPointer<IndexPool> source_;
};

class IndexPool : public QObject
{
    Q_OBJECT
public:
    // Loads the working indexes at once.
    explicit IndexPool(QObject *parent = nullptr);
    ~IndexPool() override;

    // The process-wide pool, created on first use.
    static IndexPool *instance();

    // The first item with that identifier; empty when there is none.
    IndexDataCPtr find(const cmnt::IndexId &id) const;
    int count() const;
    // Empty outside 0 to count - 1.
    IndexDataCPtr at(int pos) const;
    bool contains(const cmnt::IndexId &id) const;
    cmnt::IndexIdList indexIds() const;
    // The index folders, in item order.
    QStringList storagePaths() const;
    // A copy of the index's locations; empty for an unknown index.
    vfs::VFSLocQList locations(const cmnt::IndexId &id) const;
    // The locations of all items, index after index.
    vfs::VFSLocQList locationLists() const;
    // The index replaces and writes its locations; nothing for an unknown index.
    void setLocations(const cmnt::IndexId &id, const vfs::VFSLocQList &locations);
    // 2 when any index holds the location itself, else 1 when one holds something below
    // it, else 0.
    int indexingState(const vfs::VFSLoc &loc) const;

    // A new active index on a settings file; added to the working-index list unless its
    // identifier is there already. Empty when its module cannot be opened.
    IndexDataCPtr createIndex(const QString &settingsPath, const QString &name, const QString &description);
    // Moves the index's settings file and folder; false for an unknown index or when the
    // move fails (then nothing has moved).
    bool renameIndex(const cmnt::IndexId &id, const QString &newSettingsPath);
    // Empties the index; false for an unknown index or when it could not be emptied.
    bool clearIndex(const cmnt::IndexId &id);
    // The index's module gives up its files; false for an unknown index.
    bool releaseIndex(const cmnt::IndexId &id);
    // Rebuilds the items from the working-index list; holders taken before keep the old
    // objects.
    void reload();

    FolderStateStoragePool *folderStates() const { return folderStates_; }

signals:
    void indexRenamed(const cmnt::IndexId &id, const QString &oldPath, const QString &newPath);
    void folderState(const vfs::VFSLoc &loc, int state);
    void indexPoolChanged();
    void backgroundLocationUpdate(const cmnt::IndexId &id, const vfs::VFSLocCPtr &loc);
    void indicesReloaded();

public slots:
    // Answers through folderState().
    void getIndexingState(const vfs::VFSLoc &loc);
    // One backgroundLocationUpdate() per index that has a location at or above loc.
    void locationChanged(const vfs::VFSLocCPtr &loc);

private:
    IndexDataCPtr addIndex(const IndexDataStorage &entry);

    lst::List<IndexData, IndexDataFind, IndexDataAllocList> items_;
    mutable std::recursive_mutex mutex_;
    FolderStateStoragePool *folderStates_;
};
