// The foreground and background indexing tasks over working indexes of the pool: a
// thousand files, repeated runs, heavy files, the time-out question, missing indexes,
// the journals and single changed locations.

#include "core/settingsfiles.h"
#include "indexing/indexingtask.h"
#include "indexing/indexpool.h"
#include "indexing/logjournal.h"
#include "indexing/lucenemodule.h"
#include "support/walkindex.h"
#include "walkfakes.h"

#include "tests/common/testutil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using walktest::fileLocation;

namespace {

// What a task did, recorded from its thread.
struct Events
{
    QMutex mutex;
    QWaitCondition changed;
    int finished = 0;
    WalkFinishStatus status = WalkFinishStatus::Stopped;
    QString text;
    QStringList visited;
    QList<QPair<cmnt::IndexId, vfs::VFSLoc>> questions;
    QStringList selected;

    bool waitFinished(int count)
    {
        QMutexLocker lock(&mutex);
        for (int i = 0; i < 3000 && finished < count; ++i)
            changed.wait(&mutex, 20);
        return finished >= count;
    }
};

template <class Base> class Observed : public Base
{
public:
    template <class... A> explicit Observed(Events &ev, A... args) : Base(args...), ev(ev)
    {
        QObject::connect(
            this, &IndexingTask::indexingFinished, this,
            [this](WalkFinishStatus s, const QString &t) {
                QMutexLocker lock(&this->ev.mutex);
                this->ev.status = s;
                this->ev.text = t;
                ++this->ev.finished;
                this->ev.changed.wakeAll();
            },
            Qt::DirectConnection);
        QObject::connect(
            this, &IndexingTask::nextIndexSelected, this,
            [this](const IndexDataBaseCPtr &index) {
                QMutexLocker lock(&this->ev.mutex);
                this->ev.selected.append(index->name());
            },
            Qt::DirectConnection);
    }
    ~Observed() override
    {
        this->stopWalking();
        this->wait();
    }

    std::function<void(WalkLink *, int)> onThrottle;
    std::function<void()> afterSelect; // after a false answer of selectNextIndex

    // The run pauses itself at its first throttle point; waitPaused() waits for that.
    void pauseAtFirstThrottle()
    {
        QObject::connect(
            this, &IndexingTask::indexingPaused, this, [this] { paused = true; }, Qt::DirectConnection);
        onThrottle = [this](WalkLink *, int) {
            if (!pauseAsked.exchange(true))
                this->pauseIndexing();
        };
    }
    bool waitPaused()
    {
        for (int i = 0; i < 500 && !paused; ++i)
            QThread::msleep(20);
        return paused;
    }

protected:
    void writeIndexingLoc(const QString &text) override
    {
        {
            QMutexLocker lock(&ev.mutex);
            ev.visited.append(text);
        }
        Base::writeIndexingLoc(text);
    }
    void throttle(WalkLink *link, int kind) override
    {
        if (onThrottle)
            onThrottle(link, kind);
        Base::throttle(link, kind);
    }
    bool selectNextIndex() override
    {
        const bool more = Base::selectNextIndex();
        if (!more && afterSelect)
            afterSelect();
        return more;
    }

public:
    Events &ev;

private:
    std::atomic<bool> paused{false};
    std::atomic<bool> pauseAsked{false};
};

using Foreground = Observed<IndexingTask>;
using Background = Observed<BackgroundIndexingTask>;

// The heavy rule on its own.
class HeavyProbe : public IndexingTask
{
public:
    using IndexingTask::deferHeavy;
    using IndexingTask::fileTimeLimit;
    using IndexingTask::isHeavy;
};

class IndexingTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        docs = tmp.path() + "/docs";
        ASSERT_TRUE(QDir().mkpath(docs));
    }

    // A working index over the folders, accepting every file name.
    IndexDataCPtr makeIndex(const QString &name, const QStringList &folders, int timeLimit = 2)
    {
        IndexDataCPtr index =
            IndexPool::instance()->createIndex(tmp.path() + "/" + name + ".dat", name, QString());
        EXPECT_TRUE(index);
        if (!index)
            return index;
        FileFilterMask all(FileFilterMask::Custom);
        all.setIncludeMasks({QStringLiteral("*")});
        FileFilterMask::saveAll(index->settings(), {all}, all.id());
        index->heavyFiles().setTimeLimit(qint16(timeLimit));
        index->heavyFiles().saveForIndex(index->settingsPath());
        vfs::VFSLocQList locs;
        for (const QString &f : folders)
            locs.append(fileLocation(f));
        IndexPool::instance()->setLocations(index->id(), locs);
        index->reload();
        return index;
    }

    QStringList hits(const IndexDataCPtr &index, const QString &word, const QString &field = QString())
    {
        return walktest::searchIndex(index->storagePath(), word, field);
    }

    QString loc(const QString &path) { return fileLocation(path).toEscapedText(); }

    QTemporaryDir tmp;
    QString docs;
};

// Waits (bounded) until the journal file holds the text.
bool journalHas(LogJournal *journal, const QString &text)
{
    for (int i = 0; i < 500; ++i) {
        if (QString::fromUtf8(testutil::readFile(journal->fileName())).contains(text))
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

TEST_F(IndexingTaskTest, ThousandFilesRepeatedRunsTouchedAndNewFiles)
{
    for (int i = 0; i < 1000; ++i) {
        QByteArray text = "plain words number " + QByteArray::number(i);
        if (i == 7 || i == 500 || i == 999)
            text += " needle";
        ASSERT_TRUE(testutil::writeFile(docs + QString("/f%1.txt").arg(i, 4, 10, QChar('0')), text));
    }
    IndexDataCPtr index = makeIndex("thousand", {docs});
    Events ev;
    Foreground task(ev);
    task.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(1));
    EXPECT_EQ(ev.status, WalkFinishStatus::Completed);
    EXPECT_EQ(ev.selected, QStringList{"thousand"});
    EXPECT_EQ(task.totals().processedObjects, 1000);

    const QStringList expected = {loc(docs + "/f0007.txt"), loc(docs + "/f0500.txt"),
                                  loc(docs + "/f0999.txt")};
    EXPECT_EQ(hits(index, "needle"), expected);
    const QString one = loc(docs + "/f0500.txt");
    const QString dir = index->storagePath();
    EXPECT_EQ(walktest::storedFieldOf(dir, one, "base"), "f0500");
    EXPECT_EQ(walktest::storedFieldOf(dir, one, "ext"), "txt");
    EXPECT_EQ(walktest::storedFieldOf(dir, one, "mimetype"), "text/plain");
    EXPECT_EQ(walktest::storedFieldOf(dir, one, "size"),
              QString::number(QFileInfo(docs + "/f0500.txt").size()));
    EXPECT_EQ(walktest::storedFieldOf(dir, one, "mtime"),
              LuceneModule::timeText(QFileInfo(docs + "/f0500.txt").lastModified().toMSecsSinceEpoch()));
    EXPECT_EQ(walktest::storedFieldOf(dir, one, "crc"), "0");
    EXPECT_EQ(walktest::storedFieldOf(dir, one, "file:File"), "f0500.txt");
    EXPECT_TRUE(walktest::storedFieldOf(dir, one, "text:").contains("needle"));
    EXPECT_TRUE(walktest::storedFieldOf(dir, one, "text:_csf").isNull());
    EXPECT_EQ(hits(index, "f0500", "path"), QStringList{one});
    EXPECT_EQ(walktest::storedFieldOf(dir, loc(docs), "folderloc"), loc(docs));
    const int documents = index->module()->numDocs();
    EXPECT_EQ(documents, 1001);

    // Nothing changed: nothing is taken up again.
    task.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(2));
    EXPECT_EQ(ev.status, WalkFinishStatus::Completed);
    EXPECT_EQ(task.totals().processedObjects, 0);
    EXPECT_EQ(index->module()->numDocs(), documents);

    // One file touched, one new: the touched one is replaced, the new one added.
    ASSERT_TRUE(testutil::writeFile(docs + "/f0500.txt", "rewritten without the word, longer now"));
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    QFile touched(docs + "/f0500.txt");
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(later, QFileDevice::FileModificationTime));
    touched.close();
    ASSERT_TRUE(testutil::writeFile(docs + "/new.txt", "fresh needle"));
    task.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(3));
    EXPECT_EQ(task.totals().processedObjects, 2);
    EXPECT_EQ(index->module()->numDocs(), documents + 1);
    EXPECT_EQ(hits(index, "needle"),
              (QStringList{loc(docs + "/f0007.txt"), loc(docs + "/f0999.txt"), loc(docs + "/new.txt")}));
    EXPECT_EQ(hits(index, "rewritten"), QStringList{one});
}

// The documents of a location reach the index on other threads: a later location that
// holds the same file again must see the copy just queued and pass it over, and the
// put-off objects, each a location of its own (their flushes shared while the walk is
// ahead), are all in the index at the end and found unchanged by the next run.
TEST_F(IndexingTaskTest, LaterLocationsSeeTheDocumentsOfEarlierOnes)
{
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(testutil::writeFile(docs + QString("/p%1.txt").arg(i), "plain " + QByteArray::number(i)));
    ASSERT_TRUE(testutil::writeFile(docs + "/twice.txt", "twiceword"));
    const int putOff = 60;
    for (int i = 0; i < putOff; ++i)
        ASSERT_TRUE(testutil::writeFile(docs + QString("/h%1.gz").arg(i), "not compressed " + QByteArray(i, 'x')));
    IndexDataCPtr index = makeIndex("twice", {docs + "/twice.txt", docs});
    Events ev;
    Foreground task(ev);
    task.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(1));
    EXPECT_EQ(ev.status, WalkFinishStatus::Completed);
    EXPECT_EQ(hits(index, "twiceword"), QStringList{loc(docs + "/twice.txt")});
    EXPECT_EQ(task.totals().processedObjects, 51 + putOff); // twice.txt once, each put-off object once
    // 51 files, the put-off ones (by name) and the folder.
    EXPECT_EQ(index->module()->numDocs(), 52 + putOff);
    for (int i = 0; i < putOff; ++i)
        EXPECT_EQ(hits(index, QString("h%1").arg(i), "path"), QStringList{loc(docs + QString("/h%1.gz").arg(i))});

    task.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(2));
    EXPECT_EQ(task.totals().processedObjects, 0);
    EXPECT_EQ(index->module()->numDocs(), 52 + putOff);
}

TEST(IndexingTaskRules, HeavyObjects)
{
    HeavyProbe probe;
    auto at = [](const QString &text) {
        vfs::VFSLoc l;
        l.setText(text);
        return l;
    };
    struct Case
    {
        const char *loc;
        qint64 size;
        bool heavy;
    };
    const Case cases[] = {
        {"file:/home/u/x.ZIP", 10, true},
        {"file:/home/u/notes.tar", 0, true},
        {"file:/home/u/a.txt", 31457280, false},
        {"file:/home/u/a.txt", 31457281, true},
        {"file:/home/u/photo.jpg/Picinfo:", 41943040, false},
        {"file:/home/u/photo.jpg/exif:", 41943040, false},
        {"file:/home/u/film.avi/AVInfo:", 41943040, false},
        {"file:/home/u/a.zipx/7zip:/big.doc", 41943040, true},
        {"file:/home/u/a.zipx/7zip:/small.doc", 1000, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(probe.isHeavy(at(c.loc), "application/octet-stream", c.size), c.heavy)
            << c.loc << " " << c.size;

    probe.deferHeavy(at("file:/a"), 5);
    probe.deferHeavy(at("file:/b"), 3);
    probe.deferHeavy(at("file:/c"), 5);
    QStringList order;
    for (const auto &d : probe.deferredLocations())
        order.append(d.first.toEscapedText());
    EXPECT_EQ(order, (QStringList{"file:/b", "file:/a", "file:/c"}));
}

TEST(IndexingTaskRules, WithoutAnIndex)
{
    HeavyProbe probe;
    EXPECT_FALSE(probe.currentIndex());
    EXPECT_EQ(probe.delayedFileSize(), 31457280);
    EXPECT_EQ(probe.fileTimeLimit(), 120000);
    std::unique_ptr<lucene::document::Document> doc(new lucene::document::Document);
    EXPECT_EQ(probe.addDocument(doc.release()), 1);
}

// A run whose writes failed ends with the free-space text only when the disk or the
// quota is full; any other failure is the plain abort.
TEST(IndexingTaskRules, WriteFailureTexts)
{
    const QString noSpace = "Indexing aborted. There is no free space on a disk";
    const std::pair<int, QString> cases[] = {
        {ENOSPC, noSpace}, {EDQUOT, noSpace}, {EFBIG, QString()}, {EIO, QString()}, {0, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IndexingTask::writeFailureText(c.first), c.second) << c.first;
}

TEST_F(IndexingTaskTest, HeavyFilesAreIndexedLastSmallestFirst)
{
    ASSERT_TRUE(testutil::writeFile(docs + "/a.txt", "small alpha"));
    ASSERT_TRUE(testutil::writeFile(docs + "/big300.txt", QByteArray(300, 'x') + " heavyword"));
    ASSERT_TRUE(testutil::writeFile(docs + "/big200.txt", QByteArray(200, 'y') + " heavyword"));
    ASSERT_TRUE(testutil::writeFile(docs + "/z.txt", "small omega"));
    ASSERT_TRUE(testutil::writeFile(docs + "/pack.ZIP", "not really an archive"));
    IndexDataCPtr index = makeIndex("heavy", {docs});
    Events ev;
    Foreground task(ev);
    task.setDelayedFileSize(100);
    task.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(1));
    // One line per object (and one more for a file's content, right after it).
    QStringList files;
    for (const QString &v : ev.visited) {
        const QString name = v.section('\\', -1);
        if ((name.endsWith(".txt") || name.endsWith(".ZIP")) && (files.isEmpty() || files.last() != name))
            files.append(name);
    }
    // First pass: every file once, the heavy ones put off; then those by size.
    ASSERT_EQ(files.size(), 8);
    EXPECT_EQ(files.mid(5), (QStringList{"pack.ZIP", "big200.txt", "big300.txt"}));
    EXPECT_EQ(QSet<QString>(files.begin(), files.begin() + 5).size(), 5);
    EXPECT_EQ(hits(index, "heavyword").size(), 2);
    EXPECT_EQ(hits(index, "omega").size(), 1);
}

// A heavy part inside an object (a member named .tar of an archive that is not heavy
// itself, as the tar of a .tgz) puts the whole object off. A run that ends before its
// put-off walk (stopped here; a killed agent alike) must not leave the object's own
// document behind: the next run would take the object as unchanged and never index the
// part.
TEST_F(IndexingTaskTest, AnObjectWithAHeavyPartIsPutOffWholeAndFoundAfterAnEndBeforeItsTurn)
{
    ASSERT_TRUE(walkfakes::registered());
    ASSERT_TRUE(testutil::writeFile(docs + "/backup.pak", "PACK and the rest"));
    ASSERT_TRUE(testutil::writeFile(docs + "/plain.txt", "plainword"));
    // Heavy by name and the smallest: the put-off walk starts with it.
    ASSERT_TRUE(testutil::writeFile(docs + "/marker.ZIP", "m"));
    IndexDataCPtr index = makeIndex("heavypart", {docs});
    const QString pak = loc(docs + "/backup.pak");
    Events ev;
    {
        Foreground task(ev);
        std::atomic<int> markerSeen{0};
        std::atomic<bool> reached{false};
        task.onThrottle = [&](WalkLink *link, int kind) {
            if (kind != 0 || !link->location.toEscapedText().endsWith("marker.ZIP") || ++markerSeen != 2)
                return;
            // Held at the start of the put-off walk until the test has stopped the run.
            reached = true;
            for (int i = 0; i < 1500 && !task.stopRequested(); ++i)
                QThread::msleep(20);
        };
        task.startIndexing({index->id()});
        ASSERT_TRUE(testutil::waitUntil([&] { return reached.load(); }, 30000));
        // What the first walk wrote is committed before the run ends.
        ASSERT_TRUE(testutil::waitUntil([&] { return !hits(index, "plainword").isEmpty(); }, 30000));
        task.stopIndexing(QStringLiteral("ended early"));
        ASSERT_TRUE(ev.waitFinished(1));
        EXPECT_EQ(ev.status, WalkFinishStatus::Aborted);
    }
    EXPECT_TRUE(hits(index, "backup", "path").isEmpty());

    Foreground again(ev);
    again.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(2));
    EXPECT_EQ(ev.status, WalkFinishStatus::Completed);
    const QStringList part = hits(index, "packed");
    ASSERT_EQ(part.size(), 1);
    EXPECT_TRUE(part.first().startsWith(pak + '/')) << part.first().toStdString();
    EXPECT_EQ(hits(index, "backup", "path"), QStringList{pak});
    EXPECT_EQ(hits(index, "plainword"), QStringList{loc(docs + "/plain.txt")});
}

TEST_F(IndexingTaskTest, TimeOutQuestionAnswerIsKeptInTheIndexSettings)
{
    ASSERT_TRUE(testutil::writeFile(docs + "/slow.txt", "slow words"));
    ASSERT_TRUE(testutil::writeFile(docs + "/other.txt", "other words"));
    // A limit of 0 minutes: every timed object runs out at once.
    IndexDataCPtr index = makeIndex("timeout", {docs}, 0);
    Events ev;
    Foreground task(ev);
    // The stand-in for the control thread: remembers the answer in the index's heavy
    // list and its settings file, then lets the walk go on.
    QObject::connect(
        &task, &WalkingTask::requestWalkingTimeout, &task,
        [&](const cmnt::IndexId &id, const vfs::VFSLocCPtr &l) {
            {
                QMutexLocker lock(&ev.mutex);
                ev.questions.append(qMakePair(id, *l));
            }
            const bool skip = l->toEscapedText().endsWith("slow.txt");
            IndexDataCPtr asked = IndexPool::instance()->find(id);
            ASSERT_TRUE(asked);
            asked->heavyFiles().add(*l, skip ? HeavyFiles::Skip : HeavyFiles::IndexAnyway);
            ASSERT_TRUE(asked->heavyFiles().saveForIndexId(id));
            task.responseWalkingTimeout(id, skip, l);
        },
        Qt::DirectConnection);
    task.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(1));
    EXPECT_EQ(ev.status, WalkFinishStatus::Completed);
    ASSERT_EQ(ev.questions.size(), 2);
    EXPECT_EQ(ev.questions.at(0).first, index->id());

    HeavyFiles stored;
    stored.loadForIndex(index->settingsPath());
    EXPECT_EQ(stored.stateOf(fileLocation(docs + "/slow.txt")), HeavyFiles::Skip);
    EXPECT_EQ(stored.stateOf(fileLocation(docs + "/other.txt")), HeavyFiles::IndexAnyway);
    EXPECT_TRUE(hits(index, "words").isEmpty());

    // Next run: no question; the skipped file stays out, the other is indexed untimed.
    task.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(2));
    EXPECT_EQ(ev.questions.size(), 2);
    EXPECT_EQ(hits(index, "words"), QStringList{loc(docs + "/other.txt")});
}

TEST_F(IndexingTaskTest, TimeOutForAnIndexThatLeftThePoolDoesNotHang)
{
    ASSERT_TRUE(testutil::writeFile(docs + "/a.txt", "alpha"));
    ASSERT_TRUE(testutil::writeFile(docs + "/b.txt", "beta"));
    IndexDataCPtr index = makeIndex("leaving", {docs}, 0);
    Events ev;
    Foreground task(ev);
    std::atomic<int> asked{0};
    QObject::connect(
        &task, &WalkingTask::requestWalkingTimeout, &task,
        [&](const cmnt::IndexId &, const vfs::VFSLocCPtr &) { ++asked; }, Qt::DirectConnection);
    std::atomic<bool> removed{false};
    task.onThrottle = [&](WalkLink *, int) {
        if (!removed.exchange(true)) {
            // The user switched the index off: the pool lets it go.
            IndexDataStorage off = index->storageInfo();
            off.active = false;
            cmnt::saveWorkingIndices({off});
            IndexPool::instance()->reload();
            EXPECT_FALSE(IndexPool::instance()->contains(index->id()));
        }
    };
    task.startIndexing({index->id()});
    ASSERT_TRUE(ev.waitFinished(1));
    EXPECT_EQ(asked.load(), 0);
    // The index's remembered answer (skip) was taken and kept.
    HeavyFiles stored;
    stored.loadForIndex(index->settingsPath());
    EXPECT_EQ(stored.stateOf(fileLocation(docs + "/a.txt")), HeavyFiles::Skip);
    EXPECT_EQ(stored.stateOf(fileLocation(docs + "/b.txt")), HeavyFiles::Skip);
}

TEST_F(IndexingTaskTest, MissingIndexFailsItsRunAndTheOthersGoOn)
{
    ASSERT_TRUE(testutil::writeFile(docs + "/a.txt", "present"));
    IndexDataCPtr index = makeIndex("present", {docs});
    for (bool missingFirst : {true, false}) {
        SCOPED_TRACE(missingFirst);
        index->module()->clearIndex();
        Events ev;
        Foreground task(ev);
        const cmnt::IndexId missing = cmnt::IndexId::create();
        task.startIndexing(missingFirst ? cmnt::IndexIdList{missing, index->id()}
                                        : cmnt::IndexIdList{index->id(), missing});
        ASSERT_TRUE(ev.waitFinished(1));
        EXPECT_EQ(ev.status, WalkFinishStatus::Failed);
        EXPECT_FALSE(ev.text.isEmpty());
        EXPECT_EQ(hits(index, "present"), QStringList{loc(docs + "/a.txt")});
        EXPECT_TRUE(task.queuedIndexes().isEmpty());
    }
}

// Index writes that fail amid a run (here the file-size limit, with SIGXFSZ ignored, as a
// full disk or a quota would) cost the documents the writer held: the task announces it
// once, also without a control thread to stop it, and the run ends aborted, not completed;
// once writing works again the next run brings every file in. In a child process of its
// own, whose end skips the leak check: CLucene leaks a little on a failed flush.
TEST_F(IndexingTaskTest, FailedIndexWritesEndTheRunAbortedAndTheNextRunBringsTheFilesIn)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer cannot follow threads started after a fork";
#endif
    const int files = 200;
    for (int i = 0; i < files; ++i) {
        QByteArray text = "common";
        // Words of each file's own: the first segment's files pass the limit below.
        for (int k = 0; k < 1000; ++k)
            text += " t" + QByteArray::number(i) + "x" + QByteArray::number(k);
        ASSERT_TRUE(testutil::writeFile(docs + QStringLiteral("/d%1/f%2.txt").arg(i / 50).arg(i), text));
    }
    IndexDataCPtr index = makeIndex("writes", {docs});
    const int rc = testutil::runInChild(
        [&] {
            int rc = 0;
            Events ev;
            Foreground task(ev);
            std::atomic<int> announced{0};
            QString announcedText;
            QObject::connect(
                &task, &IndexingTask::writesFailed, &task,
                [&](const QString &text) {
                    announcedText = text;
                    ++announced;
                },
                Qt::DirectConnection);
            const auto old = testutil::setFileSizeLimit(256 * 1024);
            task.startIndexing({index->id()});
            if (!ev.waitFinished(1))
                return 10;
            testutil::setFileSizeLimit(old);
            if (ev.status != WalkFinishStatus::Aborted)
                rc = 11;
            else if (!ev.text.isEmpty() || !announcedText.isEmpty()) // not a full disk: the plain abort
                rc = 12;
            else if (announced != 1)
                rc = 13;
            else if (hits(index, "common").size() >= files)
                rc = 14;
            task.startIndexing({index->id()});
            if (!ev.waitFinished(2))
                return 15;
            if (rc == 0 && ev.status != WalkFinishStatus::Completed)
                rc = 16;
            if (rc == 0 && announced != 1)
                rc = 17;
            return rc;
        },
        240);
    EXPECT_EQ(rc, 0) << "-1: no result; above 128: ended by a signal";
    EXPECT_EQ(hits(index, "common").size(), files);
    EXPECT_EQ(hits(index, "t137x999"), QStringList{loc(docs + "/d2/f137.txt")});
}

TEST_F(IndexingTaskTest, JournalBlocksAndStopWhilePaused)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(testutil::writeFile(docs + QString("/f%1.txt").arg(i), "journal words"));
    IndexDataCPtr index = makeIndex("journaled", {docs});
    Events ev;
    {
        Foreground task(ev);
        task.startIndexing({index->id()});
        ASSERT_TRUE(ev.waitFinished(1));
    }
    LogJournal *journal = LogJournal::instance();
    EXPECT_TRUE(journalHas(journal, "Begin indexing"));
    EXPECT_TRUE(journalHas(journal, "Indexing over journaled"));
    // The result block of the index and the finish block of the run.
    EXPECT_TRUE(journalHas(journal, "Object processed: 20"));
    EXPECT_TRUE(journalHas(journal, "Processed objects size: "));
    for (int i = 0;
         i < 500 &&
         QString::fromUtf8(testutil::readFile(journal->fileName())).count("Object processed: 20") < 2;
         ++i)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(testutil::readFile(journal->fileName())).count("Object processed: 20"), 2);
    EXPECT_TRUE(journalHas(journal, QString(109, '-')));
    EXPECT_TRUE(journalHas(journal, "f3.txt"));

    // Stop while paused: the run ends aborted with the stop text.
    index->module()->clearIndex();
    Foreground task(ev);
    task.pauseAtFirstThrottle();
    task.startIndexing({index->id()});
    ASSERT_TRUE(task.waitPaused());
    task.stopIndexing(QStringLiteral("stopped by the user"));
    ASSERT_TRUE(ev.waitFinished(2));
    EXPECT_EQ(ev.status, WalkFinishStatus::Aborted);
    EXPECT_EQ(ev.text, "stopped by the user");
}

TEST_F(IndexingTaskTest, BackgroundWalksOnlyTheChangedLocation)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(testutil::writeFile(docs + QString("/f%1.txt").arg(i), "background words"));
    IndexDataCPtr index = makeIndex("bgr", {docs});
    Events ev;
    Background task(ev);
    const vfs::VFSLoc changed = fileLocation(docs + "/f4.txt");
    task.addChangedLocation(index->id(), changed);
    ASSERT_TRUE(ev.waitFinished(1));
    EXPECT_EQ(ev.status, WalkFinishStatus::Completed);
    EXPECT_EQ(hits(index, "background"), QStringList{changed.toEscapedText()});

    // A second change of the same place walks it again but journals it once.
    task.addChangedLocation(index->id(), changed);
    ASSERT_TRUE(ev.waitFinished(2));
    // Lines of the object itself and of its content, then of the object alone (unchanged).
    int walks = 0;
    for (const QString &v : ev.visited)
        walks += v.endsWith("f4.txt") ? 1 : 0;
    EXPECT_EQ(walks, 3);
    const QString text = QString::fromUtf8(testutil::readFile(LogJournal::backgroundInstance()->fileName()));
    EXPECT_EQ(text.count("Added in bgr.dat: "), 1);
    EXPECT_EQ(text.count(QString(47, '-') + "\n"), 1);
    EXPECT_FALSE(text.contains("Begin indexing"));

    // A change for an index that is gone is dropped; the next one is still walked.
    task.addChangedLocation(cmnt::IndexId::create(), changed);
    task.addChangedLocation(index->id(), fileLocation(docs + "/f7.txt"));
    for (int i = 0; i < 500 && hits(index, "background").size() < 2; ++i)
        QThread::msleep(20);
    EXPECT_EQ(hits(index, "background").size(), 2);
}

TEST_F(IndexingTaskTest, BackgroundChangeWhileTheWalkEndsIsNotLost)
{
    ASSERT_TRUE(testutil::writeFile(docs + "/first.txt", "first words"));
    ASSERT_TRUE(testutil::writeFile(docs + "/late.txt", "late words"));
    IndexDataCPtr index = makeIndex("late", {docs});
    Events ev;
    Background task(ev);
    std::atomic<bool> once{false};
    std::thread adder;
    // The walk has just found the queue empty when the next change arrives.
    task.afterSelect = [&] {
        if (once.exchange(true))
            return;
        adder = std::thread([&] { task.addChangedLocation(index->id(), fileLocation(docs + "/late.txt")); });
        for (int i = 0; i < 500 && task.queuedChanges() == 0; ++i)
            QThread::msleep(5);
    };
    task.addChangedLocation(index->id(), fileLocation(docs + "/first.txt"));
    ASSERT_TRUE(ev.waitFinished(2));
    adder.join();
    EXPECT_EQ(hits(index, "words"), (QStringList{loc(docs + "/first.txt"), loc(docs + "/late.txt")}));
}

// A new file is often seen while still empty; its text, written within the same second,
// must still replace the empty copy.
TEST_F(IndexingTaskTest, BackgroundFileWrittenWithinTheSecondOfItsCreation)
{
    const QString path = docs + "/ferry.txt";
    ASSERT_TRUE(testutil::writeFile(path, ""));
    IndexDataCPtr index = makeIndex("second", {docs});
    Events ev;
    Background task(ev);
    task.addChangedLocation(index->id(), fileLocation(path));
    ASSERT_TRUE(ev.waitFinished(1));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime created = file.fileTime(QFileDevice::FileModificationTime);
    file.write("the wombatferry timetable\n");
    file.flush();
    ASSERT_TRUE(file.setFileTime(created, QFileDevice::FileModificationTime));
    file.close();
    task.addChangedLocation(index->id(), fileLocation(path));
    ASSERT_TRUE(ev.waitFinished(2));
    EXPECT_EQ(hits(index, "wombatferry"), QStringList{loc(path)});
    EXPECT_EQ(index->module()->numDocs(), 1);
}

// Times are kept in whole seconds: a file read within the second of its time and then
// written again in that second, to the same size, must still be read again. Also a heavy
// one (an archive, a large file), which the walk puts off to its end and comes back to.
TEST_F(IndexingTaskTest, BackgroundFileRewrittenToTheSameSizeWithinTheSecondItWasRead)
{
    const struct
    {
        const char *name;
        long delayedFileSize; // 0: the task's own
    } cases[] = {{"light", 0}, {"heavy", 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = docs + '/' + QLatin1String(c.name);
        const QString path = folder + "/ferry.txt";
        ASSERT_TRUE(QDir().mkpath(folder));
        // A time a minute ahead stands for "this very second", however slow the machine.
        const QDateTime time = QDateTime::currentDateTime().addSecs(60);
        const auto write = [&](const QByteArray &text) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
            file.flush();
            ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        };
        write("the wombatferry timetable\n");
        IndexDataCPtr index = makeIndex(QLatin1String(c.name), {folder});
        Events ev;
        Background task(ev);
        if (c.delayedFileSize)
            task.setDelayedFileSize(c.delayedFileSize);
        task.addChangedLocation(index->id(), fileLocation(path));
        ASSERT_TRUE(ev.waitFinished(1));
        ASSERT_EQ(hits(index, "wombatferry"), QStringList{loc(path)});

        write("the koalabus000 timetable\n");
        task.addChangedLocation(index->id(), fileLocation(path));
        ASSERT_TRUE(ev.waitFinished(2));
        EXPECT_EQ(hits(index, "koalabus000"), QStringList{loc(path)});
        EXPECT_TRUE(hits(index, "wombatferry").isEmpty());
        EXPECT_EQ(index->module()->numDocs(), 1);

        // Told again with nothing written: the file system's own times tell, and the file
        // is passed over (a line for the object alone, none for its content).
        const auto visits = [&] {
            int n = 0;
            for (const QString &v : ev.visited)
                n += v.endsWith("ferry.txt") ? 1 : 0;
            return n;
        };
        const int before = visits();
        task.addChangedLocation(index->id(), fileLocation(path));
        ASSERT_TRUE(ev.waitFinished(3));
        EXPECT_EQ(visits(), before + 1);
        EXPECT_EQ(hits(index, "koalabus000"), QStringList{loc(path)});
        EXPECT_EQ(index->module()->numDocs(), 1);
    }
}

TEST_F(IndexingTaskTest, BackgroundStopGoesToTheBackgroundJournal)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(testutil::writeFile(docs + QString("/f%1.txt").arg(i), "words"));
    IndexDataCPtr index = makeIndex("bgstop", {docs});
    LogJournal::instance()->clear();
    LogJournal::backgroundInstance()->clear();
    Events ev;
    Background task(ev);
    task.pauseAtFirstThrottle();
    task.addChangedLocation(index->id(), fileLocation(docs));
    ASSERT_TRUE(task.waitPaused());
    task.stopIndexing();
    ASSERT_TRUE(ev.waitFinished(1));
    EXPECT_EQ(ev.status, WalkFinishStatus::Aborted);
    EXPECT_TRUE(journalHas(LogJournal::backgroundInstance(), "Indexing over"));
    EXPECT_FALSE(
        QString::fromUtf8(testutil::readFile(LogJournal::instance()->fileName())).contains("Indexing over"));
}

TEST_F(IndexingTaskTest, RestartQueueAndOwnIndexFolders)
{
    ASSERT_TRUE(testutil::writeFile(docs + "/a.txt", "alpha words"));
    ASSERT_TRUE(testutil::writeFile(docs + "/kept.index", "index named file"));
    ASSERT_TRUE(testutil::writeFile(docs + "/own.index/segments", "inside an index folder"));
    const QString other = tmp.path() + "/other";
    ASSERT_TRUE(testutil::writeFile(other + "/b.txt", "beta words"));
    IndexDataCPtr first = makeIndex("first", {docs});
    IndexDataCPtr second = makeIndex("second", {other});

    Events ev;
    Foreground task(ev);
    task.pauseAtFirstThrottle();
    task.startIndexing({first->id()});
    ASSERT_TRUE(task.waitPaused());
    // The index being walked goes first and starts again; repeats and null ids count once.
    task.startIndexing({second->id(), first->id(), second->id(), cmnt::IndexId()});
    EXPECT_EQ(task.queuedIndexes(), (cmnt::IndexIdList{first->id(), second->id()}));
    task.resumeIndexing();
    ASSERT_TRUE(ev.waitFinished(1));
    EXPECT_EQ(ev.status, WalkFinishStatus::Completed);
    EXPECT_EQ(ev.selected, (QStringList{"first", "first", "second"}));

    EXPECT_EQ(hits(first, "words"), QStringList{loc(docs + "/a.txt")});
    // A file named like an index folder is indexed; a folder so named is not walked.
    EXPECT_EQ(hits(first, "named"), QStringList{loc(docs + "/kept.index")});
    EXPECT_TRUE(hits(first, "inside").isEmpty());
    EXPECT_EQ(hits(second, "words"), QStringList{loc(other + "/b.txt")});
}

// The background task walks a folder told of as changed while the foreground run walks
// it too: the background walk has begun (and flushed) when the foreground run's documents
// of the folder, its folder's document included, reach the writer, and they are still
// the writer's when the background task writes its own. Each is stored once.
TEST_F(IndexingTaskTest, FolderWalkedByBothTasksBeforeTheFirstCopiesAreFlushed)
{
    for (const char *folder : {"one", "two"}) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(testutil::writeFile(docs + QString("/%1/f%2.txt").arg(folder).arg(i), "shared words"));
    }
    IndexDataCPtr index = makeIndex("both", {docs});
    Events fgEvents, bgEvents;
    Foreground fg(fgEvents);
    Background bg(bgEvents);
    const int depth = fileLocation(docs).count() + 1;
    const auto waitFor = [](const std::atomic<bool> &flag) {
        for (int i = 0; i < 1000 && !flag; ++i)
            QThread::msleep(10);
        return flag.load();
    };
    QString first;
    std::atomic<bool> bgBegun{false}, fgWritten{false}, bgDone{false};
    bg.onThrottle = [&](WalkLink *, int kind) {
        if (kind != 0 || bgBegun.exchange(true))
            return;
        waitFor(fgWritten);
    };
    fg.onThrottle = [&](WalkLink *link, int kind) {
        if (kind != 0 || !link->node || !link->node->isContainer() || link->location.count() != depth)
            return;
        const QString path = QFile::decodeName(link->location.toFilePath());
        if (first.isEmpty()) {
            // Before this run walks its first folder, the background task begins on it.
            first = path;
            bg.addChangedLocation(index->id(), fileLocation(first));
            waitFor(bgBegun);
        } else if (path != first && !fgWritten) {
            // That folder is walked: its documents reach the writer, and no flush follows.
            fg.drainDocuments();
            fgWritten = true;
            bgDone = bgEvents.waitFinished(1);
        }
    };
    fg.startIndexing({index->id()});
    ASSERT_TRUE(fgEvents.waitFinished(1));
    EXPECT_EQ(fgEvents.status, WalkFinishStatus::Completed);
    ASSERT_TRUE(bgDone);
    EXPECT_EQ(hits(index, "shared").size(), 6);
    // The six files and the folder documents of the root and its two folders.
    EXPECT_EQ(index->module()->numDocs(), 9);
}
