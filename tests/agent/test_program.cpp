// The real agent program, started as a user would: one instance per user, the started
// lock only once the control thread runs, indexing and finishing on the search program's
// requests (sent by trovarex-pipe), a restart after SIGKILL, and the crash path of a
// failure during start-up.
#include "agentkit.h"
#include "tests/common/testutil.h"
#include "tests/indexing/support/walkindex.h"
#include "core/settingsfiles.h"
#include "core/vfsloc.h"
#include "tests/indexing/support/workingindex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace agentkit;

namespace {

const char kExists[] = "Local\\mutname_AgentExists";
const char kStarted[] = "Local\\mutname_AgentStarted";

// A word of file i's own: prefix and four letters counting i.
QString fileWord(const char *prefix, int i)
{
    QString w = QLatin1String(prefix);
    for (int n = i, k = 0; k < 4; ++k, n /= 26)
        w += QChar('a' + n % 26);
    return w;
}

// The foreground states the pipe client printed, in order.
QList<int> statesOf(const QStringList &out)
{
    QList<int> states;
    for (const QString &line : out)
        if (line.startsWith("indexing-state "))
            states.append(line.section(' ', 1, 1).toInt());
    return states;
}

// The state numbers up to and including the first completed state, without repeats.
QList<int> runOf(const QList<int> &states)
{
    QList<int> run;
    for (int s : states) {
        if (run.isEmpty() || run.last() != s)
            run.append(s);
        if (s == 9)
            break;
    }
    return run;
}

class AgentProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The documents live at home (the agent leaves the temporary folder out of a
        // location around it).
        tmp.reset(new QTemporaryDir(QDir::homePath() + "/agent-XXXXXX"));
        ASSERT_TRUE(tmp->isValid());
        docs = tmp->path() + "/docs";
        ASSERT_TRUE(QDir().mkpath(docs));
    }
    void TearDown() override
    {
        for (auto &p : agents)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
    }
    // leakOptions: added to the leak checker's options of a sanitizer build.
    QProcess &startAgent(const QStringList &args = {"-no-update-index"}, const QString &leakOptions = QString())
    {
        // A finish request that meets a walk still running (the watcher's, after a change
        // the test made) asks whether to cancel it: the agent answers "Exit" itself.
        QProcessEnvironment env = programEnvironment();
        env.insert("TROVAREX_TEST_HOOKS", "1");
        env.insert("TROVAREX_TEST_ANSWER", "exit");
        if (!leakOptions.isEmpty())
            env.insert("LSAN_OPTIONS", env.value("LSAN_OPTIONS") + ":" + leakOptions);
        agents.push_back(start("trovarexagent", args, env));
        return *agents.back();
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString docs;
    std::vector<std::unique_ptr<QProcess>> agents;
};

} // namespace

TEST_F(AgentProgram, ASecondAgentEndsAtOnceAndTheStartedLockMeansTheControlThreadRuns)
{
    QProcess &first = startAgent();
    ASSERT_TRUE(waitLock(kExists, true, 30000));
    ASSERT_TRUE(waitLock(kStarted, true, 60000));
    // The control thread makes its tasks and its idle state before the lock: the very
    // first state request is answered with a state.
    auto ask = start("trovarex-pipe", {"get-state"});
    EXPECT_EQ(finish(*ask, 30000), 0);
    EXPECT_EQ(lines(*ask), QStringList{"get-state 1"});

    QElapsedTimer clock;
    clock.start();
    auto second = start("trovarexagent", {"-no-update-index"});
    EXPECT_EQ(finish(*second, 30000), 0);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(lines(*second), QStringList());
    EXPECT_EQ(first.state(), QProcess::Running);

    auto quit = start("trovarex-pipe", {"finish"});
    EXPECT_EQ(finish(*quit, 30000), 0);
    EXPECT_EQ(finish(first, 60000), 0) << lines(first).join('\n').toStdString();
    EXPECT_FALSE(lockHeld(kExists));
    EXPECT_FALSE(lockHeld(kStarted));
}

TEST_F(AgentProgram, IndexesOnTheSearchProgramsRequestAndFinishesWithZero)
{
    ASSERT_TRUE(testutil::writeFile(docs + "/notes.txt", "quillwort and bramblefinch"));
    ASSERT_TRUE(testutil::writeFile(docs + "/sub/deeper.txt", "hornwrack"));
    ASSERT_TRUE(testutil::writeFile(docs + "/harvest.pdf",
                                    testutil::readFile(testutil::fixture("pdf/lo_pages.pdf"))));
    ASSERT_TRUE(
        testutil::writeFile(docs + "/letter.rtf", testutil::readFile(testutil::fixture("rtf/lo_cyr.rtf"))));
    const QString index = makeWorkingIndex(tmp->path() + "/fixture.dat", {docs});

    QProcess &agent = startAgent();
    auto pipe = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "get-state", "start-indexing",
                                        "wait-state", "9", "120000", "finish", "sleep", "2000"});
    EXPECT_EQ(finish(*pipe, 240000), 0);
    const int code = finish(agent, 60000);
    const QStringList out = lines(*pipe);
    EXPECT_EQ(code, 0) << lines(agent).join('\n').toStdString();

    // The state request first; then, from the start request on, a run that reaches
    // its completion through running states only, and the agent's closing state last.
    const int asked = out.indexOf("get-state 1");
    ASSERT_GE(asked, 0) << out.join('\n').toStdString();
    const QList<int> after = statesOf(out.mid(asked));
    const QList<int> run = runOf(after);
    ASSERT_GE(run.size(), 2) << out.join('\n').toStdString();
    EXPECT_TRUE(run.first() == 2 || run.first() == 3) << out.join('\n').toStdString();
    EXPECT_TRUE(run.contains(3));
    EXPECT_EQ(run.last(), 9);
    for (int s : run.mid(0, run.size() - 1))
        EXPECT_TRUE(s == 2 || s == 3 || s == 5 || s == 7) << s;
    EXPECT_EQ(after.last(), 16) << out.join('\n').toStdString();

    for (const char *word : {"quillwort", "bramblefinch", "hornwrack", "marmalade", "zephyr"})
        EXPECT_EQ(walktest::searchIndex(index, QString::fromLatin1(word)).size(), 1) << word;
}

TEST_F(AgentProgram, StartedAtLogOnItUpdatesOnceTheSystemHasRunTheWaitingTime)
{
    ASSERT_TRUE(testutil::writeFile(docs + "/log-on.txt", "marshwren"));
    const QString index = makeWorkingIndex(tmp->path() + "/fixture.dat", {docs});
    // The system has run longer than one minute: the update starts at once.
    QFile uptime("/proc/uptime");
    ASSERT_TRUE(uptime.open(QIODevice::ReadOnly));
    if (uptime.readAll().split(' ').value(0).toDouble() < 90)
        GTEST_SKIP() << "the system has run less than a minute and a half";

    auto pipe = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "wait-state", "9", "120000",
                                        "finish", "sleep", "2000"});
    QProcess &agent = startAgent({"-autostart-mode", "-wait", "1"});
    EXPECT_EQ(finish(*pipe, 240000), 0) << lines(*pipe).join('\n').toStdString();
    EXPECT_EQ(finish(agent, 60000), 0);
    EXPECT_EQ(walktest::searchIndex(index, "marshwren").size(), 1);
}

// The agent alone (the search program gone after the start-up update) keeps its indexes
// fresh: a new file, a changed file and a file in a new sub-folder are each found. Both at
// home and inside the temporary folder, which the agent leaves out only around a location,
// never for a folder the user chose inside it.
TEST_F(AgentProgram, ChangesAreIndexedWhileOnlyTheAgentRuns)
{
    const QString places[] = {docs, QDir::tempPath() + "/watched-docs"};
    int round = 0;
    for (const QString &folder : places) {
        SCOPED_TRACE(folder.toStdString());
        ++round;
        ASSERT_TRUE(testutil::writeFile(folder + "/seed.txt", "seedling"));
        ASSERT_TRUE(testutil::writeFile(folder + "/changing.txt", "formerword"));
        const QString index = makeWorkingIndex(tmp->path() + QStringLiteral("/watched%1.dat").arg(round), {folder});

        // A stand-in for the search program until the start-up update has ended.
        auto listener = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "wait-state", "9", "120000"});
        QProcess &agent = startAgent({});
        ASSERT_EQ(finish(*listener, 180000), 0) << lines(*listener).join('\n').toStdString();
        ASSERT_EQ(walktest::searchIndex(index, "seedling").size(), 1);

        ASSERT_TRUE(testutil::writeFile(folder + "/fresh.txt", "newcomerword"));
        ASSERT_TRUE(testutil::writeFile(folder + "/changing.txt", "replacementword and more"));
        ASSERT_TRUE(testutil::writeFile(folder + "/made/later/deep.txt", "burrowword"));
        for (const char *word : {"newcomerword", "replacementword", "burrowword"})
            EXPECT_TRUE(testutil::waitUntil(
                [&] { return walktest::searchIndex(index, QString::fromLatin1(word)).size() == 1; }, 60000))
                << word;
        EXPECT_TRUE(walktest::searchIndex(index, "formerword").isEmpty());

        auto quit = start("trovarex-pipe", {"finish"});
        EXPECT_EQ(finish(*quit, 30000), 0);
        EXPECT_EQ(finish(agent, 60000), 0) << lines(agent).join('\n').toStdString();
    }
}

// An archive saved again whose member keeps its length and its time (zip keeps two
// seconds): only the member's check value tells the new text from the old, which must
// not stay in the index in its place.
TEST_F(AgentProgram, AnArchiveSavedAgainWithAMemberOfTheSameTimeAndSizeIsIndexedByItsNewText)
{
    const QString zip = docs + "/ledger.zip";
    ASSERT_TRUE(testutil::writeFile(zip, testutil::readFile(testutil::fixture("archive/revision1.zip"))));
    const QString index = makeWorkingIndex(tmp->path() + "/ledger.dat", {docs});
    auto listener = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "wait-state", "9", "120000"});
    QProcess &agent = startAgent({});
    ASSERT_EQ(finish(*listener, 180000), 0) << lines(*listener).join('\n').toStdString();
    ASSERT_EQ(walktest::searchIndex(index, "walrusword").size(), 1);

    // Written elsewhere and renamed over it, as archivers save.
    const QString part = tmp->path() + "/ledger.zip.part";
    ASSERT_TRUE(testutil::writeFile(part, testutil::readFile(testutil::fixture("archive/revision2.zip"))));
    ASSERT_EQ(::rename(QFile::encodeName(part).constData(), QFile::encodeName(zip).constData()), 0);
    EXPECT_TRUE(testutil::waitUntil([&] { return walktest::searchIndex(index, "badgerword").size() == 1; }, 60000));
    EXPECT_TRUE(walktest::searchIndex(index, "walrusword").isEmpty());
    auto quit = start("trovarex-pipe", {"finish"});
    EXPECT_EQ(finish(*quit, 30000), 0);
    EXPECT_EQ(finish(agent, 60000), 0) << lines(agent).join('\n').toStdString();
}

// Linux names are bytes: a name holding a byte that is no UTF-8 (Latin-1 "é"), found by
// the first walk and through the folder watch, keeps its bytes in the stored location, so
// the hit opens the very file. Both in a folder of its own and in the personal documents.
TEST_F(AgentProgram, NamesThatAreNoUtf8AreIndexedAndOpenedByTheirOwnBytes)
{
    QString documents;
    ASSERT_TRUE(personalPath(documents, false));
    ASSERT_TRUE(QDir().mkpath(documents));
    const struct
    {
        QString folder;
        vfs::VFSLoc location;
    } places[] = {{docs, walktest::fileLocation(docs)}, {documents, vfs::VFSLoc(QStringLiteral("wa"), QString())}};
    int round = 0;
    for (const auto &place : places) {
        SCOPED_TRACE(place.location.toEscapedText().toStdString());
        ++round;
        const QByteArray folder = QFile::encodeName(place.folder);
        const QByteArray walked = folder + "/r\xE9sum\xE9.txt";
        const QByteArray watched = folder + "/caf\xE9-later.txt";
        const QString walkedWord = QStringLiteral("curriculumword%1").arg(round);
        const QString watchedWord = QStringLiteral("espressoword%1").arg(round);
        ASSERT_TRUE(testutil::writeFileAt(walked, walkedWord.toLatin1()));
        const QString index = indexDirFromDataFile(
            walktest::makeWorkingIndexOver(tmp->path() + QStringLiteral("/latin%1.dat").arg(round), {place.location})
                .path);

        auto listener = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "wait-state", "9", "120000"});
        QProcess &agent = startAgent({});
        ASSERT_EQ(finish(*listener, 180000), 0) << lines(*listener).join('\n').toStdString();
        ASSERT_TRUE(testutil::writeFileAt(watched, watchedWord.toLatin1()));

        const struct
        {
            QString word;
            QByteArray path;
        } cases[] = {{walkedWord, walked}, {watchedWord, watched}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.word.toStdString());
            EXPECT_TRUE(testutil::waitUntil([&] { return walktest::searchIndex(index, c.word).size() == 1; }, 60000));
            const QString loc = walktest::searchIndex(index, c.word).value(0);
            vfs::VFSLoc location;
            location.setText(loc);
            EXPECT_EQ(location.toFilePath(), c.path) << loc.toStdString();
        }

        auto quit = start("trovarex-pipe", {"finish"});
        EXPECT_EQ(finish(*quit, 30000), 0);
        EXPECT_EQ(finish(agent, 60000), 0) << lines(agent).join('\n').toStdString();
        // QTemporaryDir removes by decoded names, which miss these.
        for (const auto &c : cases)
            ::unlink(c.path.constData());
    }
}

TEST_F(AgentProgram, AnAgentKilledWhileIndexingLeavesNothingThatBlocksTheNextRun)
{
    const int files = 1500;
    auto word = [](int i) { return fileWord("kq", i); };
    // Enough text that the run is still going when the agent is killed.
    QByteArray filler;
    for (int w = 0; w < 3000; ++w)
        filler += " w" + QByteArray::number(w);
    for (int i = 0; i < files; ++i)
        ASSERT_TRUE(testutil::writeFile(docs + QStringLiteral("/d%1/f%2.txt").arg(i / 100).arg(i),
                                        word(i).toUtf8() + " common" + filler));
    const QString index = makeWorkingIndex(tmp->path() + "/fixture.dat", {docs});

    QProcess &victim = startAgent();
    auto pipe = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "start-indexing", "wait-state",
                                        "3", "60000", "sleep", "300"});
    EXPECT_EQ(finish(*pipe, 120000), 0);
    const QStringList before = lines(*pipe);
    ::kill(pid_t(victim.processId()), SIGKILL);
    victim.waitForFinished(30000);
    EXPECT_EQ(victim.exitStatus(), QProcess::CrashExit);
    // Killed mid-run: the run had not completed.
    EXPECT_FALSE(statesOf(before).contains(9)) << before.join('\n').toStdString();

    QProcess &next = startAgent();
    auto again = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "start-indexing", "wait-state",
                                         "9", "240000", "finish", "sleep", "2000"});
    EXPECT_EQ(finish(*again, 300000), 0) << lines(*again).join('\n').toStdString();
    EXPECT_EQ(finish(next, 60000), 0) << lines(next).join('\n').toStdString();

    int missing = 0;
    for (int i = 0; i < files; i += 37)
        missing += walktest::searchIndex(index, word(i)).size() == 1 ? 0 : 1;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(walktest::searchIndex(index, "common").size(), files);
}

// A termination request (the session ending, a service manager) ends the agent as its
// Exit does: at once, with exit code 0, its writer closed (no lock left in the index)
// and what it had indexed searchable; amid a run and while idle alike.
TEST_F(AgentProgram, ATermSignalEndsTheAgentWithItsWorkCommitted)
{
    QByteArray filler;
    for (int w = 0; w < 3000; ++w)
        filler += " w" + QByteArray::number(w);
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(testutil::writeFile(docs + QStringLiteral("/d%1/f%2.txt").arg(i / 100).arg(i),
                                        "termword" + filler));
    const struct
    {
        const char *moment;
        QStringList steps;
    } cases[] = {
        {"amid a run", {"wait-state", "3", "60000", "sleep", "300"}},
        {"idle", {"wait-state", "9", "240000"}},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.moment);
        const QString index = makeWorkingIndex(tmp->path() + QStringLiteral("/term%1.dat").arg(++round), {docs});
        QProcess &agent = startAgent();
        auto pipe = start("trovarex-pipe", QStringList{"--listen", "wait-agent", "60000", "start-indexing"} + c.steps);
        ASSERT_EQ(finish(*pipe, 300000), 0) << lines(*pipe).join('\n').toStdString();
        ASSERT_EQ(agent.state(), QProcess::Running);
        ::kill(pid_t(agent.processId()), SIGTERM);
        EXPECT_EQ(finish(agent, 30000), 0) << lines(agent).join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(index + "/write.lock"));
        EXPECT_FALSE(lockHeld(kExists));
        EXPECT_FALSE(walktest::searchIndex(index, "termword").isEmpty());
    }
}

// The index writes fail amid a run (here the file-size limit, as a full disk or a quota
// would): the documents the writer held are lost, so the run must not end completed. It
// ends aborted, the journal's result says so too, and once writing works again the next
// update of the same agent brings every document in.
TEST_F(AgentProgram, ARunWhoseIndexWritesFailEndsAbortedAndTheNextUpdateBringsEveryDocument)
{
    const int files = 200;
    auto word = [](int i) { return fileWord("fz", i); };
    // Words of each file's own: the first segment's files pass the limit below.
    for (int i = 0; i < files; ++i) {
        QByteArray text = word(i).toUtf8() + " common";
        for (int k = 0; k < 1000; ++k)
            text += " t" + QByteArray::number(i) + "x" + QByteArray::number(k);
        ASSERT_TRUE(testutil::writeFile(docs + QStringLiteral("/d%1/f%2.txt").arg(i / 50).arg(i), text));
    }
    const QString index = makeWorkingIndex(tmp->path() + "/fixture.dat", {docs});

    // An ignored signal is inherited: the agent's writes past the limit fail instead of
    // ending it. CLucene leaks a little of its own on a failed flush, in frames without
    // names that no suppression can single out: the leak checker reports it at the
    // agent's end without failing that end.
    struct sigaction ignore{};
    struct sigaction previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    QProcess &agent = startAgent({"-no-update-index"}, "exitcode=0");
    ::sigaction(SIGXFSZ, &previous, nullptr);
    const pid_t pid = pid_t(agent.processId());
    ASSERT_GT(pid, 0);
    rlimit old{};
    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, nullptr, &old), 0);
    rlimit low = old;
    low.rlim_cur = 256 * 1024;
    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &low, nullptr), 0);

    auto failing = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "start-indexing", "wait-state", "8",
                                           "120000"});
    EXPECT_EQ(finish(*failing, 180000), 0) << lines(*failing).join('\n').toStdString();
    const QStringList out = lines(*failing);
    const QList<int> states = statesOf(out);
    EXPECT_TRUE(states.contains(8)) << out.join('\n').toStdString();
    EXPECT_FALSE(states.contains(9)) << out.join('\n').toStdString();
    // Not a full disk: the plain abort, without the free-space text.
    for (const QString &line : out)
        if (line.startsWith("indexing-state 8"))
            EXPECT_FALSE(line.contains("free space")) << line.toStdString();

    // The journal's result of the run.
    const QString journal = dataDirPath() + "/Indexing journal.log";
    EXPECT_TRUE(testutil::waitUntil([&] { return testutil::readFile(journal).contains("Object processed:"); }, 30000));
    EXPECT_FALSE(testutil::readFile(journal).contains("Indexing completed"));
    EXPECT_LT(walktest::searchIndex(index, "common").size(), files);

    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &old, nullptr), 0);
    auto again = start("trovarex-pipe", {"--listen", "wait-agent", "60000", "start-indexing", "wait-state", "9",
                                         "240000"});
    EXPECT_EQ(finish(*again, 300000), 0) << lines(*again).join('\n').toStdString();
    EXPECT_TRUE(testutil::waitUntil([&] { return testutil::readFile(journal).contains("Indexing completed"); }, 30000));
    auto quit = start("trovarex-pipe", {"finish"});
    EXPECT_EQ(finish(*quit, 30000), 0);
    EXPECT_EQ(finish(agent, 60000), 0) << lines(agent).join('\n').toStdString();

    EXPECT_EQ(walktest::searchIndex(index, "common").size(), files);
    int missing = 0;
    for (int i = 0; i < files; i += 13)
        missing += walktest::searchIndex(index, word(i)).size() == 1 ? 0 : 1;
    EXPECT_EQ(missing, 0);
}

namespace {

// A copy of the agent (a hard link where it can) beside a stand-in crash sender that
// writes its arguments to a file.
class LinkedAgent
{
public:
    LinkedAgent() : dir(QStringLiteral(TRX_BINARY_DIR "/tests/agentcrash-XXXXXX"))
    {
        agent = dir.path() + "/trovarexagent";
        const QString built = testutil::binDir() + "/trovarexagent";
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(agent).constData()) != 0)
            QFile::copy(built, agent);
        marker = dir.path() + "/sender-args";
        testutil::writeFile(dir.path() + "/faultmail",
                            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(marker) +
                                ".tmp\"\n"
                                "mv \"" +
                                QFile::encodeName(marker) + ".tmp\" \"" + QFile::encodeName(marker) + "\"\n");
        QFile::setPermissions(dir.path() + "/faultmail",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir dir;
    QString agent;
    QString marker;
};

// A program script that creates the file marker when started.
void writeMarkerProgram(const QString &path, const QString &marker)
{
    testutil::writeFile(path, "#!/bin/sh\ntouch \"" + QFile::encodeName(marker) + "\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString crashFolder()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + "/trovarex/crash";
}

void expectCrashPath(const char *where, const char *text)
{
    LinkedAgent kit;
    ASSERT_TRUE(QFileInfo(kit.agent).isExecutable());
    QDir(crashFolder()).removeRecursively();
    QProcessEnvironment env = programEnvironment();
    env.insert("TROVAREX_TEST_HOOKS", "1");
    env.insert("TROVAREX_TEST_FAIL", where);
    auto agent = start(kit.agent, {"-no-update-index"}, env);
    const int code = finish(*agent, 60000);
    const QString out = lines(*agent).join('\n');
    // main's -1, as the process's exit status.
    EXPECT_EQ(code, 255) << out.toStdString();

    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(kit.marker) && clock.elapsed() < 20000)
        QThread::msleep(20);
    const QStringList sent =
        QString::fromUtf8(testutil::readFile(kit.marker)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(sent.size(), 2) << out.toStdString();
    EXPECT_TRUE(sent.at(0).endsWith(".dmp"));
    EXPECT_TRUE(sent.at(1).endsWith(".err"));
    EXPECT_FALSE(sent.at(0).contains('/'));
    const QString err = QString::fromUtf8(testutil::readFile(crashFolder() + "/" + sent.at(1)));
    EXPECT_TRUE(err.startsWith(QLatin1String(text))) << err.toStdString();
    EXPECT_TRUE(err.contains("Thread exception filter, SEH codes: 0xE06D7363")) << err.toStdString();
    EXPECT_TRUE(QFile::exists(crashFolder() + "/" + sent.at(0)));
    EXPECT_FALSE(lockHeld(kExists));
}

} // namespace

TEST(AgentCrashPath, AFailureWhileBuildingTheApplicationTakesTheCrashPath)
{
    expectCrashPath("application", "Test failure while building the application object");
}

TEST(AgentCrashPath, AnExceptionInsideTheEventLoopTakesTheCrashPath)
{
    expectCrashPath("event", "Test failure inside the event loop");
}

TEST(AgentCompanion, TheCompanionStartsOnlyFromBesideTheAgent)
{
    // One on the search path is never taken: the built agent has none beside it.
    QTemporaryDir elsewhere;
    writeMarkerProgram(elsewhere.path() + "/tembrix", elsewhere.path() + "/started");
    ASSERT_FALSE(QFile::exists(testutil::binDir() + "/tembrix"));
    QProcessEnvironment env = programEnvironment();
    env.insert("PATH", elsewhere.path() + ":" + env.value("PATH"));
    auto plain = start("trovarexagent", {"-no-update-index"}, env);
    ASSERT_TRUE(waitLock(kStarted, true, 60000));
    auto quit = start("trovarex-pipe", {"finish"});
    EXPECT_EQ(finish(*quit, 30000), 0);
    EXPECT_EQ(finish(*plain, 60000), 0);
    EXPECT_FALSE(QFile::exists(elsewhere.path() + "/started"));

    LinkedAgent kit;
    writeMarkerProgram(kit.dir.path() + "/tembrix", kit.dir.path() + "/started");
    auto beside = start(kit.agent, {"-no-update-index"});
    ASSERT_TRUE(waitLock(kStarted, true, 60000));
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(kit.dir.path() + "/started") && clock.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(kit.dir.path() + "/started"));
    auto again = start("trovarex-pipe", {"finish"});
    EXPECT_EQ(finish(*again, 30000), 0);
    EXPECT_EQ(finish(*beside, 60000), 0);
}
