// The relay of indexing notifications into message, done and file-failure signals.

#include "skin/indexsignalreceiver.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <thread>

// The message has to come first, so that a receiver has the text before it learns that indexing
// has ended.
TEST(IndexSignalReceiver, FailedGivesMessageThenDoneFalse)
{
    IndexSignalReceiver r;
    vfs::VFSLoc loc;
    loc.setPath("file", "/home/u/docs");
    // Two separate spies cannot tell which signal came first, so both lambdas write to one list.
    QList<QString> order;
    QObject::connect(&r, &IndexSignalReceiver::idx_message, [&](const QString &) { order << "msg"; });
    QObject::connect(&r, &IndexSignalReceiver::idx_done, [&](bool) { order << "done"; });
    QSignalSpy messages(&r, &IndexSignalReceiver::idx_message);
    QSignalSpy done(&r, &IndexSignalReceiver::idx_done);
    r.failed(loc);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages[0][0].toString(), QString("Failed at: \"%1\"").arg(loc.toString(2)));
    ASSERT_EQ(done.count(), 1);
    EXPECT_FALSE(done[0][0].toBool());
    EXPECT_EQ(order, QList<QString>({"msg", "done"}));
}

TEST(IndexSignalReceiver, RootFailEndsWithTheCodeAndIsNotDone)
{
    IndexSignalReceiver r;
    vfs::VFSLoc loc;
    // The path contains "%2" on purpose. If the path were filled in before the error code, the
    // code would replace that mark; the two text checks below would then fail.
    loc.setPath("file", "/srv/%2share");
    QSignalSpy messages(&r, &IndexSignalReceiver::idx_message);
    QSignalSpy done(&r, &IndexSignalReceiver::idx_done);
    QSignalSpy fail(&r, &IndexSignalReceiver::idx_fileFail);
    r.rootFailNotif(loc, 5);
    ASSERT_EQ(messages.count(), 1);
    const QString text = messages[0][0].toString();
    EXPECT_TRUE(text.endsWith("\", error code: 5")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("Root fail at: \"" + loc.toString(2))) << text.toStdString();
    EXPECT_EQ(fail.count(), 1);
    // A failing root is reported as a file failure but does not end the run.
    EXPECT_EQ(done.count(), 0);
}

TEST(IndexSignalReceiver, DoneAbortedAndProgressFromOtherThreads)
{
    IndexSignalReceiver r;
    QSignalSpy done(&r, &IndexSignalReceiver::idx_done);
    // Both calls end a run, and only the flag tells them apart: true for done, false for aborted.
    r.done();
    r.aborted();
    ASSERT_EQ(done.count(), 2);
    EXPECT_TRUE(done[0][0].toBool());
    EXPECT_FALSE(done[1][0].toBool());

    vfs::VFSLoc loc;
    loc.setPath("file", "/home/u/a.txt");
    // One thread writes the location while the other reads it. The values read meanwhile are
    // ignored; the loops only make the two overlap.
    std::thread t([&] {
        for (int i = 0; i < 1000; ++i)
            r.progress(loc, i, false);
    });
    for (int i = 0; i < 1000; ++i)
        r.lastLocation();
    // After the join the last progress call is complete, so the checks below have a fixed result.
    t.join();
    // Taking the flag also clears it, so a second call without news returns false.
    EXPECT_TRUE(r.takeChanged());
    EXPECT_EQ(r.lastLocation(), loc);
    EXPECT_FALSE(r.takeChanged());
    // Finishing counts as a change and empties the location.
    r.finished();
    EXPECT_TRUE(r.takeChanged());
    EXPECT_TRUE(r.lastLocation().isEmpty());
}
