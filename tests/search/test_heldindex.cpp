// A search thread held in an index of a dead mount at the program's end: the end waits
// for it only for a while and leaves it running, with what it reads, until it ends.
#include "search/corecomponents.h"

#include "search/searchtask.h"
#include "tests/indexing/support/walkindex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

TEST(CoreComponents, TheEndLeavesAnIndexSearchHeldInItsIndexAfterABoundedWait)
{
    // An index on a dead mount, stood in for by a pipe in place of its commit file: the
    // search thread's open of it blocks until a writer comes.
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/docs");
    QFile words(dir.path() + "/docs/words.txt");
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    words.write("needle haystack\n");
    words.close();
    const QString indexDir = dir.path() + "/docs.index";
    {
        walktest::FolderIndexer indexer(indexDir);
        ASSERT_GT(indexer.index({dir.path() + "/docs"}), 0);
    }
    const QStringList commits = QDir(indexDir).entryList({"segments_*"}, QDir::Files);
    ASSERT_EQ(commits.size(), 1);
    const QByteArray pipe = QFile::encodeName(indexDir + "/" + commits.first());
    ASSERT_TRUE(QFile::remove(QFile::decodeName(pipe)));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);

    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dir.path());
    SearchTask *task = components->searchTask();
    task->setIndexPaths({indexDir});
    task->startSearch({}, "needle", true, false, 0.0, false);
    // Seen by the kernel's name for the wait of an open of a pipe without a writer.
    const auto heldOnThePipe = [] {
        for (const QString &tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile wchan("/proc/self/task/" + tid + "/wchan");
            if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().trimmed() == "wait_for_partner")
                return true;
        }
        return false;
    };
    QElapsedTimer t;
    t.start();
    while (!heldOnThePipe() && t.elapsed() < 30000)
        QThread::msleep(5);
    ASSERT_TRUE(heldOnThePipe());
    // A writer that goes at once: the open waiting on the pipe returns, and its read ends.
    const auto feedOnce = [&pipe] {
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        QThread::msleep(5);
    };

    // Should the end wait for the thread, the pipe is fed after 20 s, so the test fails
    // instead of hanging.
    std::atomic<bool> ended{false};
    std::thread rescue([&] {
        QElapsedTimer since;
        since.start();
        while (!ended && since.elapsed() < 20000)
            QThread::msleep(10);
        while (!ended)
            feedOnce();
    });
    components.reset();
    const bool held = heldOnThePipe();
    EXPECT_TRUE(held) << "the end waited for the held search";
    EXPECT_EQ(CoreComponents::leftTasks(), held ? 1 : 0);
    ended = true;
    rescue.join();

    // Every open of the pipe is fed, until the thread has ended and been reaped.
    t.restart();
    while (CoreComponents::leftTasks() > 0 && t.elapsed() < 30000)
        feedOnce();
    EXPECT_EQ(CoreComponents::leftTasks(), 0);
}

} // namespace
