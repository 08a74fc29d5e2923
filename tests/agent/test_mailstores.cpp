// The real agent over mail stores: a Notes data folder whose mail export is rewritten
// while it runs, and the error journal that takes what the mail readers leave out.
#include "agentkit.h"
#include "core/filefiltermask.h"
#include "core/settingsfiles.h"
#include "indexing/indexdata.h"
#include "tests/common/testutil.h"
#include "tests/indexing/support/walkindex.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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
    IndexDataStorage entry;
    entry.path = settingsPath;
    entry.active = true;
    IndexDataBase data(entry);
    FileFilterMask all(FileFilterMask::Custom);
    all.setIncludeMasks({QStringLiteral("*")});
    FileFilterMask::saveAll(data.settings(), {all}, all.id());
    data.setName(QStringLiteral("mail"));
    data.setLocations(locations);
    data.save(locations);
    entry.id = data.id();
    cmnt::saveWorkingIndices({entry});
    userSettings()->sync();
    return indexDirFromDataFile(settingsPath);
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
    QDeadlineTimer deadline(120000);
    while (!found() && !deadline.hasExpired())
        QThread::msleep(250);
    EXPECT_TRUE(found()) << "new words: " << walktest::searchIndex(index, "pelican").size() << " "
                         << walktest::searchIndex(index, "meerkat").size();
    const QStringList edited = walktest::searchIndex(index, "pelican");
    ASSERT_EQ(edited.size(), 1);
    EXPECT_FALSE(walktest::searchIndex(index, "platypus").contains(edited[0]))
        << "the old body word no longer finds the edited memo";
    quitAgent();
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
