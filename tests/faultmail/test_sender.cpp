/*
 * Runs the report sender against a local server and compares what arrives with what the sender
 * says about it. SendRun ties a temporary settings file to one sender; a test writes host and
 * port, fills the file list and calls send(), which starts the thread and waits for its end. Only
 * then are the result text, the success flag, the recorded signals and the received bytes
 * examined. The failure tests cover a refused connection, a missing file and a server that gives
 * up midway.
 */
#include "faultmail/senderthread.h"
#include "tests/common/testutil.h"
#include "tests/faultmail/fmtest.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

const char *const kConnectFailed = "Could not connect to server. Please try again later.";
const char *const kInterrupted = "Data transfer process was interrupted!";
const char *const kSent = "The data was successfully sent!";

void writeConnection(const QString &ini, const QString &host, int port)
{
    // QSettings writes its pending values when it is destroyed, so the file is complete by the
    // time this function returns and the sender can read it.
    QSettings s(ini, QSettings::IniFormat);
    s.setValue("CONNECTION_SETTINGS/host_name", host);
    s.setValue("CONNECTION_SETTINGS/port", port);
}

// One sender with its settings file and what its signals reported.
struct SendRun
{
    // Keep dir, ini and sender in this order: members are initialised as declared and each of
    // these needs the one before. In the reverse order of destruction the sender goes before its
    // folder is removed.
    QTemporaryDir dir;
    QString ini = dir.filePath("faultmail.ini");
    SenderThread sender{ini};
    // Guards progress and transfers, which the slots change in whichever thread emits the signals.
    std::mutex lock;
    std::vector<qint64> progress;
    int transfers = 0;

    SendRun()
    {
        // The sender object belongs to the thread that created it, so an automatic connection
        // would queue signals emitted by the running thread, and the records could lag behind the
        // end of the run. A direct connection records them at once.
        QObject::connect(
            &sender, &SenderThread::dataTransferProgress, &sender,
            [this](qint64 n) {
                std::lock_guard<std::mutex> g(lock);
                progress.push_back(n);
            },
            Qt::DirectConnection);
        QObject::connect(
            &sender, &SenderThread::transferS, &sender,
            [this] {
                std::lock_guard<std::mutex> g(lock);
                ++transfers;
            },
            Qt::DirectConnection);
    }
    QString file(const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        testutil::writeFile(path, data);
        return path;
    }
    // Runs the sender once; with a server, also waits until it has seen every connection close.
    bool send(fmtest::CaptureServer *server = nullptr, int connections = 1)
    {
        // The records are reset before start(), so they hold one run only and none of its first
        // signals are lost.
        progress.clear();
        transfers = 0;
        sender.start();
        // The end of the thread is not enough when a server is given, since bytes may still be on
        // their way to it. The connection count is checked as well, so that a connection not yet
        // accepted is waited for.
        return fmtest::waitUntil([&] {
            return sender.isFinished() &&
                   (!server || (server->connections() >= connections && server->allClosed()));
        });
    }
};

} // namespace

TEST(Sender, SendsTheWholeReportToTheServer)
{
    fmtest::CaptureServer server;
    SendRun run;
    writeConnection(run.ini, "127.0.0.1", server.port());
    QByteArray dump;
    // Neighbouring bytes differ by 7, modulo 256, so lost or shifted data would not compare equal.
    for (int i = 0; i < 5000; ++i)
        dump.append(char(i * 7));
    run.sender.fileList() << run.file("{11111111-2222-3333-4444-555555555555}.dmp", dump)
                          << run.file("{11111111-2222-3333-4444-555555555555}.err", "Unknown error");
    run.sender.setEmail("user@example.org");
    run.sender.setComments("I pressed Search.");

    ASSERT_TRUE(run.send(&server));
    EXPECT_EQ(run.sender.resultText(), kSent);
    EXPECT_TRUE(run.sender.isSuccess());
    EXPECT_EQ(run.transfers, 1);

    const fmtest::Report r = fmtest::parseReport(server.data());
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.total, server.data().size());
    EXPECT_EQ(r.total, run.sender.totalSize());
    EXPECT_EQ(r.format, 0);
    EXPECT_EQ(r.names, QStringList({"{11111111-2222-3333-4444-555555555555}.dmp",
                                    "{11111111-2222-3333-4444-555555555555}.err"}));
    EXPECT_EQ(r.contents, QList<QByteArray>({dump, "Unknown error"}));
    EXPECT_EQ(r.email, "user@example.org");
    EXPECT_EQ(r.comments, "I pressed Search.");
}

// The size goes first, then about a hundred equal chunks, then the rest; every chunk is
// reported with the count of bytes sent before it.
TEST(Sender, ProgressFollowsTheChunks)
{
    // The message is 31 bytes plus the contents. For 808 bytes the chunk is (808 - 8) / 100 = 8:
    // the size is reported as 0, then 99 chunks at 8, 16, up to 792, and the last 8 bytes go out
    // without a report. With 809 bytes one more chunk fits at 800, because a byte is still left
    // after it.
    const struct
    {
        int contents; // bytes of the one file "a"
        qint64 total; // message size
        size_t reports;
        qint64 last; // value of the last report
    } cases[] = {
        {0, 31, 1, 0},        // one empty file: the 31-byte message, size then the rest
        {76, 107, 1, 0},      // under 108 bytes: chunk size 0
        {77, 108, 100, 106},  // 99 chunks of 1 byte and the last one
        {777, 808, 100, 792}, // 99 chunks of 8 and the last 8
        {778, 809, 101, 800}, // 100 chunks of 8 and the last byte
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.total);
        fmtest::CaptureServer server;
        SendRun run;
        writeConnection(run.ini, "127.0.0.1", server.port());
        run.sender.fileList() << run.file("a", QByteArray(c.contents, 'z'));
        ASSERT_TRUE(run.send(&server));
        EXPECT_TRUE(run.sender.isSuccess());
        EXPECT_EQ(server.data().size(), c.total);
        EXPECT_EQ(fmtest::parseReport(server.data()).total, c.total);
        // The test must stop here on a wrong count, because front() and back() are undefined on an
        // empty vector.
        ASSERT_EQ(run.progress.size(), c.reports);
        EXPECT_EQ(run.progress.front(), 0);
        EXPECT_EQ(run.progress.back(), c.last);
        const qint64 chunk = (c.total - 8) / 100;
        // Report 0 belongs to the eight size bytes, so chunk i starts at 8 + (i - 1) * chunk. The
        // first two cases have a single report and skip this loop.
        for (size_t i = 1; i < run.progress.size(); ++i)
            EXPECT_EQ(run.progress[i], 8 + qint64(i - 1) * chunk);
    }
}

TEST(Sender, NoConnectionSendsNothing)
{
    fmtest::CaptureServer server;
    // The empty host is paired with the port of a live server, so falling back to a local address
    // would show up as a connection.
    const struct
    {
        const char *what;
        QString host;
        int port;
    } cases[] = {
        {"empty host", "", server.port()},
        {"port 0", "127.0.0.1", 0},
        {"closed port", "127.0.0.1", fmtest::closedPort()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SendRun run;
        writeConnection(run.ini, c.host, c.port);
        run.sender.fileList() << run.file("a", "x");
        ASSERT_TRUE(run.send());
        EXPECT_EQ(run.sender.resultText(), kConnectFailed);
        EXPECT_FALSE(run.sender.isSuccess());
        EXPECT_TRUE(run.progress.empty());
        EXPECT_EQ(run.transfers, 0);
    }
    // Lets a connection still waiting in the event loop be handled first, so that the zero below
    // is not merely too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connections(), 0);
}

TEST(Sender, MissingSecondFileSendsNotEvenTheFirst)
{
    fmtest::CaptureServer server;
    SendRun run;
    writeConnection(run.ini, "127.0.0.1", server.port());
    const QString missing = run.dir.filePath("{11111111-2222-3333-4444-555555555555}.err");
    run.sender.fileList() << run.file("{11111111-2222-3333-4444-555555555555}.dmp", "dump") << missing;

    ASSERT_TRUE(run.send(&server));
    EXPECT_EQ(run.sender.resultText(), "File not found: " + missing);
    EXPECT_FALSE(run.sender.isSuccess());
    EXPECT_TRUE(run.progress.empty());
    // One connection without data shows the order of work: the sender connects first, and the
    // missing file then stops it before even the size is written.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(server.data().isEmpty());
}

// A server that drops the connection or stops reading mid-stream: the message is far
// larger than loopback socket buffers hold, so the writes meet the fault.
TEST(Sender, ServerFailingMidStreamIsNeverSuccess)
{
    const struct
    {
        const char *what;
        qint64 abortAfter;
        bool stall;
    } cases[] = {
        {"drops the connection", 256 * 1024, false},
        {"stops reading", -1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fmtest::CaptureServer server(c.abortAfter, c.stall);
        SendRun run;
        writeConnection(run.ini, "127.0.0.1", server.port());
        // With 48 MiB a chunk is 503,316 bytes, so the drop after 262,144 bytes falls within the
        // first chunk.
        run.sender.fileList() << run.file("big.dmp", QByteArray(48 * 1024 * 1024, 'd'));
        // A stalled write gives up after this wait instead of the usual 30 s.
        run.sender.setWaitMs(500);

        // A server that has stopped reading may not notice the close, so in that case only the
        // sender is waited for.
        ASSERT_TRUE(run.send(c.stall ? nullptr : &server));
        EXPECT_EQ(run.sender.resultText(), kInterrupted);
        EXPECT_FALSE(run.sender.isSuccess());
        EXPECT_LT(server.data().size(), run.sender.totalSize());
        EXPECT_GT(run.progress.size(), 0u);
        // A complete run of this size would give 101 reports.
        EXPECT_LT(run.progress.size(), 100u);
    }
}

TEST(Sender, EachStartRunsAnewAndReportsOnlyThatRun)
{
    fmtest::CaptureServer server;
    SendRun run;
    writeConnection(run.ini, "127.0.0.1", server.port());
    const QString file = run.dir.filePath("a");
    run.sender.fileList() << file;

    // The second argument is the number of connections since the server was created, so it grows
    // with each run. The file list is filled once and serves all three runs.
    ASSERT_TRUE(run.send(&server, 1));
    EXPECT_EQ(run.sender.resultText(), "File not found: " + file);
    EXPECT_FALSE(run.sender.isSuccess());

    run.file("a", "abc");
    ASSERT_TRUE(run.send(&server, 2));
    EXPECT_EQ(run.sender.resultText(), kSent);
    EXPECT_TRUE(run.sender.isSuccess());
    EXPECT_EQ(fmtest::parseReport(server.data(1)).contents.value(0), QByteArray("abc"));

    QFile::remove(file);
    ASSERT_TRUE(run.send(&server, 3));
    EXPECT_EQ(run.sender.resultText(), "File not found: " + file);
    EXPECT_FALSE(run.sender.isSuccess());
    EXPECT_TRUE(server.data(0).isEmpty());
    EXPECT_TRUE(server.data(2).isEmpty());
}
