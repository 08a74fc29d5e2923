/*
 * Sets up working indexes through their settings and the saved working-index list. indexIntoPool
 * also walks the folder at once and reloads the pool, while the other functions all end in
 * addWorkingIndexOver, which only writes settings.
 */
#include "tests/indexing/support/workingindex.h"

#include "core/filefiltermask.h"
#include "core/settingsfiles.h"
#include "indexing/indexpool.h"
#include "tests/indexing/support/walkindex.h"

namespace walktest {

int indexIntoPool(const QString &dataFile, const QString &folder)
{
    IndexDataBase data(IndexDataStorage{dataFile, true, cmnt::IndexId()});
    data.setLocations({fileLocation(folder)});
    // The saved list holds just this entry, so any earlier working indexes drop out of it.
    cmnt::saveWorkingIndices({data.storageInfo()});
    int added = -1;
    {
        // The indexer lives in its own block so that its writing module is destroyed before the
        // pool reloads with read-only ones. That mode is static and is not set back here.
        FolderIndexer indexer(indexDirFromDataFile(dataFile));
        added = indexer.index({folder});
    }
    IndexData::setReadOnlyModules(true);
    IndexPool::instance()->reload();
    return added;
}

namespace {

IndexDataStorage addWorkingIndexOver(const QString &settingsPath, const vfs::VFSLocQList &locs,
                                     IndexDataBaseStorageList &list)
{
    IndexDataStorage entry;
    entry.path = settingsPath;
    entry.active = true;
    IndexDataBase data(entry);
    FileFilterMask all(FileFilterMask::Custom);
    all.setIncludeMasks({QStringLiteral("*")});
    FileFilterMask::saveAll(data.settings(), {all}, all.id());
    data.setName(QStringLiteral("fixture"));
    data.setLocations(locs);
    data.save(locs);
    // The entry began without an id; it takes the one data holds after saving, before being copied
    // into the list.
    entry.id = data.id();
    list.append(entry);
    // The whole list is saved each time: two calls with the same list save one entry, then both.
    cmnt::saveWorkingIndices(list);
    userSettings()->sync();
    return entry;
}

} // namespace

IndexDataStorage addWorkingIndex(const QString &settingsPath, const QStringList &folders,
                                 IndexDataBaseStorageList &list)
{
    vfs::VFSLocQList locs;
    for (const QString &f : folders)
        locs.append(fileLocation(f));
    return addWorkingIndexOver(settingsPath, locs, list);
}

IndexDataStorage makeWorkingIndex(const QString &settingsPath, const QStringList &folders)
{
    IndexDataBaseStorageList list;
    return addWorkingIndex(settingsPath, folders, list);
}

IndexDataStorage makeWorkingIndexOver(const QString &settingsPath, const vfs::VFSLocQList &locations)
{
    IndexDataBaseStorageList list;
    return addWorkingIndexOver(settingsPath, locations, list);
}

} // namespace walktest
