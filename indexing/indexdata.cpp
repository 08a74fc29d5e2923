/*
 * Keeps each index's name, description, locations and filter in a settings file of its own, and
 * the list of working indices in the user's settings. An IndexDataBase loads its fields on
 * construction; later file access goes through the settings object's mutex, while mutex_ guards
 * fields in memory and is taken second where both are held. IndexData adds the LuceneModule and
 * the folder state cache, which are opened together, and lives until release() drops the last
 * reference. Moving an index renames its settings file and its folder, then reopens the module.
 */
#include "indexing/indexdata.h"

#include "core/streamlist.h"
#include "core/sysutils.h"
#include "indexing/folderstatestorage.h"
#include "indexing/lucenemodule.h"
#include "vfs/deffilters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kVersionKey = QStringLiteral("INDEX_VERSION/version");
const QString kIdKey = QStringLiteral("INDEX/id");
const QString kNameKey = QStringLiteral("INDEX/name");
const QString kDescriptionKey = QStringLiteral("INDEX/description");
const QString kIndexGroup = QStringLiteral("INDEX");
const QString kWorkingKey = QStringLiteral("WORKING_INDICES/indices");
const QString kLegacyPathKey = QStringLiteral("indexpath/path");

// A legacy array is outside data: its claimed size must not drive the loop.
const int kMaxLegacyLocations = 65536;

std::atomic<bool> g_readOnlyModules{false};

// Taken with the settings object's own lock around the working-index list: a standard
// mutex, so that ThreadSanitizer sees the guard too.
std::mutex g_workingListMutex;

QString locationsKey(const QString &group)
{
    // A slash would open a further group in QSettings, so "a/b" becomes "A_B/locs1" and "INDEX"
    // becomes "INDEX/locs1".
    QString keyGroup = group;
    keyGroup.replace(QLatin1Char('/'), QLatin1Char('_'));
    return keyGroup.toUpper() + QStringLiteral("/locs%1").arg(1);
}

int intValue(QSettings &settings, const QString &key, int fallback)
{
    // The fallback covers a missing key and also a stored value that is not a number, where
    // toInt() would give 0.
    bool ok = false;
    const int v = settings.value(key, fallback).toInt(&ok);
    return ok ? v : fallback;
}

QString stringValue(QSettings &settings, const QString &key, const QString &fallback)
{
    const QVariant v = settings.value(key, fallback);
    return v.canConvert<QString>() ? v.toString() : fallback;
}

} // namespace

// ---- working-index list ----

namespace cmnt {

void readIndexStorage(QDataStream &s, IndexDataStorage &entry)
{
    if (s.atEnd())
        return;
    qint8 version = 0;
    s >> version >> entry.path >> entry.active >> entry.id;
}

void writeIndexStorage(QDataStream &s, const IndexDataStorage &entry)
{
    // The order must match readIndexStorage, since the stream carries no field names. The leading
    // zero byte is what it reads as the version.
    s << qint8(0) << entry.path << entry.active << entry.id;
}

IndexDataBaseStorageList loadWorkingIndices()
{
    SettingsPtr user = userSettings();
    QString legacyPath;
    {
        // This mutex comes first and the settings object's second, in saveWorkingIndices too;
        // opposite orders could deadlock.
        std::lock_guard<std::mutex> listLock(g_workingListMutex);
        QMutexLocker lock(&user->mutex());
        // sync() brings in what other processes have written since the last read.
        user->sync();
        const IndexDataBaseStorageList list = user->value(kWorkingKey).value<IndexDataBaseStorageList>();
        if (!list.isEmpty())
            return list;
        legacyPath = user->value(kLegacyPathKey).toString();
    }
    IndexDataBaseStorageList list;
    if (!legacyPath.isEmpty()) {
        IndexDataStorage entry;
        entry.path = legacyPath;
        entry.active = true;
        // The legacy key holds only a path. Constructing an IndexDataBase from it reads the id out
        // of the index's own settings file, or creates one, so the entry comes back complete.
        list.append(IndexDataBase(entry).storageInfo());
    }
    return list;
}

void saveWorkingIndices(const IndexDataBaseStorageList &list)
{
    SettingsPtr user = userSettings();
    std::lock_guard<std::mutex> listLock(g_workingListMutex);
    QMutexLocker lock(&user->mutex());
    user->sync();
    user->setValue(kWorkingKey, QVariant::fromValue(list));
    // An empty list makes the next load fall back to the legacy path: without this,
    // the last index the user removed would come back.
    if (list.isEmpty())
        user->remove(kLegacyPathKey);
    // The first active entry also becomes the legacy path. If entries exist but none is active,
    // the old path stays, yet loading does not look at it while the list has entries.
    for (const IndexDataStorage &entry : list) {
        if (entry.active) {
            user->setValue(kLegacyPathKey, entry.path);
            break;
        }
    }
    user->sync();
}

IndexDataBaseStorageList workingIndexList()
{
    IndexDataBaseStorageList active;
    for (const IndexDataStorage &entry : loadWorkingIndices())
        if (entry.active)
            active.append(entry);
    return active;
}

} // namespace cmnt

QDataStream &operator<<(QDataStream &s, const IndexDataStorage &entry)
{
    cmnt::writeIndexStorage(s, entry);
    return s;
}

QDataStream &operator>>(QDataStream &s, IndexDataStorage &entry)
{
    cmnt::readIndexStorage(s, entry);
    return s;
}

QDataStream &operator<<(QDataStream &s, const IndexDataBaseStorageList &list)
{
    s << quint32(list.size());
    for (const IndexDataStorage &entry : list)
        cmnt::writeIndexStorage(s, entry);
    return s;
}

QDataStream &operator>>(QDataStream &s, IndexDataBaseStorageList &list)
{
    // If the read fails, the list is emptied afterwards, so entries read before the error are not
    // kept as if they were the whole list.
    trx::readCountedList(s, list,
                         [](QDataStream &in, IndexDataStorage &entry) { cmnt::readIndexStorage(in, entry); });
    if (s.status() != QDataStream::Ok)
        list.clear();
    return s;
}

// ---- IndexDataBase ----

IndexDataBase::IndexDataBase(const IndexDataStorage &entry) : settingsPath_(entry.path), active_(entry.active)
{
    // A missing file is created with form version 1 by the settings helper.
    SettingsPtr s = indexSettingsFile(settingsPath_);
    // Held to the end of the constructor, because readFields() expects its caller to have locked
    // the settings object.
    QMutexLocker lock(&s->mutex());
    s->sync();
    // A missing or non-numeric version becomes -1, which loadLocations treats as a legacy form.
    version_ = intValue(*s, kVersionKey, -1);
    id_ = cmnt::indexIdFromVariant(s->value(kIdKey));
    // A file without an id gets a new one, written back at once so that the next opening finds the
    // same index id.
    if (id_.isNull()) {
        id_ = cmnt::IndexId::create();
        s->setValue(kIdKey, cmnt::indexIdToVariant(id_));
        s->sync();
    }
    readFields(*s);
}

IndexDataBase::IndexDataBase(const IndexDataBase &other)
{
    // Only the source needs locking, as no other thread can know the object under construction
    // yet. The copy has its own mutex.
    std::lock_guard<std::recursive_mutex> lock(other.mutex_);
    name_ = other.name_;
    description_ = other.description_;
    settingsPath_ = other.settingsPath_;
    version_ = other.version_;
    id_ = other.id_;
    active_ = other.active_;
    locations_ = other.locations_;
    filter_ = other.filter_;
    heavyFiles_ = other.heavyFiles_;
}

IndexDataBase::~IndexDataBase() = default;

void IndexDataBase::readFields(QSettings &settings)
{
    // Locations and filter are gathered in locals first, so that mutex_ is not held while they are
    // read from the settings.
    vfs::VFSLocQList locations;
    loadLocations(version_, settings, kIndexGroup, locations);
    FileFilterMask filter = filter_;
    DefaultFilters::readCurrentFilter(settings, filter);
    heavyFiles_.load(settings);

    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An index without a stored name goes by its settings path.
    name_ = stringValue(settings, kNameKey, settingsPath_);
    description_ = stringValue(settings, kDescriptionKey, QString());
    locations_ = locations;
    filter_ = filter;
}

SettingsPtr IndexDataBase::settings() const
{
    // Looked up by the current path on each call, so file access follows setSettingsPath() after a
    // move.
    return indexSettingsFile(settingsPath());
}

IndexDataStorage IndexDataBase::storageInfo() const
{
    IndexDataStorage entry;
    entry.path = settingsPath();
    entry.active = active_;
    entry.id = id_;
    return entry;
}

void IndexDataBase::save()
{
    SettingsPtr s = settings();
    QMutexLocker fileLock(&s->mutex());
    // Syncing before the writes takes in changes other processes made to other keys; the sync at
    // the end puts the new values on disk.
    s->sync();
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        s->setValue(kNameKey, name_);
        s->setValue(kDescriptionKey, description_);
        saveLocations(version_, *s, kIndexGroup, locations_);
    }
    s->sync();
}

void IndexDataBase::save(const vfs::VFSLocQList &locations)
{
    setLocationsField(locations);
    save();
}

void IndexDataBase::reload()
{
    SettingsPtr s = settings();
    QMutexLocker fileLock(&s->mutex());
    s->sync();
    // Version and id are not read again: they stay as the constructor found them.
    readFields(*s);
}

void IndexDataBase::setLocations(const vfs::VFSLocQList &locations)
{
    setLocationsField(locations);
    // Writes the locations alone, whereas save() also writes the name and description held in
    // memory.
    writeSetting(kIndexGroup, locations);
}

void IndexDataBase::writeSetting(const QString &group, const vfs::VFSLocQList &locations)
{
    SettingsPtr s = settings();
    QMutexLocker fileLock(&s->mutex());
    // The group may differ from the index's own, which stores a further location list in the same
    // file without touching locations_.
    saveLocations(version_, *s, group, locations);
    s->sync();
}

void IndexDataBase::readLocations(const QString &group, vfs::VFSLocQList &out) const
{
    SettingsPtr s = settings();
    QMutexLocker fileLock(&s->mutex());
    loadLocations(version_, *s, group, out);
}

void IndexDataBase::loadLocations(int version, QSettings &settings, const QString &group,
                                  vfs::VFSLocQList &out)
{
    out.clear();
    const QString key = locationsKey(group);
    // The new key wins whatever the version. Version 1 without that key means an empty list, and
    // other versions go on to the legacy array.
    if (settings.contains(key) || version == 1) {
        if (settings.contains(key))
            out += settings.value(key).value<vfs::VFSLocQList>();
        return;
    }
    // The legacy array lives in the lower-cased group "index".
    QString keyGroup = key.left(key.indexOf(QLatin1Char('/')));
    if (keyGroup == kIndexGroup)
        keyGroup = keyGroup.toLower();
    settings.beginGroup(keyGroup);
    const int size = qMin(settings.beginReadArray(QStringLiteral("locs")), kMaxLegacyLocations);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QByteArray bytes = settings.value(QStringLiteral("v")).toByteArray();
        vfs::VFSLoc loc;
        // Version 0 entries are QDataStream bytes; the other values that get here, -1 included,
        // are read as NUL-separated pairs.
        if (version == 0) {
            QDataStream in(bytes);
            vfs::readLoc(in, loc);
        } else {
            vfs::readLocNulPairs(bytes, loc);
        }
        // An entry that yields no elements is left out, so a gap in the array adds no empty
        // location.
        if (loc.count() > 0)
            out.append(loc);
    }
    // Array and group must be closed in reverse order of opening. The settings object is used
    // again afterwards, and its keys would otherwise resolve inside this group.
    settings.endArray();
    settings.endGroup();
}

void IndexDataBase::saveLocations(int, QSettings &settings, const QString &group,
                                  const vfs::VFSLocQList &locations)
{
    // The form version is left as it is: a legacy file is read through the new key
    // from now on.
    settings.setValue(locationsKey(group), QVariant::fromValue(locations));
}

QString IndexDataBase::name() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return name_;
}

void IndexDataBase::setName(const QString &name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    name_ = name;
}

QString IndexDataBase::description() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return description_;
}

void IndexDataBase::setDescription(const QString &description)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    description_ = description;
}

QString IndexDataBase::settingsPath() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return settingsPath_;
}

void IndexDataBase::setSettingsPath(const QString &path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    settingsPath_ = path;
}

vfs::VFSLocQList IndexDataBase::locations() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return locations_;
}

void IndexDataBase::setLocationsField(const vfs::VFSLocQList &locations)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    locations_ = locations;
}

FileFilterMask IndexDataBase::filter() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return filter_;
}

// ---- IndexData ----

IndexData::IndexData(const IndexDataStorage &entry) : IndexDataBase(entry)
{
    // A failed open does not fail the construction: opened_ stays false, and a later openModule()
    // tries again.
    openModule();
}

IndexData::~IndexData()
{
    // The folder states go first because they hold a plain pointer to the module.
    delete folderStates_;
    delete module_;
}

void IndexData::setReadOnlyModules(bool readOnly)
{
    // The flag is read when a module is created, so modules that already exist keep their mode.
    g_readOnlyModules = readOnly;
}

bool IndexData::openModule()
{
    if (opened_)
        return true;
    // A failed earlier attempt leaves both objects behind, so they are replaced here in the same
    // order as in the destructor. Pointers taken to the old ones are invalid from here on.
    delete folderStates_;
    folderStates_ = nullptr;
    delete module_;
    module_ = new LuceneModule(g_readOnlyModules);
    const bool ok = module_->open(indexDirFromDataFile(settingsPath()));
    // Made even when the open failed, so a folder state cache exists after each attempt.
    folderStates_ = new FolderStateStorage(module_);
    opened_ = ok;
    return ok;
}

QString IndexData::storagePath() const
{
    return module_ ? module_->indexPath() : QString();
}

void IndexData::releaseModule()
{
    if (module_)
        module_->releaseIndex();
}

bool IndexData::clearIndex()
{
    const bool cleared = module_ && module_->clearIndex();
    // The locations are emptied and saved even if the module could not be cleared; the return
    // value speaks for the module alone.
    setLocationsField(vfs::VFSLocQList());
    save();
    return cleared;
}

bool IndexData::moveStorage(const QString &newSettingsPath)
{
    const QString oldPath = settingsPath();
    if (samePath(newSettingsPath, oldPath))
        return true;
    const QString oldDir = indexDirFromDataFile(oldPath);
    const QString newDir = indexDirFromDataFile(newSettingsPath);
    // The index is let go before its folder is renamed, and the open() at the end takes it up
    // again on every path from here.
    releaseModule();

    bool moved = false;
    // QFile::rename() does not overwrite: if the target exists it fails, nothing has moved, and
    // the index is reopened where it was.
    if (QFile::rename(oldPath, newSettingsPath)) {
        // Moving onto an existing folder would merge or replace another index.
        if (!QFileInfo::exists(newDir) && QDir().rename(oldDir, newDir)) {
            setSettingsPath(newSettingsPath);
            moved = true;
        } else if (!QFile::rename(newSettingsPath, oldPath)) {
            // The settings file could not come back: follow it, so the index keeps its
            // data, and report the failure.
            qWarning("index settings file stays at %s", qPrintable(newSettingsPath));
            setSettingsPath(newSettingsPath);
        }
    }
    // settingsPath() now names wherever the settings file ended up. After a refused move the
    // module can be open again while the result is still false, since both parts must succeed.
    const bool reopened = module_ && module_->open(indexDirFromDataFile(settingsPath()));
    opened_ = reopened;
    return moved && reopened;
}

void IndexData::addRef()
{
    ++refs_;
}

void IndexData::release()
{
    // The object must have been made with new, and a caller must not touch it after giving up its
    // reference.
    if (--refs_ == 0)
        delete this;
}

bool registerIndexDataTypes()
{
    // The list is kept in the settings as a QVariant, which needs its stream operators; the
    // pointer type is registered without them.
    trx::registerStreamType<IndexDataBaseStorageList>("IndexDataBaseStorageList");
    trx::registerType<IndexDataBaseCPtr>("IndexDataBaseCPtr");
    return true;
}
