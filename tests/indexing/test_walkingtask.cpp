// The walk's queue, pause and stop, deferral, time-out question, stream limit, progress
// and folder states.

#include "indexing/walkingtask.h"
#include "support/walkindex.h"
#include "walkfakes.h"

#include "tests/common/testutil.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <CLucene.h>

#include <functional>
#include <map>

using lucene::document::Document;
using walktest::fileLocation;

namespace {

// Records what the walk did and said, from whichever thread.
struct Record
{
    // Mutable so that count(), a const method, can still lock it. The walk's thread writes the
    // lists while the test thread may be reading them; tests read them without the lock only once
    // wait() has returned.
    mutable QMutex mutex;
    QWaitCondition changed;
    QStringList events;
    QStringList visited; // locations in processing order
    QStringList added;   // "loc" of every document handed over
    // Location, then field name, then value. Documents that share a location share one inner map,
    // so a later value replaces an earlier one of the same field name.
    std::map<QString, std::map<QString, QString>> fields;
    // None of the tests expects Stopped, so a walk that ends without reporting a status cannot
    // pass for a completed or aborted one.
    WalkFinishStatus status = WalkFinishStatus::Stopped;
    QString finishText;

    void event(const QString &e)
    {
        QMutexLocker lock(&mutex);
        events.append(e);
        changed.wakeAll();
    }
    // Events stay in the list, so this also succeeds when the event came before the call. It gives
    // up after 500 waits of at most 20 ms, about ten seconds; each unrelated event ends a wait
    // early and uses up one of the 500. The last check decides the result, so false means the
    // event had still not arrived.
    bool waitFor(const QString &e)
    {
        QMutexLocker lock(&mutex);
        for (int i = 0; i < 500 && !events.contains(e); ++i)
            changed.wait(&mutex, 20);
        return events.contains(e);
    }
    int count(const QString &e) const
    {
        QMutexLocker lock(&mutex);
        return events.count(e);
    }
};

// A walk that writes no index: its overrides answer the walk's questions from plain members and
// copy whatever is handed over into the Record. The hooks and limits are read on the walk's
// thread, so tests set them before startWalking().
class TestWalk : public WalkingTask
{
public:
    explicit TestWalk(Record &rec, int key = VFS_TASK_DIRECT_SEARCH) : WalkingTask(key), rec(rec)
    {
        // The handlers must run in the emitting thread. The test thread sits in wait() or
        // waitFor() without an event loop, so queued calls would not be delivered there.
        const auto direct = Qt::DirectConnection;
        connect(
            this, &WalkingTask::walkingStarted, this, [this] { this->rec.event("started"); }, direct);
        connect(
            this, &WalkingTask::walkingPaused, this, [this] { this->rec.event("paused"); }, direct);
        connect(
            this, &WalkingTask::walkingResumed, this, [this] { this->rec.event("resumed"); }, direct);
        connect(
            this, &WalkingTask::walkinPacking, this, [this] { this->rec.event("packing"); }, direct);
        connect(
            this, &WalkingTask::walkingFinished, this,
            [this](WalkFinishStatus s, const QString &t) {
                {
                    // The status and text are stored before "finished" is recorded, so whoever
                    // sees that event also sees them. The inner block frees the mutex first,
                    // because event() locks it again and a QMutex is not recursive by default.
                    QMutexLocker lock(&this->rec.mutex);
                    this->rec.status = s;
                    this->rec.finishText = t;
                }
                this->rec.event("finished");
            },
            direct);
        // An all-names mask is set under this walk's own key, so the results don't depend on a
        // filter that was stored for that key before.
        FileFilterMask all(FileFilterMask::Custom);
        all.setIncludeMasks({QStringLiteral("*")});
        VFSPluginRegistry::instance()->setIndexFilter(all, key);
    }
    ~TestWalk() override
    {
        // The thread has to end here, while the overrides, the hooks and the reference to the
        // Record still exist. Left to the base destructor, a running walk could call into a
        // half-destroyed object.
        stopWalking();
        wait();
    }

    // Takes over the document: its strings are copied out first, then it is deleted. A missing
    // "loc" or a field without a string value is recorded as an empty string, so the entry still
    // shows that the document or field was there.
    int addDocument(Document *doc) override
    {
        const TCHAR *loc = doc->get(L"loc");
        QMutexLocker lock(&rec.mutex);
        const QString l = loc ? QString::fromWCharArray(loc) : QString();
        rec.added.append(l);
        for (lucene::document::Field *f : *doc->getFields()) {
            const TCHAR *v = f->stringValue();
            rec.fields[l][QString::fromWCharArray(f->name())] = v ? QString::fromWCharArray(v) : QString();
        }
        _CLDELETE(doc);
        return 0;
    }
    // Nothing counts as known from an earlier run, so each object is handled as changed.
    bool isUnchanged(WalkLink *) override { return false; }
    void throttle(WalkLink *link, int kind) override
    {
        // An empty std::function throws when called, hence the test before the call; the same goes
        // for heavy below.
        if (onThrottle)
            onThrottle(link, kind);
    }
    void writeIndexingLoc(const QString &text) override
    {
        QMutexLocker lock(&rec.mutex);
        rec.visited.append(text);
    }
    bool isHeavy(const vfs::VFSLoc &loc, const char *mime, qint64 size) override
    {
        return heavy ? heavy(loc, mime, size) : false;
    }
    void deferHeavy(const vfs::VFSLoc &loc, qint64 size) override
    {
        // The queue is shared with the walk, so the insertion happens under the walk's own queue
        // mutex. It keeps ascending sizes, and the <= places an equal size behind those already
        // there. With h5a (5) queued, h3 (3) goes to index 0 and h5b (5) to index 2, giving h3,
        // h5a, h5b.
        QMutexLocker lock(&queueMutex());
        auto &q = deferredQueue();
        int i = 0;
        while (i < q.size() && q.at(i).second <= size)
            ++i;
        q.insert(i, qMakePair(loc, size));
    }
    int fileTimeLimit() override { return timeLimit; }
    bool acceptNode(WalkLink *link) override
    {
        // Files are timed; folders never are.
        link->timed = timeLimit >= 0 && link->node && !link->node->isContainer();
        return true;
    }
    // The old value is compared before the decrement takes effect. With 0 the first call already
    // allows the end; with 3 the calls see 3, 2 and 1 and refuse, and the fourth sees 0 and
    // agrees. Later calls go below zero and keep agreeing.
    bool mayFinish() override { return finishPolls-- <= 0; }

    void runAndWait(const vfs::VFSLocQList &locations)
    {
        addLocations(locations);
        startWalking();
        wait();
    }
    // The walk pauses itself at its first throttle point.
    void pauseAtFirstThrottle()
    {
        // The exchange lets just the first call pause. Without it the walk would pause again at
        // the next throttle point after a resume, and nobody would wake it.
        onThrottle = [this](WalkLink *, int) {
            if (!pauseAsked.exchange(true))
                pauseWalking();
        };
    }

    Record &rec;
    std::function<void(WalkLink *, int)> onThrottle;
    std::function<bool(const vfs::VFSLoc &, const char *, qint64)> heavy;
    // A negative value leaves every node untimed in acceptNode(); 0 makes the time run out at
    // once.
    int timeLimit = -1;
    std::atomic<int> finishPolls{0};
    std::atomic<bool> pauseAsked{false};
};

// The plug-in name has to equal the one that walkfakes.cpp registers, and the id is the key given
// to setRoot().
vfs::VFSLoc treeLoc(const QByteArray &id)
{
    return vfs::VFSLoc("Thunderbird", QString::fromLatin1(id));
}

// A scripted tree: a container with the given number of documents.
walkfakes::SpecPtr flatTree(const QByteArray &name, int documents)
{
    // The children come first and the container's own text last. A full walk therefore hands over
    // one document more than the given number: 5 children make 6 documents.
    QList<walkfakes::Item> items;
    for (int i = 0; i < documents; ++i)
        items.append(walkfakes::child(
            walkfakes::makeSpec(name + "-doc" + QByteArray::number(i), {walkfakes::text("body", "word")})));
    items.append(walkfakes::text("Folder", name));
    return walkfakes::makeSpec(name, items, true);
}

} // namespace

// The second "qa" must merge with the first, so the four additions leave three entries. Removing
// "qb" before the start leaves "qa" and "qc", in the order they were first added.
TEST(WalkingTask, QueueIsWalkedOnceInOrderAndDeletionsHold)
{
    walkfakes::setRoot("qa", flatTree("qa", 1));
    walkfakes::setRoot("qb", flatTree("qb", 1));
    walkfakes::setRoot("qc", flatTree("qc", 1));
    Record rec;
    TestWalk walk(rec);
    walk.addLocation(treeLoc("qa"));
    walk.addLocation(treeLoc("qb"));
    walk.addLocation(treeLoc("qa"));
    walk.addLocation(treeLoc("qc"));
    EXPECT_EQ(walk.queuedLocations(), 3);
    walk.deleteLocation(treeLoc("qb"));
    walk.startWalking();
    walk.wait();
    EXPECT_EQ(rec.status, WalkFinishStatus::Completed);
    // Children end in "-doc0", so the pattern keeps only the documents of the three containers
    // themselves.
    const QStringList folders = rec.added.filter(QRegularExpression("q[abc]$"));
    EXPECT_EQ(folders, (QStringList{treeLoc("qa").toEscapedText(), treeLoc("qc").toEscapedText()}));
    EXPECT_EQ(rec.count("started"), 1);
    EXPECT_EQ(rec.count("finished"), 1);
}

// The stop has to wake a thread that is blocked in its pause; if it didn't, the bounded wait()
// would fail instead of hanging the test. The tree could give 51 documents, so fewer than 50 shows
// that the walk broke off early, and the rest of the queue must be gone too.
TEST(WalkingTask, StopWhilePausedEndsTheWalkWithItsText)
{
    walkfakes::setRoot("pause", flatTree("pause", 50));
    Record rec;
    TestWalk walk(rec);
    walk.pauseAtFirstThrottle();
    walk.addLocation(treeLoc("pause"));
    walk.startWalking();
    ASSERT_TRUE(rec.waitFor("paused"));
    walk.stopWalking(QStringLiteral("user asked"));
    ASSERT_TRUE(walk.wait(10000));
    EXPECT_EQ(rec.status, WalkFinishStatus::Aborted);
    EXPECT_EQ(rec.finishText, "user asked");
    EXPECT_LT(rec.added.size(), 50);
    EXPECT_EQ(walk.queuedLocations(), 0);
}

TEST(WalkingTask, PauseAndResumeAreAnnounced)
{
    walkfakes::setRoot("resume", flatTree("resume", 5));
    Record rec;
    TestWalk walk(rec);
    walk.pauseAtFirstThrottle();
    walk.addLocation(treeLoc("resume"));
    walk.startWalking();
    ASSERT_TRUE(rec.waitFor("paused"));
    walk.resumeWalking();
    ASSERT_TRUE(walk.wait(10000));
    EXPECT_EQ(rec.status, WalkFinishStatus::Completed);
    EXPECT_EQ(rec.count("resumed"), 1);
    // Five children and the container's own text: the pause must neither lose nor repeat a
    // document.
    EXPECT_EQ(rec.added.size(), 6);
}

TEST(WalkingTask, NonRecursiveWalkSkipsChildrenButKeepsTexts)
{
    walkfakes::setRoot("flat", flatTree("flat", 3));
    for (bool recursive : {true, false}) {
        SCOPED_TRACE(recursive);
        Record rec;
        TestWalk walk(rec);
        walk.setRecursive(recursive);
        walk.runAndWait({treeLoc("flat")});
        // The three children drop out without recursion, while the container's own text item still
        // gives its document: 4 against 1.
        EXPECT_EQ(rec.added.size(), recursive ? 4 : 1);
        EXPECT_TRUE(rec.added.contains(treeLoc("flat").toEscapedText()));
    }
}

TEST(WalkingTask, HeavyObjectsAreWalkedLastBySizeWithoutTheirFirstDocument)
{
    using namespace walkfakes;
    QList<Item> items;
    const QList<QPair<QByteArray, qint64>> docs = {
        {"h5a", 5}, {"small1", 1}, {"h3", 3}, {"h5b", 5}, {"small2", 1}};
    // The sizes are mixed and 5 occurs twice, so the expected order checks both the sorting in
    // deferHeavy() and that equal sizes keep their order of arrival.
    for (const auto &d : docs) {
        SpecPtr s = makeSpec(d.first, {text("body", "word " + d.first)});
        s->size = d.second;
        items.append(child(s));
    }
    setRoot("heavy", makeSpec("heavy", items, true));
    Record rec;
    TestWalk walk(rec);
    walk.heavy = [](const vfs::VFSLoc &loc, const char *, qint64) {
        // The root's id, "heavy", starts with an h as well. The count check keeps the root itself
        // from being deferred, so that only its children are.
        return loc.at(loc.count() - 1).id.startsWith('h') && loc.count() > 1;
    };
    walk.runAndWait({treeLoc("heavy")});
    QStringList names;
    for (const QString &loc : rec.added)
        names.append(loc.section('/', -1));
    // The light children come first in tree order, then the deferred ones by size: 3, 5, 5. Each
    // name occurs once, so putting an object off must not hand over a document for it beforehand.
    EXPECT_EQ(names, (QStringList{"small1", "small2", "h3", "h5a", "h5b"}));
}

TEST(WalkingTask, StreamsAboveTheLimitAreSkippedUnlessTheReaderNeedsOnlyPart)
{
    ASSERT_TRUE(walkfakes::registered());
    QTemporaryDir tmp;
    struct Case
    {
        const char *file;
        QByteArray magic;
        qint64 size;
        const char *field;
        bool walked;
    };
    // The limit itself is still allowed and one byte more is not. The .arc file has the same
    // excess size but is read by ArchiveNode, the type registered under
    // walkkinds::WholeStreamReader, and is walked all the same.
    const Case cases[] = {
        {"at-limit.pdf", "%FAKEPDF", WalkingTask::kSizeLimit, "pdf:", true},
        {"above-limit.pdf", "%FAKEPDF", WalkingTask::kSizeLimit + 1, "pdf:", false},
        {"above-limit.arc", "ARC1", WalkingTask::kSizeLimit + 1, "7zip:", true},
    };
    for (const Case &c : cases) {
        QFile f(tmp.path() + "/" + c.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.magic), c.magic.size());
        ASSERT_TRUE(f.resize(c.size)); // sparse: no disk space is used
    }
    Record rec;
    TestWalk walk(rec);
    walk.runAndWait({fileLocation(tmp.path())});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString loc = fileLocation(tmp.path() + "/" + c.file).toEscapedText();
        // A skipped stream still yields the file's own document with its size; only the format's
        // field is absent. The assertion also comes before operator[], which would otherwise
        // create an empty entry for a missing location.
        ASSERT_TRUE(rec.fields.count(loc));
        EXPECT_EQ(rec.fields[loc].count(c.field) == 1, c.walked);
        EXPECT_EQ(rec.fields[loc]["size"], QString::number(c.size));
    }
}

// The scripted object is no container, so a limit of 0 times it and the question comes at once.
// The null id with skip false puts the object back in the queue, which leads to a second question;
// the other two answers end the matter after one.
TEST(WalkingTask, TimeOutQuestionPausesAndTheAnswerDecides)
{
    walkfakes::setRoot("slow", walkfakes::makeSpec("slow", {walkfakes::text("body", "slow words")}));
    struct Case
    {
        cmnt::IndexId id;
        bool skip;
        int walks; // how often the object is walked
    };
    const Case cases[] = {
        {cmnt::IndexId(), false, 2},         // a walk without an index queues it again
        {cmnt::IndexId(), true, 1},          // skip
        {cmnt::IndexId::create(), false, 1}, // an index answers through its heavy list
    };
    for (const Case &c : cases) {
        Record rec;
        TestWalk walk(rec);
        walk.timeLimit = 0;
        // Atomic because the handler runs on the walk's thread. The direct connection is needed as
        // well: the test thread is blocked in runAndWait() and could not deliver the answer that
        // the paused walk waits for.
        std::atomic<int> asked{0};
        QObject::connect(
            &walk, &WalkingTask::requestWalkingTimeout, &walk,
            [&](const cmnt::IndexId &id, const vfs::VFSLocCPtr &loc) {
                EXPECT_TRUE(id.isNull());
                EXPECT_TRUE(walk.isPaused());
                // Only the first question is answered with a repeat.
                walk.responseWalkingTimeout(asked++ == 0 ? c.id : cmnt::IndexId::create(), c.skip, loc);
            },
            Qt::DirectConnection);
        walk.runAndWait({treeLoc("slow")});
        EXPECT_EQ(rec.status, WalkFinishStatus::Completed);
        // In the first case the second question gets a fresh id instead of the null one, so the
        // object is not queued a third time and the loop ends.
        EXPECT_EQ(asked.load(), c.walks);
        // The time ran out before the object was taken up: no line, no document.
        EXPECT_TRUE(rec.visited.isEmpty());
        EXPECT_TRUE(rec.added.isEmpty());
    }
}

TEST(WalkingTask, ProgressAndFolderStatesReachTheirSignal)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/p";
    ASSERT_TRUE(testutil::writeFile(dir + "/a.txt", "alpha"));
    ASSERT_TRUE(testutil::writeFile(dir + "/b.txt", "beta beta"));
    ASSERT_TRUE(testutil::writeFile(dir + "/sub/c.txt", "gamma"));
    Record rec;
    TestWalk walk(rec);
    walk.runAndWait({fileLocation(dir)});

    ProgressNodeInfoCPtr progress;
    cmnt::FolderStateListTypeCPtr states;
    int answers = 0;
    bool lastCurrent = false;
    // Connected without a context object, so the lambda runs inside the emit. The walk is over by
    // then, and the answer must be there as soon as requestProgressInfo() returns.
    QObject::connect(&walk, &WalkingTask::responseProgressInfo,
                     [&](QObject *task, bool current, const ProgressNodeInfoCPtr &p,
                         const cmnt::FolderStateListTypeCPtr &s) {
                         EXPECT_EQ(task, &walk);
                         lastCurrent = current;
                         progress = p;
                         states = s;
                         ++answers;
                     });
    walk.requestProgressInfo(true);
    ASSERT_EQ(answers, 1);
    EXPECT_TRUE(lastCurrent);
    EXPECT_EQ(progress->processedObjects, 3);
    // "alpha" has 5 bytes, "beta beta" 9 and "gamma" 5, which makes 19. Three processed objects
    // means that the two folders are not counted.
    EXPECT_EQ(progress->processedSize, 5 + 9 + 5);
    EXPECT_FALSE(progress->lastIndexedObject.isEmpty());

    // Reads states by reference, so it looks at the list from the latest answer. Each folder is
    // expected twice, once with either flag.
    auto has = [&](const QString &path, bool flag) {
        for (const auto &pair : *states) {
            if (pair.first == fileLocation(path) && pair.second == flag)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(dir, true));
    EXPECT_TRUE(has(dir + "/sub", true));
    EXPECT_TRUE(has(dir, false));
    EXPECT_TRUE(has(dir + "/sub", false));
    // Taken: the next request starts from an empty list.
    walk.requestProgressInfo(false);
    // The handler has replaced states with the second answer's list by now.
    EXPECT_TRUE(states->isEmpty());
}

TEST(WalkingTask, PackingIsAnnouncedOnceUntilTheOwnerLetsTheWalkEnd)
{
    walkfakes::setRoot("pack", flatTree("pack", 1));
    Record rec;
    TestWalk walk(rec);
    // The owner refuses to let the walk end three times and agrees on the fourth poll, yet the
    // announcement must come just once and the walk must still complete.
    walk.finishPolls = 3;
    walk.runAndWait({treeLoc("pack")});
    EXPECT_EQ(rec.count("packing"), 1);
    EXPECT_EQ(rec.status, WalkFinishStatus::Completed);
}

TEST(WalkingTask, UnresolvableLocationsAreSkipped)
{
    walkfakes::setRoot("there", flatTree("there", 1));
    Record rec;
    TestWalk walk(rec);
    vfs::VFSLoc missing = treeLoc("there");
    missing.append(vfs::VFSLocElement(QByteArray(), "no-such-child"));
    // Three ways to fail come before the good one: an unknown root id, a child that its existing
    // root lacks, and an unknown plug-in. None may end the walk, so the last location still gives
    // its child and its folder text, two documents.
    walk.runAndWait({treeLoc("nowhere"), missing, vfs::VFSLoc("nosuchplugin", "x"), treeLoc("there")});
    EXPECT_EQ(rec.status, WalkFinishStatus::Completed);
    EXPECT_EQ(rec.added.size(), 2);
}
