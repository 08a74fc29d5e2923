// End to end: the search program's window with the real agent. A working index over a
// folder of fixture files, indexing started from the home panel's update action, the
// agent's states followed on the status bar until "Indexing completed", then a word of
// a fixture file found through the engine.
#include "../modalanswer.h"

#include "gui/qkxhomemainwindow.h"
#include "gui/qkxhomemainwindowskinnedpart.h"
#include "gui/screenshothook.h"
#include "gui/statusbarmanager.h"
#include "gui/updateindicesdialog.h"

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

#include <QDeadlineTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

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
