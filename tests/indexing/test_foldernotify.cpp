// A folder watcher thread: the records it reports for changes below its root, folders
// made before their watch, lost changes, and a root that comes back.

#include "indexing/foldernotify.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>

#include <functional>

using fnotif::FolderNotify;
using fnotif::NotifyInfo;
using fnotif::NotifyInfoCPtr;

namespace {

// Append mode creates a missing file and grows an existing one, so the same call serves for a new
// file and for a change to an old one. A failed assertion here ends only this function; the
// calling test runs on.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append)) << qPrintable(path);
    f.write("x");
}

// Gathers what a watcher reports, in the watcher's thread.
class Collector
{
public:
    explicit Collector(FolderNotify &watcher) : m_watcher(watcher)
    {
        // With a direct connection the lambda runs in the thread that emits. A queued one would
        // need an event loop in the test's thread, which only polls and sleeps, so nothing would
        // ever be gathered.
        QObject::connect(
            &watcher, &FolderNotify::notify, &watcher,
            [this](const NotifyInfoCPtr &info) {
                QMutexLocker lock(&m_mutex);
                m_seen.append(*info);
            },
            Qt::DirectConnection);
    }
    // The watcher's thread appends here, and a test's own handlers made after the watcher
    // use its locals: it ends before they go, not when the watcher itself goes after them.
    ~Collector() { m_watcher.stop(); }
    // Returns a copy taken under the lock, so callers can loop over it while the watcher's thread
    // goes on appending.
    QList<NotifyInfo> seen()
    {
        QMutexLocker lock(&m_mutex);
        return m_seen;
    }
    // Polls with a generous bound for a record the test matches.
    bool waitFor(const std::function<bool(const NotifyInfo &)> &match)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            // Each turn scans the list from its start, so a record that came before the call
            // matches too. The order of records is therefore not tested.
            for (const NotifyInfo &info : seen())
                if (match(info))
                    return true;
            QThread::msleep(20);
        }
        return false;
    }
    // A null oldPath means "don't compare it". The default and the QString() entries in the tests'
    // tables are null; an empty but non-null string would be compared.
    bool waitFor(qint32 action, quint32 kind, const QString &path, const QString &oldPath = QString())
    {
        return waitFor([&](const NotifyInfo &i) {
            return i.action == action && i.kind == kind && i.path == path &&
                   (oldPath.isNull() || i.oldPath == oldPath);
        });
    }

    // Writes probe files until one is reported: the watch is then in place.
    bool waitUntilWatching(const QString &root)
    {
        QElapsedTimer clock;
        clock.start();
        // Every turn uses a new name, since a file made before the watch exists may never be
        // reported. The root passed in must end with a slash, or the probes would land beside the
        // folder.
        for (int i = 0; clock.elapsed() < 10000; ++i) {
            touch(root + QStringLiteral("probe%1").arg(i));
            QThread::msleep(50);
            for (const NotifyInfo &info : seen())
                if (info.path.startsWith(root + "probe"))
                    return true;
        }
        return false;
    }

private:
    FolderNotify &m_watcher;
    QMutex m_mutex;
    QList<NotifyInfo> m_seen;
};

} // namespace

TEST(FolderNotify, RootIsNormalisedAndMustExist)
{
    QTemporaryDir tmp;
    FolderNotify watcher;
    EXPECT_FALSE(watcher.setPath(tmp.path() + "/missing"));
    ASSERT_TRUE(watcher.setPath(tmp.path()));
    EXPECT_EQ(watcher.root(), tmp.path() + "/");
    EXPECT_TRUE(watcher.isPath(tmp.path() + "/"));
    EXPECT_TRUE(watcher.isPath(tmp.path()));
    EXPECT_FALSE(watcher.isPath(tmp.path().toUpper())); // local names keep their case
}

TEST(FolderNotify, ChangesGiveTheirRecords)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/";
    ASSERT_TRUE(QDir().mkpath(root + "docs"));
    // These three exist before the watcher starts, so what is done to them later must show up as a
    // rename, a removal and a modification rather than as something added.
    touch(root + "docs/x.txt");
    touch(root + "docs/del.txt");
    touch(root + "docs/mod.txt");

    FolderNotify watcher;
    ASSERT_TRUE(watcher.setPath(tmp.path()));
    Collector got(watcher);
    watcher.start();
    // The watch is in place once a probe file is reported.
    ASSERT_TRUE(got.waitUntilWatching(root));

    touch(root + "docs/a.txt");
    ASSERT_TRUE(QDir(root + "docs").mkdir("new"));
    ASSERT_TRUE(QFile::rename(root + "docs/x.txt", root + "docs/y.txt"));
    ASSERT_TRUE(QFile::remove(root + "docs/del.txt"));
    touch(root + "docs/mod.txt");

    // Folder paths end with a slash and file paths do not. A removed entry has kind Unknown, and
    // only the rename has its old path checked.
    struct
    {
        qint32 action;
        quint32 kind;
        QString path;
        QString oldPath;
    } const cases[] = {
        {NotifyInfo::Added, NotifyInfo::File, root + "docs/a.txt", QString()},
        {NotifyInfo::Added, NotifyInfo::Folder, root + "docs/new/", QString()},
        {NotifyInfo::Renamed, NotifyInfo::File, root + "docs/y.txt", root + "docs/x.txt"},
        {NotifyInfo::Removed, NotifyInfo::Unknown, root + "docs/del.txt", QString()},
        {NotifyInfo::Modified, NotifyInfo::File, root + "docs/mod.txt", QString()},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(got.waitFor(c.action, c.kind, c.path, c.oldPath))
            << c.action << " " << qPrintable(c.path);
    // Runs after the waits above, when the rename's own record has normally arrived: a rename must
    // not also appear as the removal of its old name.
    for (const NotifyInfo &info : got.seen()) {
        EXPECT_TRUE(info.entries.isEmpty());
        EXPECT_FALSE(info.action == NotifyInfo::Removed && info.path == root + "docs/x.txt");
    }
    watcher.stop();
    EXPECT_FALSE(watcher.isRunning());
}

TEST(FolderNotify, FilesOfANewSubfolderAreReportedAndDeepNamesAreWhole)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/";
    FolderNotify watcher;
    ASSERT_TRUE(watcher.setPath(tmp.path()));
    Collector got(watcher);
    watcher.start();
    ASSERT_TRUE(got.waitUntilWatching(root));

    // A path far beyond 256 characters below the root.
    QString deep = root + "new";
    // Ten parts of 33 characters and two of 34 give 398; with "new" and "/last.txt" that is 410
    // below the root, while each single name stays short enough for the file system.
    for (int i = 0; i < 12; ++i)
        deep += QStringLiteral("/folder-with-a-rather-long-name-%1").arg(i);
    // The whole chain appears at once and the files follow immediately, possibly before the new
    // folders have watches of their own. They must be reported all the same.
    ASSERT_TRUE(QDir().mkpath(deep));
    touch(root + "new/first.txt");
    touch(deep + "/last.txt");
    ASSERT_GT((deep + "/last.txt").size(), 400);

    EXPECT_TRUE(got.waitFor(NotifyInfo::Added, NotifyInfo::File, root + "new/first.txt"));
    EXPECT_TRUE(got.waitFor(NotifyInfo::Added, NotifyInfo::File, deep + "/last.txt"));
}

TEST(FolderNotify, LostChangesReportTheRootAsAddedFolder)
{
    QFile limitFile("/proc/sys/fs/inotify/max_queued_events");
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    // Text that is not a number gives 0 and so leads to the skip below.
    const int limit = limitFile.readAll().trimmed().toInt();
    if (limit <= 0 || limit > 100000)
        GTEST_SKIP() << "the kernel queue is too large to fill here";

    QTemporaryDir tmp;
    const QString root = tmp.path() + "/";
    FolderNotify watcher;
    ASSERT_TRUE(watcher.setPath(tmp.path()));

    // The first record holds the watcher's thread until the burst is written, so the
    // kernel's queue overflows.
    QMutex gate;
    // The gate, this condition and the flags are declared before the Collector, so they outlive
    // the stop in its destructor; the handler uses them by reference.
    QWaitCondition opened;
    bool held = false, release = false;
    Collector got(watcher);
    // Connected after the Collector's handler, so the first record is stored before the thread is
    // held. Once release is set, later records pass straight through.
    QObject::connect(
        &watcher, &FolderNotify::notify, &watcher,
        [&](const NotifyInfoCPtr &) {
            QMutexLocker lock(&gate);
            held = true;
            opened.wakeAll();
            while (!release)
                opened.wait(&gate);
        },
        Qt::DirectConnection);
    watcher.start();
    {
        QMutexLocker lock(&gate);
        QElapsedTimer clock;
        clock.start();
        // The gate is free while the probe is written. If the handler wakes the condition before
        // this thread waits, the wait ends after 100 ms and the loop sees held.
        for (int i = 0; !held && clock.elapsed() < 10000; ++i) {
            lock.unlock();
            touch(root + QStringLiteral("probe%1").arg(i));
            lock.relock();
            opened.wait(&gate, 100);
        }
        ASSERT_TRUE(held);
    }
    // Relies on at least two queued events per file. With a limit of 16384 this writes 8257 files,
    // so 16514 events or more.
    for (int i = 0; i <= limit / 2 + 64; ++i)
        touch(root + QStringLiteral("f%1").arg(i));
    {
        QMutexLocker lock(&gate);
        release = true;
        opened.wakeAll();
    }
    EXPECT_TRUE(got.waitFor(NotifyInfo::Added, NotifyInfo::Folder, root));
    // And it keeps watching.
    touch(root + "after.txt");
    EXPECT_TRUE(got.waitFor(NotifyInfo::Added, NotifyInfo::File, root + "after.txt"));
}

TEST(FolderNotify, AMissingRootIsTriedAgainUntilItIsBack)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/drive";
    ASSERT_TRUE(QDir().mkpath(dir));
    FolderNotify watcher;
    ASSERT_TRUE(watcher.setPath(dir));
    // setPath refuses a missing folder, so the root is removed only afterwards, leaving the thread
    // to start without it.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    Collector got(watcher);
    watcher.start();
    QThread::msleep(100);
    ASSERT_TRUE(QDir().mkpath(dir));
    // Files made after the watcher found the root again are reported.
    QElapsedTimer clock;
    clock.start();
    bool seen = false;
    // Files written before the watch is back may go unreported, so new ones are made every 300 ms,
    // about 50 at most.
    for (int i = 0; !seen && clock.elapsed() < 15000; ++i) {
        touch(dir + QStringLiteral("/back%1.txt").arg(i));
        QThread::msleep(300);
        for (const NotifyInfo &info : got.seen())
            seen = seen || info.path.startsWith(dir + "/back");
    }
    EXPECT_TRUE(seen);
}

TEST(FolderNotify, StopRightAfterStartEnds)
{
    QTemporaryDir tmp;
    // Repeated because the point at which stop meets the starting thread varies from run to run.
    for (int i = 0; i < 20; ++i) {
        FolderNotify watcher;
        ASSERT_TRUE(watcher.setPath(tmp.path()));
        watcher.start();
        watcher.stop();
        EXPECT_FALSE(watcher.isRunning());
        // And it can be started again.
        ASSERT_TRUE(watcher.setPath(tmp.path()));
    }
}

TEST(FolderNotify, ARootThatWasLostIsLookedAtWholeWhenItIsBack)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/medium/";
    ASSERT_TRUE(QDir().mkpath(dir));
    FolderNotify watcher;
    ASSERT_TRUE(watcher.setPath(dir));
    Collector got(watcher);
    watcher.start();
    ASSERT_TRUE(got.waitUntilWatching(dir));
    // The first opening reports nothing of the kind.
    for (const NotifyInfo &info : got.seen())
        EXPECT_NE(info.path, dir);

    // An inotify watch belongs to the folder itself, not its path, so the new folder is not
    // covered by the old watch. The file may be made before the next one, hence the record for the
    // whole root.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(dir));
    touch(dir + "made-while-away.txt");
    EXPECT_TRUE(got.waitFor(NotifyInfo::Added, NotifyInfo::Folder, dir));
}
