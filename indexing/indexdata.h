#pragma once
// What the system knows of one index (its settings file ".dat" beside its CLucene
// folder ".index"), the live index inside a program (that data with its index-writer
// module and folder-state cache, shared by reference count) and the list of working
// indexes kept in "user.ini".

#include "core/commontypes.h"
#include "core/cptr.h"
#include "core/filefiltermask.h"
#include "core/heavyfiles.h"
#include "core/metatypes.h"
#include "core/settingsfiles.h"
#include "core/vfsloc.h"

#include <QDataStream>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>

class FolderStateStorage;
class LuceneModule;
class QSettings;

// One entry of the working-index list.
struct IndexDataStorage
{
    QString path; // the index's settings file
    bool active = false;
    cmnt::IndexId id;
};

using IndexDataBaseStorageList = QList<IndexDataStorage>;

namespace cmnt {

// Stream form of one entry: qint8 0, the path, the flag as one byte, the UUID.
void readIndexStorage(QDataStream &s, IndexDataStorage &entry);
void writeIndexStorage(QDataStream &s, const IndexDataStorage &entry);

// "WORKING_INDICES/indices" of "user.ini"; when that is empty, the legacy
// "indexpath/path" as one active entry.
IndexDataBaseStorageList loadWorkingIndices();
// Writes the list and, as "indexpath/path", the path of its first active entry.
void saveWorkingIndices(const IndexDataBaseStorageList &list);
// The active entries, in stored order.
IndexDataBaseStorageList workingIndexList();

} // namespace cmnt

QDataStream &operator<<(QDataStream &s, const IndexDataStorage &entry);
QDataStream &operator>>(QDataStream &s, IndexDataStorage &entry);
// Qt's list form, but reading only as many entries as the data holds.
QDataStream &operator<<(QDataStream &s, const IndexDataBaseStorageList &list);
QDataStream &operator>>(QDataStream &s, IndexDataBaseStorageList &list);

// The data of one index as its settings file holds them. Reading never fails: a missing
// file is created with form version 1 and a new identifier, and a file without an
// identifier gets one written back at once.
class IndexDataBase
{
public:
    explicit IndexDataBase(const IndexDataStorage &entry);
    IndexDataBase(const IndexDataBase &other);
    IndexDataBase &operator=(const IndexDataBase &) = delete;
    virtual ~IndexDataBase();

    // A fresh settings object on the settings file.
    SettingsPtr settings() const;
    IndexDataStorage storageInfo() const;

    // Writes name, description and locations.
    void save();
    void save(const vfs::VFSLocQList &locations);
    // Reads name, description, locations, filter and heavy files again.
    void reload();
    // Replaces the locations and writes them.
    void setLocations(const vfs::VFSLocQList &locations);
    void writeSetting(const QString &group, const vfs::VFSLocQList &locations);
    void readLocations(const QString &group, vfs::VFSLocQList &out) const;

    // The location reader and writer on an open settings object: the key is the group
    // ("/" made "_", upper case) + "/locs1"; files of form version other than 1 without
    // that key fall back to the legacy array "locs" of the lower-cased group.
    static void loadLocations(int version, QSettings &settings, const QString &group, vfs::VFSLocQList &out);
    static void saveLocations(int version, QSettings &settings, const QString &group,
                              const vfs::VFSLocQList &locations);

    QString name() const;
    void setName(const QString &name);
    QString description() const;
    void setDescription(const QString &description);
    QString settingsPath() const;
    int version() const { return version_; }
    cmnt::IndexId id() const { return id_; }
    bool isActive() const { return active_; }
    vfs::VFSLocQList locations() const;
    FileFilterMask filter() const;
    // Guarded by its own lock.
    HeavyFiles &heavyFiles() const { return heavyFiles_; }

protected:
    void setSettingsPath(const QString &path);
    void setLocationsField(const vfs::VFSLocQList &locations);

private:
    void readFields(QSettings &settings);

    // The fields are read by the walk, the journals and the dialogs while the pool or a
    // dialog changes them.
    mutable std::recursive_mutex mutex_;
    QString name_;
    QString description_;
    QString settingsPath_;
    int version_ = -1;
    cmnt::IndexId id_;
    bool active_ = false;
    vfs::VFSLocQList locations_;
    FileFilterMask filter_;
    mutable HeavyFiles heavyFiles_;
};

using IndexDataBaseCPtr = CPtr<IndexDataBase>;

// The live index: the data, its index-writer module and its folder-state cache. Counted:
// created with one reference, deleted by the release that takes the last.
class IndexData : public IndexDataBase
{
public:
    // Reads the settings file, then opens the module.
    explicit IndexData(const IndexDataStorage &entry);
    ~IndexData() override;

    // Opens the module on the index folder once; true when it is open.
    bool openModule();
    bool isOpened() const { return opened_; }
    LuceneModule *module() const { return module_; }
    FolderStateStorage *folderStates() const { return folderStates_; }

    // The index folder as the module holds it.
    QString storagePath() const;
    // The module gives up its files.
    void releaseModule();
    // Empties the index and its locations and writes them; false when the index could
    // not be emptied (another process writes it).
    bool clearIndex();
    // Moves the settings file and the index folder together; when either cannot move,
    // both stay where they were. The module is reopened in every case.
    bool moveStorage(const QString &newSettingsPath);

    void addRef();
    void release();
    int refCount() const { return refs_.load(); }

    // The search program only reads its indexes: its modules never take an index for
    // writing. Set once at start, before the first index is opened.
    static void setReadOnlyModules(bool readOnly);

private:
    LuceneModule *module_ = nullptr;
    FolderStateStorage *folderStates_ = nullptr;
    std::atomic<int> refs_{1};
    bool opened_ = false;
};

// The release policy of the holder: hand the reference back instead of deleting.
struct IndexDataRelease
{
    void operator()(IndexData *data) const { data->release(); }
};

// A holder made from an IndexData takes over one of its references.
using IndexDataCPtr = trx::SharedHolder<IndexData, IndexDataRelease>;

Q_DECLARE_METATYPE(IndexDataBaseStorageList)
Q_DECLARE_METATYPE(IndexDataBaseCPtr)

// Registers "IndexDataBaseStorageList" (with its stream operators) and
// "IndexDataBaseCPtr".
bool registerIndexDataTypes();

namespace {
[[maybe_unused]] const bool kIndexDataTypesRegistered = registerIndexDataTypes();
}
