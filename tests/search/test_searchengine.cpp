// The engine front: results filed into sets, duplicates dropped, one ending per search
// (also when a direct search runs two tasks), searches in results, and a direct search
// over a folder next to a real working index.

#include "core/settingsfiles.h"
#include "indexing/indexpool.h"
#include "search/corecomponents.h"
#include "search/directsearchtask.h"
#include "search/queryrefusal.h"
#include "search/searchengine.h"
#include "search/searchtask.h"
#include "searchtest.h"
#include "tests/common/testutil.h"
#include "tests/indexing/support/walkindex.h"
#include "tests/indexing/support/workingindex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lets queued signals arrive for a while.
void settle(int ms = 200)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// What the engine emits, in order.
struct Recorder
{
    explicit Recorder(QKXSearchEngine &engine)
    {
        QObject::connect(&engine, &QKXSearchEngine::signal_searchdone, &context,
                         [this](bool failed, const QString &text, int code) {
                             ends << (failed ? QStringLiteral("failed:%1:%2").arg(text).arg(code)
                                             : QStringLiteral("done:%1:%2").arg(text).arg(code));
                         });
        QObject::connect(&engine, &QKXSearchEngine::signal_searchaborted, &context,
                         [this] { ends << QStringLiteral("aborted"); });
        QObject::connect(&engine, &QKXSearchEngine::signal_resultsetchanged, &context,
                         [this](int row, int shown, int set) {
                             rows << QStringLiteral("%1,%2,%3").arg(row).arg(shown).arg(set);
                         });
        QObject::connect(
            &engine, &QKXSearchEngine::signal_resultsetchanged2, &context,
            [this](const vfs::VFSLoc &loc) { locations << QFileInfo(loc.toEscapedText()).fileName(); });
        QObject::connect(&engine, &QKXSearchEngine::signal_allresultsetchanged, &context,
                         [this] { ++allChanged; });
    }
    // Its connections go with the recorder.
    QObject context;
    QStringList ends;
    QStringList rows;
    QStringList locations;
    int allChanged = 0;
};

QStringList fileNames(const QList<QKXSearchEngineResult> &results)
{
    QStringList out;
    for (const QKXSearchEngineResult &r : results)
        out << QFileInfo(r.location().toEscapedText()).fileName();
    return out;
}

class SearchEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        // No working index unless a case makes one, also when cases share a process.
        SettingsPtr user = userSettings();
        user->remove("WORKING_INDICES");
        user->remove("indexpath");
        user->sync();
        IndexPool::instance()->reload();
    }
    void TearDown() override
    {
        engine_.reset();
        components_.reset();
    }

    void makeEngine()
    {
        components_ = std::make_unique<CoreComponents>();
        engine_ = std::make_unique<QKXSearchEngine>(components_.get());
    }
    SearchTask *indexTask() const { return components_->searchTask(); }
    DirectSearchTask *directTask() const { return components_->directSearchTask(); }
    QString path(const QString &rel) const { return tmp_.path() + "/" + rel; }

    // The pool's one working index, walked from folder.
    void indexIntoPool(const QString &folder)
    {
        ASSERT_GT(walktest::indexIntoPool(path("work.dat"), folder), 0);
        ASSERT_EQ(CoreComponents::workingIndexPaths().size(), 1);
    }

    // A search whose tasks have run out over an empty folder, with what they queued
    // dropped: the case then plays the tasks' reports itself.
    void startScripted(bool direct)
    {
        QDir().mkpath(path("empty"));
        engine_->startSearch(direct, false, {walktest::fileLocation(path("empty"))}, QStringLiteral("needle"),
                             false, false, 0.0, false);
        indexTask()->wait();
        directTask()->wait();
        QCoreApplication::removePostedEvents(engine_.get(), QEvent::MetaCall);
        ASSERT_TRUE(engine_->isSearching());
    }

    void emitHit(const QString &file, const QString &mimeType)
    {
        CommonSearchResult r;
        r.mimeType = mimeType;
        emit indexTask()->searchResult(walktest::fileLocation(file), r, MailSearchResult());
    }

    QTemporaryDir tmp_;
    std::unique_ptr<CoreComponents> components_;
    std::unique_ptr<QKXSearchEngine> engine_;
};

} // namespace

TEST_F(SearchEngineTest, ResultSetsAndTheirReaders)
{
    makeEngine();
    ASSERT_EQ(engine_->resultSetCount(), 1);
    ASSERT_TRUE(engine_->resultSet(0));
    EXPECT_FALSE(engine_->resultSet(0)->enabled);
    EXPECT_EQ(engine_->addResultSet(), 1);
    EXPECT_TRUE(engine_->resultSet(1)->enabled);
    EXPECT_EQ(engine_->resultSet(-1), nullptr);
    EXPECT_EQ(engine_->resultSet(engine_->resultSetCount()), nullptr);

    SearchResultSet *set = engine_->resultSet(1);
    EXPECT_TRUE(set->addMimeType(QStringLiteral("Application/PDF")));
    EXPECT_FALSE(set->addMimeType(QStringLiteral("application/pdf")));
    EXPECT_FALSE(set->addMimeType(QStringLiteral("APPLICATION/pdf")));
    EXPECT_TRUE(set->addMimeType(QStringLiteral("text/")));
    EXPECT_EQ(set->mimeStrings, (QStringList{"application/pdf", "text/"}));
    EXPECT_FALSE(engine_->isSearching());
}

TEST_F(SearchEngineTest, ResultsAreFiledByMimeTypeAndDuplicatesDropped)
{
    makeEngine();
    Recorder rec(*engine_);
    const int text = engine_->addResultSet();
    const int pdf = engine_->addResultSet();
    const int pdfToo = engine_->addResultSet();
    const int image = engine_->addResultSet();
    engine_->resultSet(text)->addMimeType(QStringLiteral("text/"));
    engine_->resultSet(pdf)->addMimeType(QStringLiteral("pdf"));
    engine_->resultSet(pdfToo)->addMimeType(QStringLiteral("application/pdf"));
    engine_->resultSet(image)->addMimeType(QStringLiteral("image/"));
    engine_->resultSet(image)->enabled = false;

    // Each hit with the signals it must cause.
    struct Case
    {
        const char *file;
        const char *mimeType;
        QStringList rows;
    };
    const Case cases[] = {
        {"a.pdf", "Application/PDF", {"0,0,2"}}, // sets 2 and 3 match: the first takes it
        {"b.txt", "text/plain", {"1,1,1"}},
        {"c.png", "image/png", {}},                        // a disabled set other than 0: silent
        {"d.bin", "application/octet-stream", {"3,-1,0"}}, // no set: set 0, not shown
        {"a.pdf", "text/plain", {}},                       // a location already held
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        rec.rows.clear();
        rec.locations.clear();
        emitHit(path(c.file), c.mimeType);
        settle(50);
        EXPECT_EQ(rec.rows, c.rows);
        EXPECT_EQ(rec.locations.size(), c.rows.size());
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(rec.locations.first(), c.file);
        }
    }

    // Set 0 shown: what no set takes gets a shown row.
    engine_->resultSet(0)->enabled = true;
    rec.rows.clear();
    emitHit(path("e.xyz"), "x-unknown/x");
    // Hits of a plug-in the registry does not have, or of no location, are dropped.
    emit indexTask()->searchResult(vfs::VFSLoc(QStringLiteral("nosuch"), QStringLiteral("x")),
                                   CommonSearchResult(), MailSearchResult());
    emit indexTask()->searchResult(vfs::VFSLoc(), CommonSearchResult(), MailSearchResult());
    settle(50);
    EXPECT_EQ(rec.rows, QStringList{"4,2,0"});

    EXPECT_EQ(fileNames(engine_->results(false)), (QStringList{"a.pdf", "b.txt", "c.png", "d.bin", "e.xyz"}));
    EXPECT_EQ(fileNames(engine_->results(true)), (QStringList{"a.pdf", "b.txt", "e.xyz"}));
    EXPECT_EQ(fileNames(engine_->resultSet(0)->results), (QStringList{"d.bin", "e.xyz"}));
    EXPECT_EQ(fileNames(engine_->resultSet(text)->results), QStringList{"b.txt"});
    EXPECT_EQ(fileNames(engine_->resultSet(pdf)->results), QStringList{"a.pdf"});
    EXPECT_TRUE(engine_->resultSet(pdfToo)->results.isEmpty());
    EXPECT_EQ(fileNames(engine_->resultSet(image)->results), QStringList{"c.png"});
    EXPECT_EQ(engine_->results(false).first().mimeType(), "Application/PDF");

    // clear() empties everything, so the same location is taken again.
    rec.allChanged = 0;
    engine_->clear();
    EXPECT_EQ(rec.allChanged, 1);
    EXPECT_TRUE(engine_->results(false).isEmpty());
    EXPECT_TRUE(engine_->resultSet(pdf)->results.isEmpty());
    rec.rows.clear();
    emitHit(path("a.pdf"), "application/pdf");
    settle(50);
    EXPECT_EQ(rec.rows, QStringList{"0,0,2"});
}

TEST_F(SearchEngineTest, EverySearchEndsOnce)
{
    makeEngine();
    // Reports of the two tasks, in arrival order: "i:" the index task, "d:" the direct
    // task's walk status, "cb:" the callback.
    struct Case
    {
        bool direct;
        QStringList steps;
        int endsAt; // the step after which the one ending is due
        QString ending;
    };
    const vfs::VFSLoc failedAt = walktest::fileLocation(QStringLiteral("/x/broken.txt"));
    const QString cbText = QStringLiteral("failed:%1:7").arg(failedAt.toString(2));
    const Case cases[] = {
        {true, {"i:finished", "d:0"}, 1, "done::0"},
        {true, {"d:0", "i:finished"}, 1, "done::0"},
        {true, {"i:failed", "d:0"}, 1, "failed::0"},
        {true, {"d:3", "i:finished"}, 1, "failed::0"},
        {true, {"d:2", "i:stopped"}, 1, "aborted"},
        {true, {"i:failed", "d:2"}, 1, "aborted"},
        // A task that reports twice (finished, then stopped in the same breath) counts once.
        {true, {"i:finished", "i:stopped", "i:finished", "d:0"}, 3, "done::0"},
        {true, {"cb:failed"}, 0, cbText},
        // A failed preparation is a failure, never followed by success.
        {false, {"i:failed", "i:finished"}, 0, "failed::0"},
        {false, {"i:stopped", "i:finished"}, 0, "aborted"},
        {false, {"d:0", "i:finished"}, 1, "done::0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps.join(' ').toStdString());
        startScripted(c.direct);
        Recorder rec(*engine_);
        for (int i = 0; i < c.steps.size(); ++i) {
            const QString &step = c.steps.at(i);
            if (step == "i:finished")
                emit indexTask()->searchFinished();
            else if (step == "i:failed")
                emit indexTask()->searchFailed();
            else if (step == "i:stopped")
                emit indexTask()->searchStopped();
            else if (step.startsWith("d:"))
                emit directTask()->directSearchFinished(WalkFinishStatus(step.mid(2).toInt()));
            else if (step == "cb:failed")
                engine_->callback()->failed(failedAt, 7);
            settle(30);
            EXPECT_EQ(rec.ends.size(), i >= c.endsAt ? 1 : 0) << "after " << step.toStdString();
            EXPECT_EQ(engine_->isSearching(), i < c.endsAt);
        }
        EXPECT_EQ(rec.ends, QStringList{c.ending});
    }
}

TEST_F(SearchEngineTest, TimesAreSystemTimesOfTheSearch)
{
    makeEngine();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    startScripted(false);
    emitHit(path("a.txt"), "text/plain");
    emit indexTask()->searchFinished();
    settle(50);
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    EXPECT_LE(engine_->startTime(), engine_->firstResultTime());
    EXPECT_LE(engine_->firstResultTime(), engine_->endTime());
    // 100 ns units since 1601-01-01 UTC.
    const QDateTime origin(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    for (qint64 t : {engine_->startTime(), engine_->firstResultTime(), engine_->endTime()}) {
        const QDateTime at = origin.addMSecs(t / 10000);
        EXPECT_TRUE(at >= before && at <= after) << at.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(SearchEngineTest, LateReportsOfAnEarlierSearchAreDropped)
{
    makeEngine();
    Recorder rec(*engine_);
    startScripted(false);
    // The earlier search's thread queued a hit and its end, not yet delivered.
    emitHit(path("stale.txt"), "text/plain");
    emit indexTask()->searchFinished();
    QDir().mkpath(path("empty2"));
    engine_->startSearch(true, false, {walktest::fileLocation(path("empty2"))}, QStringLiteral("needle"),
                         false, false, 0.0, false);
    ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
    settle();
    EXPECT_EQ(rec.ends, QStringList{"done::0"});
    EXPECT_TRUE(engine_->results(false).isEmpty());
}

TEST_F(SearchEngineTest, SearchWithNothingToSearchEndsAtOnce)
{
    writeFile(path("docs/a.txt"), "needle\n");
    indexIntoPool(path("docs"));
    makeEngine();
    Recorder rec(*engine_);
    // A direct search without locations, and a search in results when there are none.
    for (bool inResults : {false, true}) {
        SCOPED_TRACE(inResults);
        rec.ends.clear();
        engine_->startSearch(!inResults, inResults, {}, QStringLiteral("needle"), false, false, 0.0, false);
        ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
        settle();
        EXPECT_EQ(rec.ends, QStringList{"done::0"});
        EXPECT_FALSE(engine_->isSearching());
        EXPECT_TRUE(engine_->results(false).isEmpty());
        EXPECT_EQ(indexTask()->state(), SearchTask::Idle);
        EXPECT_FALSE(directTask()->isRunning());
    }
}

TEST_F(SearchEngineTest, SearchInResultsSearchesTheirLocations)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        writeFile(path(QStringLiteral("docs/") + name), "a needle in the hay\n");
    indexIntoPool(path("docs"));
    makeEngine();
    Recorder rec(*engine_);

    // The whole index first: all three.
    engine_->startSearch(false, false, {}, QStringLiteral("needle"), false, false, 0.0, false);
    ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
    EXPECT_EQ(rec.ends, QStringList{"done::0"});
    QStringList all = fileNames(engine_->results(false));
    all.sort();
    ASSERT_EQ(all, (QStringList{"a.txt", "b.txt", "c.txt"}));

    // Previous results of a and c only.
    engine_->clear();
    emitHit(path("docs/c.txt"), "text/plain");
    emitHit(path("docs/a.txt"), "text/plain");
    settle(50);
    rec.ends.clear();
    engine_->startSearch(false, true, {}, QStringLiteral("needle"), false, false, 0.0, false);
    EXPECT_EQ(engine_->searchLocations(), (QList<vfs::VFSLoc>{walktest::fileLocation(path("docs/c.txt")),
                                                              walktest::fileLocation(path("docs/a.txt"))}));
    ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
    settle();
    EXPECT_EQ(rec.ends, QStringList{"done::0"});
    QStringList found = fileNames(engine_->results(false));
    found.sort();
    EXPECT_EQ(found, (QStringList{"a.txt", "c.txt"}));
}

TEST_F(SearchEngineTest, DirectSearchReportsOnceAfterBothTasks)
{
    // An indexed folder that has gained a file since its walk.
    writeFile(path("docs/indexed.txt"), "a needle in the hay\n");
    indexIntoPool(path("docs"));
    writeFile(path("docs/sub/later.txt"), "another needle\n");
    writeFile(path("docs/sub/hay.txt"), "only hay\n");
    makeEngine();
    Recorder rec(*engine_);

    engine_->startSearch(true, false, {walktest::fileLocation(path("docs"))}, QStringLiteral("needle"), false,
                         false, 0.0, false);
    EXPECT_TRUE(engine_->isDirectSearch());
    ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
    // Both threads have ended by now, and nothing more comes.
    EXPECT_FALSE(directTask()->isRunning());
    EXPECT_EQ(indexTask()->state(), SearchTask::Idle);
    settle(300);
    EXPECT_EQ(rec.ends, QStringList{"done::0"});
    EXPECT_FALSE(engine_->isSearching());
    // indexed.txt is found by the index task and again by the walk: one result;
    // later.txt only by the walk.
    const QList<QKXSearchEngineResult> results = engine_->results(false);
    QStringList names = fileNames(results);
    names.sort();
    EXPECT_EQ(names, (QStringList{"indexed.txt", "later.txt"}));
    for (const QKXSearchEngineResult &r : results) {
        if (r.location().toEscapedText().endsWith("later.txt")) {
            EXPECT_FALSE(r.fromIndex());
        }
    }
}

// A name that is no UTF-8 (Linux names are bytes): the hit of the index and the hit of the
// walk both give back the file's own path, the one that opens it.
TEST_F(SearchEngineTest, HitsOfNamesThatAreNoUtf8GiveTheFilesOwnPath)
{
    ASSERT_TRUE(QDir().mkpath(path("docs")));
    const QByteArray folder = QFile::encodeName(path("docs"));
    const QByteArray indexed = folder + "/r\xE9sum\xE9.txt";
    const QByteArray later = folder + "/caf\xE9.txt";
    ASSERT_TRUE(testutil::writeFileAt(indexed, "a needle in the hay\n"));
    indexIntoPool(path("docs"));
    ASSERT_TRUE(testutil::writeFileAt(later, "another needle\n"));
    makeEngine();
    Recorder rec(*engine_);

    engine_->startSearch(true, false, {walktest::fileLocation(path("docs"))}, QStringLiteral("needle"), false,
                         false, 0.0, false);
    ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
    settle();
    QList<QByteArray> found;
    for (const QKXSearchEngineResult &r : engine_->results(false))
        found << r.location().toFilePath();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<QByteArray>{later, indexed}));
    // QTemporaryDir removes by decoded names, which miss these.
    ::unlink(indexed.constData());
    ::unlink(later.constData());
}

TEST_F(SearchEngineTest, QueryThatCannotBePreparedFailsOnce)
{
    writeFile(path("docs/a.txt"), "a needle in the hay\n");
    indexIntoPool(path("docs"));
    makeEngine();
    Recorder rec(*engine_);
    // A leading wildcard is refused by the parser of both tasks.
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct);
        rec.ends.clear();
        engine_->startSearch(direct, false, {walktest::fileLocation(path("docs"))}, QStringLiteral("*eedle"),
                             false, false, 0.0, false);
        ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
        settle(300);
        EXPECT_EQ(rec.ends, QStringList{"failed::0"});
        EXPECT_TRUE(engine_->results(false).isEmpty());
    }
}

// A text the parser refuses says why, in the words of the fault the user made, for the
// index task and the direct walk alike.
TEST_F(SearchEngineTest, ARefusedQuerySaysWhy)
{
    writeFile(path("docs/a.txt"), "a needle in the hay\n");
    indexIntoPool(path("docs"));
    makeEngine();
    Recorder rec(*engine_);
    const struct
    {
        const char *text;
        queryrefusal::Reason reason;
    } cases[] = {
        {"*", queryrefusal::Reason::LeadingWildcard},
        {"*eedle", queryrefusal::Reason::LeadingWildcard},
        {"\"needle in", queryrefusal::Reason::UnbalancedQuote},
        {"(needle OR hay", queryrefusal::Reason::UnbalancedBracket},
    };
    for (const auto &c : cases) {
        for (bool direct : {false, true}) {
            SCOPED_TRACE(std::string(c.text) + (direct ? " direct" : " indexed"));
            rec.ends.clear();
            engine_->startSearch(direct, false, {walktest::fileLocation(path("docs"))},
                                 QString::fromUtf8(c.text), false, false, 0.0, false);
            ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
            EXPECT_EQ(rec.ends, QStringList{"failed::0"});
            EXPECT_EQ(engine_->refusal(), queryrefusal::describe(c.reason));
        }
    }
    // The next search that runs leaves no reason behind.
    rec.ends.clear();
    engine_->startSearch(false, false, {}, QStringLiteral("needle"), false, false, 0.0, false);
    ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
    EXPECT_EQ(rec.ends, QStringList{"done::0"});
    EXPECT_TRUE(engine_->refusal().isEmpty());
}

TEST(QueryRefusal, TheFirstFaultTheTextShowsNamesTheReason)
{
    using R = queryrefusal::Reason;
    const struct
    {
        const char *text;
        R reason;
    } cases[] = {
        {"", R::Empty},
        {"   ", R::Empty},
        {"+ -", R::Empty},
        {"*", R::LeadingWildcard},
        {"?", R::LeadingWildcard},
        {"a *b", R::LeadingWildcard},
        {"(*b)", R::LeadingWildcard},
        {"title:*b", R::LeadingWildcard},
        {"ab* a?c", R::Unknown},
        {"\\*ab", R::Unknown},
        {"\"a b", R::UnbalancedQuote},
        {"\"a\" \"b", R::UnbalancedQuote},
        {"\"(a\"", R::Unknown},
        {"\\\" a", R::Unknown},
        {"(a", R::UnbalancedBracket},
        {"a)", R::UnbalancedBracket},
        {"[a TO b}", R::UnbalancedBracket},
        {"(a [b) c]", R::UnbalancedBracket},
        {"\"a *b", R::UnbalancedQuote},
        {"(a) [b TO c]", R::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(queryrefusal::reasonOf(QString::fromUtf8(c.text)), c.reason) << c.text;
    // Every reason has its own sentence, none of it mark-up.
    QSet<QString> sentences;
    for (R r : {R::Unknown, R::UnbalancedQuote, R::UnbalancedBracket, R::LeadingWildcard, R::Empty}) {
        const QString text = queryrefusal::describe(r);
        EXPECT_FALSE(text.contains(QLatin1Char('<'))) << text.toStdString();
        sentences.insert(text);
    }
    EXPECT_EQ(sentences.size(), 5);
}

TEST_F(SearchEngineTest, StopEndsADirectSearchOnceAsAborted)
{
    for (int i = 0; i < 40; ++i)
        writeFile(path(QStringLiteral("many/f%1.txt").arg(i)), "a needle in the hay\n");
    makeEngine();
    Recorder rec(*engine_);
    engine_->startSearch(true, false, {walktest::fileLocation(path("many"))}, QStringLiteral("needle"), false,
                         false, 0.0, false);
    engine_->stopSearch();
    ASSERT_TRUE(testutil::waitUntil([&] { return !rec.ends.isEmpty(); }, 120000));
    settle(300);
    EXPECT_EQ(rec.ends, QStringList{"aborted"});
    EXPECT_FALSE(engine_->isSearching());
    EXPECT_FALSE(directTask()->isRunning());
    // The walk, 20 ms a node, was stopped long before its end.
    EXPECT_LT(engine_->results(false).size(), 40);
}
