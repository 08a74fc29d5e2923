// The drive and folder watcher: which changes concern which indexes, exclusions, hidden
// places, nested locations, merged watcher roots, and changes carried end to end.

#include "indexing/disksnotify.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

using fnotif::DisksNotify;
using fnotif::NotifyInfo;
using fnotif::NotifyInfoCPtr;

namespace {

// Opens for appending, so a missing file is created and an existing one grows by a byte. A failed
// ASSERT returns from this helper alone: the caller goes on, with the failure recorded.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append)) << qPrintable(path);
    f.write("x");
}

// Watched locations and expected ones are both built here, so their escaped texts can be compared
// directly.
vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), path);
    return loc;
}

// Leaves entries unset: finding the indexes concerned is the work of accept(), which puts them
// into its second argument.
NotifyInfo change(qint32 action, quint32 kind, const QString &path)
{
    NotifyInfo info;
    info.action = action;
    info.kind = kind;
    info.path = path;
    return info;
}

// (index, changed location) pairs of an accepted change.
QStringList pairs(const NotifyInfo &info)
{
    QStringList out;
    for (const fnotif::ProtocolEntry &e : info.entries)
        out << e.index.toString() + " " + e.changed.toEscapedText();
    // The ids are made at run time, so the tests can't rely on the order of the pairs; a list of
    // several expected pairs has to be sorted the same way before comparing.
    out.sort();
    return out;
}

// Each test gets its own folder tree, ids and watcher. SetUp registers locations but does not
// start the watcher, so most tests call accept() directly and need no real file event; the
// end-to-end test starts it itself.
class DisksNotifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ends in a slash, so relative names can be appended directly; the folders reported by
        // protocolItems() and watchedRoots() are compared in the same form.
        root = tmp.path() + "/";
        for (const char *dir : {"docs/inner", "docs2", "docs/data", "docs/.hidden", "other"})
            ASSERT_TRUE(QDir().mkpath(root + dir));
        for (const char *file : {"docs/a.txt", "docs2/a.txt", "docs/inner/b.txt", "docs/data/x.txt",
                                 "docs/.hidden/c.txt", "docs/.h.txt", "other/o.txt"})
            touch(root + file);
        outer = cmnt::IndexId::create();
        twin = cmnt::IndexId::create();
        inner = cmnt::IndexId::create();
        // The exclusion carries a default-made id rather than that of an index, and the cases
        // below expect it to hold for outer and twin alike.
        watcher.appendExcludeFilter(root + "docs/data", cmnt::IndexId());
        watcher.appendProtocol(fileLoc(root + "docs"), outer);
        watcher.appendProtocol(fileLoc(root + "docs"), twin);
        watcher.appendProtocol(fileLoc(root + "docs"), twin); // the same again adds nothing
        watcher.appendProtocol(fileLoc(root + "docs/inner"), inner);
    }

    // Must keep the exact format of pairs(): the id, one space, the escaped location.
    QString expect(const cmnt::IndexId &id, const QString &path)
    {
        return id.toString() + " " + fileLoc(path).toEscapedText();
    }

    // Declared before watcher and so destroyed after it: the watcher is gone before the folder is
    // removed.
    QTemporaryDir tmp;
    QString root;
    cmnt::IndexId outer, twin, inner;
    DisksNotify watcher;
};

} // namespace

TEST_F(DisksNotifyTest, OneItemPerFolderAndOneWatcherPerTree)
{
    const QList<fnotif::FilterItem> items = watcher.protocolItems();
    // Four registrations give two items: docs holds outer and twin, the repeated twin adding
    // nothing, and docs/inner holds inner. The checks by position also expect docs to come first.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].path, root + "docs/");
    EXPECT_EQ(items[0].entries.size(), 2);
    EXPECT_EQ(items[1].path, root + "docs/inner/");
    // The inner folder is below a watched root: no second watcher.
    EXPECT_EQ(watcher.watchedRoots(), QStringList{root + "docs/"});

    // A location around the watched one takes its watcher's place.
    watcher.appendProtocol(fileLoc(tmp.path()), cmnt::IndexId::create());
    // The location was given without a final slash, but the root is reported with one. The list
    // has a single element, so the watcher for docs/ must be gone.
    EXPECT_EQ(watcher.watchedRoots(), QStringList{root});
}

TEST_F(DisksNotifyTest, ChangesAreMatchedToEveryLocationThatHoldsThem)
{
    // For a file, the pair names the file itself, whichever location matched. So b.txt in
    // docs/inner is expected three times with the same path, under outer, twin and inner.
    const QString docsA = root + "docs/a.txt", innerB = root + "docs/inner/b.txt";
    struct
    {
        const char *what;
        NotifyInfo info;
        QStringList expected; // empty: rejected
    } const cases[] = {
        {"file in docs",
         change(NotifyInfo::Modified, NotifyInfo::File, docsA),
         {expect(outer, docsA), expect(twin, docsA)}},
        {"file in the nested folder reaches every index above it",
         change(NotifyInfo::Added, NotifyInfo::File, innerB),
         {expect(outer, innerB), expect(twin, innerB), expect(inner, innerB)}},
        {"renamed file",
         change(NotifyInfo::Renamed, NotifyInfo::File, docsA),
         {expect(outer, docsA), expect(twin, docsA)}},
        {"folder with the same prefix",
         change(NotifyInfo::Added, NotifyInfo::File, root + "docs2/a.txt"),
         {}},
        {"unwatched folder", change(NotifyInfo::Added, NotifyInfo::File, root + "other/o.txt"), {}},
        {"excluded folder", change(NotifyInfo::Added, NotifyInfo::File, root + "docs/data/x.txt"), {}},
        {"the excluded folder itself",
         change(NotifyInfo::Added, NotifyInfo::Folder, root + "docs/data/"),
         {}},
        {"hidden folder", change(NotifyInfo::Added, NotifyInfo::File, root + "docs/.hidden/c.txt"), {}},
        {"hidden file", change(NotifyInfo::Modified, NotifyInfo::File, root + "docs/.h.txt"), {}},
        {"removed file", change(NotifyInfo::Removed, NotifyInfo::Unknown, root + "docs/gone.txt"), {}},
        {"modified folder", change(NotifyInfo::Modified, NotifyInfo::Folder, root + "docs/inner/"), {}},
        // A watcher that lost changes reports its root: every location below it is
        // looked at again, the nested one included.
        {"root after lost changes",
         change(NotifyInfo::Added, NotifyInfo::Folder, root + "docs/"),
         {expect(outer, root + "docs"), expect(twin, root + "docs"), expect(inner, root + "docs/inner")}},
    };
    // An empty expected list stands for a refusal, so one column gives both the verdict and the
    // pairs.
    for (const auto &c : cases) {
        // Made afresh for each case, so entries of an earlier change can't show up in a later
        // result.
        NotifyInfo out;
        const bool accepted = watcher.accept(c.info, out);
        EXPECT_EQ(accepted, !c.expected.isEmpty()) << c.what;
        if (accepted) {
            QStringList want = c.expected;
            want.sort();
            EXPECT_EQ(pairs(out), want) << c.what;
            // Besides the entries, an accepted change must carry over the action and path it came
            // with.
            EXPECT_EQ(out.action, c.info.action) << c.what;
            EXPECT_EQ(out.path, c.info.path) << c.what;
        }
    }
}

// The temporary folder is left out of a location around it, but a folder the user chose
// inside it is watched like any other; a folder excluded outright stays excluded.
TEST_F(DisksNotifyTest, ASoftExclusionLetsThroughOnlyTheLocationsInsideIt)
{
    for (const char *dir : {"scratch/project/sub", "scratch/junk", "hard/kept"})
        ASSERT_TRUE(QDir().mkpath(root + dir));
    for (const char *file : {"scratch/project/sub/p.txt", "scratch/junk/j.txt", "hard/kept/k.txt"})
        touch(root + file);
    // around holds the whole tree, whole is the soft folder itself, chosen lies inside it, and
    // blocked lies inside the folder excluded outright.
    const cmnt::IndexId around = cmnt::IndexId::create(), chosen = cmnt::IndexId::create(),
                        whole = cmnt::IndexId::create(), blocked = cmnt::IndexId::create();
    watcher.appendSoftExcludeFilter(root + "scratch", cmnt::IndexId());
    watcher.appendExcludeFilter(root + "hard", cmnt::IndexId());
    // The same folder is also excluded softly, after the outright exclusion, so the last case
    // shows that the later, weaker rule does not open it to blocked.
    watcher.appendSoftExcludeFilter(root + "hard", cmnt::IndexId());
    watcher.appendProtocol(fileLoc(tmp.path()), around);
    watcher.appendProtocol(fileLoc(root + "scratch"), whole);
    watcher.appendProtocol(fileLoc(root + "scratch/project"), chosen);
    watcher.appendProtocol(fileLoc(root + "hard/kept"), blocked);

    // This file lies in around, whole and chosen, but just chosen is expected: a location equal to
    // the soft folder does not count as being inside it.
    const QString inProject = root + "scratch/project/sub/p.txt";
    struct
    {
        const char *what;
        NotifyInfo info;
        QStringList expected; // empty: rejected
    } const cases[] = {
        {"file of the chosen folder: only that location hears of it",
         change(NotifyInfo::Added, NotifyInfo::File, inProject),
         {expect(chosen, inProject)}},
        {"file elsewhere in the soft folder",
         change(NotifyInfo::Added, NotifyInfo::File, root + "scratch/junk/j.txt"),
         {}},
        {"the chosen folder appearing again",
         change(NotifyInfo::Added, NotifyInfo::Folder, root + "scratch/project/"),
         {expect(chosen, root + "scratch/project")}},
        {"a folder excluded outright wins over soft",
         change(NotifyInfo::Added, NotifyInfo::File, root + "hard/kept/k.txt"),
         {}},
    };
    for (const auto &c : cases) {
        NotifyInfo out;
        const bool accepted = watcher.accept(c.info, out);
        EXPECT_EQ(accepted, !c.expected.isEmpty()) << c.what;
        if (accepted) {
            // Not sorted here, since each accepted case expects a single pair; a case with more
            // would need the sorting used in the test above.
            EXPECT_EQ(pairs(out), c.expected) << c.what;
        }
    }
}

TEST_F(DisksNotifyTest, ClearForgetsLocationsAndStopsWatchers)
{
    watcher.clear();
    EXPECT_TRUE(watcher.protocolItems().isEmpty());
    EXPECT_TRUE(watcher.excludeItems().isEmpty());
    EXPECT_TRUE(watcher.watchedRoots().isEmpty());
    NotifyInfo out;
    // Before clear() this same change would be matched to outer and twin, so the refusal comes
    // from the forgotten locations.
    EXPECT_FALSE(watcher.accept(change(NotifyInfo::Modified, NotifyInfo::File, root + "docs/a.txt"), out));
}

TEST_F(DisksNotifyTest, AFileMadeUnderTheInnerFolderReachesBothIndexes)
{
    // Guards seen, which the slot fills on the thread that emits the change while the test thread
    // reads it.
    QMutex mutex;
    QList<NotifyInfo> seen;
    // The direct connection matters: a queued call would wait for an event loop on the test's
    // thread, and this test runs none.
    QObject::connect(
        &watcher, &DisksNotify::change, &watcher,
        [&](const NotifyInfoCPtr &info) {
            QMutexLocker lock(&mutex);
            seen.append(*info);
        },
        Qt::DirectConnection);
    // Started after connecting, so the first reports already find the slot in place.
    watcher.start();

    // Files are written until one is reported, so the test does not depend on when the
    // watcher's thread has its watch in place.
    QString made;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; made.isEmpty() && clock.elapsed() < 15000; ++i) {
        // A new name on each pass makes each write a creation. touch() appends, so a reused name
        // would give a modification, which the search below passes over.
        touch(root + QStringLiteral("docs/inner/new%1.txt").arg(i));
        QThread::msleep(100);
        // Taken after the sleep and released at the end of the pass, so the slot can add reports
        // while the test waits.
        QMutexLocker lock(&mutex);
        for (const NotifyInfo &info : seen)
            if (info.action == NotifyInfo::Added && info.path.startsWith(root + "docs/inner/new"))
                made = info.path;
    }
    // Without a reported file the loop below would match nothing and the test would pass without
    // checking any pair.
    ASSERT_FALSE(made.isEmpty());
    QMutexLocker lock(&mutex);
    // Other files, and other actions on the same file, may be in the list too, so the path and the
    // action are both compared before the three pairs are checked.
    for (const NotifyInfo &info : seen) {
        if (info.path != made || info.action != NotifyInfo::Added)
            continue;
        QStringList want{expect(outer, made), expect(twin, made), expect(inner, made)};
        want.sort();
        EXPECT_EQ(pairs(info), want);
    }
}
