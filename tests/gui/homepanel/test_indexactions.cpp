// The home panel's index actions against a real pipe receiver in the agent's place:
// clearing (with and without the agent, and with an agent that takes nothing), stopping
// and updating, and the folder tree they keep in line with the working indexes.
#include "tests/gui/fakebrowseplugin.h"
#include "tests/gui/modalanswer.h"

#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/indexdialogs/indexingparams.h"
#include "gui/indexdialogs/kxindexwizard.h"
#include "gui/indexdialogs/kxyesnowindow.h"
#include "gui/indexdialogs/updateindicesdialog.h"
#include "gui/results/contentpages.h"
#include "gui/shell/qkxhomemainwindow.h"

#include "core/namedhandle.h"
#include "core/settingsfiles.h"
#include "indexing/indexpool.h"
#include "ipc/endpoints.h"
#include "search/corecomponents.h"
#include "search/directsearchtask.h"
#include "search/searchengine.h"
#include "tests/common/testutil.h"
#include "tests/gui/guifixtures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), path);
    return loc;
}

QString idText(const cmnt::IndexId &id)
{
    return id.toString();
}

// The agent's end of the pipe: every command it receives, as one line.
class AgentEnd
{
public:
    AgentEnd() : m_receiver(snd::ReceiverAgent::instanceRef())
    {
        using R = snd::ReceiverAgent;
        auto ids = [](const cmnt::IndexIdList &list) {
            QStringList out;
            for (const cmnt::IndexId &id : list)
                out << idText(id);
            return out.join(',');
        };
        QObject::connect(m_receiver, &R::startIndexing, m_receiver,
                         [=](cmnt::IndexIdList l) { lines << "startIndexing " + ids(l); });
        QObject::connect(m_receiver, &R::stopIndexing, m_receiver,
                         [=](cmnt::IndexIdList l) { lines << "stopIndexing " + ids(l); });
        QObject::connect(m_receiver, &R::releaseIndex, m_receiver,
                         [=](cmnt::IndexIdList l) { lines << "releaseIndex " + ids(l); });
        QObject::connect(m_receiver, &R::indexCleared, m_receiver,
                         [=](cmnt::IndexIdList l) { lines << "indexCleared " + ids(l); });
        QObject::connect(m_receiver, &R::changeIndex, m_receiver,
                         [=](cmnt::IndexIdList l) { lines << "changeIndex " + ids(l); });
    }
    ~AgentEnd()
    {
        m_started.close();
        m_exists.close();
        snd::ReceiverAgent::releaseRef();
    }
    // The agent says it runs.
    void announce()
    {
        m_exists.createMutex(nullptr, false, "Local\\mutname_AgentExists");
        m_started.createMutex(nullptr, false, snd::kAgentStartedMutex);
    }
    // Waits until n lines came.
    bool waitFor(int n)
    {
        QDeadlineTimer deadline(30000);
        while (lines.size() < n && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return lines.size() >= n;
    }
    // Lets late messages arrive.
    void settle()
    {
        QDeadlineTimer deadline(300);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QStringList lines;

private:
    snd::ReceiverAgent *m_receiver;
    NamedHandle m_exists;
    NamedHandle m_started;
};

class IndexActions : public HomePanelFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HomePanelFixture::SetUp());
        components_ = std::make_unique<CoreComponents>(CoreComponents::FullMode, QByteArray(), tmp_.path());
        engine_ = std::make_unique<QKXSearchEngine>(components_.get());

        IndexPool *pool = IndexPool::instance();
        docs_ = pool->createIndex(tmp_.filePath("docs.dat"), "Docs", QString())->id();
        mail_ = pool->createIndex(tmp_.filePath("mail.dat"), "Mail", QString())->id();
        pool->setLocations(docs_, {fileLoc("/srv/docs"), fileLoc("/srv/more")});
        pool->setLocations(mail_, {fileLoc("/srv/mail")});
        pool->reload();

        panel_ = std::make_unique<QKXHomeMainWindowSkinnedPart>(&config_, engine_.get());
        tree_ = std::make_unique<VFSBrowseModel>(nullptr, vfs::VFSLocQList(), fakebrowse::root());
        panel_->setFileFolderTree(tree_.get());
        for (const vfs::VFSLoc &l : pool->locationLists())
            tree_->folderAddedToIndex_setItemChecked(l, 2);
    }
    void TearDown() override
    {
        panel_.reset();
        tree_.reset();
        HomePanelFixture::TearDown();
    }
    vfs::VFSLocQList checked() const { return tree_->locationList(); }
    static void answerYes(QDialog *d)
    {
        if (auto *q = qobject_cast<kxYesNoWindow *>(d))
            q->findChild<QPushButton *>("btYes")->click();
        else
            d->reject();
    }

    fakebrowse::Scope scope_;
    std::unique_ptr<VFSBrowseModel> tree_;
    cmnt::IndexId docs_;
    cmnt::IndexId mail_;
};

} // namespace

// question -> tree unchecked -> releaseIndex -> agent reports 14 -> index emptied,
// indexCleared sent, tree refilled -> agent reports 11 -> "Index is deleted".
TEST_F(IndexActions, ClearingWithTheAgentSendsReleaseThenCleared)
{
    AgentEnd agent;
    agent.announce();
    {
        ModalAnswer answer(answerYes);
        panel_->clearIndex_triggered(docs_);
        EXPECT_EQ(answer.others, 1);
        EXPECT_TRUE(answer.boxes.isEmpty()) << answer.boxes.join('\n').toStdString();
    }
    ASSERT_TRUE(agent.waitFor(1));
    EXPECT_TRUE(checked().isEmpty()) << "all unchecked until the agent has let the index go";
    EXPECT_EQ(IndexPool::instance()->locations(docs_).size(), 2) << "not cleared yet";

    panel_->indexingState(docs_, IndexState::IndexReleased, QString());
    ASSERT_TRUE(agent.waitFor(2));
    EXPECT_TRUE(IndexPool::instance()->locations(docs_).isEmpty());
    EXPECT_EQ(checked(), vfs::VFSLocQList({fileLoc("/srv/mail")}));

    panel_->indexingState(docs_, IndexState::IndexCleared, QString());
    EXPECT_TRUE(panel_->statusBar()->text().contains("Index is deleted"))
        << panel_->statusBar()->text().toStdString();
    agent.settle();
    EXPECT_EQ(agent.lines, QStringList({"releaseIndex " + idText(docs_), "indexCleared " + idText(docs_)}));
}

TEST_F(IndexActions, ClearingWithoutTheAgentClearsAtOnce)
{
    AgentEnd agent; // listening, but the agent does not say it runs
    {
        // "No" leaves everything as it was.
        ModalAnswer answer([](QDialog *d) { d->findChild<QPushButton *>("btNo")->click(); });
        panel_->clearIndex_triggered(docs_);
    }
    EXPECT_EQ(IndexPool::instance()->locations(docs_).size(), 2);
    EXPECT_EQ(checked().size(), 3);
    {
        // The question tells that the folders go with the index.
        QString asked;
        ModalAnswer answer([&](QDialog *d) {
            if (auto *text = d->findChild<QLabel *>("lbText"))
                asked = text->text();
            d->findChild<QPushButton *>("btYes")->click();
        });
        panel_->clearIndex_triggered(docs_);
        EXPECT_TRUE(answer.boxes.isEmpty()) << answer.boxes.join('\n').toStdString();
        EXPECT_TRUE(asked.startsWith("Would you like to clear your index database now?")) << asked.toStdString();
        EXPECT_TRUE(asked.contains("forgets which folders it covers")) << asked.toStdString();
    }
    EXPECT_TRUE(IndexPool::instance()->locations(docs_).isEmpty());
    EXPECT_EQ(checked(), vfs::VFSLocQList({fileLoc("/srv/mail")}));
    agent.settle();
    EXPECT_TRUE(agent.lines.isEmpty());
}

// The agent says it runs but takes nothing: the user is told, the index stays and the
// tree shows the working indexes again.
TEST_F(IndexActions, AClearTheAgentDoesNotReceiveIsReported)
{
    NamedHandle started;
    ASSERT_NE(started.createMutex(nullptr, false, snd::kAgentStartedMutex), nullptr);
    ModalAnswer answer(answerYes);
    panel_->clearIndex_triggered(docs_);
    ASSERT_EQ(answer.boxes.size(), 1);
    EXPECT_TRUE(answer.boxes[0].startsWith("Warning|The indexing agent could not be reached."))
        << answer.boxes[0].toStdString();
    EXPECT_EQ(IndexPool::instance()->locations(docs_).size(), 2);
    EXPECT_EQ(checked().size(), 3);
}

TEST_F(IndexActions, StopSendsToTheAgentOrShowsStoppedWithoutIt)
{
    {
        panel_->statusIndexingStarted();
        ModalAnswer answer;
        panel_->stopIndexing_triggered(false);
        EXPECT_TRUE(panel_->statusBar()->text().contains("Indexing stopped"));
        EXPECT_TRUE(answer.boxes.isEmpty());
    }
    AgentEnd agent;
    agent.announce();
    panel_->stopIndexing_triggered(false);
    ASSERT_TRUE(agent.waitFor(1));
    EXPECT_EQ(agent.lines, QStringList({"stopIndexing "}));
}

TEST_F(IndexActions, UpdateStartsIndexingOfTheChosenIndexes)
{
    AgentEnd agent;
    agent.announce();
    ModalAnswer answer([](QDialog *d) {
        auto *dialog = qobject_cast<UpdateIndicesDialog *>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->list()->item(0)->setCheckState(Qt::Unchecked);
        dialog->findChild<QPushButton *>("btUpdate")->click();
    });
    panel_->updateIndex_triggered(false);
    ASSERT_TRUE(agent.waitFor(1));
    EXPECT_EQ(agent.lines, QStringList({"startIndexing " + idText(mail_)}));
}

// Nobody takes the start: the user hears of it.
TEST_F(IndexActions, AnUpdateTheAgentDoesNotReceiveIsReported)
{
    NamedHandle exists;
    NamedHandle started;
    exists.createMutex(nullptr, false, "Local\\mutname_AgentExists");
    started.createMutex(nullptr, false, snd::kAgentStartedMutex);
    ModalAnswer answer([](QDialog *d) { d->findChild<QPushButton *>("btUpdate")->click(); });
    panel_->updateIndex_triggered(false);
    // The request goes out once the agent is seen ready, after the action has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answer.boxes.isEmpty(); }, 30000));
    ASSERT_EQ(answer.boxes.size(), 1);
    EXPECT_TRUE(answer.boxes[0].contains("could not be reached")) << answer.boxes[0].toStdString();
}

// Select writes the list, the pool follows it, the tree shows the now active indexes
// and the agent is asked to update all working indexes (an empty list).
TEST_F(IndexActions, SelectReloadsThePoolAndStartsAllWorkingIndexes)
{
    QWidget window;
    panel_->setParent(&window);
    // The panel goes back to the fixture before the window goes, on every path.
    struct Unparent
    {
        QWidget *panel;
        ~Unparent() { panel->setParent(nullptr); }
    } unparent{panel_.get()};
    AgentEnd agent;
    agent.announce();
    ModalAnswer answer([](QDialog *d) {
        auto *list = d->findChild<QListWidget *>("lwRecentPaths");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        list->item(0)->setCheckState(Qt::Unchecked); // docs
        d->findChild<QPushButton *>("btSelect")->click();
    });
    panel_->selectIndex_triggered(false);
    EXPECT_EQ(answer.others, 1);
    EXPECT_EQ(IndexPool::instance()->indexIds(), cmnt::IndexIdList({mail_}));
    EXPECT_EQ(checked(), vfs::VFSLocQList({fileLoc("/srv/mail")}));
    ASSERT_TRUE(agent.waitFor(1));
    EXPECT_EQ(agent.lines, QStringList({"startIndexing "}));
}

// In the window: "Stop indexing" without an agent ends in the stopped state with the
// index entries enabled again; the parameters dialog is named after its menu entry.
TEST_F(IndexActions, StopFromTheWindowsMenuWithoutAnAgent)
{
    userSettings()->setValue("SETTINGS/agentautostartup", false);
    QKXHomeMainWindow window(components_.get());
    EXPECT_EQ(indexingParamsTitle(), "Indexing parameters");
    QKXHomeMainWindowSkinnedPart *panel = window.homePanel();
    ASSERT_NE(panel, nullptr);
    window.backgroundIndexer_onIndexingStarted(false);
    ASSERT_TRUE(window.stopIndexingAction()->isEnabled());
    ModalAnswer answer;
    window.stopIndexingAction()->trigger();
    EXPECT_TRUE(answer.boxes.isEmpty());
    EXPECT_TRUE(panel->statusBar()->text().contains("Indexing stopped"))
        << panel->statusBar()->text().toStdString();
    EXPECT_FALSE(window.stopIndexingAction()->isEnabled());
}

// Create and manage go through the wizard: a cancelled wizard changes nothing; Finish
// on an edited index refills the tree and tells the agent of the change.
TEST_F(IndexActions, CreateAndManageRunTheWizard)
{
    AgentEnd agent;
    agent.announce();
    {
        ModalAnswer answer([](QDialog *d) {
            EXPECT_NE(qobject_cast<KXIndexWizard *>(d), nullptr);
            d->reject();
        });
        panel_->createIndex_triggered(false);
        EXPECT_EQ(answer.others, 1);
    }
    agent.settle();
    EXPECT_TRUE(agent.lines.isEmpty());
    EXPECT_EQ(IndexPool::instance()->count(), 2);

    tree_->resetCheckStates();
    {
        ModalAnswer answer([](QDialog *d) {
            auto *wizard = qobject_cast<KXIndexWizard *>(d);
            ASSERT_NE(wizard, nullptr);
            wizard->on_btnFinish_clicked();
        });
        panel_->manageIndex_triggered(docs_);
        EXPECT_EQ(answer.others, 1);
        EXPECT_TRUE(answer.boxes.isEmpty()) << answer.boxes.join('\n').toStdString();
    }
    ASSERT_TRUE(agent.waitFor(1));
    EXPECT_EQ(agent.lines, QStringList({"changeIndex " + idText(docs_)}));
    EXPECT_EQ(checked().size(), 3) << "the tree shows the working indexes again";
}

// The end of an indexing run, as the panel's indexing receiver reports it, stops a direct
// search that walks the disk at the same time.
TEST_F(IndexActions, TheIndexingReceiversEndStopsADirectSearch)
{
    DirectSearchTask *task = components_->directSearchTask();
    ASSERT_TRUE(task);
    QDir(tmp_.path()).mkdir("walk");
    for (int i = 0; i < 300; ++i) {
        QFile f(tmp_.filePath(QString("walk/f%1.txt").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("needle\n");
    }
    task->startDirectSearch({fileLoc(tmp_.filePath("walk"))}, {}, "needle", false, true, false);
    // Held so that only the stop can end it.
    task->pauseDirectSearch();
    ASSERT_TRUE(task->isRunning());

    // The stop is asked, never waited for on the window's thread; the walk ends by itself.
    panel_->indexSignalReceiver().done();
    EXPECT_TRUE(task->wait(30000));
}

// A finished indexing run rebuilds the folder tree the file and mail pages share; the
// index actions then keep the rebuilt tree in line.
TEST_F(IndexActions, IndexFinishedRebuildsTheSharedTreeTheActionsThenRefill)
{
    // A panel left with the tree its file page built.
    panel_ = std::make_unique<QKXHomeMainWindowSkinnedPart>(&config_, engine_.get());
    auto *filePage = qobject_cast<QKXContentPageSearchEngineTableResult *>(panel_->contentPages().value(0));
    auto *mailPage = qobject_cast<QKXContentPageSearchEngineTableResult *>(panel_->contentPages().value(1));
    ASSERT_TRUE(filePage && mailPage);
    QPointer<VFSBrowseModel> built = filePage->folderModel();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->locationList().size(), 3);

    panel_->index_finished(0);
    VFSBrowseModel *rebuilt = filePage->folderModel();
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(built.isNull()) << "the old model went with the rebuild";
    EXPECT_EQ(mailPage->folderModel(), rebuilt);
    EXPECT_EQ(filePage->folderTree()->browseModel(), rebuilt);
    EXPECT_EQ(rebuilt->locationList().size(), 3) << "the checked folders stay checked";
    // A second run goes through the same way (the shared model is not deleted twice).
    panel_->index_finished(0);
    rebuilt = filePage->folderModel();
    EXPECT_EQ(mailPage->folderModel(), rebuilt);

    // Released by the agent: the index is emptied and the page's tree shows what is left.
    panel_->indexingState(docs_, IndexState::IndexReleased, QString());
    EXPECT_TRUE(IndexPool::instance()->locations(docs_).isEmpty());
    EXPECT_EQ(rebuilt->locationList(), vfs::VFSLocQList({fileLoc("/srv/mail")}));
    EXPECT_EQ(tree_->locationList().size(), 3) << "the tree of the old panel is not touched";
}
