// The folder-state cache: states only rise, parents become partial, and the index's
// answers arrive through the module.
#include "indexing/folderstatestorage.h"
#include "indexing/lucenemodule.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

vfs::VFSLoc loc(std::initializer_list<const char *> ids, const char *scheme = "file")
{
    vfs::VFSLoc l;
    bool first = true;
    for (const char *id : ids) {
        l.append(vfs::VFSLocElement(first ? QByteArray(scheme) : QByteArray(), id));
        first = false;
    }
    return l;
}

// Collects folderStateChanged as "key=state" texts.
class Recorder
{
public:
    explicit Recorder(FolderStateStorageInterface *s)
        : spy_(s, &FolderStateStorageInterface::folderStateChanged)
    {
    }
    QStringList take()
    {
        QStringList out;
        for (const auto &args : spy_)
            out << args.at(0).value<vfs::VFSLoc>().key() + "=" + QString::number(args.at(1).toInt());
        spy_.clear();
        return out;
    }

private:
    QSignalSpy spy_;
};

cmnt::FolderStateListTypeCPtr folders(cmnt::FolderStateListType list)
{
    return cmnt::FolderStateListTypeCPtr(new cmnt::FolderStateListType(std::move(list)));
}

TEST(FolderStateStorage, WalkReportsRaiseStatesAndMarkParents)
{
    FolderStateStorage storage(nullptr);
    Recorder rec(&storage);
    const auto docs = loc({"home", "docs"});
    storage.addFolders(cmnt::IndexId(), folders({qMakePair(docs, false)}));
    EXPECT_EQ(rec.take(), QStringList({docs.key() + "=1", loc({"home"}).key() + "=1"}));

    // Later the folder itself is reported: it becomes 2, the parent stays 1 (no signal).
    storage.addFolders(cmnt::IndexId(), folders({qMakePair(docs, true)}));
    EXPECT_EQ(rec.take(), QStringList({docs.key() + "=2"}));

    // 2 is never lowered, neither by the walk nor by the index.
    storage.addFolders(cmnt::IndexId(), folders({qMakePair(docs, false)}));
    EXPECT_EQ(rec.take(), QStringList());
    storage.addFolderFromDB(docs, 0);
    storage.addFolderFromDB(docs, 1);
    EXPECT_EQ(rec.take(), QStringList({docs.key() + "=2", docs.key() + "=2"}));

    // A missing list or an empty location changes nothing.
    storage.addFolders(cmnt::IndexId(), cmnt::FolderStateListTypeCPtr());
    storage.addFolderFromDB(vfs::VFSLoc(), 2);
    EXPECT_EQ(rec.take(), QStringList());
}

TEST(FolderStateStorage, IndexAnswersSkipTheFileSystemRoot)
{
    FolderStateStorage storage(nullptr);
    Recorder rec(&storage);
    QSignalSpy deep(&storage, &FolderStateStorageInterface::folderStateChanged_deep);
    const auto file = loc({"/", "home", "a.txt"});
    storage.addFolderFromDB(file, 2);
    EXPECT_EQ(rec.take(), QStringList({file.key() + "=2", loc({"/", "home"}).key() + "=1"}));
    ASSERT_EQ(deep.count(), 1);
    EXPECT_EQ(deep.at(0).at(1).toInt(), 2);

    // Other stores have their root marked; an answer of 0 marks nothing.
    const auto mail = loc({"inbox", "msg1"}, "mbox");
    storage.addFolderFromDB(mail, 1);
    EXPECT_EQ(rec.take(), QStringList({mail.key() + "=1", loc({"inbox"}, "mbox").key() + "=1"}));
    const auto none = loc({"other", "x"}, "mbox");
    storage.addFolderFromDB(none, 0);
    EXPECT_EQ(rec.take(), QStringList({none.key() + "=0"}));
    // 3 (undetermined) is overwritten by a later 1.
    storage.addFolderFromDB(none, 3);
    storage.addFolderFromDB(none, 1);
    EXPECT_EQ(rec.take(),
              QStringList({none.key() + "=3", none.key() + "=1", loc({"other"}, "mbox").key() + "=1"}));
}

TEST(FolderStateStorage, DeleteAndClear)
{
    FolderStateStorage storage(nullptr);
    Recorder rec(&storage);
    QSignalSpy cleared(&storage, &FolderStateStorageInterface::storageCleared);
    const auto a = loc({"a"});
    storage.deleteFolder(a); // not stored: nothing
    EXPECT_EQ(rec.take(), QStringList());
    storage.addFolderFromDB(a, 2);
    storage.deleteFolder(a);
    EXPECT_EQ(rec.take(), QStringList({a.key() + "=2", a.key() + "=0"}));
    storage.addFolderFromDB(a, 2);
    storage.clearStorage();
    EXPECT_EQ(cleared.count(), 1);
    // After clearing, a lower state is taken again.
    rec.take();
    storage.addFolderFromDB(a, 1);
    EXPECT_EQ(rec.take(), QStringList({a.key() + "=1"}));
    EXPECT_EQ(storage.databaseState(a), 0); // no index behind it
}

TEST(FolderStateStorage, AsksTheIndexThroughTheModule)
{
    QTemporaryDir tmp;
    LuceneModule module;
    ASSERT_TRUE(module.open(tmp.path() + "/s.index"));
    const auto file = loc({"/", "data", "a.txt"});
    lucene::document::Document doc;
    const std::wstring text = file.toEscapedText().toStdWString();
    doc.add(*_CLNEW lucene::document::Field(L"loc", text.c_str(),
                                            lucene::document::Field::STORE_YES |
                                                lucene::document::Field::INDEX_UNTOKENIZED));
    ASSERT_EQ(module.addDocument(&doc, nullptr), LuceneModule::Added);
    module.commit();

    FolderStateStorage storage(&module);
    QCoreApplication::processEvents(); // the module's indexChanged from open is long past
    Recorder rec(&storage);
    EXPECT_EQ(storage.databaseState(file), 2);
    storage.getFolderStateSlot(file);
    EXPECT_EQ(rec.take(), QStringList()); // the answer comes through the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.take(), QStringList({file.key() + "=2", loc({"/", "data"}).key() + "=1"}));

    // Clearing the index clears the cache.
    QSignalSpy cleared(&storage, &FolderStateStorageInterface::storageCleared);
    ASSERT_TRUE(module.clearIndex());
    QCoreApplication::processEvents();
    EXPECT_EQ(cleared.count(), 1);
    storage.getFolderStateSlot(file);
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.take(), QStringList({file.key() + "=0"}));
}

} // namespace
