// End to end: the search program's window with the real agent. A working index over a
// folder of fixture files, indexing started from the home panel's update action, the
// agent's states followed on the status bar until "Indexing completed", then a word of
// a fixture file found through the engine. Also: the window after the agent was killed
// in a run.
#include "../modalanswer.h"

#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/indexdialogs/updateindicesdialog.h"
#include "gui/shell/qkxhomemainwindow.h"
#include "gui/shell/screenshothook.h"

#include "core/namedhandle.h"
#include "core/settingsfiles.h"
#include "indexing/indexdata.h"
#include "indexing/indexpool.h"
#include "ipc/endpoints.h"
#include "ipc/startagent.h"
#include "platform/namedmutex.h"
#include "search/corecomponents.h"
#include "search/searchengine.h"
#include "tests/common/testutil.h"
#include "tests/indexing/support/workingindex.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>

#include <sys/types.h>

TEST(IndexingEndToEnd, StartedFromThePanelCompletesOnTheStatusBarAndFindsAFixtureWord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString docs = dir.filePath("docs");
    ASSERT_TRUE(testutil::writeFile(docs + "/notes.txt", "quillwort and bramblefinch"));
    ASSERT_TRUE(
        testutil::writeFile(docs + "/letter.rtf", testutil::readFile(testutil::fixture("rtf/lo_cyr.rtf"))));
    ASSERT_TRUE(testutil::writeFile(docs + "/harvest.pdf",
                                    testutil::readFile(testutil::fixture("pdf/lo_pages.pdf"))));
    {
        SettingsPtr user = userSettings();
        user->clear();
        user->setValue("SETTINGS/agentautostartup", false);
        user->sync();
    }
    walktest::makeWorkingIndex(dir.filePath("fixture.dat"), {docs});

    // What the search program's start does: read-only modules, its receiver, its
    // started mutex (the agent reports only to a started search program).
    IndexData::setReadOnlyModules(true);
    IndexPool::instance()->reload();
    snd::ReceiverZorvel::instanceRef();
    NamedHandle started;
    ASSERT_NE(started.createMutex(nullptr, false, snd::kZorvelStartedMutex), nullptr);

    auto components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dataDirPath());
    auto window = std::make_unique<QKXHomeMainWindow>(components.get());
    window->show();
    QKXHomeMainWindowSkinnedPart *panel = window->homePanel();
    ASSERT_NE(panel, nullptr);

    // The real agent from the build; the panel then finds it running.
    ASSERT_TRUE(snd::startAgentFrom(testutil::binDir(), true));

    ModalAnswer answer([](QDialog *d) {
        if (auto *update = qobject_cast<UpdateIndicesDialog *>(d))
            update->findChild<QPushButton *>("btUpdate")->click();
        else
            d->reject();
    });
    panel->updateIndex_triggered(false);
    EXPECT_EQ(answer.others, 1);
    EXPECT_TRUE(answer.boxes.isEmpty()) << answer.boxes.join('\n').toStdString();

    const bool completed = testutil::waitUntil(
        [&] { return panel->statusBar()->text().contains(QLatin1String("Indexing completed")); }, 240000);
    EXPECT_TRUE(completed) << panel->statusBar()->text().toStdString();
    // With TROVAREX_SCREENSHOT_DIR set, a picture of the window at this moment.
    screenshot::grab(window.get(), QStringLiteral("indexing-completed"));

    if (completed) {
        QKXSearchEngine *engine = window->searchEngine();
        ASSERT_NE(engine, nullptr);
        for (const char *word : {"quillwort", "marmalade"}) {
            QSignalSpy done(engine, &QKXSearchEngine::signal_searchdone);
            engine->startSearch(false, false, {}, QString::fromLatin1(word), false, false, 0.5, false);
            ASSERT_TRUE(testutil::waitUntil([&] { return !done.isEmpty(); }, 60000)) << word;
            EXPECT_FALSE(done.first().at(0).toBool())
                << word << ": " << done.first().at(1).toString().toStdString();
            QStringList found;
            for (const QKXSearchEngineResult &r : engine->results(false))
                found << QString::fromUtf8(r.location().toFilePath());
            EXPECT_EQ(found.size(), 1) << word << ": " << found.join(", ").toStdString();
            EXPECT_TRUE(!found.isEmpty() && found.first().startsWith(docs + "/")) << word;
        }
    }

    // The agent ends when told; nothing is left holding its locks.
    snd::SenderAgent::instanceRef()->finishApp();
    snd::SenderAgent::releaseRef();
    EXPECT_TRUE(testutil::waitUntil([] { return !plat::NamedMutex::exists("Local\\mutname_AgentExists"); }, 60000));
    window.reset();
    components.reset();
    started.close();
    snd::ReceiverZorvel::releaseRef();
}

namespace {

// What the search program's start does around its window: read-only modules, its
// receiver, its started mutex (the agent reports only to a started search program).
class WindowWithAgent
{
public:
    WindowWithAgent()
    {
        IndexData::setReadOnlyModules(true);
        IndexPool::instance()->reload();
        snd::ReceiverZorvel::instanceRef();
        m_started.createMutex(nullptr, false, snd::kZorvelStartedMutex);
        m_components = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), dataDirPath());
        window = std::make_unique<QKXHomeMainWindow>(m_components.get());
        window->show();
        panel = window->homePanel();
    }
    ~WindowWithAgent()
    {
        // The agent ends when told; nothing is left holding its locks.
        if (snd::isAgentRunning()) {
            snd::SenderAgent::instanceRef()->finishApp();
            snd::SenderAgent::releaseRef();
            EXPECT_TRUE(testutil::waitUntil([] { return !snd::isAgentRunning(); }, 60000));
        }
        window.reset();
        m_components.reset();
        m_started.close();
        snd::ReceiverZorvel::releaseRef();
    }
    QString status() const { return panel ? panel->statusBar()->text() : QString(); }

    // The file paths the engine finds for a query.
    QStringList search(const QString &text) const
    {
        QStringList found;
        QKXSearchEngine *engine = window->searchEngine();
        if (!engine)
            return found;
        QSignalSpy done(engine, &QKXSearchEngine::signal_searchdone);
        engine->startSearch(false, false, {}, text, false, false, 0.5, false);
        if (!testutil::waitUntil([&] { return !done.isEmpty(); }, 60000))
            return {QStringLiteral("(no answer)")};
        for (const QKXSearchEngineResult &r : engine->results(false))
            found << QFile::decodeName(r.location().toFilePath());
        return found;
    }

    std::unique_ptr<QKXHomeMainWindow> window;
    QKXHomeMainWindowSkinnedPart *panel = nullptr;

private:
    NamedHandle m_started;
    std::unique_ptr<CoreComponents> m_components;
};

// The agent process of this test: its program from the build, its runtime folder ours.
pid_t agentPid()
{
    const QByteArray runtime = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    const QString program = QDir(testutil::binDir()).filePath(QStringLiteral("trovarexagent"));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (QFileInfo(exe).canonicalFilePath() != QFileInfo(program).canonicalFilePath())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(runtime))
            return pid;
    }
    return 0;
}

// Counts the runs the agent reports completed.
class CompletedRuns
{
public:
    CompletedRuns()
    {
        snd::ReceiverZorvel *receiver = snd::ReceiverZorvel::instanceRef();
        QObject::connect(receiver, &snd::ReceiverZorvel::indexingState, &m_context,
                         [this](cmnt::IndexId, IndexState state, QString) {
                             if (state == IndexState::Completed)
                                 ++count;
                         });
        snd::ReceiverZorvel::releaseRef();
    }
    int count = 0;

private:
    QObject m_context;
};

} // namespace

// Killed amid a run, the agent never says its last state: the window takes the closed
// channel for it, shows the idle state and, with "Agent auto start up" on, starts a new
// agent that completes the run.
TEST(IndexingEndToEnd, AnAgentKilledInARunLeavesTheWindowIdleAndANewOneCompletesTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString docs = dir.filePath("docs");
    // Enough files that the run is still going when the kill comes.
    for (int i = 0; i < 1500; ++i) {
        QByteArray text = "bulk file " + QByteArray::number(i) + " holds";
        for (int w = 0; w < 200; ++w)
            text += " word" + QByteArray::number((i * 7 + w) % 5000);
        ASSERT_TRUE(testutil::writeFile(docs + QStringLiteral("/f%1.txt").arg(i), text));
    }
    ASSERT_TRUE(testutil::writeFile(docs + "/notes.txt", "quillwort and bramblefinch"));
    {
        SettingsPtr user = userSettings();
        user->clear();
        user->setValue("SETTINGS/agentautostartup", true);
        user->sync();
    }
    walktest::makeWorkingIndex(dir.filePath("fixture.dat"), {docs});
    QKXHomeMainWindow::setAgentFolder(testutil::binDir());

    // The window's start-up starts the agent and asks for the run, as auto start is on.
    // A second request from here would make the agent end that run and begin another,
    // and a kill between the two would find no run going on.
    WindowWithAgent w;
    ASSERT_NE(w.panel, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return w.status().contains(QLatin1String("Now indexing")); }, 60000))
        << w.status().toStdString();
    const pid_t first = agentPid();
    ASSERT_GT(first, 0);
    // The window may start the new agent from the very slot that shows the idle state,
    // so the status is watched by a timer that also runs while that start waits.
    QElapsedTimer sinceKill;
    qint64 idleAfterMs = -1;
    bool updateEnabledWhenIdle = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (idleAfterMs < 0 && !w.status().contains(QLatin1String("Now indexing"))) {
            idleAfterMs = sinceKill.elapsed();
            // The idle set of the index menu: everything but "Stop indexing".
            const QList<QAction *> actions = w.window->indexActions();
            updateEnabledWhenIdle = !actions.at(3)->isEnabled() && actions.at(4)->isEnabled();
        }
    });
    watch.start(20);
    CompletedRuns runs;
    sinceKill.start();
    ASSERT_EQ(::kill(first, SIGKILL), 0);

    EXPECT_TRUE(testutil::waitUntil([&] { return idleAfterMs >= 0; }, 60000));
    EXPECT_LT(idleAfterMs, 10000);
    EXPECT_TRUE(updateEnabledWhenIdle);
    // A new agent runs the update to its end.
    EXPECT_TRUE(testutil::waitUntil(
        [&] {
            const pid_t now = agentPid();
            return now > 0 && now != first && runs.count > 0;
        },
        240000))
        << w.status().toStdString();
    EXPECT_EQ(w.search(QStringLiteral("quillwort")), QStringList{docs + "/notes.txt"});
    QKXHomeMainWindow::setAgentFolder(QString());
}
