// Index data on real settings files: creation, the legacy forms by form version (fixtures
// from tests/fixtures/index/make-index-fixtures.py), the locations key, the working-index
// list in "user.ini" and moving an index's files.
#include "core/settingsfiles.h"
#include "indexing/indexdata.h"
#include "indexing/lucenemodule.h"
#include "tests/common/testutil.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath("file", path);
    return loc;
}

QString copyFixture(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::copy(testutil::fixture("index/" + name), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

IndexDataStorage entry(const QString &path, bool active = true)
{
    IndexDataStorage e;
    e.path = path;
    e.active = active;
    return e;
}

} // namespace

TEST(IndexData, MissingFileGetsVersionOneAndAStableId)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/Docs.dat");
    const IndexDataBase first(entry(path));
    EXPECT_EQ(first.version(), 1);
    EXPECT_FALSE(first.id().isNull());
    EXPECT_EQ(first.name(), path);
    EXPECT_TRUE(first.locations().isEmpty());
    {
        QSettings raw(path, QSettings::IniFormat);
        EXPECT_EQ(raw.value("INDEX_VERSION/version").toInt(), 1);
        EXPECT_EQ(cmnt::indexIdFromVariant(raw.value("INDEX/id")), first.id());
        EXPECT_STREQ(raw.value("INDEX/id").typeName(), "cmnt::IndexId");
    }
    const QByteArray written = testutil::readFile(path);
    const IndexDataBase second(entry(path));
    EXPECT_EQ(second.id(), first.id());
    EXPECT_EQ(second.version(), 1);
    // Nothing to write the second time.
    EXPECT_EQ(testutil::readFile(path), written);
}

// What fuzzing the index settings reader found: a string list claiming 2^31 entries
// under "INDEX/id" made Qt allocate without bound at the first read and again at sync.
TEST(IndexData, ADamagedSettingsFileIsSetAsideAndTheDefaultsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Docs.dat");
    const QByteArray damaged =
        "[INDEX_VERSION]\nversion=1\n[INDEX]\nid=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n"
        "name=Damaged\n";
    testutil::writeFile(path, damaged);
    const IndexDataBase data(entry(path));
    EXPECT_EQ(data.name(), path) << "the defaults, not the damaged file's values";
    EXPECT_FALSE(data.id().isNull());
    EXPECT_EQ(testutil::readFile(path + ".damaged"), damaged);

    // A file that turns bad while it is open is checked again before it is reread.
    SettingsPtr open = indexSettingsFile(path);
    testutil::writeFile(path, damaged);
    QFile::remove(path + ".damaged");
    open->sync();
    EXPECT_EQ(open->value("INDEX/name", "none").toString(), "none");
    EXPECT_EQ(testutil::readFile(path + ".damaged"), damaged);
}

TEST(IndexData, LegacyFilesAreReadByTheirVersion)
{
    const vfs::VFSLocQList legacyLocs = {fileLoc("/home/u/Docs"), fileLoc("/srv/Mail")};
    struct Case
    {
        const char *file;
        int version;
        const char *id; // null: made on first read
        const char *name;
        bool legacyLocations;
        int heavyFiles;
    } cases[] = {
        // Stream-form array, plain UUID, old heavy-file key.
        {"legacy-v0.dat", 0, "{6f1c2a4e-2b9d-4c41-9a55-0d7e3b8f1a20}", "Old documents", true, 2},
        // Version 1 never reads the legacy array or the old heavy-file key.
        {"legacy-v1.dat", 1, "{0b7d9e31-5a2c-4f86-8e14-c3a96d207b55}", "New documents", false, 0},
        // No version: zero-terminated pairs; no id yet.
        {"legacy-noversion.dat", -1, nullptr, nullptr, true, 0},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = copyFixture(dir, c.file);
        const QByteArray before = testutil::readFile(path);
        const IndexDataBase data(entry(path));
        EXPECT_EQ(data.version(), c.version) << c.file;
        EXPECT_EQ(data.name(), c.name ? QString(c.name) : path) << c.file;
        EXPECT_EQ(data.locations(), c.legacyLocations ? legacyLocs : vfs::VFSLocQList()) << c.file;
        EXPECT_EQ(data.heavyFiles().count(), c.heavyFiles) << c.file;
        if (c.id) {
            EXPECT_EQ(data.id(), QUuid(c.id)) << c.file;
            // An id already there is taken as it is stored, without a write.
            EXPECT_EQ(testutil::readFile(path), before) << c.file;
        } else {
            EXPECT_FALSE(data.id().isNull());
            EXPECT_EQ(IndexDataBase(entry(path)).id(), data.id()) << c.file;
        }
    }
}

TEST(IndexData, LocationsAreStoredUnderTheIndexKey)
{
    QTemporaryDir dir;
    const QString path = copyFixture(dir, "legacy-v0.dat");
    IndexDataBase data(entry(path));
    const vfs::VFSLocQList now = {fileLoc("/home/u/New")};
    data.setLocations(now);
    {
        QSettings raw(path, QSettings::IniFormat);
        EXPECT_TRUE(raw.contains("INDEX/locs1"));
        EXPECT_STREQ(raw.value("INDEX/locs1").typeName(), "vfs::VFSLocQList");
        // The form version is not rewritten: the file is read through the new key now.
        EXPECT_EQ(raw.value("INDEX_VERSION/version").toInt(), 0);
    }
    EXPECT_EQ(IndexDataBase(entry(path)).locations(), now);

    // Name and description travel with save; reload reads them back.
    data.setName("Renamed");
    data.setDescription("notes");
    data.save(vfs::VFSLocQList{fileLoc("/a"), fileLoc("/b")});
    IndexDataBase other(entry(path));
    EXPECT_EQ(other.name(), "Renamed");
    EXPECT_EQ(other.description(), "notes");
    EXPECT_EQ(other.locations().size(), 2);
    data.setLocations({});
    other.reload();
    EXPECT_TRUE(other.locations().isEmpty());

    // Any group: "/" becomes "_", upper case.
    data.writeSetting("extra/sub", now);
    vfs::VFSLocQList read;
    data.readLocations("extra/sub", read);
    EXPECT_EQ(read, now);
    EXPECT_TRUE(QSettings(path, QSettings::IniFormat).contains("EXTRA_SUB/locs1"));
}

TEST(IndexData, WorkingIndexList)
{
    QTemporaryDir dir;
    SettingsPtr user = userSettings();
    // The process's own settings: tests run before this one in the same process may have
    // left indexes there.
    user->clear();
    user->sync();
    EXPECT_TRUE(cmnt::loadWorkingIndices().isEmpty());

    // Only the legacy path: one active entry, whose file gets its version and id.
    const QString legacy = dir.filePath("legacy.dat");
    user->setValue("indexpath/path", legacy);
    user->sync();
    IndexDataBaseStorageList list = cmnt::loadWorkingIndices();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].path, legacy);
    EXPECT_TRUE(list[0].active);
    EXPECT_EQ(list[0].id, IndexDataBase(entry(legacy)).id());

    // A list with no active entry leaves the legacy path alone.
    IndexDataStorage a = entry(dir.filePath("a.dat"), false);
    a.id = cmnt::IndexId::create();
    IndexDataStorage b = entry(dir.filePath("b.dat"), true);
    b.id = cmnt::IndexId::create();
    cmnt::saveWorkingIndices({a});
    EXPECT_EQ(user->value("indexpath/path").toString(), legacy);
    cmnt::saveWorkingIndices({a, b});
    EXPECT_EQ(user->value("indexpath/path").toString(), b.path);

    // Read back by a fresh settings object, as the other program would.
    {
        QSettings fresh(user->fileName(), QSettings::IniFormat);
        const auto stored = fresh.value("WORKING_INDICES/indices").value<IndexDataBaseStorageList>();
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ(stored[1].path, b.path);
        EXPECT_EQ(stored[1].id, b.id);
        EXPECT_FALSE(stored[0].active);
    }
    const IndexDataBaseStorageList active = cmnt::workingIndexList();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].id, b.id);

    // Removing every index must not bring the last one back through the legacy path.
    cmnt::saveWorkingIndices({});
    EXPECT_FALSE(user->contains("indexpath/path"));
    EXPECT_TRUE(cmnt::loadWorkingIndices().isEmpty());
}

TEST(IndexData, StorageEntryByteForm)
{
    IndexDataStorage e = entry("/d/x.dat");
    e.id = QUuid("{00112233-4455-6677-8899-aabbccddeeff}");
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        cmnt::writeIndexStorage(out, e);
    }
    EXPECT_EQ(testutil::toHex(bytes),
              testutil::toHex(testutil::fromHex("00  00000010 002f 0064 002f 0078 002e 0064 0061 0074"
                                                "  01  00112233 4455 6677 8899aabbccddeeff")));

    // A list cut anywhere gives an empty list, never a half entry or a huge allocation.
    QByteArray listBytes;
    {
        QDataStream out(&listBytes, QIODevice::WriteOnly);
        out << IndexDataBaseStorageList{e, e};
    }
    for (int cut = 0; cut < listBytes.size(); ++cut) {
        QDataStream in(listBytes.left(cut));
        IndexDataBaseStorageList list{e};
        in >> list;
        EXPECT_TRUE(list.isEmpty()) << cut;
    }
    QDataStream whole(listBytes);
    IndexDataBaseStorageList list;
    whole >> list;
    EXPECT_EQ(list.size(), 2);
    QByteArray huge = testutil::fromHex("7fffffff");
    QDataStream hugeIn(huge);
    hugeIn >> list;
    EXPECT_TRUE(list.isEmpty());
}

TEST(IndexData, MoveStorageIsAllOrNothing)
{
    QTemporaryDir dir;
    const QString oldPath = dir.filePath("Docs.dat");
    auto *data = new IndexData(entry(oldPath));
    ASSERT_TRUE(data->isOpened());
    const QString oldDir = indexDirFromDataFile(oldPath);
    EXPECT_TRUE(QFileInfo(oldDir).isDir());

    // The same file, written with other separators: nothing moves.
    EXPECT_TRUE(data->moveStorage(dir.path() + "\\Docs.dat/"));
    EXPECT_EQ(data->settingsPath(), oldPath);

    // The folder cannot move (its new name is taken): the settings file comes back.
    const QString blocked = dir.filePath("Blocked.dat");
    QDir().mkpath(indexDirFromDataFile(blocked));
    EXPECT_FALSE(data->moveStorage(blocked));
    EXPECT_EQ(data->settingsPath(), oldPath);
    EXPECT_TRUE(QFileInfo::exists(oldPath));
    EXPECT_FALSE(QFileInfo::exists(blocked));
    EXPECT_TRUE(QFileInfo(oldDir).isDir());
    EXPECT_TRUE(data->isOpened());
    EXPECT_EQ(QFileInfo(data->storagePath()).fileName(), "Docs.index");

    // Case matters on Linux: a rename in case only is a real move.
    const QString newPath = dir.filePath("docs.dat");
    EXPECT_TRUE(data->moveStorage(newPath));
    EXPECT_EQ(data->settingsPath(), newPath);
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    EXPECT_FALSE(QFileInfo::exists(oldDir));
    EXPECT_TRUE(QFileInfo(indexDirFromDataFile(newPath)).isDir());
    EXPECT_EQ(QFileInfo(data->storagePath()).fileName(), "docs.index");
    EXPECT_EQ(IndexDataBase(entry(newPath)).id(), data->id());
    data->release();
}

TEST(IndexData, CountedReferences)
{
    QTemporaryDir dir;
    auto *data = new IndexData(entry(dir.filePath("a.dat")));
    {
        data->addRef();
        IndexDataCPtr one(data);
        IndexDataCPtr two = one;
        EXPECT_EQ(data->refCount(), 2);
    }
    EXPECT_EQ(data->refCount(), 1);
    data->release();
}
