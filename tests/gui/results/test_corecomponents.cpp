// The engine objects: all made in mode 2, none without a data folder, the search
// thread waited for at teardown; a direct search's walker held in a folder (a dead
// mount) never waited for on the window's thread, and only for a while at the end.
#include "search/corecomponents.h"

#include "gui/preview/kxpreviewdialog.h"
#include "gui/preview/previewdocument.h"

#include "search/directsearchtask.h"
#include "search/searchengine.h"
#include "search/searchtask.h"
#include "tests/indexing/support/walkindex.h"
#include "vfs/vfsplugin.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QWaitCondition>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// A location plug-in whose root does not open until released, as a stat of a dead
// network mount; half a minute at most, so a wait for it fails the test instead of
// hanging it.
struct Gate
{
    QMutex lock;
    QWaitCondition changed;
    bool open = false;
    int held = 0;

    static Gate &instance()
    {
        static Gate g;
        return g;
    }
    void pass()
    {
        QMutexLocker l(&lock);
        ++held;
        changed.wakeAll();
        QDeadlineTimer limit(30000);
        while (!open && changed.wait(&lock, limit))
            ;
        --held;
        changed.wakeAll();
    }
    bool waitHeld(int n)
    {
        QMutexLocker l(&lock);
        QDeadlineTimer limit(30000);
        while (held != n && changed.wait(&lock, limit))
            ;
        return held == n;
    }
    int heldNow()
    {
        QMutexLocker l(&lock);
        return held;
    }
    void release()
    {
        QMutexLocker l(&lock);
        open = true;
        changed.wakeAll();
    }
};

class HeldProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int openRoot(const char *, VFSNode **) override
    {
        Gate::instance().pass();
        return VFS_CANNOT_OPEN;
    }
};

class HeldPlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "wa"; }
    const char *displayName() const override { return "Held folders"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    VFSProvider *createProvider() override { return new HeldProvider(this); }
};

VFSPlugin *createHeldPlugin()
{
    return new HeldPlugin;
}

// True once every search thread left at an end has ended and been reaped.
bool leftTasksGone()
{
    QElapsedTimer t;
    t.start();
    while (CoreComponents::leftTasks() > 0 && t.elapsed() < 30000)
        QThread::msleep(10);
    return CoreComponents::leftTasks() == 0;
}

// The held plug-in in a fresh registry; the gate released and every left walker gone
// at the end.
class HeldFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            Gate &g = Gate::instance();
            QMutexLocker l(&g.lock);
            g.open = false;
        }
        registerPluginFactory("wa", &createHeldPlugin);
        VFSPluginRegistry::destroyInstance();
    }
    void TearDown() override
    {
        Gate::instance().release();
        EXPECT_TRUE(leftTasksGone());
        registerPluginFactory("wa", nullptr);
        VFSPluginRegistry::destroyInstance();
    }
    static QList<vfs::VFSLoc> heldFolder() { return {vfs::VFSLoc(QStringLiteral("wa"), QString())}; }
    QTemporaryDir dir_;
};

TEST_F(HeldFolder, StoppingADirectSearchNeverWaitsForItsWalker)
{
    // The index actions and the agent's end of a run stop a direct search from the
    // window's thread: each stop returns while the walker is still held, and the search
    // ends once, aborted, when the folder answers.
    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir_.path());
    auto engine = std::make_unique<QKXSearchEngine>(components.get());
    QSignalSpy aborted(engine.get(), &QKXSearchEngine::signal_searchaborted);
    QSignalSpy done(engine.get(), &QKXSearchEngine::signal_searchdone);
    engine->startSearch(true, false, heldFolder(), "needle", false, false, 0.0, false);
    ASSERT_TRUE(Gate::instance().waitHeld(1));

    engine->stopDirectSearch();
    engine->stopDirectSearch();
    EXPECT_EQ(Gate::instance().heldNow(), 1);
    EXPECT_TRUE(components->directSearchTask()->isRunning());

    Gate::instance().release();
    ASSERT_TRUE(aborted.wait(30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_EQ(done.count(), 0);
    EXPECT_FALSE(engine->isSearching());
    engine.reset();
    components.reset();
    EXPECT_EQ(CoreComponents::leftTasks(), 0);
}

TEST_F(HeldFolder, TheEndLeavesAHeldWalkerBehindAfterABoundedWait)
{
    // The window closed while the walker is held: the engine and the components go
    // within seconds, the walker is left with what it reads, and it is reaped once the
    // folder answers.
    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir_.path());
    auto engine = std::make_unique<QKXSearchEngine>(components.get());
    engine->startSearch(true, false, heldFolder(), "needle", false, false, 0.0, false);
    ASSERT_TRUE(Gate::instance().waitHeld(1));

    engine.reset();
    components.reset();
    EXPECT_EQ(Gate::instance().heldNow(), 1);
    EXPECT_EQ(CoreComponents::leftTasks(), 1);

    Gate::instance().release();
    ASSERT_TRUE(Gate::instance().waitHeld(0));
    EXPECT_TRUE(leftTasksGone());
}

TEST_F(HeldFolder, APreviewHeldInAFileHoldsNoOtherExtractorsEnd)
{
    // A preview of a file of a dead mount: the end of a preview stopped before it began
    // and the program's end (the components' own extractor) go at once, neither waiting
    // for the held one.
    PreviewTextCallback callback(nullptr);
    auto held = std::make_unique<PreviewExtraction>(heldFolder().first(), &callback);
    held->start();
    ASSERT_TRUE(Gate::instance().waitHeld(1));

    { PreviewExtraction neverRun(heldFolder().first(), &callback); }
    EXPECT_EQ(Gate::instance().heldNow(), 1) << "a preview's end waited for another one";
    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir_.path());
    components.reset();
    EXPECT_EQ(Gate::instance().heldNow(), 1) << "the program's end waited for a preview";
    // Counted, so the program ends without taking the plug-ins down under it.
    EXPECT_EQ(PreviewExtraction::running(), 1);

    held->requestStop();
    Gate::instance().release();
    EXPECT_TRUE(held->wait(30000));
    EXPECT_EQ(PreviewExtraction::running(), 0);
}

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
