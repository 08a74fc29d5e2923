// The queue between the walk and the index writer: order of writing, terms made ahead
// equal to the writer's own, the bounds of the queue, stop, pause and time limit, and a
// replacement of a location written through it into a real index.
#include "analysis/casesetting.h"
#include "analysis/kxanalyzer.h"
#include "core/exceptions.h"
#include "indexing/documentfeeder.h"
#include "indexing/lucenemodule.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <thread>
#include <vector>

using lucene::document::Document;
using lucene::document::Field;

namespace {

const int textField = Field::STORE_YES | Field::INDEX_TOKENIZED;
const int keyField = Field::STORE_YES | Field::INDEX_UNTOKENIZED;
const int valueField = Field::STORE_YES | Field::INDEX_NO;

TCHAR *mallocText(const QString &s)
{
    auto *w = static_cast<TCHAR *>(std::malloc((size_t(s.size()) + 1) * sizeof(TCHAR)));
    w[s.toWCharArray(w)] = 0;
    return w;
}

// A document as the walk builds it.
Document *makeDoc(const QString &loc, const QString &text, const QString &mtime = QString())
{
    auto *doc = _CLNEW Document();
    doc->add(*new FeedField(L"loc", mallocText(loc), keyField));
    doc->add(*new FeedField(L"file:content", mallocText(text), textField));
    if (!mtime.isNull())
        doc->add(*new FeedField(L"mtime", mallocText(mtime), valueField));
    return doc;
}

QString locOf(Document *doc)
{
    return LuceneModule::storedText(*doc, L"loc");
}

// Blocks a writer until opened.
struct Gate
{
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return open; });
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
};

// A feeder whose writer waits at the gate before each document and counts those written.
struct GatedFeeder
{
    explicit GatedFeeder(int analysers = 2)
        : feeder(
              [this](DocumentFeeder::Item &item, TaskState *) {
                  gate.wait();
                  ++writes;
                  if (item.large) {
                      ++largeWrites;
                      auto *f = dynamic_cast<FeedField *>(item.doc->getField(L"file:content"));
                      if (f && f->hasTerms())
                          ++largeWithTerms;
                  }
              },
              [this] { return stopped.load(); }, [this] { return paused.load(); }, analysers)
    {
    }
    Gate gate;
    std::atomic<int> writes{0};
    std::atomic<int> largeWrites{0}, largeWithTerms{0};
    std::atomic<bool> stopped{false}, paused{false};
    DocumentFeeder feeder; // last: its threads end before the rest goes
};

std::vector<std::wstring> termsOf(lucene::analysis::TokenStream *stream, std::vector<int> *positions = nullptr)
{
    std::vector<std::wstring> out;
    lucene::analysis::Token token;
    while (stream->next(&token)) {
        out.emplace_back(token.termBuffer(), token.termLength());
        if (positions) {
            positions->push_back(token.startOffset());
            positions->push_back(token.endOffset());
            positions->push_back(token.getPositionIncrement());
        }
    }
    return out;
}

struct StoppedRead
{
    size_t read = 0;
    bool aborted = false;
};

// Writes doc through a feeder of `analysers` threads whose writer reads the terms of its
// text and stops the feeder at the 100th: how many it read, and whether it was aborted.
StoppedRead readUntilStopped(Document *doc, int analysers)
{
    StoppedRead result;
    std::atomic<bool> stopped{false}, paused{false};
    {
        DocumentFeeder feeder(
            [&](DocumentFeeder::Item &item, TaskState *) {
                lucene::analysis::Token token;
                try {
                    auto *terms = item.doc->getField(L"file:content")->tokenStreamValue();
                    while (terms->next(&token)) {
                        if (++result.read == 100)
                            stopped = true;
                    }
                } catch (const except::AbortExcept &) {
                    result.aborted = true;
                }
            },
            [&] { return stopped.load(); }, [&] { return paused.load(); }, analysers);
        feeder.push(doc, IndexDataCPtr(), -1);
        feeder.drain();
    }
    return result;
}

// Documents of the index whose field holds the word.
int hits(const QString &indexDir, const wchar_t *field, const wchar_t *word)
{
    const QByteArray path = QFile::encodeName(indexDir);
    lucene::search::IndexSearcher searcher(path.constData());
    lucene::index::Term *term = _CLNEW lucene::index::Term(field, word);
    lucene::search::TermQuery query(term);
    _CLDECDELETE(term);
    std::unique_ptr<lucene::search::Hits> found(searcher.search(&query));
    const int n = int(found->length());
    searcher.close();
    return n;
}

} // namespace

// Documents of very different sizes, analysed by three threads, are written in the
// order they came, each with its terms made.
TEST(DocumentFeeder, WritesInPushOrderWithTermsMadeAhead)
{
    std::mutex mutex;
    QStringList written;
    int withTerms = 0;
    std::atomic<bool> stopped{false}, paused{false};
    {
        DocumentFeeder feeder(
            [&](DocumentFeeder::Item &item, TaskState *) {
                std::lock_guard<std::mutex> lock(mutex);
                written.append(locOf(item.doc));
                auto *f = dynamic_cast<FeedField *>(item.doc->getField(L"file:content"));
                if (f && f->hasTerms())
                    ++withTerms;
            },
            [&] { return stopped.load(); }, [&] { return paused.load(); }, 3);
        QStringList pushed;
        for (int i = 0; i < 200; ++i) {
            const QString loc = QString("file:/d%1").arg(i);
            // Every seventh document is long, so later short ones finish their analysis first.
            const QString text = QString("word%1 ").arg(i).repeated(i % 7 == 0 ? 5000 : 3);
            feeder.push(makeDoc(loc, text), IndexDataCPtr(), -1);
            pushed.append(loc);
        }
        feeder.drain();
        EXPECT_EQ(feeder.pending(), 0);
        EXPECT_EQ(written, pushed);
        EXPECT_EQ(withTerms, 200);
    }
}

// The replayed terms are the analyzer's own: text, offsets and position steps (stop
// words leave gaps), also for a field name that keeps case.
TEST(DocumentFeeder, TermsMadeAheadEqualTheAnalyzers)
{
    const QString text = QString::fromUtf8("The Quick-brown fox's e-mail is fox@example.org, "
                                           "version 2.5.1 of the 3rd release; Ärger über Straße.");
    for (const wchar_t *name : {L"file:content", L"file:content_csf"}) {
        KXAnalyzer analyzer(true);
        const std::wstring w = text.toStdWString();
        lucene::util::StringReader reader(w.c_str(), int32_t(w.size()), false);
        std::unique_ptr<lucene::analysis::TokenStream> direct(analyzer.tokenStream(name, &reader));
        std::vector<int> directPos;
        const std::vector<std::wstring> expected = termsOf(direct.get(), &directPos);
        ASSERT_FALSE(expected.empty());

        Document doc;
        auto *field = new FeedField(name, mallocText(text), textField);
        doc.add(*field);
        DocumentFeeder::analyse(&doc, &analyzer);
        ASSERT_TRUE(field->hasTerms());
        std::vector<int> replayPos;
        EXPECT_EQ(termsOf(field->tokenStreamValue(), &replayPos), expected);
        EXPECT_EQ(replayPos, directPos);
        // The text is still there for storing.
        EXPECT_EQ(QString::fromWCharArray(field->stringValue()), text);
    }
}

// The queue holds a bounded number of documents and of characters.
TEST(DocumentFeeder, QueueIsBounded)
{
    GatedFeeder gated;
    DocumentFeeder &feeder = gated.feeder;
    std::atomic<int> accepted{0};
    std::thread pusher([&] {
        for (int i = 0; i < 40; ++i) {
            feeder.push(makeDoc(QString("file:/q%1").arg(i), "a few words"), IndexDataCPtr(), -1);
            ++accepted;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(accepted.load(), int(DocumentFeeder::kMaxQueuedDocs));
    EXPECT_LE(feeder.pending(), int(DocumentFeeder::kMaxQueuedDocs));
    gated.gate.release();
    pusher.join();
    feeder.drain();
    EXPECT_EQ(gated.writes.load(), 40);

    // Two documents of more than half the characters each are never queued together.
    const QString half(int(DocumentFeeder::kMaxQueuedChars / 2) + 1, 'y');
    GatedFeeder second(1);
    DocumentFeeder &slow = second.feeder;
    std::atomic<int> maxPending{0};
    std::atomic<int> done{0};
    std::thread p2([&] {
        for (int i = 0; i < 3; ++i) {
            slow.push(makeDoc(QString("file:/h%1").arg(i), half), IndexDataCPtr(), -1);
            maxPending = std::max(maxPending.load(), slow.pending());
            ++done;
        }
    });
    // The first goes in; the second then waits however long the writer takes.
    for (int i = 0; i < 1000 && done.load() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(slow.pending(), 1);
    second.gate.release();
    p2.join();
    slow.drain();
    EXPECT_LE(maxPending.load(), 1);
}

// A document longer than the bound is never queued together with another such document,
// while short ones pass it; its terms come while it is written; waitForLarge() returns
// once it is written.
TEST(DocumentFeeder, LargeDocumentsOneAtATime)
{
    GatedFeeder gated(1);
    DocumentFeeder &feeder = gated.feeder;
    const QString large(int(DocumentFeeder::kMaxQueuedChars) + 1, 'x');
    std::atomic<int> pushed{0};
    std::thread pusher([&] {
        feeder.push(makeDoc("file:/large1", large), IndexDataCPtr(), -1);
        ++pushed;
        feeder.push(makeDoc("file:/small", "a few words"), IndexDataCPtr(), -1);
        ++pushed;
        feeder.push(makeDoc("file:/large2", large), IndexDataCPtr(), -1);
        ++pushed;
    });
    for (int i = 0; i < 1000 && pushed.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
        feeder.waitForLarge();
        waited = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(pushed.load(), 2); // the second large one waits for the first
    EXPECT_EQ(feeder.pending(), 2);
    EXPECT_FALSE(waited.load());
    gated.gate.release();
    pusher.join();
    waiter.join();
    feeder.drain();
    EXPECT_EQ(gated.writes.load(), 3);
    EXPECT_EQ(gated.largeWrites.load(), 2);
    EXPECT_EQ(gated.largeWithTerms.load(), 2);
}

// The terms of a long text reach the writer as the analyzer makes them, the short texts'
// ahead; a stop while they flow ends the writer's reading with an abort; a feeder that
// goes while the analysis waits for its writer does not hang.
TEST(DocumentFeeder, LongTextAnalysedWhileWritten)
{
    QString text;
    for (int i = 0; text.size() <= int(DocumentFeeder::kMaxQueuedChars); ++i)
        text += QString("alpha%1 the Beta-%2 ").arg(i).arg(i % 97);
    text += "zebraend";
    KXAnalyzer direct(caseSensitiveSearchEnabled());
    const std::wstring w = text.toStdWString();
    lucene::util::StringReader reader(w.c_str(), int32_t(w.size()), false);
    std::unique_ptr<lucene::analysis::TokenStream> stream(direct.tokenStream(L"file:content", &reader));
    std::vector<int> expectedPos;
    const std::vector<std::wstring> expected = termsOf(stream.get(), &expectedPos);
    ASSERT_GT(expected.size(), TermPipe::kBatchTerms * TermPipe::kMaxBatches);

    auto largeDoc = [&] {
        Document *doc = makeDoc("file:/big", text);
        doc->add(*new FeedField(L"path", mallocText("short words"), textField));
        return doc;
    };
    std::atomic<bool> stopped{false}, paused{false};
    {
        std::vector<std::wstring> got;
        std::vector<int> gotPos;
        bool pathAhead = false;
        DocumentFeeder feeder(
            [&](DocumentFeeder::Item &item, TaskState *) {
                auto *path = dynamic_cast<FeedField *>(item.doc->getField(L"path"));
                pathAhead = path && path->hasTerms();
                got = termsOf(item.doc->getField(L"file:content")->tokenStreamValue(), &gotPos);
            },
            [&] { return stopped.load(); }, [&] { return paused.load(); }, 2);
        feeder.push(largeDoc(), IndexDataCPtr(), -1);
        feeder.drain();
        EXPECT_TRUE(pathAhead);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(gotPos, expectedPos);
    }
    {
        const StoppedRead stoppedRead = readUntilStopped(largeDoc(), 1);
        EXPECT_TRUE(stoppedRead.aborted);
        EXPECT_LT(stoppedRead.read, expected.size());
    }
    {
        // Ended while paused: the analysis waits on a full pipe that nobody reads, and the
        // feeder's end must not hang on it.
        paused = true;
        DocumentFeeder feeder([&](DocumentFeeder::Item &item, TaskState *) { termsOf(item.doc->getField(L"file:content")->tokenStreamValue()); },
                              [&] { return stopped.load(); }, [&] { return paused.load(); }, 1);
        feeder.push(largeDoc(), IndexDataCPtr(), -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    paused = false;

    // Through a real index: the whole text is searchable.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    LuceneModule module;
    ASSERT_TRUE(module.open(tmp.path() + "/long.index"));
    {
        DocumentFeeder feeder([&](DocumentFeeder::Item &item, TaskState *state) { module.addDocument(item.doc, state); },
                              [&] { return stopped.load(); }, [&] { return paused.load(); }, 2);
        feeder.push(largeDoc(), IndexDataCPtr(), -1);
        feeder.push(makeDoc("file:/small", "alpha5 zebraend"), IndexDataCPtr(), -1);
        feeder.drain();
    }
    module.commit();
    const QString dir = tmp.path() + "/long.index";
    EXPECT_EQ(hits(dir, L"file:content", L"zebraend"), 2);
    EXPECT_EQ(hits(dir, L"file:content", L"alpha5"), 2);
    EXPECT_EQ(hits(dir, L"path", L"short"), 1);
}

// A long text with line feeds is cut into pieces that the idle analysers make while the
// writer reads: the writer gets the terms, offsets and increments of the whole text,
// whatever stands at the cuts.
TEST(DocumentFeeder, LongTextInPiecesGivesTheTermsOfTheWhole)
{
    const QStringList lines = {
        "Plain words and the stop words at the end of the",
        "mail john.smith@example.com or call +7(495)123-45-67 at once",
        "numbers 1,000.50 and -3.14 and 2024 and host www.example.org",
        "John's U.S.A. (c) \u00a7\u00a7 ma\u00adchine co-operation",
        "",
        "windows line end\r",
        "\u0422\u0435\u043b\u0435\u0444\u043e\u043d \u0441\u043b\u043e\u0432\u043e the",
        "   leading blanks and trailing ones   ",
        "ends with a dot.",
    };
    QString text;
    for (int i = 0; text.size() <= int(2 * DocumentFeeder::kMaxQueuedChars); ++i) {
        text += lines[i % lines.size()] + QString(" w%1\n").arg(i);
        if (i % 5000 == 0)
            text += QString(20000, 'q') + "\n"; // longer than a term may be
    }
    text += "zebraend";
    const std::wstring w = text.toStdWString();
    ASSERT_GT(DocumentFeeder::pieceStarts(w.c_str(), w.size(), DocumentFeeder::kPieceChars).size(), 4u);

    KXAnalyzer direct(caseSensitiveSearchEnabled());
    lucene::util::StringReader reader(w.c_str(), int32_t(w.size()), false);
    std::unique_ptr<lucene::analysis::TokenStream> stream(direct.tokenStream(L"file:content", &reader));
    std::vector<int> expectedPos;
    const std::vector<std::wstring> expected = termsOf(stream.get(), &expectedPos);

    for (int analysers : {2, 4}) {
        std::vector<std::wstring> got;
        std::vector<int> gotPos;
        std::atomic<bool> stopped{false}, paused{false};
        DocumentFeeder feeder(
            [&](DocumentFeeder::Item &item, TaskState *) {
                if (locOf(item.doc) != "file:/lines")
                    return;
                // A slow reader: the other threads get ahead of it.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                got = termsOf(item.doc->getField(L"file:content")->tokenStreamValue(), &gotPos);
            },
            [&] { return stopped.load(); }, [&] { return paused.load(); }, analysers);
        feeder.push(makeDoc("file:/lines", text), IndexDataCPtr(), -1);
        feeder.push(makeDoc("file:/after", "small"), IndexDataCPtr(), -1);
        feeder.drain();
        EXPECT_EQ(got.size(), expected.size()) << analysers;
        EXPECT_TRUE(got == expected) << analysers;
        EXPECT_TRUE(gotPos == expectedPos) << analysers;
    }

    // A stop while the pieces are made ends the reading with an abort.
    const StoppedRead stoppedRead = readUntilStopped(makeDoc("file:/lines", text), 4);
    EXPECT_TRUE(stoppedRead.aborted);
    EXPECT_LT(stoppedRead.read, expected.size());
}

// Where a long text is cut: just after a line feed at least the piece length on, never at
// its very end; a text without line feeds stays whole.
TEST(DocumentFeeder, PieceStarts)
{
    struct Case
    {
        const wchar_t *text;
        size_t pieceChars;
        std::vector<size_t> starts;
    };
    const Case cases[] = {
        {L"", 4, {}},
        {L"abcdefgh", 2, {}},
        {L"ab\ncd\nef\n", 2, {3, 6}},
        {L"ab\ncd\nef\ngh", 1, {3, 6, 9}},
        {L"abc\n\n\nd", 3, {4}},
        {L"abc\n\n\nd", 1, {4, 6}},
        {L"a\nb", 0, {2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocumentFeeder::pieceStarts(c.text, std::wcslen(c.text), c.pieceChars), c.starts) << c.text;
}

// A stop drops what is still queued: nothing is written after it.
TEST(DocumentFeeder, StopDropsQueuedDocuments)
{
    GatedFeeder gated;
    DocumentFeeder &feeder = gated.feeder;
    for (int i = 0; i < 10; ++i)
        feeder.push(makeDoc(QString("file:/s%1").arg(i), QString("word ").repeated(10000)),
                                IndexDataCPtr(), -1);
    gated.stopped = true;
    gated.gate.release();
    feeder.drain();
    EXPECT_LE(gated.writes.load(), 1); // at most the one the writer had taken
    EXPECT_EQ(feeder.pending(), 0);
}

// A pause holds the writer before its next document; a mark reaches it in order, telling
// whether more is queued behind it, and a document whose time is used up comes with the
// time-out result.
TEST(DocumentFeeder, PauseMarkAndTimeLimit)
{
    std::mutex mutex;
    QStringList written;
    std::atomic<bool> stopped{false}, paused{true};
    DocumentFeeder feeder(
        [&](DocumentFeeder::Item &item, TaskState *) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!item.doc)
                written.append(item.followed ? "mark, more queued" : "mark");
            else
                written.append(locOf(item.doc) + (item.result == LuceneModule::AddTimedOut ? " timed out" : ""));
        },
        [&] { return stopped.load(); }, [&] { return paused.load(); }, 1);
    feeder.push(makeDoc("file:/a", "alpha"), IndexDataCPtr(), -1);
    feeder.pushMark(IndexDataCPtr());
    feeder.push(makeDoc("file:/b", "beta"), IndexDataCPtr(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(written.isEmpty());
    }
    paused = false;
    feeder.drain();
    feeder.pushMark(IndexDataCPtr());
    feeder.drain();
    EXPECT_EQ(written, (QStringList{"file:/a", "mark, more queued", "file:/b timed out", "mark"}));
}

// Through a real index: a location written, its end flushed, then written again with a
// new time: the old copy is deleted before the new one is added, in order.
TEST(DocumentFeeder, ReplacementOfALocationInARealIndex)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    LuceneModule module;
    ASSERT_TRUE(module.open(tmp.path() + "/feed.index"));
    std::atomic<bool> stopped{false}, paused{false};
    std::vector<int> results;
    DocumentFeeder feeder(
        [&](DocumentFeeder::Item &item, TaskState *state) {
            if (!item.doc) {
                module.reopen();
                return;
            }
            bool add = true;
            module.deleteOutdated(locOf(item.doc), LuceneModule::storedText(*item.doc, L"mtime"), &add);
            results.push_back(add ? module.addDocument(item.doc, state) : -1);
        },
        [&] { return stopped.load(); }, [&] { return paused.load(); }, 2);
    const QString t1 = LuceneModule::timeText(1000000000000LL), t2 = LuceneModule::timeText(1100000000000LL);
    for (int i = 0; i < 30; ++i)
        feeder.push(makeDoc(QString("file:/r%1").arg(i), QString("first%1 common").arg(i), t1),
                                IndexDataCPtr(), -1);
    feeder.pushMark(IndexDataCPtr());
    feeder.push(makeDoc("file:/r7", "second common", t2), IndexDataCPtr(), -1);
    feeder.push(makeDoc("file:/r8", "unchanged", t1), IndexDataCPtr(), -1); // same time: kept
    feeder.drain();
    module.commit();

    ASSERT_EQ(results.size(), 32u);
    EXPECT_EQ(results[30], LuceneModule::Added);
    EXPECT_EQ(results[31], -1);
    EXPECT_EQ(module.numDocs(), 30);
    qint64 mtime = 0;
    ASSERT_TRUE(module.storedState("file:/r7", &mtime, nullptr, nullptr));
    EXPECT_EQ(mtime, 1100000000000LL);
    ASSERT_TRUE(module.storedState("file:/r8", &mtime, nullptr, nullptr));
    EXPECT_EQ(mtime, 1000000000000LL);
    // The terms made ahead are the ones searched.
    const QString dir = tmp.path() + "/feed.index";
    EXPECT_EQ(hits(dir, L"file:content", L"common"), 30);
    EXPECT_EQ(hits(dir, L"file:content", L"second"), 1);
    EXPECT_EQ(hits(dir, L"file:content", L"first7"), 0);
    EXPECT_EQ(hits(dir, L"file:content", L"first8"), 1);
}
