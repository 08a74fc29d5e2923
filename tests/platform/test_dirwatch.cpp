// The recursive folder watch: what each kind of change gives, folders made before their
// watch existed, renames paired, lost changes and a lost root.

#include "platform/dirwatch.h"
#include "platform/paths.h"
#include "tests/common/testutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using plat::DirChange;
using plat::DirWatch;

namespace {

// Creates the file or appends to it, then closes it when f goes out of scope, so a new file gives
// a creation and a close after writing. A failed ASSERT leaves only this helper; the calling test
// goes on.
void touch(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append)) << qPrintable(path);
    f.write(data);
}

// Reads until done() holds for what was gathered or a generous bound passes.
QList<DirChange> gather(DirWatch &watch, const std::function<bool(const QList<DirChange> &)> &done)
{
    // done() is asked before the first read, so it must cope with an empty list. Each read waits
    // up to 200 ms and fills a fresh list that is added to the total, so records spread over
    // several reads are judged together. After about 10 seconds the loop gives up and returns what
    // it has, which is why callers check the result again.
    QList<DirChange> all;
    QElapsedTimer clock;
    clock.start();
    while (!done(all) && clock.elapsed() < 10000) {
        QList<DirChange> more;
        watch.read(more, 200);
        all += more;
    }
    return all;
}

bool has(const QList<DirChange> &changes, int action, const QString &path, const QString &oldPath = QString())
{
    // A null oldPath matches whatever old path the record has. Order and repeats don't matter: one
    // matching record is enough.
    for (const DirChange &c : changes)
        if (c.action == action && c.path == path && (oldPath.isNull() || c.oldPath == oldPath))
            return true;
    return false;
}

} // namespace

TEST(DirWatch, EachChangeGivesItsRecord)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    // These two exist before the watch opens, so the rename and the removal below act on files the
    // watch did not see being made.
    touch(root + "/old.txt");
    touch(root + "/gone.txt");
    DirWatch watch;
    ASSERT_TRUE(watch.open(root));

    touch(root + "/a.txt");
    ASSERT_TRUE(QDir(root).mkdir("new"));
    ASSERT_TRUE(QFile::rename(root + "/old.txt", root + "/renamed.txt"));
    ASSERT_TRUE(QFile::remove(root + "/gone.txt"));

    struct Expected
    {
        int action;
        QString path;
        QString oldPath;
    } expected[] = {
        {DirChange::Added, root + "/a.txt", QString()},
        {DirChange::Modified, root + "/a.txt", QString()},
        {DirChange::Added, root + "/new", QString()},
        {DirChange::Renamed, root + "/renamed.txt", root + "/old.txt"},
        {DirChange::Removed, root + "/gone.txt", QString()},
    };
    // Waiting for the whole table keeps a slow record from failing the test. The loop after it
    // checks each entry again, so a timeout names the records that did not come.
    const QList<DirChange> changes = gather(watch, [&](const QList<DirChange> &all) {
        for (const Expected &e : expected)
            if (!has(all, e.action, e.path, e.oldPath))
                return false;
        return true;
    });
    for (const Expected &e : expected)
        EXPECT_TRUE(has(changes, e.action, e.path, e.oldPath)) << e.action << " " << qPrintable(e.path);
    // A rename is one record, never a removal plus an addition.
    EXPECT_FALSE(has(changes, DirChange::Removed, root + "/old.txt"));
    EXPECT_FALSE(has(changes, DirChange::Added, root + "/renamed.txt"));
    for (const DirChange &c : changes) {
        if (c.path == root + "/new") {
            EXPECT_TRUE(c.isDir);
        }
    }
}

// Linux names are bytes: a path passes through its text form unchanged, whatever bytes it
// holds, and UTF-8 stays readable text.
TEST(DirWatch, PathsKeepTheirBytesThroughText)
{
    // In "/r\xE9sum" the byte 0xE9 would start a three-byte UTF-8 sequence, but "s" follows. Such
    // a byte becomes the lone surrogate 0xDC00 + 0xE9 = 0xDCE9. Valid UTF-8 cannot produce a lone
    // surrogate, so encodePath can turn it back into the one byte without mixing it up with real
    // text.
    const struct
    {
        QByteArray bytes;
        QString text; // null: only the round trip is checked
    } cases[] = {
        {"/home/u/plain.txt", QStringLiteral("/home/u/plain.txt")},
        {"/home/u/r\xC3\xA9sum\xC3\xA9.txt", QStringLiteral("/home/u/r\u00E9sum\u00E9.txt")},
        {"/home/u/\xF0\x9F\x93\x84", QString::fromUtf8("/home/u/\xF0\x9F\x93\x84")},
        {"/r\xE9sum\xE9", QStringLiteral("/r") + QChar(0xDCE9) + "sum" + QChar(0xDCE9)},
        {"\x80\xBF\xFF\xFE", QString()},
        {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", QString()}, // overlong, a surrogate, past U+10FFFF
        {"\xE2\x82", QString()},                             // cut short
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString text = plat::decodePath(c.bytes);
        if (!c.text.isNull()) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(plat::encodePath(text), c.bytes);
    }
}

// A file and a folder whose names are no UTF-8, made after the watch and before it, are
// reported with paths that give back their own bytes.
TEST(DirWatch, NamesThatAreNoUtf8AreReportedByTheirOwnBytes)
{
    QTemporaryDir tmp;
    // The paths are built as bytes from here on, because these names have to reach the system
    // calls without passing through a text conversion.
    const QByteArray root = QFile::encodeName(tmp.path());
    DirWatch watch;
    ASSERT_TRUE(watch.open(tmp.path()));

    const QByteArray file = root + "/r\xE9sum\xE9.txt";
    const QByteArray folder = root + "/caf\xE9";
    const QByteArray inner = folder + "/d\xE9j\xE0.txt";
    ASSERT_TRUE(testutil::writeFileAt(file, "x"));
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // This file may exist before the new folder has a watch of its own, so it also covers names
    // found by listing a folder.
    ASSERT_TRUE(testutil::writeFileAt(inner, "x"));

    // Reported paths are turned back into bytes before comparing, so the test does not depend on
    // how the text form looks.
    const auto reported = [](const QList<DirChange> &all, const QByteArray &path) {
        for (const DirChange &c : all)
            if (c.action == DirChange::Added && plat::encodePath(c.path) == path)
                return true;
        return false;
    };
    const QList<DirChange> changes = gather(watch, [&](const QList<DirChange> &all) {
        return reported(all, file) && reported(all, folder) && reported(all, inner);
    });
    EXPECT_TRUE(reported(changes, file));
    EXPECT_TRUE(reported(changes, folder));
    EXPECT_TRUE(reported(changes, inner));
    ::unlink(inner.constData());
    ::rmdir(folder.constData());
    ::unlink(file.constData());
}

TEST(DirWatch, FilesMadeInANewFolderBeforeItsWatchAreReported)
{
    // An inotify watch covers one directory, not the tree below it. The root's watch tells of
    // "sub" but not of what was put inside, so files made before "sub" and "deep" are watched have
    // to be found by listing the new folders.
    QTemporaryDir tmp;
    const QString root = tmp.path();
    DirWatch watch;
    ASSERT_TRUE(watch.open(root));

    // All of it exists before the watch reads the folder's creation.
    ASSERT_TRUE(QDir(root).mkpath("sub/deep"));
    touch(root + "/sub/a.txt");
    touch(root + "/sub/deep/b.txt");

    const QList<DirChange> changes = gather(watch, [&](const QList<DirChange> &all) {
        return has(all, DirChange::Added, root + "/sub/a.txt") &&
               has(all, DirChange::Added, root + "/sub/deep/b.txt");
    });
    EXPECT_TRUE(has(changes, DirChange::Added, root + "/sub/a.txt"));
    EXPECT_TRUE(has(changes, DirChange::Added, root + "/sub/deep/b.txt"));

    // The new folders are watched from now on.
    touch(root + "/sub/deep/c.txt");
    EXPECT_TRUE(has(gather(watch,
                           [&](const QList<DirChange> &all) {
                               return has(all, DirChange::Added, root + "/sub/deep/c.txt");
                           }),
                    DirChange::Added, root + "/sub/deep/c.txt"));
}

TEST(DirWatch, ARenamedFolderReportsUnderItsNewName)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath("one/two"));
    DirWatch watch;
    ASSERT_TRUE(watch.open(root));

    ASSERT_TRUE(QDir(root).rename("one", "uno"));
    // The rename is read first, so that the watch has learned the new name before the next file is
    // made.
    ASSERT_TRUE(gather(watch, [&](const QList<DirChange> &all) {
                    return has(all, DirChange::Renamed, root + "/uno", root + "/one");
                }).size() > 0);
    // An inotify watch stays with the directory itself when it is renamed. "two" was not renamed,
    // yet the path kept for it must change from one/two to uno/two, or this file would be reported
    // under a folder that is gone.
    touch(root + "/uno/two/x.txt");
    EXPECT_TRUE(has(gather(watch,
                           [&](const QList<DirChange> &all) {
                               return has(all, DirChange::Added, root + "/uno/two/x.txt");
                           }),
                    DirChange::Added, root + "/uno/two/x.txt"));
}

TEST(DirWatch, LostChangesAreToldAndTheWatchGoesOn)
{
    QFile limitFile("/proc/sys/fs/inotify/max_queued_events");
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    const int limit = limitFile.readAll().trimmed().toInt();
    // A text that is no number gives 0 and skips as well. With a limit of 16384, the loop below
    // makes 16384 / 2 + 64 + 1 = 8257 files, and two events each come to 16514, more than the
    // queue holds. The upper bound keeps the number of files reasonable.
    if (limit <= 0 || limit > 100000)
        GTEST_SKIP() << "the kernel queue is too large to fill here";

    QTemporaryDir tmp;
    const QString root = tmp.path();
    DirWatch watch;
    ASSERT_TRUE(watch.open(root));
    // Each file gives a creation and a close after writing: more than the queue holds.
    for (int i = 0; i <= limit / 2 + 64; ++i)
        touch(root + QStringLiteral("/f%1").arg(i));

    QList<DirChange> changes;
    // Starting from TimedOut lets the loop run; 50 reads of 200 ms bound the wait to about 10
    // seconds.
    DirWatch::Result result = DirWatch::TimedOut;
    for (int i = 0; i < 50 && result != DirWatch::Overflow; ++i)
        result = watch.read(changes, 200);
    EXPECT_EQ(result, DirWatch::Overflow);
    // An overflow loses records but leaves the watch open, unlike a lost root, which closes it.
    ASSERT_TRUE(watch.isOpen());

    touch(root + "/after.txt");
    EXPECT_TRUE(has(
        gather(watch,
               [&](const QList<DirChange> &all) { return has(all, DirChange::Added, root + "/after.txt"); }),
        DirChange::Added, root + "/after.txt"));
}

TEST(DirWatch, ARemovedRootIsLostAndAMissingOneCannotBeOpened)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/watched";
    DirWatch watch;
    // The failed open leaves the object usable: the same watch opens the folder once it exists.
    EXPECT_FALSE(watch.open(root));
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(watch.open(root));
    ASSERT_TRUE(QDir(root).removeRecursively());

    QList<DirChange> changes;
    DirWatch::Result result = DirWatch::TimedOut;
    // Records of the removal may come first, so reading goes on until the loss itself is told.
    for (int i = 0; i < 50 && result != DirWatch::RootLost; ++i)
        result = watch.read(changes, 200);
    EXPECT_EQ(result, DirWatch::RootLost);
    EXPECT_FALSE(watch.isOpen());
}

TEST(DirWatch, WakeEndsAWaitingRead)
{
    QTemporaryDir tmp;
    DirWatch watch;
    ASSERT_TRUE(watch.open(tmp.path()));
    watch.wake(); // before the read: it must still end it
    QList<DirChange> changes;
    // With -1 the read has no time limit, so a wake that was forgotten because nobody was waiting
    // yet would hang the test here.
    EXPECT_EQ(watch.read(changes, -1), DirWatch::Woken);
    watch.wake();
    // The same holds for sleep, which returns true when a wake ended it.
    EXPECT_TRUE(watch.sleep(-1));
}
