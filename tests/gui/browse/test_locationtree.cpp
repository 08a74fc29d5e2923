/*
 * Drives the folder tree's model, its filter and the lister behind them, mostly over a fake tree
 * of folders. A test fills the fake tree, builds a model on its root and lets the event loop run
 * before it looks items up, because children exist only once their listing has been answered. A
 * folder is first probed for a single child, and expanding it asks for the longer listing. The
 * lister is one instance shared by the models, so pausing it, stopping it or shutting it down
 * touches every tree that uses it.
 */
#include "tests/gui/fakebrowseplugin.h"

#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "vfs/locationplugins.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using fakebrowse::Tree;

namespace {

// Lets queued answers arrive until the predicate holds (at most 5 s).
template <class Pred> bool waitFor(Pred pred)
{
    return QTest::qWaitFor(pred, 5000);
}

// Walks the loaded items with a stack of its own and stops at the first one still loading. The
// queue is shared, so requests of other models or owners also keep this from being true.
bool idle(const VFSBrowseModel &m)
{
    QList<VFSBrowseItem *> stack{m.rootItem()};
    while (!stack.isEmpty()) {
        VFSBrowseItem *i = stack.takeLast();
        if (i->isLoading())
            return false;
        stack += i->children();
    }
    return BrowseTask::instance()->queuedCount() == 0;
}

// Has no time limit: a paused lister must be resumed before this is called, and a blocked listing
// would keep it here.
void settle(const VFSBrowseModel &m)
{
    // Answers make probes of their children: wait until nothing is outstanding for a while.
    for (int quiet = 0; quiet < 3;) {
        // The wait runs the event loop, which is what delivers the queued answers.
        QTest::qWait(20);
        // One busy look sets the count back to zero, so it takes three idle looks in a row, 20 ms
        // apart, to finish.
        quiet = idle(m) ? quiet + 1 : 0;
    }
}

// Keeps the order of the children, so comparing with a list checks the sorting as well.
QStringList names(const VFSBrowseItem *item)
{
    QStringList out;
    for (const VFSBrowseItem *c : item->children())
        out << c->displayText();
    return out;
}

using fakebrowse::child;
using fakebrowse::loc;

} // namespace

TEST(LocationTree, ModelTesterPassesWhileLoadingExpandingAndCollapsing)
{
    fakebrowse::Scope scope;
    Tree &t = Tree::instance();
    t.delayMs = 3;
    for (const char *p : {"b", "a", "a/x", "a/y", "a/y/deep", "c", "c/z"})
        t.add(p);
    VFSBrowseModel model(nullptr, {}, fakebrowse::root());
    model.setColumnCount(2);
    VFSBrowseFilter filter(&model);
    // Both testers are attached before the event loop has delivered an answer, so they follow the
    // rows from the first insertion. In Fatal mode an inconsistent model ends the test program.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    settle(model);
    EXPECT_EQ(names(model.rootItem()), QStringList({"a", "b", "c"})) << "sorted";

    VFSBrowseItem *a = child(model.rootItem(), "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->children().size(), 1) << "a probe gives one child";
    model.treeViewExpanded(model.indexOf(a));
    settle(model);
    EXPECT_EQ(names(a), QStringList({"x", "y"}));

    // A folder deleted on disk leaves an expanded parent at its next answer.
    t.remove("a/x");
    // One folder goes and one comes, so the number of children stays at two and only the names
    // show that both changes arrived.
    t.add("a/w");
    model.itemChildRefresh(a->nodeId(), 200);
    settle(model);
    EXPECT_EQ(names(a), QStringList({"w", "y"}));
    model.treeViewCollapsed(model.indexOf(a));
    EXPECT_FALSE(a->isExpanded());

    // Show only indexed: rows, indexes and expansion marks of the filter agree.
    model.setShowOnlyFlag(2);
    settle(model);
    EXPECT_EQ(filter.rowCount(), 0) << "nothing is indexed";
    // With no rows the index is invalid, so this asks about the top level itself.
    EXPECT_FALSE(filter.hasChildren(filter.index(0, 0)));
    // No wait follows: the filter must let the row in on the state change alone, without a new
    // listing.
    a->setIndexingState(2);
    EXPECT_EQ(filter.rowCount(), 1);
    EXPECT_EQ(filter.index(0, 0).data().toString(), "a");
    model.setShowOnlyFlag(0);
    EXPECT_EQ(filter.rowCount(), 3);
}

TEST(LocationTree, ExpandingListsAtMost200)
{
    fakebrowse::Scope scope;
    Tree &t = Tree::instance();
    // Three padded digits, f000 to f249, make the order by name the same as the order by number.
    for (int i = 0; i < 250; ++i)
        t.add(QStringLiteral("big/f%1").arg(i, 3, 10, QLatin1Char('0')));
    VFSBrowseModel model(nullptr, {}, fakebrowse::root());
    settle(model);
    VFSBrowseItem *big = child(model.rootItem(), "big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->children().size(), 1);
    model.treeViewExpanded(model.indexOf(big));
    settle(model);
    // The probe's child counts towards the limit, so the total is 200 and not 201.
    EXPECT_EQ(big->children().size(), 200);
    EXPECT_TRUE(child(big, "f000")) << "the probe's child is kept";
}

TEST(LocationTree, ExpandingWhileTheProbeIsOutListsEveryChild)
{
    fakebrowse::Scope scope;
    Tree &t = Tree::instance();
    for (const char *p : {"a/x", "a/y", "a/z", "b"})
        t.add(p);
    // A slow lister: each listing takes a while, so the probe of "a" is still out when
    // the user expands it.
    t.delayMs = 300;
    VFSBrowseModel model(nullptr, {}, fakebrowse::root());
    VFSBrowseItem *a = nullptr;
    // Waits for the moment when the item exists but its probe has no answer yet.
    ASSERT_TRUE(waitFor([&] {
        a = child(model.rootItem(), "a");
        return a && a->isLoading();
    }));
    // The item is already loading here. If the pending probe were taken as enough, only one child
    // would appear.
    model.treeViewExpanded(model.indexOf(a));
    settle(model);
    EXPECT_EQ(names(a), QStringList({"x", "y", "z"}));

    // Probed again while expanded (the parent's listing re-probes it), it keeps them all.
    model.itemChildRefresh(a->nodeId(), 1);
    settle(model);
    EXPECT_EQ(names(a), QStringList({"x", "y", "z"}));
}

TEST(LocationTree, AnswersOfOtherModelsAndFailuresAreIgnored)
{
    fakebrowse::Scope scope;
    Tree &t = Tree::instance();
    t.add("ok");
    t.add("bad");
    t.add("bad/half");
    // The folder does have a child, so an empty item can only come from the failure.
    t.failing.insert("bad");
    VFSBrowseModel model(nullptr, {}, fakebrowse::root());
    VFSBrowseModel other(nullptr, {}, fakebrowse::root());
    settle(model);
    settle(other);
    VFSBrowseItem *bad = child(model.rootItem(), "bad");
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->children().isEmpty()) << "a failed listing answers with nothing";

    // An answer for the root addressed to the other model changes nothing here.
    BrowseTaskItemCPtr stray(new BrowseTaskItem);
    stray->owner = &other;
    // The path is a valid one in this model, which leaves the owner as the only thing that marks
    // the answer as foreign.
    stray->nodePath = model.rootItem()->nodePath();
    stray->children.append(vfs::VFSTypedRef{vfs::VFSLocElement(QByteArray(), "intruder"), "inode/directory"});
    model.updateChildren(stray);
    EXPECT_FALSE(child(model.rootItem(), "intruder"));
}

TEST(LocationTree, PendingRequestsOfOneOwnerAreDropped)
{
    fakebrowse::Scope scope;
    BrowseTask *task = BrowseTask::instance();
    // The answers come from a lister thread: they are taken in this one.
    QObject receiver;
    QList<BrowseTaskItemCPtr> answers;
    QObject::connect(
        task, &BrowseTask::children, &receiver, [&](BrowseTaskItemCPtr item) { answers << item; },
        Qt::QueuedConnection);
    // Only the addresses matter, as marks that tell two owners apart.
    int a = 1, b = 2;
    // Once the thread has answered, it runs its loop and a pause holds it.
    BrowseTaskItemCPtr first(new BrowseTaskItem);
    first->owner = &b;
    first->location = fakebrowse::root();
    task->browseLocation(first);
    ASSERT_TRUE(waitFor([&] { return answers.size() == 1; }));
    task->pause();
    for (void *owner : {static_cast<void *>(&a), static_cast<void *>(&b), static_cast<void *>(&a)}) {
        BrowseTaskItemCPtr item(new BrowseTaskItem);
        item->owner = owner;
        item->location = fakebrowse::root();
        task->browseLocation(item);
    }
    // Gives the thread time to take a request, so that the count below shows the pause really
    // holds it.
    QTest::qWait(20);
    EXPECT_EQ(task->queuedCount(), 3);
    // Two of the three requests carry this owner, so one is left.
    task->deleteLocationsById(&a);
    EXPECT_EQ(task->queuedCount(), 1);
    // Unlike the call above, this empties the queue whoever the owner is.
    task->stopBrowsing();
    EXPECT_EQ(task->queuedCount(), 0);
    task->resume();
    // The thread still takes requests afterwards.
    answers.clear();
    BrowseTaskItemCPtr item(new BrowseTaskItem);
    item->owner = &b;
    item->location = loc("nowhere");
    task->browseLocation(item);
    // A location that cannot be resolved is still answered, so whoever asked is not left waiting.
    ASSERT_TRUE(waitFor([&] { return answers.size() == 1; }));
    EXPECT_TRUE(answers[0]->children.isEmpty()) << "unresolved: empty answer";
}

TEST(LocationTree, ABlockedListingHoldsNeitherOtherTreesNorTheExit)
{
    fakebrowse::Scope scope;
    Tree &t = Tree::instance();
    for (const char *p : {"dead/x", "live/a", "live/b"})
        t.add(p);
    {
        QMutexLocker l(&t.lock);
        t.blocking.insert("dead");
    }
    // Answers as a model gets them: queued to this thread.
    QObject receiver;
    QStringList answered;
    // Has to be called again after a shutdown, since the next instance() is a new task without
    // this connection.
    auto listen = [&](BrowseTask *task) {
        QObject::connect(
            task, &BrowseTask::children, &receiver,
            [&](BrowseTaskItemCPtr item) { answered << QString::fromUtf8(item->location.toFilePath()); }, Qt::QueuedConnection);
    };
    auto request = [&](BrowseTask *task, const QString &path) {
        BrowseTaskItemCPtr item(new BrowseTaskItem);
        item->owner = &receiver;
        item->location = loc(path);
        task->browseLocation(item);
    };
    BrowseTask *task = BrowseTask::instance();
    listen(task);
    const QString live = QString::fromUtf8(loc("live").toFilePath());

    request(task, "dead");
    // The lister must really be held inside the folder before more requests go in, or the order
    // tested below would not be certain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.blockedCount() == 1; }, 10000));
    // A second request for the blocked folder waits behind the first on its thread.
    request(task, "dead");
    request(task, "live");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.contains(live); }, 10000)) << "the queue moved on";
    // Neither request for the blocked folder has been answered.
    EXPECT_EQ(answered, QStringList{live});
    // Still one and not two: the second request has not gone on to block another thread.
    EXPECT_EQ(t.blockedCount(), 1);

    // Another tree lists while the folder stays blocked.
    VFSBrowseModel other(nullptr, {}, loc("live"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return names(other.rootItem()) == QStringList({"a", "b"}); }, 10000));

    // The exit waits a few seconds, not for the blocked listing.
    QElapsedTimer exit;
    exit.start();
    EXPECT_FALSE(BrowseTask::shutdown()) << "the blocked listing is left behind";
    EXPECT_LT(exit.elapsed(), 5000);
    // The second request, which had never started, is not counted as a left listing.
    EXPECT_EQ(BrowseTask::leftListings(), 1);

    // A new start lists again.
    answered.clear();
    task = BrowseTask::instance();
    listen(task);
    request(task, "live");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.contains(live); }, 10000));

    // Once the folder answers, the left listing ends without answering anyone.
    t.release();
    EXPECT_TRUE(BrowseTask::waitForLeftListings(30000));
    // Leaves time for a late answer to arrive. Without the pause the check below could pass before
    // it came.
    QTest::qWait(100);
    EXPECT_EQ(answered, QStringList{live});
}

TEST(LocationTree, ChecksPropagateAndMerge)
{
    fakebrowse::Scope scope;
    Tree &t = Tree::instance();
    for (const char *p : {"A", "A/B", "A/B2", "D"})
        t.add(p);
    VFSBrowseModel model(nullptr, {}, fakebrowse::root());
    settle(model);
    VFSBrowseItem *A = child(model.rootItem(), "A");
    model.treeViewExpanded(model.indexOf(A));
    settle(model);
    VFSBrowseItem *B = child(A, "B"), *B2 = child(A, "B2");
    ASSERT_TRUE(B && B2);

    // The states are those of Qt::CheckState: 0 unchecked, 1 partial, 2 checked.
    EXPECT_TRUE(model.setData(model.indexOf(A), 2, Qt::CheckStateRole));
    EXPECT_EQ(B->checkState(), 2) << "children follow";
    // B is taken out while B2 stays checked, so A holds a mixture and becomes 1.
    EXPECT_TRUE(model.setData(model.indexOf(B), 0, Qt::CheckStateRole));
    EXPECT_EQ(A->checkState(), 1) << "the parent turns partial";
    // B2 followed A to 2, so 1 is a change and the call returns true. A is at 1 already and the
    // next call returns false.
    EXPECT_TRUE(B2->setCheckState(1, false));
    EXPECT_TRUE(A->setCheckState(1, false) == false) << "same state: nothing to do";
    EXPECT_FALSE(model.setData(model.indexOf(B), 0, Qt::CheckStateRole));

    // A location checked before its item exists.
    model.resetCheckStates();
    // The folder is not in the fake tree yet, so the model can only remember the location. D turns
    // partial at once because the location lies below it.
    model.folderAddedToIndex_setItemChecked(loc("D/later"), 2);
    EXPECT_EQ(child(model.rootItem(), "D")->checkState(), 1);
    EXPECT_EQ(model.checkStateFor(loc("D/later")), 2);
    EXPECT_EQ(model.checkStateFor(loc("D")), 1);
    t.add("D/later");
    VFSBrowseItem *D = child(model.rootItem(), "D");
    // Expanding lists D anew, and the item made for the new folder takes up the remembered state.
    model.treeViewExpanded(model.indexOf(D));
    settle(model);
    ASSERT_TRUE(child(D, "later"));
    EXPECT_EQ(child(D, "later")->checkState(), 2) << "checked once loaded";

    // A, B (inside A) and D merge to A and D, in either order.
    model.resetCheckStates();
    // A/B lies inside A and drops out, so three locations become two. "BAD" names the inner folder
    // first, so an entry already taken must give way to a parent that comes later.
    for (const char *order : {"ABD", "BAD"}) {
        VFSBrowseModel m(nullptr, {}, fakebrowse::root());
        vfs::VFSLocQList list;
        for (const char *c = order; *c; ++c)
            list << (*c == 'A' ? loc("A") : *c == 'B' ? loc("A/B") : loc("D"));
        VFSBrowseModel withList(nullptr, list, fakebrowse::root());
        const vfs::VFSLocQList merged = withList.checkedLocationsMerged();
        ASSERT_EQ(merged.size(), 2) << order;
        EXPECT_TRUE(merged.contains(loc("A")));
        EXPECT_TRUE(merged.contains(loc("D")));
    }
}

TEST(LocationTree, ResultCountersRiseAlongThePath)
{
    fakebrowse::Scope scope;
    Tree::instance().add("C");
    VFSBrowseModel model(nullptr, {}, fakebrowse::root());
    model.setColumnCount(2);
    // Counted before any wait and for folders the fake tree never holds, so the counters go by
    // location and need no item. The first hit raises C, C/A and C/A/B, the second only C and C/A,
    // which gives 2, 2 and 1.
    model.newResultReceived(loc("C/A/B/hit1.txt"));
    model.newResultReceived(loc("C/A/hit2.txt"));
    EXPECT_EQ(model.resultCount(loc("C")), 2);
    EXPECT_EQ(model.resultCount(loc("C/A")), 2);
    EXPECT_EQ(model.resultCount(loc("C/A/B")), 1);
    EXPECT_EQ(model.resultCount(loc("elsewhere")), 0);
    settle(model);
    VFSBrowseItem *C = child(model.rootItem(), "C");
    EXPECT_EQ(model.indexOf(C, 1).data().toString(), "2");
    model.clearResultsCounter();
    // A count of zero is shown as empty text, not as "0".
    EXPECT_EQ(model.indexOf(C, 1).data().toString(), "");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Results");
}

TEST(LocationTree, LoadingItemsShowTheClockAndStatesTheirStyle)
{
    fakebrowse::Scope scope;
    Tree &t = Tree::instance();
    t.add("slow");
    VFSBrowseModel model(nullptr, {}, fakebrowse::root());
    // The first listings must be over, or the icon taken as the folder's could already be the
    // clock.
    settle(model);
    VFSBrowseItem *slow = child(model.rootItem(), "slow");
    const QIcon folder = model.indexOf(slow).data(Qt::DecorationRole).value<QIcon>();
    // Holds the request in the queue, so the item is sure to be loading when its icon is read.
    BrowseTask::instance()->pause();
    model.requestChildren(slow, 200);
    const QIcon clock = model.indexOf(slow).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_FALSE(clock.isNull());
    // QIcon has no comparison of its own, so the cache keys stand for the images.
    EXPECT_NE(clock.cacheKey(), folder.cacheKey());
    BrowseTask::instance()->resume();
    settle(model);
    EXPECT_EQ(model.indexOf(slow).data(Qt::DecorationRole).value<QIcon>().cacheKey(), folder.cacheKey());

    // No indexing state has been set on the item so far, and grey is the colour for that. State 1
    // turns it black and italic.
    EXPECT_EQ(model.indexOf(slow).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    slow->setIndexingState(1);
    EXPECT_TRUE(model.indexOf(slow).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(model.indexOf(slow).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
}

TEST(LocationTree, FileRootListsTheMountPoints)
{
    // This test uses no fake tree, so it starts with a fresh lister. What is mounted depends on
    // the machine, and only "/" is expected by name.
    BrowseTask::shutdown();
    VFSBrowseModel model(nullptr, {}, vfs::VFSLoc(QStringLiteral("file"), QString()));
    ASSERT_TRUE(waitFor([&] { return !model.rootItem()->children().isEmpty(); }));
    QStringList shown;
    for (const VFSBrowseItem *c : model.rootItem()->children())
        shown << c->displayText();
    EXPECT_TRUE(shown.contains("/")) << shown.join(", ").toStdString();
    for (const VFSBrowseItem *c : model.rootItem()->children())
        EXPECT_FALSE(c->displayText().isEmpty());

    // The user's folders come as a shortcut of the personal-documents plug-in; a store
    // whose plug-in is not loaded adds nothing.
    registerLocationPlugins();
    VFSPluginRegistry::destroyInstance();
    // The first lister goes together with the old registry, before the second model asks for
    // either.
    BrowseTask::shutdown();
    VFSBrowseModel withShortcuts(nullptr, {}, vfs::VFSLoc(QStringLiteral("file"), QString()));
    VFSBrowseItem *personal = withShortcuts.addShortcut(
        {vfs::VFSLoc(QStringLiteral("wa"), QString()), QStringLiteral("Personal documents"), "winalias/personal documents"});
    ASSERT_TRUE(personal);
    EXPECT_TRUE(personal->isShortcut());
    EXPECT_EQ(withShortcuts.rootItem()->children().last(), personal) << "after the drives";
    // The title differs but the location is the same, and the location decides. A refused shortcut
    // gives a null pointer.
    EXPECT_FALSE(withShortcuts.addShortcut(
        {vfs::VFSLoc(QStringLiteral("wa"), QString()), QStringLiteral("again"), "winalias/personal documents"}))
        << "one item per location";
    EXPECT_FALSE(withShortcuts.addShortcut(
        {vfs::VFSLoc(QStringLiteral("lotusNotes"), QString()), QStringLiteral("Notes"), "mail/store"}));
    // Ends the lister, so the next test does not take over this one's instance.
    BrowseTask::shutdown();
}
