// The engine objects: all made in mode 2, none without a data folder, the search
// thread waited for at teardown.
#include "search/corecomponents.h"

#include "search/directsearchtask.h"
#include "search/searchengine.h"
#include "search/searchtask.h"
#include "tests/indexing/support/walkindex.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

TEST(CoreComponents, ModeTwoMakesEveryEngineObject)
{
    QTemporaryDir dir;
    CoreComponents components(CoreComponents::FullMode, dir.path().toLocal8Bit(), dir.path() + "/data");
    EXPECT_TRUE(QFileInfo(dir.path() + "/data").isDir());
    EXPECT_NE(components.textExtractor(), nullptr);
    EXPECT_NE(components.aliases(), nullptr);
    EXPECT_NE(components.indexQuery(), nullptr);
    EXPECT_NE(components.directQuery(), nullptr);
    EXPECT_NE(components.indexQuery(), components.directQuery());
    EXPECT_NE(components.searchTask(), nullptr);
    EXPECT_NE(components.directSearchTask(), nullptr);
    EXPECT_TRUE(components.isComplete());
}

TEST(CoreComponents, OtherModesMakeTheMorphologyAlone)
{
    QTemporaryDir dir;
    CoreComponents components(1, dir.path().toLocal8Bit(), dir.path());
    EXPECT_EQ(components.textExtractor(), nullptr);
    EXPECT_EQ(components.searchTask(), nullptr);
    EXPECT_EQ(components.directSearchTask(), nullptr);
    EXPECT_FALSE(components.isComplete());
}

TEST(CoreComponents, WithoutADataFolderEverythingStaysEmpty)
{
    QTemporaryDir dir;
    // A file where the data folder's parent should be.
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, dir.path().toLocal8Bit(),
                                                       dir.path() + "/file/Trovarex");
    EXPECT_EQ(components->textExtractor(), nullptr);
    EXPECT_EQ(components->morphology(), nullptr);
    EXPECT_EQ(components->aliases(), nullptr);
    EXPECT_EQ(components->indexQuery(), nullptr);
    EXPECT_EQ(components->searchTask(), nullptr);
    EXPECT_EQ(components->directSearchTask(), nullptr);

    // The engine front over it ends every search at once, as a failure.
    auto engine = std::make_unique<QKXSearchEngine>(components.get());
    QSignalSpy done(engine.get(), &QKXSearchEngine::signal_searchdone);
    engine->startSearch(false, false, {}, "needle", false, false, 0.0, false);
    ASSERT_TRUE(done.wait(2000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_FALSE(engine->isSearching());
    engine->stopSearch();
    engine.reset();
    components.reset();
}

TEST(CoreComponents, TeardownStopsAPausedSearchAndAnnouncesIt)
{
    QTemporaryDir dir;
    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir.path());
    SearchTask *task = components->searchTask();
    QSignalSpy stopped(task, &SearchTask::searchStopped);
    task->startSearch({}, "needle", false, false, 0.0, false);
    task->pause();
    ASSERT_EQ(task->state(), SearchTask::Paused);
    components.reset();
    EXPECT_EQ(stopped.count(), 1);
}

TEST(CoreComponents, TeardownDuringARunningSearchWaitsForIt)
{
    // A search that is surely running: it waits for the answer to its clause-limit
    // question, which never comes.
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/docs");
    QFile words(dir.path() + "/docs/words.txt");
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    for (int i = 0; i < 1100; ++i)
        words.write("zq" + QByteArray::number(1000 + i) + ' ');
    words.close();
    const QString indexDir = dir.path() + "/docs.index";
    {
        walktest::FolderIndexer indexer(indexDir);
        ASSERT_GT(indexer.index({dir.path() + "/docs"}), 0);
    }

    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir.path());
    SearchTask *task = components->searchTask();
    task->setIndexPaths({indexDir});
    QSemaphore asked;
    QObject::connect(
        task, &SearchTask::tooManyClauses, task, [&] { asked.release(); }, Qt::DirectConnection);
    int announced = 0;
    bool threadGone = false;
    QObject::connect(
        task, &SearchTask::searchStopped, task,
        [&] {
            ++announced;
            threadGone = task->isFinished();
        },
        Qt::DirectConnection);
    task->startSearch({}, "zq*", true, false, 0.0, false);
    ASSERT_TRUE(asked.tryAcquire(1, 60000));
    ASSERT_TRUE(task->isRunning());

    components.reset();
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(threadGone);
}

} // namespace
