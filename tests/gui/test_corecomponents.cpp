// The engine objects: all made in mode 2, none without a data folder, the search
// thread waited for at teardown.
#include "search/corecomponents.h"

#include "search/directsearchtask.h"
#include "search/searchengine.h"
#include "search/searchtask.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

TEST(CoreComponents, ModeTwoMakesEveryEngineObject)
{
    QTemporaryDir dir;
    // The "/data" folder does not exist yet, so the isDir check shows that construction creates it
    // below an existing parent.
    CoreComponents components(CoreComponents::FullMode, dir.path().toLocal8Bit(), dir.path() + "/data");
    EXPECT_TRUE(QFileInfo(dir.path() + "/data").isDir());
    EXPECT_NE(components.textExtractor(), nullptr);
    EXPECT_NE(components.aliases(), nullptr);
    EXPECT_NE(components.indexQuery(), nullptr);
    EXPECT_NE(components.directQuery(), nullptr);
    // Two non-null pointers could still be one shared object; this rules that out.
    EXPECT_NE(components.indexQuery(), components.directQuery());
    EXPECT_NE(components.searchTask(), nullptr);
    EXPECT_NE(components.directSearchTask(), nullptr);
    EXPECT_TRUE(components.isComplete());
}

TEST(CoreComponents, OtherModesMakeTheMorphologyAlone)
{
    QTemporaryDir dir;
    // The folder is the same usable kind as for full mode, so the null objects below come from the
    // mode and not from a missing folder.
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
    // No folder can be created below a regular file, whatever the user's rights, so the failure
    // also happens for root, where a read-only folder would not stop it.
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
    // The wait counts signals that arrive while it runs. It therefore also requires the end to be
    // announced from the event loop and not from inside startSearch, before the caller is ready.
    ASSERT_TRUE(done.wait(2000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_FALSE(engine->isSearching());
    engine->stopSearch();
    // The engine was built over the raw components pointer, so it has to go first.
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
    // Pausing straight after the start makes teardown meet an unfinished search, whatever the
    // speed of the machine.
    task->pause();
    ASSERT_EQ(task->state(), SearchTask::Paused);
    components.reset();
    // The spy keeps its own record, so the count can be read without touching task once the
    // components are gone.
    EXPECT_EQ(stopped.count(), 1);
}

TEST(CoreComponents, TeardownDuringARunningSearchWaitsForIt)
{
    QTemporaryDir dir;
    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir.path());
    SearchTask *task = components->searchTask();
    int announced = 0;
    bool threadGone = false;
    // Without a context object the lambda runs directly in the emitting thread, so isRunning is
    // sampled at the moment of the signal.
    QObject::connect(task, &SearchTask::searchStopped, [&] {
        ++announced;
        threadGone = !task->isRunning();
    });
    task->startSearch({}, "needle*", false, false, 0.0, false);
    // The lambda writes to locals declared after components, which would be destroyed before it;
    // the explicit reset runs the teardown while they still exist.
    components.reset();
    // A search still under way when teardown began was stopped once, after its thread
    // had ended; one that had finished already is not announced.
    EXPECT_LE(announced, 1);
    if (announced)
        EXPECT_TRUE(threadGone);
}

} // namespace
