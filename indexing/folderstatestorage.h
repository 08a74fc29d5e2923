#pragma once
// A cache of folder states by location, for the folder trees: 0 not indexed (or not
// known), 1 partly indexed (something below it is), 2 indexed, 3 undetermined (like 0).
// Filled from the walk's reports and from the index's answers; a state only rises
// (0 and 3 to anything, 1 to 2) until the location is deleted or the cache cleared.

#include "core/commontypes.h"
#include "core/indexreport.h"
#include "core/vfsloc.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

class LuceneModule;

class FolderStateStorageInterface : public QObject
{
    Q_OBJECT
public:
    FolderStateStorageInterface();
    ~FolderStateStorageInterface() override;

    // The state as the index answers it now.
    virtual int databaseState(const vfs::VFSLoc &loc) = 0;

signals:
    // Emitted with the mutex held: receivers connected directly must not call back.
    void folderStateChanged_deep(const vfs::VFSLoc &loc, int state);
    void getFolderStateSignal(const vfs::VFSLoc &loc);
    void folderStateChanged(const vfs::VFSLoc &loc, int state);
    void storageCleared();

public slots:
    void clearStorage();
    // From the walk: flag true -> 2, false -> 1. The index identifier is not used.
    void addFolders(const cmnt::IndexId &id, const cmnt::FolderStateListTypeCPtr &folders);
    // From the index's answer.
    void addFolderFromDB(const vfs::VFSLoc &loc, int state);
    void deleteFolder(const vfs::VFSLoc &loc);
    // Asks the index; the answer comes back through addFolderFromDB.
    void getFolderStateSlot(const vfs::VFSLoc &loc);

protected:
    // Under the mutex: sets the parents of loc that are 0 or 3 to 1; the root element is
    // left alone when skipFileRoot and it is the local file system's.
    void markParents(const vfs::VFSLoc &loc, bool skipFileRoot);
    void setFromWalk(const vfs::VFSLoc &loc, int state);

    QMutex mutex_;
    QMap<QString, int> states_;
};

class FolderStateStorage : public FolderStateStorageInterface
{
    Q_OBJECT
public:
    explicit FolderStateStorage(LuceneModule *source);
    // The module's locationState; 0 without a module.
    int databaseState(const vfs::VFSLoc &loc) override;

private:
    LuceneModule *source_;
};
