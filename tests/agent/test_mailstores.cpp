// The real agent over mail stores: a Notes data folder whose mail export is rewritten
// while it runs, an Outlook data file replaced and a Thunderbird folder appended to, and
// the error journal that takes what the mail readers leave out.
#include "agentkit.h"
#include "core/settingsfiles.h"
#include "tests/common/pstfixtures.h"
#include "tests/common/testutil.h"
#include "tests/indexing/support/walkindex.h"
#include "tests/indexing/support/workingindex.h"
#include "tests/mail/storefixtures.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace agentkit;

namespace {

QString dxlFixture(const QString &rel)
{
    return testutil::fixture(QStringLiteral("dxl/data/") + rel);
}

void setSetting(const QString &key, const QVariant &value)
{
    SettingsPtr settings = userSettings();
    QMutexLocker lock(&settings->mutex());
    settings->setValue(key, value);
    settings->sync();
}

// The only working index, over the given locations; gives its index folder.
QString makeIndexOver(const QString &settingsPath, const vfs::VFSLocQList &locations)
{
    return indexDirFromDataFile(walktest::makeWorkingIndexOver(settingsPath, locations).path);
}

// Replaces a file at once, as an exporter that writes beside it and renames does.
bool replaceAtomically(const QString &from, const QString &to)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    return QFile::copy(from, part) && ::rename(QFile::encodeName(part).constData(),
                                               QFile::encodeName(to).constData()) == 0;
}

class AgentMailStores : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tmp.reset(new QTemporaryDir(QDir::homePath() + "/agent-XXXXXX"));
        ASSERT_TRUE(tmp->isValid());
        notes = tmp->path() + "/notes";
        ASSERT_TRUE(QDir().mkpath(notes + "/mail"));
        for (const char *f : {"notes.ini", "mail/ann.dxl", "names.dxl", "journal.dxl"})
            ASSERT_TRUE(QFile::copy(dxlFixture(QStringLiteral("store/") + QLatin1String(f)),
                                    notes + QLatin1Char('/') + QLatin1String(f)));
        setSetting(QStringLiteral("LOTUS/data_dir"), notes);
        QFile::remove(journalPath());
    }
    void TearDown() override
    {
        if (agent && agent->state() != QProcess::NotRunning) {
            agent->kill();
            agent->waitForFinished(10000);
        }
        SettingsPtr settings = userSettings();
        QMutexLocker lock(&settings->mutex());
        settings->remove(QStringLiteral("LOTUS/data_dir"));
        settings->remove(QStringLiteral("OUTLOOK/mapi_library"));
        settings->remove(QStringLiteral("OUTLOOK/stores"));
        settings->sync();
    }
    static QString journalPath() { return pathAppendSeparator(dataDirPath()) + QStringLiteral("Agent errors.log"); }

    // Starts the agent and has it index everything once.
    void indexOnce()
    {
        agent = start("trovarexagent", {"-no-update-index"});
        auto pipe = start("trovarex-pipe",
                          {"--listen", "wait-agent", "60000", "start-indexing", "wait-state", "9", "240000"});
        ASSERT_EQ(finish(*pipe, 300000), 0) << lines(*pipe).join('\n').toStdString();
    }
    // Has the running agent update every working index once (Index > Update index).
    void updateOnce()
    {
        auto pipe = start("trovarex-pipe", {"--listen", "start-indexing", "wait-state", "9", "240000"});
        ASSERT_EQ(finish(*pipe, 300000), 0) << lines(*pipe).join('\n').toStdString();
    }
    void quitAgent()
    {
        auto quit = start("trovarex-pipe", {"finish"});
        finish(*quit, 30000);
        EXPECT_EQ(finish(*agent, 60000), 0) << lines(*agent).join('\n').toStdString();
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString notes;
    std::unique_ptr<QProcess> agent;
};

} // namespace

TEST_F(AgentMailStores, ANotesExportRewrittenWhileTheAgentRunsIsSearchableByItsNewWords)
{
    const QString index =
        makeIndexOver(tmp->path() + "/mail.dat", {vfs::VFSLoc(QStringLiteral("lotusNotes"), QString())});
    indexOnce();
    ASSERT_EQ(walktest::searchIndex(index, "platypus").size(), 1);
    ASSERT_EQ(walktest::searchIndex(index, "aardvark").size(), 1);

    // Changed after the agent started: the memo of A\B edited in place, the memo of the
    // inbox moved to the new folder "Moved", a new memo in the new folder "Fresh\Inner".
    ASSERT_TRUE(replaceAtomically(dxlFixture("store-agent.dxl"), notes + "/mail/ann.dxl"));
    // The agent checks the export every ten seconds; the time it takes is measured in
    // bench/, here it is only bounded.
    const auto found = [&] {
        const QStringList moved = walktest::searchIndex(index, "aardvark");
        return walktest::searchIndex(index, "pelican").size() == 1 &&
               walktest::searchIndex(index, "meerkat").size() == 1 &&
               std::any_of(moved.begin(), moved.end(), [](const QString &l) { return l.contains("Moved"); });
    };
    QElapsedTimer took;
    took.start();
    QDeadlineTimer deadline(120000);
    while (!found() && !deadline.hasExpired())
        QThread::msleep(250);
    RecordProperty("searchable_after_ms", int(took.elapsed()));
    std::printf("the rewritten export was searchable after %lld ms\n", took.elapsed());
    EXPECT_TRUE(found()) << "new words: " << walktest::searchIndex(index, "pelican").size() << " "
                         << walktest::searchIndex(index, "meerkat").size();
    const QStringList edited = walktest::searchIndex(index, "pelican");
    ASSERT_EQ(edited.size(), 1);
    EXPECT_FALSE(walktest::searchIndex(index, "platypus").contains(edited[0]))
        << "the old body word no longer finds the edited memo";
    quitAgent();
}

// The message-store library follows the data file and swaps the store; the walk of the
// next update reads the new store without the agent starting again. Nothing announces
// the change to the indexing side, so nothing is indexed before that update.
TEST_F(AgentMailStores, AnOutlookDataFileReplacedWhileTheAgentRunsIsReadByTheNextUpdate)
{
    SKIP_WITHOUT_PST_FIXTURES();
    const QString pst = tmp->path() + "/mail.pst";
    ASSERT_TRUE(QFile::copy(pstFixturesDir() + "/pstsdk_sample2_ansi.pst", pst));
    setSetting(QStringLiteral("OUTLOOK/stores"), QStringList{pst});
    const QString index =
        makeIndexOver(tmp->path() + "/mail.dat", {vfs::VFSLoc(QStringLiteral("outlook"), QString())});
    indexOnce();
    ASSERT_EQ(walktest::searchIndex(index, "puppy").size(), 1);
    ASSERT_TRUE(walktest::searchIndex(index, "blue").isEmpty());

    // Another data file moved into place, as a restore from a backup does.
    ASSERT_TRUE(replaceAtomically(pstFixturesDir() + "/aspose_MapiNoteToPST_out.pst", pst));
    // The library looks at its files every second; an update that starts before it has
    // looked still walks the old store, so updates are repeated until one sees the new.
    QDeadlineTimer deadline(60000);
    int updates = 0;
    do {
        updateOnce();
        ++updates;
    } while (walktest::searchIndex(index, "blue").size() < 3 && !deadline.hasExpired());
    const QStringList notes = walktest::searchIndex(index, "blue");
    ASSERT_EQ(notes.size(), 3) << "after " << updates << " updates";
    for (const QString &loc : notes)
        EXPECT_EQ(walktest::storedFieldOf(index, loc, "Subject"), "Blue color note") << loc.toStdString();
    quitAgent();
}

// Thunderbird rewrites a folder's summary whenever it appends to the mailbox; the next
// update reads that folder again, the agent still running.
TEST_F(AgentMailStores, AMessageAppendedToAThunderbirdFolderIsReadByTheNextUpdate)
{
    const QString data = QDir::homePath() + "/.thunderbird";
    QDir(data).removeRecursively();
    ASSERT_TRUE(runFixtureScript(QStringLiteral("mail/thunderbird/make_thunderbird.py"), tmp->path()));
    ASSERT_TRUE(QDir().rename(tmp->path() + "/dataroot", data));
    const QString index =
        makeIndexOver(tmp->path() + "/mail.dat", {vfs::VFSLoc(QStringLiteral("Thunderbird"), QString())});
    indexOnce();
    ASSERT_EQ(walktest::searchIndex(index, "zeppelin").size(), 1);

    const QString inbox = data + "/abcd.default/Mail/Local Folders/Inbox";
    QFile mbox(inbox);
    ASSERT_TRUE(mbox.open(QIODevice::Append));
    ASSERT_GT(mbox.write("\nFrom - Wed Sep 12 08:00:00 2001\nFrom: Carol <carol@example.org>\n"
                         "Subject: Late arrival\nMessage-Id: <late-1@example.org>\n"
                         "Date: Wed, 12 Sep 2001 08:00:00 +0000\n\nThe wombat came late.\n"),
              0);
    mbox.close();
    // The summary rewritten with a time of its own, as Thunderbird leaves it.
    const QByteArray summary = testutil::readFile(inbox + ".msf");
    QDeadlineTimer later(5000);
    const QDateTime before = QFileInfo(inbox + ".msf").lastModified();
    while (QFileInfo(inbox + ".msf").lastModified() == before && !later.hasExpired()) {
        QThread::msleep(20);
        ASSERT_TRUE(testutil::writeFile(inbox + ".msf", summary));
    }
    ASSERT_NE(QFileInfo(inbox + ".msf").lastModified(), before);

    updateOnce();
    const QStringList late = walktest::searchIndex(index, "wombat");
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(walktest::storedFieldOf(index, late[0], "Subject"), "Late arrival");
    EXPECT_EQ(walktest::searchIndex(index, "zeppelin").size(), 1) << "the folder's first message is still there";
    quitAgent();
    QDir(data).removeRecursively();
}

TEST_F(AgentMailStores, WhatTheMailReadersLeaveOutReachesTheAgentsJournal)
{
    // A mail export cut short, and a message store whose top folder fails.
    ASSERT_TRUE(replaceAtomically(dxlFixture("hostile/cut.dxl"), notes + "/mail/ann.dxl"));
    setSetting(QStringLiteral("OUTLOOK/mapi_library"), QStringLiteral(TRX_BINARY_DIR "/tests/libtrx_brokenstore.so"));
    makeIndexOver(tmp->path() + "/mail.dat", {vfs::VFSLoc(QStringLiteral("lotusNotes"), QString()),
                                              vfs::VFSLoc(QStringLiteral("outlook"), QString())});
    indexOnce();
    quitAgent();
    QFile f(journalPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << journalPath().toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("Lotus Notes: the database \"mail\\ann.nsf\" cannot be read and is left out"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("MAPIFolderDataList::Load  Throw unhandled exception in COM-method "
                              "IMAPIFolder::GetHierarchyTable"))
        << text.toStdString();
}

namespace {

// A mail export of about a megabyte: the store's memos, 47 long ones, and a short one in
// the inbox whose word and change time tell the rounds 1 and 20 apart. Each round from 2
// on adds a memo of no folder, changed after the last: the check makes its record, but
// nothing is announced or indexed for it.
QByteArray megabyteExport(const QByteArray &store, int round)
{
    const auto memo = [](const QByteArray &unid, const QByteArray &modified, const QByteArray &refs,
                         const QByteArray &body) {
        return "<document form='Memo'><noteinfo noteid='" + unid.right(4) + "' unid='" + unid +
               "' sequence='1'><created><datetime>20141001T090000,00Z</datetime></created><modified>"
               "<datetime>" + modified + "</datetime></modified></noteinfo>"
               "<item name='Subject'><text>Memo " + unid.right(4) + "</text></item>" + refs +
               "<item name='Body'><richtext><pardef id='1'/>" + body + "</richtext></item></document>\n";
    };
    const auto unid = [](int n) { return QByteArray::number(0x7A000000 + n, 16).toUpper().rightJustified(32, '0'); };
    const QByteArray inbox = "<item name='$FolderRefs'><textlist><text>($Inbox)</text></textlist></item>";
    const auto par = [](const QByteArray &text) {
        return "<par def='1'><run><font size='10pt'/>" + text + "</run></par>";
    };
    QByteArray docs;
    const char *changed = round == 0 ? "20141001T090000,00Z" : round < 20 ? "20300101T001100,00Z" : "20300101T020000,00Z";
    docs += memo(unid(0), changed, inbox, par(round == 0 ? "roundstart" : round < 20 ? "roundworda" : "roundwordz"));
    QByteArray body;
    for (int i = 0; i < 420; ++i)
        body += par("padding line " + QByteArray::number(i) + " of a long memo");
    for (int n = 1; n < 48; ++n)
        docs += memo(unid(n), "20141001T090000,00Z", inbox, body);
    for (int r = 2; r <= round; ++r)
        docs += memo(unid(100 + r), "20300101T01" + QByteArray::number(10 + r) + "00,00Z", QByteArray(),
                     par("unfiled"));
    QByteArray out = store;
    out.insert(out.indexOf("<document"), docs);
    return out;
}

qint64 peakKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

TEST_F(AgentMailStores, PeakMemoryAfterTwentyRewritesOfAMegabyteExportStaysWithinTwiceTheFirst)
{
    const QByteArray store = testutil::readFile(dxlFixture("store/mail/ann.dxl"));
    const QString mailFile = notes + "/mail/ann.dxl";
    const QString part = mailFile + ".part";
    const auto rewrite = [&](int round) {
        return testutil::writeFile(part, megabyteExport(store, round)) &&
               ::rename(QFile::encodeName(part).constData(), QFile::encodeName(mailFile).constData()) == 0;
    };
    ASSERT_TRUE(rewrite(0));
    ASSERT_GT(QFileInfo(mailFile).size(), 1000000);
    const QString index =
        makeIndexOver(tmp->path() + "/mail.dat", {vfs::VFSLoc(QStringLiteral("lotusNotes"), QString())});
    QProcessEnvironment env = programEnvironment();
    // Rewrites every second rather than every ten; freed memory is given back at once.
    env.insert("TROVAREX_TEST_HOOKS", "1");
    env.insert("TROVAREX_TEST_LOTUS_CHECK_MS", "500");
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":quarantine_size_mb=0");
    agent = start("trovarexagent", {"-no-update-index"}, env);
    auto pipe = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "start-indexing", "wait-state", "9",
                                        "240000"});
    ASSERT_EQ(finish(*pipe, 300000), 0) << lines(*pipe).join('\n').toStdString();
    ASSERT_EQ(walktest::searchIndex(index, "roundstart").size(), 1);

    // Rounds 1 and 20 are waited for until the index has their word; the ones between
    // come two check periods apart.
    qint64 first = -1;
    for (int round = 1; round <= 20; ++round) {
        ASSERT_TRUE(rewrite(round));
        if (round > 1 && round < 20) {
            QThread::msleep(1000);
            continue;
        }
        const QString word = round == 1 ? QStringLiteral("roundworda") : QStringLiteral("roundwordz");
        QDeadlineTimer deadline(120000);
        while (walktest::searchIndex(index, word).isEmpty() && !deadline.hasExpired())
            QThread::msleep(200);
        ASSERT_FALSE(walktest::searchIndex(index, word).isEmpty()) << "round " << round;
        if (round == 1)
            first = peakKiB(agent->processId());
    }
    const qint64 last = peakKiB(agent->processId());
    RecordProperty("peak_kib_after_first", int(first));
    RecordProperty("peak_kib_after_twenty", int(last));
    std::printf("peak memory of the agent: %lld KiB after the first rewrite, %lld KiB after the twentieth\n",
                first, last);
    ASSERT_GT(first, 0);
    EXPECT_LE(last, 2 * first);
    quitAgent();
}
