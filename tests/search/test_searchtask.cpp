// The index search task over indexes built by the real walk.

#include "indexing/lucenemodule.h"
#include "search/clauselimit.h"
#include "search/searchquery.h"
#include "search/searchtask.h"
#include "searchtest.h"
#include "tests/indexing/support/walkindex.h"

#include <CLucene.h>
#include <CLucene/analysis/standard/StandardAnalyzer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// One emitted result, kept as copies of the three arguments of the signal.
struct Hit
{
    vfs::VFSLoc loc;
    CommonSearchResult result;
    MailSearchResult mail;
};

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void, and a
// failed open ends only the helper, not the test. The file is closed when f goes out of scope, so
// its bytes are on disk for the walk that follows.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Collects what a task emits, from whatever thread emits it.
class Recorder
{
public:
    // The slots are connected directly, so they run in the thread that emits and can hold it up.
    // What they share with the test is therefore guarded by m_. The connections belong to the task
    // and not to the recorder: the task must have ended its run before the recorder is destroyed,
    // which the tests ensure with waitEnd().
    explicit Recorder(SearchTask &task) : task_(task)
    {
        QObject::connect(
            &task, &SearchTask::searchResult, &task,
            [this](const vfs::VFSLoc &loc, const CommonSearchResult &r, const MailSearchResult &m) {
                // Called before the lock is taken, because count() locks the same mutex, which is
                // not recursive. It also comes before the hit is stored, so the argument is the
                // number of earlier hits: 299 while the 300th is being delivered.
                if (onResult)
                    onResult(int(count()));
                std::lock_guard<std::mutex> lock(m_);
                hits_.push_back({loc, r, m});
            },
            Qt::DirectConnection);
        // Makes one slot for each way a run can end. The names are kept in order of arrival, so a
        // test that compares the whole list also notices a second signal from the same run.
        auto terminal = [this](const char *name) {
            return [this, name] {
                std::lock_guard<std::mutex> lock(m_);
                terminals_ << QString::fromLatin1(name);
                cv_.notify_all();
            };
        };
        QObject::connect(&task, &SearchTask::searchFinished, &task, terminal("finished"),
                         Qt::DirectConnection);
        QObject::connect(&task, &SearchTask::searchFailed, &task, terminal("failed"), Qt::DirectConnection);
        QObject::connect(&task, &SearchTask::searchTerminated, &task, terminal("terminated"),
                         Qt::DirectConnection);
        // Not an end of the run: the task has only asked whether to go on, and the test answers
        // with setProceed() or stop(). That is why the term is kept apart from terminals_.
        QObject::connect(
            &task, &SearchTask::tooManyClauses, &task,
            [this](const QString &term) {
                std::lock_guard<std::mutex> lock(m_);
                clauseTerm_ = term;
                cv_.notify_all();
            },
            Qt::DirectConnection);
    }

    // Waits for the next terminal signal and for the thread to end; the list of all so far.
    QStringList waitEnd(int count = 1)
    {
        {
            // terminals_ is never cleared, so count is the total since the recorder was made. A
            // test that waits for the end of a second run on the same recorder has to pass 2.
            std::unique_lock<std::mutex> lock(m_);
            // A guard against a hang only, far above any real run.
            cv_.wait_for(lock, std::chrono::minutes(3), [&] { return terminals_.size() >= count; });
        }
        // The terminal signal comes from the thread while it is still running, so its arrival
        // alone does not mean the run is over. The lock was released with the block above: a slot
        // still running in that thread may need it.
        task_.wait();
        std::lock_guard<std::mutex> lock(m_);
        return terminals_;
    }
    // Gives an empty string if no question came in time. The term is not reset between runs, so
    // with one recorder this can wait only for the first question.
    QString waitClauseQuestion()
    {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait_for(lock, std::chrono::minutes(3), [&] { return !clauseTerm_.isEmpty(); });
        return clauseTerm_;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m_);
        return hits_.size();
    }
    // Returns a copy, so the test can go through the hits without holding the lock.
    std::vector<Hit> hits()
    {
        std::lock_guard<std::mutex> lock(m_);
        return hits_;
    }
    // Has to be set before startSearch(), since the task's thread reads it without the lock.
    std::function<void(int)> onResult;

private:
    SearchTask &task_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Hit> hits_;
    QStringList terminals_;
    QString clauseTerm_;
};

// Compares only the end of the location, so within one test no file name may be the tail of
// another one looked for. The pointer leads into the given vector and is valid only as long as
// that vector lives unchanged; null means no such hit.
const Hit *findHit(const std::vector<Hit> &hits, const QString &fileName)
{
    for (const Hit &h : hits)
        if (h.loc.toEscapedText().endsWith(fileName))
            return &h;
    return nullptr;
}

// An index written directly, for what the walk cannot make cheaply: a mail record and
// a size above 2 GiB.
void writeMailIndex(const QString &dir)
{
    lucene::analysis::standard::StandardAnalyzer analyzer;
    lucene::index::IndexWriter writer(dir.toUtf8().constData(), &analyzer, true);
    lucene::document::Document doc;
    using lucene::document::Field;
    auto add = [&](const wchar_t *name, const QString &value, int flags) {
        const std::wstring v = value.toStdWString();
        // The document takes ownership of the field and deletes it, so nothing is freed here.
        doc.add(*_CLNEW Field(name, v.c_str(), flags));
    };
    // No file is created at this location. What the task reports about the mail can come only from
    // the stored fields.
    const vfs::VFSLoc loc = walktest::fileLocation(QStringLiteral("/mail/big.eml"));
    add(L"loc", loc.toEscapedText(), Field::STORE_YES | Field::INDEX_UNTOKENIZED);
    add(L"mimetype", QStringLiteral("message/rfc822"), Field::STORE_YES | Field::INDEX_UNTOKENIZED);
    add(L"size", QStringLiteral("3000000000"), Field::STORE_YES | Field::INDEX_NO);
    // A record without a time: the task has to report 0 for it.
    add(L"mtime", QString(), Field::STORE_YES | Field::INDEX_NO);
    add(L"text:", QStringLiteral("the needle is in the mail body"),
        Field::STORE_YES | Field::INDEX_TOKENIZED);
    add(L"From", QStringLiteral("ann@example.org"), Field::STORE_YES | Field::INDEX_TOKENIZED);
    add(L"To", QStringLiteral("bob@example.org"), Field::STORE_YES | Field::INDEX_TOKENIZED);
    add(L"Subject", QStringLiteral("quarterly figures"), Field::STORE_YES | Field::INDEX_TOKENIZED);
    add(L"Name", QStringLiteral("figures.xls"), Field::STORE_YES | Field::INDEX_TOKENIZED);
    writer.addDocument(&doc);
    writer.close();
}

// Gives each test its own temporary folder and one query that its tasks share. The tasks hold a
// pointer to query_. They are locals of the test body and so are destroyed before it.
class SearchTaskTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }

    // Walks folder into a new index and gives the index folder.
    QString indexFolder(const QString &folder, const QString &name)
    {
        const QString dir = tmp_.path() + "/" + name;
        walktest::FolderIndexer indexer(dir);
        // Checked here so that a walk that indexed nothing shows up as such and not later as
        // missing hits.
        EXPECT_GT(indexer.index({folder}), 0);
        return dir;
    }
    QString path(const QString &rel) const { return tmp_.path() + "/" + rel; }

    QTemporaryDir tmp_;
    SearchQuery query_{nullptr, nullptr};
};

TEST_F(SearchTaskTest, TwoWalkedIndexesGiveRankedRecords)
{
    // Four of the five documents match "needle": two text files by content, needle.txt by its name
    // alone, and the mail from the third index. other.txt matches in neither way.
    writeFile(path("a/strong.txt"), "needle needle needle needle\n");
    writeFile(path("a/weak.txt"), "a needle among many other words of hay and straw and more hay\n");
    writeFile(path("b/needle.txt"), "nothing of interest inside\n");
    writeFile(path("b/other.txt"), "unrelated words only\n");
    const QString a = indexFolder(path("a"), "a.index");
    const QString b = indexFolder(path("b"), "b.index");
    writeMailIndex(path("mail.index"));

    SearchTask task(&query_, {a, b, path("mail.index")});
    Recorder rec(task);
    task.startSearch({}, QStringLiteral("needle"), true, false, 0.0, false);
    EXPECT_EQ(rec.waitEnd(), QStringList{"finished"});
    EXPECT_EQ(task.state(), SearchTask::Idle);

    const std::vector<Hit> hits = rec.hits();
    ASSERT_EQ(hits.size(), 4u);
    // Hits must arrive already ranked across the three indexes: the first has exactly 100, and
    // each later one is above 0 and no higher than the one before it.
    EXPECT_DOUBLE_EQ(hits.front().result.relevance, 100.0);
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_TRUE(hits[i].result.fromIndex);
        EXPECT_GT(hits[i].result.relevance, 0.0);
        EXPECT_LE(hits[i].result.relevance, 100.0);
        if (i > 0) {
            EXPECT_LE(hits[i].result.relevance, hits[i - 1].result.relevance);
        }
    }

    const Hit *strong = findHit(hits, "strong.txt");
    ASSERT_TRUE(strong);
    EXPECT_FALSE(strong->result.pathOnly);
    EXPECT_EQ(strong->result.size, QFileInfo(path("a/strong.txt")).size());
    // The seconds are multiplied back to milliseconds because the record keeps whole seconds only:
    // a file changed at 5.999 s is expected as 5000.
    EXPECT_EQ(strong->result.modifiedMs,
              QFileInfo(path("a/strong.txt")).lastModified().toSecsSinceEpoch() * 1000);
    EXPECT_TRUE(strong->result.snippet.text.contains("<B>needle</B>"))
        << strong->result.snippet.text.toStdString();
    EXPECT_TRUE(strong->mail.isEmpty());

    // The text of this file does not hold the word, so the hit must be marked as found by path
    // only.
    const Hit *byName = findHit(hits, "needle.txt");
    ASSERT_TRUE(byName);
    EXPECT_TRUE(byName->result.pathOnly);

    const Hit *mail = findHit(hits, "big.eml");
    ASSERT_TRUE(mail);
    EXPECT_FALSE(mail->result.pathOnly);
    EXPECT_EQ(mail->result.size, Q_INT64_C(3000000000));
    EXPECT_EQ(mail->result.modifiedMs, 0);
    EXPECT_EQ(mail->result.mimeType, "message/rfc822");
    EXPECT_EQ(mail->mail.from, "ann@example.org");
    EXPECT_EQ(mail->mail.to, "bob@example.org");
    EXPECT_EQ(mail->mail.subject, "quarterly figures");
    EXPECT_EQ(mail->mail.attachmentName, "figures.xls");
}

TEST_F(SearchTaskTest, LocationsRestrictAndNoIndexFindsNothing)
{
    writeFile(path("a/one.txt"), "shared word\n");
    writeFile(path("b/two.txt"), "shared word\n");
    const QString a = indexFolder(path("a"), "a.index");
    const QString b = indexFolder(path("b"), "b.index");

    SearchTask task(&query_, {a, b});
    Recorder rec(task);
    // Both files hold the same text, so only the location can keep one.txt out. An empty list, as
    // in the other tests, means no restriction.
    task.startSearch({walktest::fileLocation(path("b"))}, QStringLiteral("shared"), true, false, 0.0, false);
    EXPECT_EQ(rec.waitEnd(), QStringList{"finished"});
    ASSERT_EQ(rec.hits().size(), 1u);
    EXPECT_TRUE(rec.hits()[0].loc.toEscapedText().endsWith("two.txt"));

    // Having no index to search is an ordinary run without hits. A path to an index that is absent
    // ends with searchFailed instead, as FailuresEndWithOneSignal shows.
    SearchTask none(&query_, {});
    Recorder noneRec(none);
    none.startSearch({}, QStringLiteral("shared"), true, false, 0.0, false);
    EXPECT_EQ(noneRec.waitEnd(), QStringList{"finished"});
    EXPECT_EQ(noneRec.count(), 0u);
}

// A NOT alone finds nothing, never the documents that hold the word.
TEST_F(SearchTaskTest, NotAloneFindsNothing)
{
    writeFile(path("n/pear.txt"), "apple pear\n");
    writeFile(path("n/pie.txt"), "apple pie\n");
    const QString n = indexFolder(path("n"), "n.index");
    for (const char *text : {"-pear", "NOT pear", "apple -pear"}) {
        SCOPED_TRACE(text);
        SearchTask task(&query_, {n});
        Recorder rec(task);
        task.startSearch({}, QString::fromUtf8(text), true, false, 0.0, false);
        EXPECT_EQ(rec.waitEnd(), QStringList{"finished"});
        // The count below could not tell pie.txt from pear.txt for "apple -pear", so the excluded
        // file is looked for by name.
        for (const Hit &h : rec.hits())
            EXPECT_FALSE(h.loc.toEscapedText().endsWith("pear.txt"));
        EXPECT_EQ(rec.count(), qstrcmp(text, "apple -pear") == 0 ? 1u : 0u);
    }
}

TEST_F(SearchTaskTest, FileMasksAloneMatchByName)
{
    writeFile(path("a/report.txt"), "quarterly numbers\n");
    writeFile(path("a/notes.dat"), "quarterly notes\n");
    writeFile(path("b/other.txt"), "more words\n");
    const QString a = indexFolder(path("a"), "a.index");
    const QString b = indexFolder(path("b"), "b.index");
    struct Case
    {
        const char *text;
        QList<vfs::VFSLoc> locations;
        QStringList names; // file names found, sorted
        bool pathOnly;
    };
    // With masks alone the hits are path only; a word beside the mask makes them content hits, and
    // then both must match. "*.txt quarterly" leaves out notes.dat, which has the word but not the
    // extension, and other.txt, where it is the other way round. A mask that names no file must
    // not simply drop out: "missing.txt quarterly" would then find report.txt.
    const Case cases[] = {
        {"*.txt", {}, {"other.txt", "report.txt"}, true},
        {"*.*", {}, {"a", "b", "notes.dat", "other.txt", "report.txt"}, true}, // folders are documents too
        {"*.txt", {walktest::fileLocation(path("a"))}, {"report.txt"}, true},
        {"*.txt quarterly", {}, {"report.txt"}, false},
        // Masks that name no file: nothing found, nothing left behind.
        {"*.xyz", {}, {}, true},
        {"zz*.txt", {}, {}, true},
        {"missing.txt", {walktest::fileLocation(path("a"))}, {}, true},
        {"missing.txt", {}, {}, true},
        {"report.txt missing.dat", {walktest::fileLocation(path("a"))}, {"report.txt"}, true},
        {"missing.txt quarterly", {walktest::fileLocation(path("a"))}, {}, false},
        {"*.xyz quarterly", {}, {}, false},
        {"zz*.txt quarterly", {}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SearchTask task(&query_, {a, b});
        Recorder rec(task);
        task.startSearch(c.locations, QString::fromLatin1(c.text), true, false, 0.0, false);
        EXPECT_EQ(rec.waitEnd(), QStringList{"finished"});
        QStringList names;
        for (const Hit &h : rec.hits()) {
            names << QFileInfo(QString::fromUtf8(h.loc.toFilePath())).fileName();
            EXPECT_EQ(h.result.pathOnly, c.pathOnly);
        }
        // The order of the hits is not part of this test, so the names are sorted before the
        // comparison.
        names.sort();
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(SearchTaskTest, FailuresEndWithOneSignal)
{
    writeFile(path("a/one.txt"), "word\n");
    const QString a = indexFolder(path("a"), "a.index");
    struct Case
    {
        const char *what;
        QStringList paths;
        QString text;
        bool withQuery;
    };
    // Each case has one cause of failure; the other inputs are usable. The comparison with a
    // one-element list, made after the thread has ended, also rules out a "finished" following the
    // "failed".
    const Case cases[] = {
        {"missing index", {path("absent.index")}, "word", true},
        {"no query context", {a}, "word", false},
        {"leading asterisk", {a}, "*word", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SearchTask task(c.withQuery ? &query_ : nullptr, c.paths);
        Recorder rec(task);
        task.startSearch({}, c.text, true, false, 0.0, false);
        EXPECT_EQ(rec.waitEnd(), QStringList{"failed"});
        EXPECT_EQ(rec.count(), 0u);
        EXPECT_EQ(task.state(), SearchTask::Idle);
    }
}

// Indexes 1,200 files with the same text, f0 to f699 in one folder and f700 to f1199 in the other.
// The numbers run on across the folders, so no name occurs twice.
class ManyHitsTest : public SearchTaskTest
{
protected:
    void SetUp() override
    {
        SearchTaskTest::SetUp();
        for (int i = 0; i < 1200; ++i)
            writeFile(path(QStringLiteral("%1/f%2.txt").arg(i < 700 ? "a" : "b").arg(i)), "common\n");
        paths_ = QStringList{indexFolder(path("a"), "a.index"), indexFolder(path("b"), "b.index")};
    }
    QStringList paths_;
};

TEST_F(ManyHitsTest, OneRunGivesAThousand)
{
    SearchTask task(&query_, paths_);
    Recorder rec(task);
    task.startSearch({}, QStringLiteral("common"), true, false, 0.0, false);
    EXPECT_EQ(rec.waitEnd(), QStringList{"finished"});
    // The limit holds for the run as a whole and not for each index: the indexes have 700 and 500
    // matches, so a limit of 1,000 for each would let all 1,200 through.
    EXPECT_EQ(rec.count(), 1000u);
}

TEST_F(ManyHitsTest, PauseAndResumeContinue)
{
    SearchTask task(&query_, paths_);
    Recorder rec(task);
    std::mutex m;
    std::condition_variable cv;
    bool reached = false;
    // Holds the thread at the 300th result until the pause has asked it to stop, so the
    // pause falls right after that result.
    rec.onResult = [&](int done) {
        // 299 hits are stored when the 300th is being delivered. It is stored after this function
        // returns, so the paused run ends with 300. The resumed run starts at 300 and never stops
        // here again.
        if (done != 299)
            return;
        {
            std::lock_guard<std::mutex> lock(m);
            reached = true;
        }
        cv.notify_all();
        while (!task.stopRequested())
            QThread::yieldCurrentThread();
    };
    task.startSearch({}, QStringLiteral("common"), true, false, 0.0, false);
    {
        std::unique_lock<std::mutex> lock(m);
        // The predicate matters: the result may be reached before this wait begins, and that
        // notification would otherwise be missed.
        cv.wait(lock, [&] { return reached; });
    }
    task.pause();
    EXPECT_EQ(task.state(), SearchTask::Paused);
    EXPECT_EQ(rec.waitEnd(), QStringList{"terminated"});
    EXPECT_EQ(rec.count(), 300u);

    task.resume();
    // The resumed run delivers the remaining 900, which fits within the 1,000 of one run. The
    // recorder still holds the end of the first run, hence 2.
    EXPECT_EQ(rec.waitEnd(2), (QStringList{"terminated", "finished"}));
    const std::vector<Hit> hits = rec.hits();
    ASSERT_EQ(hits.size(), 1200u);
    QSet<QString> locs;
    for (const Hit &h : hits)
        locs.insert(h.loc.toEscapedText());
    // 1,200 different locations among 1,200 hits: the resume neither repeated a result nor skipped
    // one.
    EXPECT_EQ(locs.size(), 1200);

    // Neither pausing nor resuming does anything when idle.
    task.pause();
    task.resume();
    EXPECT_EQ(task.state(), SearchTask::Idle);
}

// Files of the index the process has open, by their paths.
int openFilesUnder(const QStringList &folders)
{
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // The entries are symbolic links, and those of pipes or sockets lead to no path. QDir::System
    // is what makes Qt list such links too.
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        // For a file that has been removed but is still open, Linux gives the old path with a
        // suffix, so it is counted as well. The slash added to the folder keeps "a.index" from
        // matching a sibling whose name merely starts that way.
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        for (const QString &folder : folders)
            n += target.startsWith(QFileInfo(folder).absoluteFilePath() + '/') ? 1 : 0;
    }
    return n;
}

// A search program stays open for days while the agent merges segments away: a stopped
// run gives its readers back at once (a paused one keeps them for the resume), so the
// files of old segments are not held open until the next search.
TEST_F(ManyHitsTest, AStoppedRunGivesItsReadersBack)
{
    SearchTask task(&query_, paths_);
    Recorder rec(task);
    std::atomic<bool> reached{false};
    rec.onResult = [&](int done) {
        // The recorder keeps its hits between the two runs, so a fixed number would be met only
        // once. With the remainder, the first run is held at its 100th result and the next at a
        // later multiple of 100.
        if (done % 100 != 99)
            return;
        reached = true;
        while (!task.stopRequested())
            QThread::yieldCurrentThread();
    };
    // The order counts. The second run starts on a paused task whose readers are still open, so
    // after stop() neither those nor the new ones may remain.
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "paused" : "stopped");
        reached = false;
        task.startSearch({}, QStringLiteral("common"), true, false, 0.0, false);
        while (!reached)
            QThread::yieldCurrentThread();
        if (pause)
            task.pause();
        else
            task.stop();
        rec.waitEnd(pause ? 1 : 2);
        // Files have to be open after the pause and none after the stop.
        EXPECT_EQ(openFilesUnder(paths_) > 0, pause);
    }
}

// Indexes one file of 1,100 different words, zq1000 to zq2099. The prefix "zq*" expands to one
// clause for each, more than the default limit admits, so the task has to ask. All the words are
// in one document, so an accepted search finds a single hit.
class ClauseLimitTest : public SearchTaskTest
{
protected:
    void SetUp() override
    {
        SearchTaskTest::SetUp();
        QByteArray words;
        for (int i = 0; i < 1100; ++i)
            words += "zq" + QByteArray::number(1000 + i) + ' ';
        writeFile(path("a/words.txt"), words);
        index_ = indexFolder(path("a"), "a.index");
    }
    QString index_;
};

TEST_F(ClauseLimitTest, RefusingFailsOnce)
{
    SearchTask task(&query_, {index_});
    Recorder rec(task);
    task.startSearch({}, QStringLiteral("zq*"), true, false, 0.0, false);
    EXPECT_TRUE(rec.waitClauseQuestion().startsWith("zq"));
    task.setProceed(false);
    EXPECT_EQ(rec.waitEnd(), QStringList{"failed"});
    EXPECT_EQ(rec.count(), 0u);
    // CLucene keeps this limit for the whole process. A lift left behind would change later
    // searches and tests, so each of the three outcomes checks it.
    EXPECT_EQ(lucene::search::BooleanQuery::getMaxClauseCount(), ClauseLimit::defaultLimit);
}

TEST_F(ClauseLimitTest, AcceptingRunsAndRestoresTheLimit)
{
    SearchTask task(&query_, {index_});
    Recorder rec(task);
    task.startSearch({}, QStringLiteral("zq*"), true, false, 0.0, false);
    rec.waitClauseQuestion();
    task.setProceed(true);
    EXPECT_EQ(rec.waitEnd(), QStringList{"finished"});
    ASSERT_EQ(rec.count(), 1u);
    EXPECT_FALSE(rec.hits()[0].result.pathOnly);
    EXPECT_EQ(lucene::search::BooleanQuery::getMaxClauseCount(), ClauseLimit::defaultLimit);
    EXPECT_EQ(ClauseLimit::holders(), 0);
}

TEST_F(ClauseLimitTest, StopWhileAskingDoesNotHang)
{
    SearchTask task(&query_, {index_});
    Recorder rec(task);
    task.startSearch({}, QStringLiteral("zq*"), true, false, 0.0, false);
    rec.waitClauseQuestion();
    // The task's thread is waiting for setProceed() at this moment, so stop() must wake it as well
    // as ask it to end. The run then counts as terminated, not as failed.
    task.stop(); // returns although nobody answers
    EXPECT_EQ(task.state(), SearchTask::Idle);
    EXPECT_EQ(rec.waitEnd(), QStringList{"terminated"});
    EXPECT_EQ(rec.count(), 0u);
    EXPECT_EQ(lucene::search::BooleanQuery::getMaxClauseCount(), ClauseLimit::defaultLimit);
}

TEST(SearchTaskFields, BodyAndSearchFields)
{
    const QStringList names = {"path",      "base",      "ext",
                               "folderloc", "loc",       "loc0",
                               "text:",     "text:_csf", "msole:Summary Information",
                               "FILE:FILE", "mimetype",  "From"};
    // The order of the names is kept. The second argument decides whether the msole: field is left
    // out, and the third narrows the body to text:_csf alone. The location keys, base and ext
    // appear in none of the results; path and FILE:FILE only among the search fields.
    EXPECT_EQ(SearchTask::bodyFields(names, true, false), (QStringList{"text:", "mimetype", "From"}));
    EXPECT_EQ(SearchTask::bodyFields(names, false, false),
              (QStringList{"text:", "msole:Summary Information", "mimetype", "From"}));
    EXPECT_EQ(SearchTask::bodyFields(names, true, true), QStringList{"text:_csf"});
    EXPECT_EQ(SearchTask::searchFields(names, true, false),
              (QStringList{"path", "text:", "FILE:FILE", "mimetype", "From"}));
}

// A hit loads only the stored fields its record reads: not the text's copy of the other
// case, the location keys or the path, and the file name only for masks.
TEST(SearchTaskFields, AHitLoadsOnlyTheFieldsItsRecordReads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        lucene::analysis::standard::StandardAnalyzer analyzer;
        lucene::index::IndexWriter writer(dir.path().toUtf8().constData(), &analyzer, true);
        lucene::document::Document doc;
        using lucene::document::Field;
        // Every field is stored and holds the same words, so only the selector can decide which of
        // them come back.
        for (const wchar_t *name : {L"path", L"base", L"ext", L"loc", L"loc0", L"mimetype", L"size", L"mtime",
                                    L"text:", L"text:_csf", L"From", L"Subject"})
            doc.add(*_CLNEW Field(name, L"some stored words", Field::STORE_YES | Field::INDEX_TOKENIZED));
        writer.addDocument(&doc);
        writer.close();
    }
    lucene::index::IndexReader *reader = lucene::index::IndexReader::open(dir.path().toUtf8().constData());
    const auto loaded = [&](const HitFieldSelector &selector) {
        lucene::document::Document doc;
        // Document 0 is the only one in the index. The fields come back in the order they were
        // added, and the expected lists below follow that order.
        reader->document(0, doc, &selector);
        QStringList names;
        for (const lucene::document::Field *f : *doc.getFields())
            names << QString::fromWCharArray(f->name());
        return names;
    };
    const struct
    {
        QStringList body;
        bool masks;
        QStringList expected;
    } cases[] = {
        {{"text:"}, false, {"loc", "mimetype", "size", "mtime", "text:", "From", "Subject"}},
        {{"text:_csf"}, false, {"loc", "mimetype", "size", "mtime", "text:_csf", "From", "Subject"}},
        {{"text:"}, true, {"base", "ext", "loc", "mimetype", "size", "mtime", "text:", "From", "Subject"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(loaded(HitFieldSelector(c.body, c.masks)), c.expected) << c.body.join(',').toStdString();
    reader->close();
    _CLDELETE(reader);
}

} // namespace

// A search program stays open while the agent commits and merges: a run that opens the
// index just as a commit removes the files of the one before still finishes, and each
// finds what the index held when it opened it.
TEST_F(SearchTaskTest, RunsFinishWhileAnotherWriterCommitsAndMerges)
{
    const QByteArray dir = QFile::encodeName(path("busy.index"));
    lucene::analysis::standard::StandardAnalyzer analyzer;
    using lucene::document::Field;
    // The writer's thread adds its text as one term: CLucene keeps an analyzer's reusable
    // stream per thread and never frees that of a thread that ended.
    auto document = [](int n, const wchar_t *text, int index) {
        // The caller owns the document; both callers put it into a unique_ptr at once.
        auto *doc = new lucene::document::Document;
        const std::wstring loc =
            walktest::fileLocation(QStringLiteral("/busy/f%1.txt").arg(n)).toEscapedText().toStdWString();
        doc->add(*_CLNEW Field(L"loc", loc.c_str(), Field::STORE_YES | Field::INDEX_UNTOKENIZED));
        doc->add(*_CLNEW Field(L"text:", text, Field::STORE_YES | index));
        return doc;
    };
    {
        lucene::index::IndexWriter seed(dir.constData(), &analyzer, true);
        // Tokenized, so "seed" becomes a term of its own. The writer's documents hold only the
        // single term "steady words", so a search for "seed" has exactly this one hit, however
        // many commits came before.
        std::unique_ptr<lucene::document::Document> doc(document(0, L"steady seed", Field::INDEX_TOKENIZED));
        seed.addDocument(doc.get());
        // Closing it gives up the index's write lock, which the writer in the thread needs, and
        // leaves a complete index for the first run.
        seed.close();
    }
    const int kCommits = 400;
    std::atomic<int> commits{0};
    std::thread writer([&] {
        lucene::index::IndexWriter w(dir.constData(), &analyzer, false);
        // Together with the flush after each document, these low values give many small segments
        // that are soon merged, so files of earlier commits keep disappearing under the searches.
        w.setMaxBufferedDocs(2);
        w.setMergeFactor(2);
        for (int n = 1; n <= kCommits; ++n) {
            std::unique_ptr<lucene::document::Document> doc(document(n, L"steady words", Field::INDEX_UNTOKENIZED));
            w.addDocument(doc.get());
            w.flush();
            ++commits;
        }
        w.close();
    });
    SearchTask task(&query_, {QFile::decodeName(dir)});
    Recorder rec(task);
    int runs = 0;
    QStringList ends;
    while (commits < kCommits) {
        task.startSearch({}, QStringLiteral("seed"), true, false, 0.0, false);
        // The recorder serves all runs, so the number of ends to wait for grows by one each time.
        // Waiting for the thread as well lets the next startSearch() begin from an ended run.
        ends = rec.waitEnd(++runs);
        if (ends.last() != QLatin1String("finished"))
            break;
    }
    // Comes before the checks and also after a break: the thread uses dir, analyzer and commits by
    // reference, and destroying a thread that was not joined ends the program.
    writer.join();
    EXPECT_EQ(ends.count(QStringLiteral("finished")), runs) << "after " << commits << " commits";
    // One hit for each finished run, the seed document: a run that finished but missed it would
    // make the count too low.
    EXPECT_EQ(rec.count(), size_t(ends.count(QStringLiteral("finished"))));
}
