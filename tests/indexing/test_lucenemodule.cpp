// The index-writer module on real index folders: many documents, replacement by time,
// stored states, location states, stopped analyses, and locks of dead and live writers.
#include "analysis/kxanalyzer.h"
#include "core/exceptions.h"
#include "core/vfsloc.h"
#include "indexing/lucenemodule.h"
#include "platform/filelock.h"
#include "tests/common/testutil.h"
#include "vfs/vfsplugin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using lucene::document::Document;
using lucene::document::Field;

namespace {

const int keyField = Field::STORE_YES | Field::INDEX_UNTOKENIZED;
const int wordsField = Field::STORE_NO | Field::INDEX_TOKENIZED;
const int valueField = Field::STORE_YES | Field::INDEX_NO;

void addField(Document &doc, const wchar_t *name, const QString &value, int config)
{
    const std::wstring v = value.toStdWString();
    doc.add(*_CLNEW Field(name, v.c_str(), config));
}

// A document as the document builder makes it: location, text, and the stored state.
std::unique_ptr<Document> makeDoc(const QString &loc, const QString &text, const QString &mtime = QString(),
                                  const QString &size = QString(), const QString &crc = QString())
{
    auto doc = std::make_unique<Document>();
    addField(*doc, L"loc", loc, keyField);
    addField(*doc, L"text", text, wordsField);
    if (!mtime.isNull())
        addField(*doc, L"mtime", mtime, valueField);
    if (!size.isNull())
        addField(*doc, L"size", size, valueField);
    if (!crc.isNull())
        addField(*doc, L"crc", crc, valueField);
    return doc;
}

// Documents of the index that hold the term text:word.
int hits(const QString &indexDir, const wchar_t *word)
{
    const QByteArray path = QFile::encodeName(indexDir);
    lucene::search::IndexSearcher searcher(path.constData());
    lucene::index::Term *term = _CLNEW lucene::index::Term(L"text", word);
    lucene::search::TermQuery query(term);
    _CLDECDELETE(term);
    std::unique_ptr<lucene::search::Hits> found(searcher.search(&query));
    const int n = int(found->length());
    searcher.close();
    return n;
}

struct ScriptedState : TaskState
{
    bool stopAt = false; // stop instead of timing out
    int callsLeft = 0;   // token checks before the analysis is cut short
    bool isStopped() override { return stopAt && callsLeft-- <= 0; }
    bool isTimedOut() override { return !stopAt && callsLeft-- <= 0; }
};

class LuceneModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        indexDir = tmp.path() + "/test.index";
    }
    QTemporaryDir tmp;
    QString indexDir;
};

TEST_F(LuceneModuleTest, ThousandDocumentsAndAWordInExactlyThree)
{
    LuceneModule module;
    QSignalSpy changed(&module, &LuceneModule::indexChanged);
    ASSERT_TRUE(module.open(indexDir));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(module.numDocs(), 0); // an empty folder gets a new, empty index

    const char *words[] = {"alpha", "beta", "gamma", "delta", "river", "stone", "cloud", "paper"};
    for (int i = 0; i < 1000; ++i) {
        QString text;
        for (int w = 0; w < 20; ++w)
            text += QString::fromLatin1(words[(i * 7 + w * 3) % 8]) + ' ';
        text += QString("doc%1").arg(i);
        if (i == 17 || i == 500 || i == 999)
            text += " Zanzibar";
        auto doc = makeDoc(QString("file:/data/f%1.txt").arg(i), text);
        ASSERT_EQ(module.addDocument(doc.get(), nullptr), LuceneModule::Added) << i;
    }
    module.commit();
    EXPECT_EQ(module.numDocs(), 1000);
    EXPECT_EQ(hits(indexDir, L"zanzibar"), 3);
    EXPECT_EQ(hits(indexDir, L"doc500"), 1);
    EXPECT_EQ(hits(indexDir, L"the"), 0);
}

// The agent adds from its indexing thread and deletes the module on another: the chain
// the analyzer keeps for that thread must not leak.
TEST_F(LuceneModuleTest, AddsFromAnotherThread)
{
    auto module = std::make_unique<LuceneModule>();
    ASSERT_TRUE(module->open(indexDir));
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            auto doc = makeDoc(QString("file:/t%1").arg(i), "threaded words");
            EXPECT_EQ(module->addDocument(doc.get(), nullptr), LuceneModule::Added);
        }
    });
    worker.join();
    module->commit();
    EXPECT_EQ(module->numDocs(), 3);
    module.reset();
    EXPECT_EQ(hits(indexDir, L"threaded"), 3);
}

TEST_F(LuceneModuleTest, NullDocumentAndReadOnlyModuleAddNothing)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    EXPECT_EQ(module.addDocument(nullptr, nullptr), LuceneModule::NotAdded);
    module.releaseIndex();

    LuceneModule reader(true);
    ASSERT_TRUE(reader.open(indexDir));
    auto doc = makeDoc("file:/x", "words");
    EXPECT_EQ(reader.addDocument(doc.get(), nullptr), LuceneModule::NotAdded);
    reader.reopen();
    reader.commit();
    bool add = true;
    EXPECT_FALSE(reader.deleteOutdated("file:/x", QString(), &add));
    EXPECT_EQ(reader.numDocs(), 0);
    // Nothing of that took the index: no lock file, and the agent's module can write.
    EXPECT_FALSE(QFile::exists(indexDir + "/write.lock"));
    EXPECT_FALSE(plat::FileLock::isHeld(indexDir + "/trovarex.owner"));
    ASSERT_TRUE(module.open(indexDir));
    EXPECT_EQ(module.addDocument(doc.get(), nullptr), LuceneModule::Added);
}

TEST_F(LuceneModuleTest, EmptyPathIsRefused)
{
    LuceneModule module;
    EXPECT_FALSE(module.open(QString()));
    EXPECT_TRUE(module.indexPath().isEmpty());
}

// A stop or time-out inside the analysis leaves the index as it was and the writer usable.
TEST_F(LuceneModuleTest, StoppedAnalysisAddsNothingAndWriterGoesOn)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    auto first = makeDoc("file:/a", "one two three");
    ASSERT_EQ(module.addDocument(first.get(), nullptr), LuceneModule::Added);
    module.commit();
    ASSERT_EQ(module.numDocs(), 1);

    struct Case
    {
        bool stop;
        int expected;
    } cases[] = {{false, LuceneModule::AddTimedOut}, {true, LuceneModule::Added}};
    for (const Case &c : cases) {
        ScriptedState state;
        state.stopAt = c.stop;
        state.callsLeft = 5; // a few tokens in, mid-document
        auto doc = makeDoc("file:/long", "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 partial");
        EXPECT_EQ(module.addDocument(doc.get(), &state), c.expected);
        module.commit();
        EXPECT_EQ(module.numDocs(), 1) << "stop=" << c.stop;
        EXPECT_EQ(hits(indexDir, L"partial"), 0);
        EXPECT_EQ(hits(indexDir, L"w1"), 0);
    }

    auto next = makeDoc("file:/b", "four five");
    EXPECT_EQ(module.addDocument(next.get(), nullptr), LuceneModule::Added);
    module.commit();
    EXPECT_EQ(module.numDocs(), 2);
    EXPECT_EQ(hits(indexDir, L"five"), 1);
}

TEST_F(LuceneModuleTest, OutdatedCopiesAreReplacedWhenTheTimeDiffers)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    const QString t1 = LuceneModule::timeText(1210000000000LL);
    const QString t0 = LuceneModule::timeText(1200000000000LL);
    auto same = makeDoc("file:/same", "same", t1);
    auto older = makeDoc("file:/older", "older", t0); // the file was restored from an older copy
    auto newer = makeDoc("file:/newer", "newer", t0);
    auto untimed = makeDoc("file:/untimed", "untimed");
    auto sized = makeDoc("file:/sized", "sized", t1, "0");
    auto resized = makeDoc("file:/resized", "resized", t1, "0");
    // Archive members: their check values tell two saves of one second and size apart.
    auto member = makeDoc("file:/a.zip/#7zip:/m.txt", "member", t1, "25", "-1409961421");
    auto resaved = makeDoc("file:/b.zip/#7zip:/m.txt", "resaved", t1, "25", "-1409961421");
    for (Document *d : {same.get(), older.get(), newer.get(), untimed.get(), sized.get(), resized.get(),
                        member.get(), resaved.get()})
        ASSERT_EQ(module.addDocument(d, nullptr), LuceneModule::Added);
    module.reopen();

    struct Case
    {
        const char *loc;
        QString newTime;
        bool removed, add;
        QString newSize = QString();
        QString newCrc = QString();
    } cases[] = {
        {"file:/same", t1, false, false}, // same version: kept, not added again
        {"file:/older", t1, true, true},  // any other time replaces it
        {"file:/newer", QString(LuceneModule::timeText(1100000000000LL)), true, true},
        {"file:/untimed", t1, true, true},     // no stored time: always replaced
        {"file:/same", QString(), true, true}, // no new time: always replaced
        {"file:/absent", t1, false, true},
        {"file:/sized", t1, false, false, "0"},
        // Created empty and written within the same second: the same time, another size.
        {"file:/resized", t1, true, true, "41"},
        {"file:/sized", t0, true, true, "0"},
        {"file:/a.zip/#7zip:/m.txt", t1, false, false, "25", "-1409961421"},
        {"file:/a.zip/#7zip:/m.txt", t1, false, false, "25"}, // no check value: time and size decide
        // Saved again within the member's time, same length, other text.
        {"file:/b.zip/#7zip:/m.txt", t1, true, true, "25", "1776305842"},
        {"file:/a.zip/#7zip:/m.txt", t0, true, true, "25", "-1409961421"},
    };
    for (const Case &c : cases) {
        bool add = false;
        EXPECT_EQ(module.deleteOutdated(c.loc, c.newTime, &add, c.newSize, c.newCrc), c.removed) << c.loc;
        EXPECT_EQ(add, c.add) << c.loc;
        module.reopen();
    }
    EXPECT_EQ(module.numDocs(), 0);
}

// A deletion while the writer holds unflushed documents switches to a fresh reader, whose
// document numbers are the ones deleted.
TEST_F(LuceneModuleTest, DeletionWhileTheWriterHoldsDocuments)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    const QString t1 = LuceneModule::timeText(1000000), t2 = LuceneModule::timeText(2000000);
    for (int i = 0; i < 5; ++i) {
        auto doc = makeDoc(QString("file:/d%1").arg(i), QString("old%1").arg(i), t1);
        ASSERT_EQ(module.addDocument(doc.get(), nullptr), LuceneModule::Added);
    }
    module.reopen();
    for (int i = 0; i < 5; ++i) {
        auto doc = makeDoc(QString("file:/e%1").arg(i), QString("new%1").arg(i), t1);
        ASSERT_EQ(module.addDocument(doc.get(), nullptr), LuceneModule::Added);
    }
    bool add = false;
    EXPECT_TRUE(module.deleteOutdated("file:/d3", t2, &add));
    EXPECT_TRUE(add);
    auto again = makeDoc("file:/d3", "replaced", t2);
    ASSERT_EQ(module.addDocument(again.get(), nullptr), LuceneModule::Added);
    module.commit();
    EXPECT_EQ(module.numDocs(), 10);
    EXPECT_EQ(hits(indexDir, L"replaced"), 1);
    EXPECT_EQ(hits(indexDir, L"old3"), 0);
    for (const wchar_t *w : {L"old0", L"old4", L"new0", L"new3", L"new4"})
        EXPECT_EQ(hits(indexDir, w), 1);
}

// A location written again while its first copy is still the writer's (not flushed by us,
// perhaps flushed by CLucene itself after 100 documents), as when two tasks or two walks
// write one folder's document in one second: that copy counts as stored, so the same
// version is not added twice and another version replaces it.
TEST_F(LuceneModuleTest, ACopyStillHeldByTheWriterIsSeenByTheNextWriteOfItsLocation)
{
    const QString t1 = LuceneModule::timeText(1000000), t2 = LuceneModule::timeText(2000000);
    const struct
    {
        const char *name;
        int after;       // other documents added behind the first copy
        bool readerOpen; // a lookup opened the reader before the first copy
        QString newTime;
        bool removed, add;
    } cases[] = {
        {"same version", 0, false, t1, false, false},
        {"same version, reader open", 0, true, t1, false, false},
        {"same version, writer flushed itself", 150, true, t1, false, false},
        {"another version", 0, true, t2, true, true},
        {"another version, writer flushed itself", 150, false, t2, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = tmp.path() + '/' + QString::fromLatin1(c.name).replace(' ', '_');
        LuceneModule module;
        ASSERT_TRUE(module.open(dir));
        auto old = makeDoc("file:/old", "old", t1);
        ASSERT_EQ(module.addDocument(old.get(), nullptr), LuceneModule::Added);
        module.reopen();
        if (c.readerOpen) {
            ASSERT_FALSE(module.storedState("file:/folder", nullptr, nullptr, nullptr));
        }
        auto first = makeDoc("file:/folder", "firstcopy", t1, "0", "0");
        ASSERT_EQ(module.addDocument(first.get(), nullptr), LuceneModule::Added);
        for (int i = 0; i < c.after; ++i) {
            auto other = makeDoc(QString("file:/other%1").arg(i), "other", t1);
            ASSERT_EQ(module.addDocument(other.get(), nullptr), LuceneModule::Added);
        }
        bool add = false;
        EXPECT_EQ(module.deleteOutdated("file:/folder", c.newTime, &add, "0", "0"), c.removed);
        EXPECT_EQ(add, c.add);
        if (add) {
            auto second = makeDoc("file:/folder", "secondcopy", c.newTime, "0", "0");
            ASSERT_EQ(module.addDocument(second.get(), nullptr), LuceneModule::Added);
        }
        module.commit();
        EXPECT_EQ(module.numDocs(), 2 + c.after);
        EXPECT_EQ(hits(dir, L"firstcopy") + hits(dir, L"secondcopy"), 1);
        EXPECT_EQ(hits(dir, L"secondcopy"), c.add ? 1 : 0);
    }
}

// Before a large document the writer is closed to give its memory back: the reader kept
// across the commits before that no longer matches the index, and a deletion through it
// would fail (leaving CLucene's reader to crash when it is closed). The outdated copy is
// still replaced, and the module closes cleanly.
TEST_F(LuceneModuleTest, ReplacementAfterTheWriterGaveBackItsMemory)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    const QString t1 = LuceneModule::timeText(1000000), t2 = LuceneModule::timeText(2000000);
    auto large = makeDoc("file:/large", "firstdraft", t1);
    ASSERT_EQ(module.addDocument(large.get(), nullptr), LuceneModule::Added);
    module.reopen();
    qint64 time = 0;
    ASSERT_TRUE(module.storedState("file:/large", &time, nullptr, nullptr)); // the reader is opened
    for (int i = 0; i < 3; ++i) {
        auto small = makeDoc(QString("file:/small%1").arg(i), "small", t1);
        ASSERT_EQ(module.addDocument(small.get(), nullptr), LuceneModule::Added);
        module.reopen();
    }
    module.releaseWriterMemory();

    bool add = false;
    EXPECT_TRUE(module.deleteOutdated("file:/large", t2, &add));
    EXPECT_TRUE(add);
    auto again = makeDoc("file:/large", "finaldraft", t2);
    ASSERT_EQ(module.addDocument(again.get(), nullptr), LuceneModule::Added);
    module.reopen();
    ASSERT_TRUE(module.storedState("file:/large", &time, nullptr, nullptr));
    EXPECT_EQ(time, 2000000);
    module.releaseIndex();
    EXPECT_EQ(module.numDocs(), 4);
    EXPECT_EQ(hits(indexDir, L"finaldraft"), 1);
    EXPECT_EQ(hits(indexDir, L"firstdraft"), 0);
}

// Lookups between many small commits (one per put-off object): what a commit added is
// seen at once, what came before stays seen, and a copy that a reader from before the
// last commits finds is still replaced.
TEST_F(LuceneModuleTest, LookupsBetweenManySmallCommits)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    const qint64 ms1 = 1000000, ms2 = 2000000;
    const QString t1 = LuceneModule::timeText(ms1), t2 = LuceneModule::timeText(ms2);
    qint64 time = 0;
    for (int i = 0; i < 150; ++i) {
        const QString loc = QString("file:/doc%1").arg(i);
        EXPECT_FALSE(module.storedState(loc, &time, nullptr, nullptr)) << i;
        auto doc = makeDoc(loc, "word", t1);
        ASSERT_EQ(module.addDocument(doc.get(), nullptr), LuceneModule::Added);
        module.reopen();
        EXPECT_TRUE(module.storedState(loc, &time, nullptr, nullptr)) << i;
        EXPECT_TRUE(module.storedState("file:/doc0", &time, nullptr, nullptr)) << i;
        if (i % 10 == 5) {
            const QString earlier = QString("file:/doc%1").arg(i - 3);
            bool add = false;
            EXPECT_TRUE(module.deleteOutdated(earlier, t2, &add)) << i;
            EXPECT_TRUE(add) << i;
            auto again = makeDoc(earlier, "again", t2);
            ASSERT_EQ(module.addDocument(again.get(), nullptr), LuceneModule::Added);
            module.reopen();
            ASSERT_TRUE(module.storedState(earlier, &time, nullptr, nullptr)) << i;
            EXPECT_EQ(time, ms2) << i;
        }
    }
    module.commit();
    EXPECT_EQ(module.numDocs(), 150);
    EXPECT_EQ(hits(indexDir, L"again"), 15);
}

TEST_F(LuceneModuleTest, StoredStateRoundTripsLargeSizesAndUtcTimes)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    const qint64 ms = 1210000000000LL; // 2008-05-05T15:06:40Z
    EXPECT_EQ(LuceneModule::timeText(ms + 999), "2008-05-05T15:06:40Z");
    auto first = makeDoc("file:/big.iso", "x", LuceneModule::timeText(ms - 5000), "1", "7");
    auto second = makeDoc("file:/big.iso", "y", LuceneModule::timeText(ms), "3221225472", "-123456789");
    module.addDocument(first.get(), nullptr);
    module.addDocument(second.get(), nullptr);
    module.reopen();

    qint64 time = -1, size = -1;
    int crc = -1;
    ASSERT_TRUE(module.storedState("file:/big.iso", &time, &size, &crc));
    EXPECT_EQ(size, 3221225472LL); // 3 GiB: more than 32 bits
    EXPECT_EQ(time, ms);
    EXPECT_EQ(crc, -123456789);
    EXPECT_FALSE(module.storedState("file:/none", &time, &size, &crc));

    // A copy without time, size or check value reads as zeros.
    auto bare = makeDoc("file:/bare", "z");
    module.addDocument(bare.get(), nullptr);
    module.reopen();
    ASSERT_TRUE(module.storedState("file:/bare", &time, &size, &crc));
    EXPECT_EQ(time, 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(crc, 0);

    // Older texts without a zone are read as UTC.
    EXPECT_EQ(LuceneModule::timeFromText("2008-05-05T15:06:40"), ms);
    EXPECT_EQ(LuceneModule::timeFromText("garbage"), 0);
}

TEST_F(LuceneModuleTest, LocationStates)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    vfs::VFSLoc root("file", "home");
    vfs::VFSLoc docs(root, vfs::VFSLocElement(QByteArray(), "docs"));
    vfs::VFSLoc file(docs, vfs::VFSLocElement(QByteArray(), "a.txt"));
    vfs::VFSLoc other(root, vfs::VFSLocElement(QByteArray(), "docs2"));
    auto doc = makeDoc(file.toEscapedText(), "content");
    module.addDocument(doc.get(), nullptr);
    module.commit();

    EXPECT_EQ(module.locationState(file), LuceneModule::Indexed);
    EXPECT_EQ(module.locationState(docs), LuceneModule::PartlyIndexed);
    EXPECT_EQ(module.locationState(root), LuceneModule::PartlyIndexed);
    EXPECT_EQ(module.locationState(other), LuceneModule::NotIndexed);

    QSignalSpy spy(&module, &LuceneModule::folderState);
    module.getIndexingState(docs);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<vfs::VFSLoc>().toEscapedText(), docs.toEscapedText());
    EXPECT_EQ(spy.at(0).at(1).toInt(), LuceneModule::PartlyIndexed);
}

TEST_F(LuceneModuleTest, ClearAndRelease)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    auto doc = makeDoc("file:/a", "words");
    module.addDocument(doc.get(), nullptr);
    module.commit();
    ASSERT_EQ(module.numDocs(), 1);

    QSignalSpy cleared(&module, &LuceneModule::indexCleared);
    QSignalSpy released(&module, &LuceneModule::indexReleased);
    EXPECT_TRUE(module.clearIndex());
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(module.numDocs(), 0);

    // After a release the module takes the index up again on the next addition.
    module.releaseIndex();
    EXPECT_EQ(released.count(), 1);
    EXPECT_FALSE(plat::FileLock::isHeld(indexDir + "/trovarex.owner"));
    auto later = makeDoc("file:/b", "more");
    EXPECT_EQ(module.addDocument(later.get(), nullptr), LuceneModule::Added);
    module.commit();
    EXPECT_EQ(module.numDocs(), 1);
}

// The text after an over-long run of letters, or after a U+0000, is still indexed.
TEST_F(LuceneModuleTest, LongRunDoesNotDropTheRestOfTheText)
{
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    const QString text = QString(70000, 'q') + " afterwards";
    auto doc = makeDoc("file:/long", text);
    ASSERT_EQ(module.addDocument(doc.get(), nullptr), LuceneModule::Added);
    module.commit();
    EXPECT_EQ(hits(indexDir, L"afterwards"), 1);
}

// ---- writes that fail

// A disk that fills up (or a quota, or a file-size limit) makes CLucene's writes fail in
// the middle of a flush or a merge. That costs the documents since the last commit, never
// the process, the documents committed before, or the writer once writing works again.
// Made with the file-size limit, with SIGXFSZ ignored, in a child process of its own; an
// alarm ends a writer that would spin.
TEST_F(LuceneModuleTest, FailedWritesCostTheUncommittedDocumentsOnly)
{
    const auto text = [](int i, int words) {
        QString t = QString("keptword doc%1 ").arg(i);
        for (int k = 0; k < words; ++k)
            t += QString("w%1x%2 ").arg(i).arg(k);
        return t;
    };
    const int rc = testutil::runInChild(
        [&] {
            int rc = 0;
            LuceneModule module;
            if (!module.open(indexDir))
                return 10;
            for (int i = 0; i < 300; ++i) {
                auto doc = makeDoc(QString("file:/kept%1").arg(i), text(i, 50));
                module.addDocument(doc.get(), nullptr);
            }
            module.commit();
            const auto old = testutil::setFileSizeLimit(100000);
            for (int i = 0; i < 600; ++i) {
                auto doc =
                    makeDoc(QString("file:/lost%1").arg(i), text(i, 200).replace("keptword", "nextword"));
                module.addDocument(doc.get(), nullptr);
                if (i % 50 == 0)
                    module.reopen();
                if (i % 100 == 0) {
                    bool add = true;
                    try {
                        module.deleteOutdated(QString("file:/kept%1").arg(i), QString(), &add);
                    } catch (...) {
                    }
                }
            }
            // One document whose terms alone pass the limit.
            auto huge = makeDoc("file:/huge", "hugeword " + text(0, 20000));
            module.addDocument(huge.get(), nullptr);
            module.commit();
            // The loss is counted with the write's own error, for the run to end by it.
            const quint64 lost = module.lostWrites();
            if (lost == 0)
                rc = 13;
            else if (module.lostWriteError() != EFBIG)
                rc = 14;
            testutil::setFileSizeLimit(old);
            for (int i = 0; i < 10; ++i) {
                auto doc = makeDoc(QString("file:/later%1").arg(i), "laterword");
                if (module.addDocument(doc.get(), nullptr) != LuceneModule::Added)
                    rc = 12;
            }
            module.commit();
            if (module.lostWrites() != lost)
                rc = 15;
            return rc;
        },
        120);
    ASSERT_EQ(rc, 0) << "-1: no result; above 128: ended by a signal";
    // Deletions may have gone through before the writes failed; every other kept one stays.
    EXPECT_GE(hits(indexDir, L"keptword"), 294);
    EXPECT_EQ(hits(indexDir, L"laterword"), 10);
    EXPECT_EQ(hits(indexDir, L"hugeword"), 0);
    LuceneModule reader(true);
    ASSERT_TRUE(reader.open(indexDir));
    EXPECT_GE(reader.numDocs(), 304);
}

// ---- locks held by other processes

// A child process that opens the index, adds one document and then waits; the parent
// talks to it through two pipes (no timing involved).
class Child
{
public:
    explicit Child(const QString &indexDir)
    {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(up[0]);
            close(down[1]);
            int rc = 1;
            {
                LuceneModule module;
                if (module.open(indexDir)) {
                    auto doc = makeDoc("file:/child", "childword");
                    if (module.addDocument(doc.get(), nullptr) == LuceneModule::Added) {
                        char ready = 'r';
                        if (write(up[1], &ready, 1) == 1) {
                            char order = 0;
                            if (read(down[0], &order, 1) == 1 && order == 'c')
                                module.commit();
                            rc = 0;
                        }
                    }
                }
            }
            _exit(rc);
        }
        close(up[1]);
        close(down[0]);
        fromChild_ = up[0];
        toChild_ = down[1];
    }
    ~Child()
    {
        if (toChild_ >= 0)
            close(toChild_);
        if (fromChild_ >= 0)
            close(fromChild_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    bool waitReady()
    {
        char c = 0;
        return pid_ > 0 && read(fromChild_, &c, 1) == 1 && c == 'r';
    }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Tells the child to commit and end; true when it ended well.
    bool finish()
    {
        const char c = 'c';
        if (write(toChild_, &c, 1) != 1)
            return false;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int fromChild_ = -1, toChild_ = -1;
};

TEST_F(LuceneModuleTest, IndexLeftLockedByDeadProcessOpens)
{
    {
        LuceneModule module;
        ASSERT_TRUE(module.open(indexDir));
        module.releaseIndex();
    }
    Child child(indexDir);
    ASSERT_TRUE(child.waitReady());
    child.kill();
    ASSERT_TRUE(QFile::exists(indexDir + "/write.lock")); // the dead writer's lock stays behind

    // The search program's read-only module reads it but leaves the lock alone...
    {
        LuceneModule reader(true);
        ASSERT_TRUE(reader.open(indexDir));
        EXPECT_TRUE(QFile::exists(indexDir + "/write.lock"));
    }
    // ...the agent's module takes the index over and writes.
    LuceneModule module;
    ASSERT_TRUE(module.open(indexDir));
    EXPECT_TRUE(plat::FileLock::isHeld(indexDir + "/trovarex.owner")); // ours now
    auto doc = makeDoc("file:/mine", "mineword");
    EXPECT_EQ(module.addDocument(doc.get(), nullptr), LuceneModule::Added);
    module.commit();
    EXPECT_EQ(hits(indexDir, L"mineword"), 1);
}

TEST_F(LuceneModuleTest, LiveWriterIsNotTakenOver)
{
    {
        LuceneModule module;
        ASSERT_TRUE(module.open(indexDir));
        auto doc = makeDoc("file:/first", "firstword");
        module.addDocument(doc.get(), nullptr);
        module.commit();
        module.releaseIndex();
    }
    Child child(indexDir);
    ASSERT_TRUE(child.waitReady());
    ASSERT_TRUE(QFile::exists(indexDir + "/write.lock"));
    {
        LuceneModule other;
        ASSERT_TRUE(other.open(indexDir));
        EXPECT_TRUE(QFile::exists(indexDir + "/write.lock"));
        auto doc = makeDoc("file:/intruder", "intruder");
        EXPECT_EQ(other.addDocument(doc.get(), nullptr), LuceneModule::NotAdded);
        bool add = true;
        EXPECT_FALSE(other.deleteOutdated("file:/first", QString(), &add));
        EXPECT_FALSE(other.clearIndex());
        LuceneModule reader(true);
        ASSERT_TRUE(reader.open(indexDir));
        EXPECT_FALSE(reader.clearIndex());
        EXPECT_EQ(reader.locationState(vfs::VFSLoc()), LuceneModule::NotIndexed);
    }
    EXPECT_TRUE(child.finish());
    EXPECT_EQ(hits(indexDir, L"firstword"), 1);
    EXPECT_EQ(hits(indexDir, L"childword"), 1);
    EXPECT_EQ(hits(indexDir, L"intruder"), 0);
}

} // namespace
