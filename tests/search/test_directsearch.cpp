// The direct search over temporary folders walked through the real plug-ins.

#include "formats/registerformats.h"
#include "platform/priority.h"
#include "search/directsearchtask.h"
#include "search/searchquery.h"
#include "tests/common/testutil.h"
#include "tests/formats/withformatplugins.h"
#include "tests/indexing/support/walkindex.h"
#include "vfs/vfsregistry.h"

#include <CLucene.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The signal hands over its three arguments by reference, so the slot copies them into one of
// these.
struct Hit
{
    vfs::VFSLoc loc;
    CommonSearchResult result;
    MailSearchResult mail;
};

// Collects what a task emits, from whatever thread emits it.
class Recorder
{
public:
    // Each slot uses a direct connection, so it runs in the thread that emits and before the emit
    // returns. A queued slot would need an event loop in the receiving thread, and waitFor()
    // blocks the test thread without running one. The slots hold this and are not disconnected
    // here, so the task must not emit once the recorder is gone.
    explicit Recorder(DirectSearchTask &task) : task_(task)
    {
        QObject::connect(
            &task, &DirectSearchTask::directSearchResult, &task,
            [this](const vfs::VFSLoc &loc, const CommonSearchResult &r, const MailSearchResult &m) {
                {
                    std::lock_guard<std::mutex> lock(m_);
                    hits_.push_back({loc, r, m});
                    cv_.notify_all();
                }
            },
            Qt::DirectConnection);
        QObject::connect(
            &task, &DirectSearchTask::directSearchResultLocation, &task,
            [this](const vfs::VFSLoc &loc, const QString &) {
                std::lock_guard<std::mutex> lock(m_);
                announced_ << loc.toEscapedText();
            },
            Qt::DirectConnection);
        QObject::connect(
            &task, &DirectSearchTask::setDirectSearchLoc, &task,
            [this](const QString &path) {
                std::lock_guard<std::mutex> lock(m_);
                paths_ << path;
            },
            Qt::DirectConnection);
        QObject::connect(
            &task, &DirectSearchTask::directSearchFinished, &task,
            [this](WalkFinishStatus status) {
                std::lock_guard<std::mutex> lock(m_);
                // Statuses are kept in order of arrival and not as one last value, so an end
                // reported twice, or two walks ending in the wrong order, shows up in a
                // comparison.
                finished_.push_back(status);
                cv_.notify_all();
            },
            Qt::DirectConnection);
        // Builds the slot for a counted signal. The inner lambda outlives this call and copies
        // only the name pointer, so the name must be lasting text such as a string literal. The
        // map key is a std::string, so lookups compare text and not addresses.
        auto count = [this](const char *name) {
            return [this, name] {
                std::lock_guard<std::mutex> lock(m_);
                ++events_[name];
                cv_.notify_all();
            };
        };
        QObject::connect(&task, &DirectSearchTask::beginWithAsterix, &task, count("asterix"),
                         Qt::DirectConnection);
        QObject::connect(&task, &DirectSearchTask::directSearchStarted, &task, count("started"),
                         Qt::DirectConnection);
        QObject::connect(&task, &DirectSearchTask::directSearchPaused, &task, count("paused"),
                         Qt::DirectConnection);
        QObject::connect(&task, &DirectSearchTask::directSearchResumed, &task, count("resumed"),
                         Qt::DirectConnection);
    }

    // Waits for the end of the walk; every end status reported since the last clear.
    std::vector<WalkFinishStatus> waitEnd(size_t ends = 1)
    {
        // waitFor() has released the mutex when it returns, so task_.wait() runs unlocked. Waiting
        // with m_ held would block a slot that still wants to record something, and with it the
        // thread that emits. The list is read afterwards under a new lock, so a status that
        // arrived meanwhile is included.
        waitFor([&] { return finished_.size() >= ends; });
        task_.wait();
        std::lock_guard<std::mutex> lock(m_);
        return finished_;
    }
    void waitHits(size_t n)
    {
        waitFor([&] { return hits_.size() >= n; });
    }
    void waitEvent(const char *name, int n)
    {
        // The predicate runs with m_ held, so it reads the field directly; a call to events()
        // would lock the same non-recursive mutex again. Indexing an unseen name adds a zero
        // entry, which counts as not yet happened.
        waitFor([&] { return events_[name] >= n; });
    }
    // A guard against a hang only, far above any real run.
    void waitFor(const std::function<bool()> &done)
    {
        std::unique_lock<std::mutex> lock(m_);
        // The result is dropped: after a timeout the caller goes on with what has been recorded,
        // and its own expectations have to show the failure.
        cv_.wait_for(lock, std::chrono::minutes(2), done);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_);
        hits_.clear();
        finished_.clear();
        paths_.clear();
        announced_.clear();
        events_.clear();
    }
    std::vector<Hit> hits()
    {
        std::lock_guard<std::mutex> lock(m_);
        return hits_;
    }
    size_t hitCount()
    {
        std::lock_guard<std::mutex> lock(m_);
        return hits_.size();
    }
    QStringList paths()
    {
        std::lock_guard<std::mutex> lock(m_);
        return paths_;
    }
    QStringList announced()
    {
        std::lock_guard<std::mutex> lock(m_);
        return announced_;
    }
    int events(const char *name)
    {
        std::lock_guard<std::mutex> lock(m_);
        return events_[name];
    }

private:
    DirectSearchTask &task_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Hit> hits_;
    std::vector<WalkFinishStatus> finished_;
    QStringList paths_;
    QStringList announced_;
    std::map<std::string, int> events_;
};

// The slash before the name keeps "beta.txt" from matching "alphabeta.txt". The pointer goes into
// the vector passed in, so that vector must be a named copy; with a temporary from hits() it would
// dangle. The first match wins when two folders hold the same name.
const Hit *findHit(const std::vector<Hit> &hits, const QString &fileName)
{
    for (const Hit &h : hits)
        if (h.loc.toEscapedText().endsWith("/" + fileName))
            return &h;
    return nullptr;
}

// Sorting makes the result independent of the order of the walk. QString sorts by character code,
// so "Upper.PDF" comes before "harvest.pdf" in the expected lists. Duplicates stay in, so a
// document reported twice fails the comparison.
QStringList fileNames(const std::vector<Hit> &hits)
{
    QStringList names;
    for (const Hit &h : hits)
        names << h.loc.toEscapedText().section('/', -1);
    names.sort();
    return names;
}

using Statuses = std::vector<WalkFinishStatus>;

class DirectSearchTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }

    QString path(const QString &rel) const { return tmp_.path() + "/" + rel; }
    void write(const QString &rel, const QByteArray &bytes)
    {
        ASSERT_TRUE(testutil::writeFile(path(rel), bytes));
    }
    void copyFixture(const QString &fixture, const QString &rel)
    {
        write(rel, testutil::readFile(testutil::fixture(fixture)));
    }
    QList<vfs::VFSLoc> at(const QString &rel) const { return {walktest::fileLocation(path(rel))}; }

    // Runs one search to its end and gives the end statuses.
    Statuses run(const QString &rel, const QString &text, bool caseSensitive = false, bool recursive = true)
    {
        rec_.clear();
        // startDirectSearch() takes recursive before caseSensitive, the reverse of this helper's
        // own order. Both are bool, so a swap would compile and quietly test something else.
        task_.startDirectSearch(at(rel), {}, text, false, recursive, caseSensitive);
        return rec_.waitEnd();
    }

    // The order of declaration matters: the task is given a pointer to the query, and the recorder
    // a reference to the task, so each has to be built after what it uses. Destruction runs the
    // other way, recorder first.
    WithFormatPlugins plugins_;
    QTemporaryDir tmp_;
    SearchQuery query_{nullptr, nullptr};
    DirectSearchTask task_{&query_};
    Recorder rec_{task_};
};

// Comparing with a one-element list checks the status and also that the end was reported exactly
// once.
const Statuses kCompleted{WalkFinishStatus::Completed};
const Statuses kAborted{WalkFinishStatus::Aborted};
const Statuses kFailed{WalkFinishStatus::Failed};

// A slowed-down direct search moves its own walker to the idle class and no other thread:
// a thread that was niced cannot come back, and the indexed search must keep its pace.
TEST_F(DirectSearchTest, SlowingDownNicesTheWalkerAlone)
{
    const auto tid = [] { return pid_t(::syscall(SYS_gettid)); };
    // On Linux the nice value belongs to a thread, and PRIO_PROCESS with a kernel thread id reads
    // the value of that thread alone. A process id would give the main thread's value instead.
    const auto niceOf = [](pid_t t) {
        errno = 0;
        return ::getpriority(PRIO_PROCESS, id_t(t));
    };
    for (int i = 0; i < 3; ++i)
        write(QStringLiteral("pace/n%1.txt").arg(i), "needle in a haystack\n");
    std::atomic<pid_t> workerTid{0};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        workerTid = tid();
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (workerTid == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker inherited its nice value from this thread, which started it, so this one value
    // serves as the reference for both threads at the end.
    const int before = niceOf(tid());

    std::mutex m;
    QList<int> walkerNice;
    // The direct connection makes this slot run on the walker's thread, so tid() names the walker.
    // The slot refers to locals of this test, so no walk may run after the body ends.
    QObject::connect(
        &task_, &DirectSearchTask::directSearchResult, &task_,
        [&](const vfs::VFSLoc &, const CommonSearchResult &, const MailSearchResult &) {
            std::lock_guard<std::mutex> lock(m);
            walkerNice << niceOf(tid());
        },
        Qt::DirectConnection);
    task_.setSlowedDown(true);
    EXPECT_EQ(run("pace", "needle"), kCompleted);
    task_.setSlowedDown(false);
    // Read while the worker still runs; once it has ended, its id no longer names a thread to ask
    // about.
    const int workerAfter = niceOf(workerTid);
    stop = true;
    worker.join();
    EXPECT_EQ(rec_.hitCount(), 3u);
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(walkerNice, (QList<int>{19, 19, 19}));
    }
    EXPECT_EQ(niceOf(tid()), before);
    EXPECT_EQ(workerAfter, before);
    EXPECT_EQ(plat::priorityClass(), unsigned(plat::NormalPriorityClass));
}

TEST_F(DirectSearchTest, PdfMaskReportsEveryPdfAndAllPassMaskEveryDocument)
{
    copyFixture("pdf/lo_pages.pdf", "docs/harvest.pdf");
    copyFixture("pdf/script_pages.pdf", "docs/sub/pages.pdf");
    copyFixture("pdf/lo_pages.pdf", "docs/sub/Upper.PDF");
    // The text holds the word searched for last but is no PDF, so the mask alone has to keep it
    // out of that result.
    write("docs/notes.txt", "marmalade and other words\n");

    EXPECT_EQ(run("docs", "*.pdf"), kCompleted);
    std::vector<Hit> hits = rec_.hits();
    EXPECT_EQ(fileNames(hits), (QStringList{"Upper.PDF", "harvest.pdf", "pages.pdf"}));
    for (const Hit &h : hits) {
        SCOPED_TRACE(h.loc.toEscapedText().toStdString());
        EXPECT_EQ(h.result.relevance, 100.0);
        EXPECT_TRUE(h.result.snippet.isEmpty());
        EXPECT_TRUE(h.result.snippet.tokens.isEmpty());
        EXPECT_TRUE(h.result.pathOnly);
        EXPECT_FALSE(h.result.fromIndex);
        EXPECT_EQ(h.result.mimeType, "application/pdf");
        EXPECT_TRUE(h.mail.isEmpty());
    }
    // The path signal still comes once for each hit of a mask-only search, but with an empty text.
    // The word search in the next test expects full paths instead.
    EXPECT_EQ(rec_.paths(), (QStringList{"", "", ""}));
    EXPECT_EQ(rec_.announced().size(), 3);

    // "*.*" alone: every document of the walk, folders included.
    EXPECT_EQ(run("docs", "*.*"), kCompleted);
    hits = rec_.hits();
    EXPECT_EQ(fileNames(hits),
              (QStringList{"Upper.PDF", "docs", "harvest.pdf", "notes.txt", "pages.pdf", "sub"}));
    for (const Hit &h : hits) {
        EXPECT_EQ(h.result.relevance, 100.0);
        EXPECT_TRUE(h.result.pathOnly);
    }

    // A mask with words: only the PDFs whose content holds them.
    EXPECT_EQ(run("docs", "marmalade *.pdf"), kCompleted);
    hits = rec_.hits();
    EXPECT_EQ(fileNames(hits), (QStringList{"Upper.PDF", "harvest.pdf"}));
    for (const Hit &h : hits) {
        EXPECT_FALSE(h.result.pathOnly);
        EXPECT_LT(h.result.relevance, 100.0);
        EXPECT_TRUE(h.result.snippet.text.contains("<B>marmalade</B>", Qt::CaseInsensitive))
            << h.result.snippet.text.toStdString();
    }
}

TEST_F(DirectSearchTest, RelevanceOfTheHitsAmongTheContentTokens)
{
    write("r/three.txt", "alpha beta gamma\n");
    QByteArray many;
    // The 99999 fillers and one "beta" make 100000 tokens. log2(1.00001) * 100 is about 0.0014,
    // which lies below the smallest relevance given to a hit, so many.txt is expected at 0.01.
    for (int i = 0; i < 99999; ++i)
        many += "filler ";
    many += "beta\n";
    write("r/many.txt", many);
    write("r/beta.txt", "nothing of interest\n");
    write("r/other.txt", "unrelated words only\n");

    EXPECT_EQ(run("r", "beta"), kCompleted);
    const std::vector<Hit> hits = rec_.hits();
    EXPECT_EQ(fileNames(hits), (QStringList{"beta.txt", "many.txt", "three.txt"}));

    const Hit *three = findHit(hits, "three.txt");
    ASSERT_TRUE(three);
    // One hit among three tokens: log2(1 + 1/3) * 100 is about 41.504, which the tolerance of
    // 0.005 accepts as 41.50.
    EXPECT_NEAR(three->result.relevance, 41.50, 0.005);
    EXPECT_FALSE(three->result.pathOnly);
    EXPECT_FALSE(three->result.fromIndex);
    EXPECT_EQ(three->result.mimeType, "text/plain");
    EXPECT_EQ(three->result.size, QFileInfo(path("r/three.txt")).size());
    // The expected time is cut to whole seconds before it is scaled to milliseconds, so a fraction
    // of a second kept by the file system does not count.
    EXPECT_EQ(three->result.modifiedMs,
              QFileInfo(path("r/three.txt")).lastModified().toSecsSinceEpoch() * 1000);
    EXPECT_EQ(three->result.snippet.text.trimmed(), "alpha <B>beta</B> gamma");
    EXPECT_EQ(three->result.snippet.tokens, (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_EQ(three->loc, walktest::fileLocation(path("r/three.txt")));

    const Hit *many100k = findHit(hits, "many.txt");
    ASSERT_TRUE(many100k);
    EXPECT_EQ(many100k->result.relevance, 0.01);
    EXPECT_FALSE(many100k->result.pathOnly);

    const Hit *byName = findHit(hits, "beta.txt");
    ASSERT_TRUE(byName);
    // The same figure as for many.txt but for another reason: here the word stands in the file
    // name only and the content gives no hit. pathOnly is what tells the two apart.
    EXPECT_EQ(byName->result.relevance, 0.01);
    EXPECT_TRUE(byName->result.pathOnly);
    EXPECT_TRUE(byName->result.snippet.text.indexOf("<B>") < 0);

    // The status bar shows the file-system path of every reported document.
    QStringList paths = rec_.paths();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{path("r/beta.txt"), path("r/many.txt"), path("r/three.txt")}));
    EXPECT_EQ(rec_.announced().size(), 3);

    EXPECT_DOUBLE_EQ(DirectSearchTask::relevanceOf(1, 3), std::log2(4.0 / 3.0) * 100.0);
    // No tokens must give the smallest value too, and not a division by zero. The next line is the
    // upper end: 3 of 3 gives log2(2) * 100 = 100.
    EXPECT_EQ(DirectSearchTask::relevanceOf(0, 0), 0.01);
    EXPECT_EQ(DirectSearchTask::relevanceOf(3, 3), 100.0);
}

TEST_F(DirectSearchTest, TextsWithoutAQueryOrThatCannotBeParsedEndOnce)
{
    write("q/a.txt", "some words here\n");
    const struct
    {
        const char *text;
        Statuses end;
        int asterix;
    } cases[] = {
        {"", kAborted, 0},           // nothing to search for
        {"   ", kAborted, 0},        // spaces only
        {"the", kAborted, 0},        // stop words give no query
        {"*words", kFailed, 1},      // the parser refuses a leading wildcard
        {"words *here", kFailed, 1}, // also after a word
        {"(words", kFailed, 0},      // any other parse error
        {"words", kCompleted, 0},
    };
    // The rows share one task, so a refused text must also leave it able to run the next one. The
    // row that completes comes last, after six that do not.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run("q", QString::fromUtf8(c.text)), c.end);
        EXPECT_EQ(rec_.events("asterix"), c.asterix);
        EXPECT_EQ(rec_.hitCount(), c.end == kCompleted ? 1u : 0u);
    }
}

TEST_F(DirectSearchTest, CaseSensitiveSearchKeepsTheCaseOfQueryWords)
{
    // The two files differ only in case, and neither file name holds a searched word, so a hit can
    // come only from the content. The "App*" rows ask the same of wildcard words.
    write("c/lower.txt", "apple pie\n");
    write("c/upper.txt", "Apple Pie\n");
    const struct
    {
        const char *text;
        bool caseSensitive;
        QStringList found;
    } cases[] = {
        {"Apple", true, {"upper.txt"}},
        {"apple", true, {"lower.txt"}},
        {"Apple", false, {"lower.txt", "upper.txt"}},
        {"App*", true, {"upper.txt"}},
        {"App*", false, {"lower.txt", "upper.txt"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.caseSensitive ? " case-sensitive" : ""));
        EXPECT_EQ(run("c", QString::fromUtf8(c.text), c.caseSensitive), kCompleted);
        EXPECT_EQ(fileNames(rec_.hits()), c.found);
    }
}

TEST_F(DirectSearchTest, WordsUnderNotAreNoHitsAndKeepTheirDocumentsOut)
{
    write("n/pie.txt", "apple pie\n");
    write("n/pear.txt", "apple pear\n");
    write("n/only.txt", "pear only\n");
    // "pears" is another token than "pear", so "apple -pear" keeps this file while "apple -pear*"
    // shuts it out.
    write("n/green.txt", "green apple with pears\n");
    const struct
    {
        const char *text;
        QStringList found;
        // The words that can make a hit. A word under a NOT must be missing here, since it would
        // otherwise be looked for as a hit in the very documents it excludes.
        QStringList terms;
    } cases[] = {
        {"apple -pear", {"green.txt", "pie.txt"}, {"apple"}},
        {"apple NOT pear", {"green.txt", "pie.txt"}, {"apple"}},
        {"apple -pear*", {"pie.txt"}, {"apple"}},
        {"pie -\"apple pear\"", {"pie.txt"}, {"pie"}},
        {"apple pear", {"green.txt", "only.txt", "pear.txt", "pie.txt"}, {"apple", "pear"}},
        // A NOT alone asks for no word, so nothing hits.
        {"-pear", {}, {}},
        {"NOT pear", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A lone NOT still runs to Completed with nothing found, whereas a text of stop words
        // alone ends as Aborted in the test of unusable texts.
        EXPECT_EQ(run("n", QString::fromUtf8(c.text)), kCompleted);
        EXPECT_EQ(fileNames(rec_.hits()), c.found);
        EXPECT_EQ(task_.queryTerms(), c.terms);
    }
}

TEST_F(DirectSearchTest, ATokenCountsOnceSoRelevanceStaysWithin100)
{
    // Both tokens match "report" and "rep*" alike. Counted by term that would be 4 hits in 2
    // tokens, and log2(3) * 100 is about 158; counted by token it is 2 in 2, exactly 100.
    write("o/report.txt", "report report\n");
    write("o/half.txt", "report summary\n");
    EXPECT_EQ(run("o", "report rep*"), kCompleted);
    EXPECT_EQ(task_.parserTerms(), QStringList{"rep*"});
    const std::vector<Hit> hits = rec_.hits();
    ASSERT_EQ(hits.size(), 2u);
    const Hit *all = findHit(hits, "report.txt");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->result.relevance, 100.0);
    const Hit *half = findHit(hits, "half.txt");
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->result.relevance, std::log2(1.5) * 100.0, 1e-9);

    // The same through the public count.
    int hitsCount = 0, tokens = 0;
    // countHits() works with the query left by the last run, so the search above has to come
    // first. "reporter" matches through "rep*", which makes 3 hits among 4 tokens.
    EXPECT_TRUE(task_.countHits("report report reporter other", &hitsCount, &tokens));
    EXPECT_EQ(hitsCount, 3);
    EXPECT_EQ(tokens, 4);
}

TEST_F(DirectSearchTest, ContainersAreEnteredOnlyWhenAsked)
{
    copyFixture("archive/notes.zip", "z/notes.zip");
    EXPECT_EQ(run("z", "quetzal", false, true), kCompleted);
    const std::vector<Hit> hits = rec_.hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].loc.toEscapedText().contains("/notes.zip/"))
        << hits[0].loc.toEscapedText().toStdString();
    EXPECT_TRUE(hits[0].loc.toEscapedText().endsWith("beta.txt"));
    EXPECT_FALSE(hits[0].result.pathOnly);

    // The same folder and word with recursive off: the archive stays closed, and its own name does
    // not hold the word, so nothing is left to hit.
    EXPECT_EQ(run("z", "quetzal", false, false), kCompleted);
    EXPECT_EQ(rec_.hitCount(), 0u);
}

TEST_F(DirectSearchTest, NoLocationsEndsAtOnce)
{
    // The empty text ends as Completed here, though with a location it ends as Aborted: having no
    // locations decides the end before the text does.
    for (const char *text : {"words", "", "*.pdf"}) {
        SCOPED_TRACE(text);
        rec_.clear();
        task_.startDirectSearch({}, {}, QString::fromUtf8(text), false, true, false);
        EXPECT_EQ(rec_.waitEnd(), kCompleted);
        EXPECT_EQ(rec_.hitCount(), 0u);
    }
}

TEST_F(DirectSearchTest, StopEndsTheWalkOnceAndANewSearchRunsAfterIt)
{
    for (int i = 0; i < 40; ++i)
        write(QString("s/f%1.txt").arg(i, 2, 10, QChar('0')), "needle\n");

    rec_.clear();
    task_.startDirectSearch(at("s"), {}, "needle", false, true, false);
    // The first hit shows that the walk is under way, so the pause meets a walk that has really
    // begun.
    rec_.waitHits(1);
    // Paused and resumed in between; the relay reports both.
    task_.pauseDirectSearch();
    rec_.waitEvent("paused", 1);
    const size_t whilePaused = rec_.hitCount();
    task_.resumeDirectSearch();
    rec_.waitEvent("resumed", 1);
    EXPECT_EQ(rec_.events("paused"), 1);
    // Only a lower bound can be checked, as the resumed walk may add hits at any moment.
    EXPECT_GE(rec_.hitCount(), whilePaused);
    task_.stopDirectSearch();
    EXPECT_EQ(rec_.waitEnd(), kAborted);
    EXPECT_LT(rec_.hitCount(), 40u);
    // Once from the start itself and once when the walker thread starts.
    EXPECT_EQ(rec_.events("started"), 2);

    // A start while a walk runs ends that walk first; each reports its own end once.
    rec_.clear();
    task_.startDirectSearch(at("s"), {}, "needle", false, true, false);
    rec_.waitHits(1);
    task_.startDirectSearch(at("s"), {}, "needle", false, true, false);
    const Statuses ends = rec_.waitEnd(2);
    // The second walk alone reports 40, and the hits of the aborted one, at least one, come on
    // top. The record is not cleared between the two starts, so the total is not fixed.
    EXPECT_EQ(rec_.hitCount() >= 40u, true);
    EXPECT_EQ(ends, (Statuses{WalkFinishStatus::Aborted, WalkFinishStatus::Completed}));
}

TEST_F(DirectSearchTest, DocumentFieldsBecomeTheRecords)
{
    // A walk of an empty folder prepares the query for the documents handed over below.
    QDir().mkpath(path("empty"));
    EXPECT_EQ(run("empty", "needle"), kCompleted);
    EXPECT_EQ(rec_.hitCount(), 0u);
    rec_.clear();

    using lucene::document::Document;
    using lucene::document::Field;
    auto *doc = new Document;
    // doc is captured by reference, so after the second "new Document" below the same lambda fills
    // the new one.
    auto add = [&](const wchar_t *name, const QString &value, int flags) {
        const std::wstring v = value.toStdWString();
        doc->add(*_CLNEW Field(name, v.c_str(), flags));
    };
    // The test writes no file at this path, so size and time have to come from the fields and not
    // from the disk. The space and the percent sign test the round trip: the field holds the
    // escaped text, the location of the hit must equal this one, and the reported path is plain
    // again.
    const vfs::VFSLoc loc = walktest::fileLocation(QStringLiteral("/mail/big 100%.eml"));
    add(L"loc", loc.toEscapedText(), walkfield::Key);
    add(L"mimetype", QStringLiteral("message/rfc822"), walkfield::Value);
    // Above 2147483647, the largest signed 32-bit value, so a size squeezed through an int would
    // fail.
    add(L"size", QStringLiteral("3000000000"), walkfield::Value);
    add(L"mtime", QStringLiteral("2024-02-03T04:05:06Z"), walkfield::Value);
    // Two fields hold "needle", this one and Mail:Date, yet the document must give a single hit.
    add(L"text:", QStringLiteral("the needle is in the mail body"), walkfield::Text);
    add(L"Mail:Date", QStringLiteral("needle"), walkfield::Text);
    add(L"Subject", QStringLiteral("quarterly figures"), walkfield::Text);
    add(L"From", QStringLiteral("ann@example.org"), walkfield::Text);
    add(L"To", QStringLiteral("bob@example.org"), walkfield::Text);
    add(L"Name", QStringLiteral("figures.xls"), walkfield::Text);
    EXPECT_EQ(task_.addDocument(doc), 0);
    EXPECT_EQ(task_.addDocument(nullptr), 1);

    const std::vector<Hit> hits = rec_.hits();
    ASSERT_EQ(hits.size(), 1u);
    const Hit &h = hits[0];
    EXPECT_EQ(h.loc, loc);
    EXPECT_EQ(h.result.size, Q_INT64_C(3000000000));
    // The trailing Z in the field means UTC, so the expected time is built in UTC too; local time
    // would make the result depend on the machine's zone.
    EXPECT_EQ(h.result.modifiedMs, QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(h.result.mimeType, "message/rfc822");
    EXPECT_FALSE(h.result.pathOnly);
    EXPECT_EQ(h.mail.subject, "quarterly figures");
    EXPECT_EQ(h.mail.from, "ann@example.org");
    EXPECT_EQ(h.mail.to, "bob@example.org");
    EXPECT_EQ(h.mail.attachmentName, "figures.xls");
    EXPECT_EQ(rec_.paths(), QStringList{"/mail/big 100%.eml"});

    // A size that is no number gives 0; a missing time gives 0.
    rec_.clear();
    doc = new Document;
    add(L"loc", loc.toEscapedText(), walkfield::Key);
    add(L"size", QStringLiteral("huge"), walkfield::Value);
    add(L"text:", QStringLiteral("needle"), walkfield::Text);
    EXPECT_EQ(task_.addDocument(doc), 0);
    ASSERT_EQ(rec_.hitCount(), 1u);
    EXPECT_EQ(rec_.hits()[0].result.size, 0);
    EXPECT_EQ(rec_.hits()[0].result.modifiedMs, 0);
}

} // namespace
