// The index pool over a working-index list in the private "user.ini": which entries
// become items, holders across reloads, create, rename, clear and release with their
// signals, change routing and the indexing state over several indexes.
#include "core/heavyfiles.h"
#include "core/settingsfiles.h"
#include "indexing/indexpool.h"
#include "indexing/lucenemodule.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <thread>
#include <vector>

using lucene::document::Document;
using lucene::document::Field;

namespace {

vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath("file", path);
    return loc;
}

// An index file with its identifier and locations, as the dialogs would leave it.
IndexDataStorage makeIndex(const QString &path, const vfs::VFSLocQList &locations = {}, bool active = true)
{
    IndexDataBase data(IndexDataStorage{path, active, cmnt::IndexId()});
    data.setLocations(locations);
    return data.storageInfo();
}

void addLocDocument(LuceneModule *module, const vfs::VFSLoc &loc)
{
    Document doc;
    const std::wstring text = loc.toEscapedText().toStdWString();
    doc.add(*_CLNEW Field(L"loc", text.c_str(), Field::STORE_YES | Field::INDEX_UNTOKENIZED));
    ASSERT_EQ(module->addDocument(&doc, nullptr), LuceneModule::Added);
    module->commit();
}

class IndexPoolTest : public ::testing::Test
{
protected:
    // Each case starts without working indexes, also when several run in one process.
    void SetUp() override
    {
        SettingsPtr user = userSettings();
        user->remove("WORKING_INDICES");
        user->remove("indexpath");
        user->sync();
    }
    QString path(const char *name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(IndexPoolTest, OnlyActiveEntriesWithNewIdentifiersBecomeItems)
{
    const IndexDataStorage inactive = makeIndex(path("off.dat"), {}, false);
    const IndexDataStorage a = makeIndex(path("a.dat"));
    const IndexDataStorage b = makeIndex(path("b.dat"));
    // b twice (once under another path that names the same identifier), a once.
    IndexDataStorage bAgain = b;
    bAgain.path = path("b-copy.dat");
    cmnt::saveWorkingIndices({inactive, b, a, bAgain});

    IndexPool pool;
    ASSERT_EQ(pool.count(), 2);
    EXPECT_EQ(pool.indexIds(), (cmnt::IndexIdList{b.id, a.id}));
    EXPECT_FALSE(pool.contains(inactive.id));
    EXPECT_TRUE(pool.find(inactive.id).isNull());
    EXPECT_TRUE(pool.at(2).isNull());
    EXPECT_TRUE(pool.at(-1).isNull());
    EXPECT_EQ(pool.at(1)->id(), a.id);
    EXPECT_EQ(pool.storagePaths(), (QStringList{indexDirFromDataFile(b.path), indexDirFromDataFile(a.path)}));
}

TEST_F(IndexPoolTest, HoldersTakenBeforeAReloadKeepWorking)
{
    const IndexDataStorage a = makeIndex(path("a.dat"), {fileLoc("/home/u")});
    cmnt::saveWorkingIndices({a});
    IndexPool pool;
    IndexDataCPtr before = pool.find(a.id);
    ASSERT_FALSE(before.isNull());

    QSignalSpy reloaded(&pool, &IndexPool::indicesReloaded);
    QSignalSpy changed(&pool, &IndexPool::indexPoolChanged);
    pool.reload();
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    IndexDataCPtr after = pool.find(a.id);
    ASSERT_FALSE(after.isNull());
    EXPECT_NE(before.get(), after.get());
    // The old object keeps its module and its data.
    EXPECT_TRUE(before->isOpened());
    EXPECT_EQ(before->locations(), vfs::VFSLocQList{fileLoc("/home/u")});
    EXPECT_EQ(before->module()->indexPath(), after->module()->indexPath());
    EXPECT_GE(before->module()->numDocs(), 0);
    EXPECT_EQ(before->refCount(), 1);
    EXPECT_EQ(after->refCount(), 2);
}

TEST_F(IndexPoolTest, CreateRenameClearRelease)
{
    IndexPool pool;
    EXPECT_EQ(pool.count(), 0);

    // Created with an empty name: the path is the name; the list gets one entry.
    IndexDataCPtr created = pool.createIndex(path("New.dat"), QString(), "desc");
    ASSERT_FALSE(created.isNull());
    const cmnt::IndexId id = created->id();
    EXPECT_EQ(created->name(), path("New.dat"));
    EXPECT_EQ(IndexDataBase(IndexDataStorage{path("New.dat"), true, {}}).description(), "desc");
    EXPECT_EQ(pool.count(), 1);
    ASSERT_EQ(cmnt::loadWorkingIndices().size(), 1);
    // Creating it again adds no second entry and no second item.
    pool.createIndex(path("New.dat"), "Again", QString());
    EXPECT_EQ(cmnt::loadWorkingIndices().size(), 1);
    EXPECT_EQ(pool.count(), 1);

    QSignalSpy renamed(&pool, &IndexPool::indexRenamed);
    QSignalSpy changed(&pool, &IndexPool::indexPoolChanged);
    const cmnt::IndexId unknown = cmnt::IndexId::create();
    struct Unknown
    {
        const char *what;
        bool result;
    } unknownCases[] = {{"rename", pool.renameIndex(unknown, path("x.dat"))},
                        {"clear", pool.clearIndex(unknown)},
                        {"release", pool.releaseIndex(unknown)}};
    for (const Unknown &c : unknownCases)
        EXPECT_FALSE(c.result) << c.what;
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    // A rename that cannot move the folder changes nothing and says nothing.
    QDir().mkpath(indexDirFromDataFile(path("Taken.dat")));
    EXPECT_FALSE(pool.renameIndex(id, path("Taken.dat")));
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_EQ(cmnt::loadWorkingIndices()[0].path, path("New.dat"));

    // The same path: true, the signal with equal paths.
    EXPECT_TRUE(pool.renameIndex(id, path("New.dat")));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed[0][1].toString(), renamed[0][2].toString());

    ASSERT_TRUE(pool.renameIndex(id, path("Moved.dat")));
    ASSERT_EQ(renamed.count(), 2);
    EXPECT_EQ(renamed[1][0].value<cmnt::IndexId>(), id);
    EXPECT_EQ(renamed[1][1].toString(), path("New.dat"));
    EXPECT_EQ(renamed[1][2].toString(), path("Moved.dat"));
    EXPECT_EQ(cmnt::loadWorkingIndices()[0].path, path("Moved.dat"));
    EXPECT_EQ(pool.storagePaths(), QStringList{indexDirFromDataFile(path("Moved.dat"))});

    // Clear empties the index and its locations; release lets go of the files.
    pool.setLocations(id, {fileLoc("/home/u")});
    addLocDocument(created->module(), fileLoc("/home/u/a.txt"));
    EXPECT_EQ(created->module()->numDocs(), 1);
    EXPECT_TRUE(pool.clearIndex(id));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(created->module()->numDocs(), 0);
    EXPECT_TRUE(pool.locations(id).isEmpty());
    EXPECT_TRUE(IndexDataBase(IndexDataStorage{path("Moved.dat"), true, {}}).locations().isEmpty());

    QSignalSpy released(created->module(), &LuceneModule::indexReleased);
    EXPECT_TRUE(pool.releaseIndex(id));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(released.count(), 1);
}

TEST_F(IndexPoolTest, ChangedLocationsReachEveryIndexThatCoversThem)
{
    const IndexDataStorage outer =
        makeIndex(path("outer.dat"), {fileLoc("/home/u"), fileLoc("/home/u/Docs")});
    const IndexDataStorage inner = makeIndex(path("inner.dat"), {fileLoc("/home/u/Docs")});
    const IndexDataStorage other = makeIndex(path("other.dat"), {fileLoc("/srv")});
    cmnt::saveWorkingIndices({outer, inner, other});
    IndexPool pool;
    QSignalSpy updates(&pool, &IndexPool::backgroundLocationUpdate);

    struct Case
    {
        const char *changed;
        cmnt::IndexIdList indexes;
    } cases[] = {
        // Below both: one signal each, even for the index with two matching locations.
        {"/home/u/Docs/a.txt", {outer.id, inner.id}},
        {"/home/u/Docs", {outer.id, inner.id}},
        {"/home/u/b.txt", {outer.id}},
        {"/home", {}},
        {"/srv2/x", {}},
    };
    for (const Case &c : cases) {
        updates.clear();
        const vfs::VFSLocCPtr loc(new vfs::VFSLoc(fileLoc(c.changed)));
        pool.locationChanged(loc);
        cmnt::IndexIdList got;
        for (const auto &args : updates) {
            got.append(args[0].value<cmnt::IndexId>());
            EXPECT_EQ(args[1].value<vfs::VFSLocCPtr>().get(), loc.get());
        }
        EXPECT_EQ(got, c.indexes) << c.changed;
    }
    EXPECT_EQ(pool.locationLists().size(), 4);
}

TEST_F(IndexPoolTest, IndexingStateOverAllIndexes)
{
    const IndexDataStorage first = makeIndex(path("first.dat"));
    const IndexDataStorage second = makeIndex(path("second.dat"));
    cmnt::saveWorkingIndices({first, second});
    {
        // The first index holds something below /d, the second /d itself.
        IndexPool writer;
        addLocDocument(writer.find(first.id)->module(), fileLoc("/d/a.txt"));
        addLocDocument(writer.find(second.id)->module(), fileLoc("/d"));
    }
    IndexPool pool;
    struct Case
    {
        const char *loc;
        int state;
    } cases[] = {{"/d", 2}, {"/d/a.txt", 2}, {"/", 1}, {"/e", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(pool.indexingState(fileLoc(c.loc)), c.state) << c.loc;

    // The slot answers through the signal; the pool's folder-state cache asks the same.
    QSignalSpy states(&pool, &IndexPool::folderState);
    pool.getIndexingState(fileLoc("/d"));
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states[0][1].toInt(), 2);
    EXPECT_EQ(pool.folderStates()->databaseState(fileLoc("/")), 1);
}

TEST_F(IndexPoolTest, HeavyFileListsFindTheirIndexThroughThePool)
{
    const IndexDataStorage a = makeIndex(path("a.dat"));
    cmnt::saveWorkingIndices({a});
    IndexPool pool;
    IndexDataCPtr data = pool.find(a.id);
    data->heavyFiles().add(fileLoc("/big.iso"), 2);
    EXPECT_TRUE(data->heavyFiles().saveForIndexId(a.id));
    EXPECT_FALSE(data->heavyFiles().saveForIndexId(cmnt::IndexId::create()));
    pool.reload();
    EXPECT_EQ(pool.find(a.id)->heavyFiles().stateOf(fileLoc("/big.iso")), 2);
}

// "user.ini" is one settings object shared by the whole process: the control thread,
// the pipe thread and the dialogs read and write the working-index list at once.
TEST_F(IndexPoolTest, WorkingIndexListFromSeveralThreads)
{
    const IndexDataStorage a = makeIndex(path("a.dat"));
    const IndexDataStorage b = makeIndex(path("b.dat"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&a, &b, t] {
            for (int i = 0; i < 50; ++i) {
                cmnt::saveWorkingIndices((i + t) % 2 ? IndexDataBaseStorageList{a, b}
                                                     : IndexDataBaseStorageList{b});
                const IndexDataBaseStorageList list = cmnt::loadWorkingIndices();
                EXPECT_TRUE(list.size() == 1 || list.size() == 2);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    const int n = cmnt::loadWorkingIndices().size();
    EXPECT_TRUE(n == 1 || n == 2);
}

// The first use of the pool may come from a worker thread; its slots still run on the
// main thread's event loop.
TEST_F(IndexPoolTest, APoolMadeOnAWorkerLivesOnTheMainThread)
{
    std::unique_ptr<IndexPool> pool;
    std::thread worker([&pool] { pool.reset(new IndexPool); });
    worker.join();
    EXPECT_EQ(pool->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(pool->folderStates()->thread(), QCoreApplication::instance()->thread());
}
