#include "core/errorjournal.h"
#include "core/msgsender.h"
#include "core/settingsfiles.h"
#include "tests/common/testutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

// A new journal (a new run of the program) starts the file afresh; each write is one
// line, line ends inside a text kept; a new file name takes the next writes.
TEST(ErrorJournal, StartsAfreshAndAppendsLines)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Agent errors.log";
    {
        ErrorJournal firstRun(path);
        firstRun.write("from the first run");
    }
    ASSERT_EQ(testutil::readFile(path), "from the first run\n");

    ErrorJournal journal(path);
    EXPECT_FALSE(QFile::exists(path));
    journal.write("first");
    journal.write("second\nstill second");
    journal.write(QString::fromUtf8("Ошибка"));
    EXPECT_EQ(testutil::readFile(path), QString::fromUtf8("first\nsecond\nstill second\nОшибка\n").toUtf8());

    const QString other = dir.path() + "/other.log";
    ASSERT_TRUE(testutil::writeFile(other, "kept\n"));
    journal.setFileName(other);
    EXPECT_EQ(journal.fileName(), other);
    journal.write("third");
    EXPECT_EQ(testutil::readFile(other), "kept\nthird\n");

    // A journal whose folder is missing loses the text without failing.
    journal.setFileName(dir.path() + "/missing/x.log");
    journal.write("lost");
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing/x.log"));
}

TEST(ErrorJournal, ProcessJournalsLiveInTheDataFolder)
{
    ASSERT_TRUE(QDir().mkpath(dataDirPath()));
    EXPECT_EQ(ErrorJournal::agentInstance()->fileName(), dataDirPath() + "/Agent errors.log");
    EXPECT_EQ(ErrorJournal::programInstance()->fileName(), dataDirPath() + "/Zorvel errors.log");
    EXPECT_EQ(ErrorJournal::agentInstance(), ErrorJournal::agentInstance());
    ErrorJournal::agentInstance()->write("agent text");
    EXPECT_EQ(testutil::readFile(dataDirPath() + "/Agent errors.log"), "agent text\n");
}

// A request emitted by a worker reaches the main thread's receiver queued: only once
// the main thread returns to its event loop, with kind and text intact.
TEST(MsgSender, WorkerRequestArrivesOnMainThread)
{
    EXPECT_NE(QMetaType::type("WinMsg"), 0);
    EXPECT_NE(QMetaType::type("WinMsgCPtr"), 0);

    QObject receiver;
    int seen = 0;
    WinMsg got;
    QThread *deliveredOn = nullptr;
    QEventLoop loop;
    QObject::connect(MsgSender::instance(), &MsgSender::onSend, &receiver, [&](const WinMsgCPtr &m) {
        ++seen;
        got = *m;
        deliveredOn = QThread::currentThread();
        loop.quit();
    });

    QThread *worker = QThread::create([] {
        auto *m = new WinMsg;
        m->kind = 2;
        m->text = QStringLiteral("The Notes client is not running");
        emit MsgSender::instance()->onSend(WinMsgCPtr(m));
    });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_EQ(seen, 0); // the main thread was busy waiting

    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(got.kind, 2);
    EXPECT_EQ(got.text, "The Notes client is not running");
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}
