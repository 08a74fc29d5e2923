// The main window's menus and its link to the agent: the complete menus and their
// retranslation, the index submenus over the working indexes, the enabling of the index
// entries by the agent's state (an agent in this process answering on the real pipe),
// and the real agent started when it is not running.
#include "gui/browse/browsetask.h"
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/shell/qkxhomemainwindow.h"

#include "core/namedhandle.h"
#include "core/settingsfiles.h"
#include "indexing/indexdata.h"
#include "indexing/indexpool.h"
#include "ipc/endpoints.h"
#include "platform/namedmutex.h"
#include "search/corecomponents.h"
#include "tests/common/testutil.h"
#include "tests/gui/guifixtures.h"
#include "tests/gui/modalanswer.h"
#include "tests/indexing/support/walkindex.h"
#include "tests/indexing/support/workingindex.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

const char kAgentExists[] = "Local\\mutname_AgentExists";

QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

class MainWindowLink : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        cmnt::saveWorkingIndices({});
        userSettings()->sync();
        IndexPool::instance()->reload();
        QKXHomeMainWindow::setAgentFolder(QString());
    }
    // The window, with its start step run.
    QKXHomeMainWindow *makeWindow(int startMs = 10000)
    {
        MainWindowFixture::makeWindow();
        waitForStart(startMs);
        QCoreApplication::processEvents();
        return window_.get();
    }
    // Which index entries are enabled, in the order of indexActions().
    QList<bool> enabledSet() const
    {
        QList<bool> out;
        for (QAction *a : window_->indexActions())
            out << a->isEnabled();
        return out;
    }

    // Manage, create, select, stop, update, clear.
    const QList<bool> idle_{true, true, true, false, true, true};
    const QList<bool> busy_{false, false, false, true, false, false};
};

TEST_F(MainWindowLink, TheMenusAreCompleteAndStopStartsDisabled)
{
    QKXHomeMainWindow *w = makeWindow();
    QStringList titles;
    for (QAction *a : w->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Index", "&View", "&Help"}));
    EXPECT_EQ(texts(w->fileMenu()), QStringList({"Add net location", "Delete net location", "-", "&Exit"}));
    EXPECT_EQ(texts(w->indexMenu()),
              QStringList({"Agent auto start up", "&Stop indexing", "C&reate index", "&Manage index",
                           "S&elect index", "&Update index", "&Clear index", "Indexing &parameters"}));
    EXPECT_EQ(texts(w->viewMenu()),
              QStringList({"&Interface Language", "&Status Bar", "Show S&nippets", "Show &Preview"}));
    EXPECT_EQ(texts(w->helpMenu()), QStringList({"Contents and &Index", "Check for &Updates...", "&About Trovarex"}));
    EXPECT_EQ(w->helpMenu()->actions().at(0)->shortcut(), QKeySequence(Qt::Key_F1));

    // The three index submenus hang under their entries.
    EXPECT_EQ(w->indexMenu()->actions().at(3)->menu(), w->manageIndexMenu());
    EXPECT_EQ(w->indexMenu()->actions().at(6)->menu(), w->clearIndexMenu());
    EXPECT_EQ(w->indexMenu()->actions().at(7)->menu(), w->indexParamsMenu());

    // Every index entry but "Stop indexing" starts enabled; auto start is checkable.
    EXPECT_EQ(enabledSet(), idle_);
    EXPECT_FALSE(w->stopIndexingAction()->isEnabled());
    EXPECT_TRUE(w->indexParamsMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(w->agentAutoStartAction()->isCheckable());
    EXPECT_FALSE(w->agentAutoStartAction()->isChecked()); // from user.ini
}

TEST_F(MainWindowLink, IndexSubmenusListTheWorkingIndexesWhenHighlighted)
{
    QKXHomeMainWindow *w = makeWindow();
    const QList<QMenu *> menus{w->manageIndexMenu(), w->clearIndexMenu(), w->indexParamsMenu()};
    // No working index: the submenus stay empty when highlighted.
    for (QMenu *m : menus) {
        m->menuAction()->hover();
        EXPECT_TRUE(m->actions().isEmpty()) << m->title().toStdString();
    }

    QTemporaryDir home(QDir::homePath() + "/pool-XXXXXX");
    ASSERT_TRUE(home.isValid());
    QList<IndexDataStorage> list;
    const cmnt::IndexId first = walktest::addWorkingIndex(home.path() + "/first.dat", {home.path()}, list).id;
    const cmnt::IndexId second = walktest::addWorkingIndex(home.path() + "/second.dat", {home.path()}, list).id;
    IndexPool::instance()->reload();
    ASSERT_EQ(IndexPool::instance()->count(), 2);

    // Not yet highlighted since the pool grew: the entries show up on the next hover.
    EXPECT_TRUE(w->manageIndexMenu()->actions().isEmpty());
    for (QMenu *m : menus) {
        m->menuAction()->hover();
        m->menuAction()->hover(); // filled afresh, not twice
        ASSERT_EQ(m->actions().size(), 2) << m->title().toStdString();
        EXPECT_EQ(m->actions().at(0)->text(), home.path() + "/first.dat");
        EXPECT_EQ(m->actions().at(1)->text(), home.path() + "/second.dat");
        EXPECT_EQ(cmnt::indexIdFromVariant(m->actions().at(0)->data()), first);
        EXPECT_EQ(cmnt::indexIdFromVariant(m->actions().at(1)->data()), second);
    }

    // An index that left the pool after the menu was filled: choosing it does nothing.
    QAction *stale = w->indexParamsMenu()->actions().at(1);
    list.removeLast();
    cmnt::saveWorkingIndices(list);
    IndexPool::instance()->reload();
    stale->trigger();
    w->indexParamsMenu()->menuAction()->hover();
    EXPECT_EQ(texts(w->indexParamsMenu()), QStringList({home.path() + "/first.dat"}));
}

TEST_F(MainWindowLink, ALanguageSwitchRetranslatesEveryMenu)
{
    QKXHomeMainWindow *w = makeWindow();
    auto all = [w] {
        QStringList out;
        for (QAction *a : w->menuBar()->actions()) {
            out << a->text();
            for (QAction *entry : a->menu()->actions())
                if (!entry->isSeparator())
                    out << entry->text();
        }
        return out;
    };
    const QStringList english = all();
    w->lang_triggered(languageAction("ru"));
    const QStringList russian = all();
    ASSERT_EQ(russian.size(), english.size());
    // Every title and entry changed, apart from the untranslated product name.
    for (int i = 0; i < english.size(); ++i)
        EXPECT_NE(russian.at(i), english.at(i)) << english.at(i).toStdString();
    EXPECT_EQ(texts(w->indexMenu()),
              QStringList(
                  {QString::fromUtf8("Автозапуск агента"), QString::fromUtf8("&Остановить индексирование"),
                   QString::fromUtf8("Со&здать индекс"), QString::fromUtf8("&Управление индексом"),
                   QString::fromUtf8("В&ыбрать индекс"), QString::fromUtf8("&Обновить индекс"),
                   QString::fromUtf8("О&чистить индекс"), QString::fromUtf8("&Параметры индексирования")}));
    EXPECT_EQ(w->helpMenu()->actions().last()->text(), QString::fromUtf8("&О программе Trovarex"));
    EXPECT_EQ(w->fileMenu()->actions().first()->text(), QString::fromUtf8("Добавить сетевое расположение"));
    // The language entries keep their own names; the F1 key stays.
    EXPECT_EQ(languageAction("en")->text(), "English");
    EXPECT_EQ(languageAction("ru")->text(), QString::fromUtf8("Русский"));
    EXPECT_EQ(w->helpMenu()->actions().at(0)->shortcut(), QKeySequence(Qt::Key_F1));
    // The states are untouched by the switch.
    EXPECT_EQ(enabledSet(), idle_);

    w->lang_triggered(languageAction("en"));
    EXPECT_EQ(all(), english);
}

// The entries hand over to the home panel's index actions and the network form.
TEST_F(MainWindowLink, StopWithoutAnAgentGivesTheIdleSetAndTheStoppedState)
{
    QKXHomeMainWindow *w = makeWindow();
    w->backgroundIndexer_onIndexingStarted(false);
    ASSERT_EQ(enabledSet(), busy_);
    ModalAnswer answer;
    w->stopIndexingAction()->trigger();
    EXPECT_EQ(enabledSet(), idle_);
    EXPECT_EQ(w->homePanel()->statusBar()->textCode(), 13);
}

TEST_F(MainWindowLink, TheParametersEntryOpensTheDialogOfThatIndexUnderTheMenuText)
{
    QTemporaryDir home(QDir::homePath() + "/params-XXXXXX");
    ASSERT_TRUE(home.isValid());
    walktest::makeWorkingIndex(home.path() + "/only.dat", {home.path()});
    IndexPool::instance()->reload();
    QKXHomeMainWindow *w = makeWindow();
    QStringList titles;
    ModalAnswer answer([&titles](QDialog *d) {
        titles << d->windowTitle();
        d->reject();
    });
    w->indexParamsMenu()->menuAction()->hover();
    ASSERT_EQ(w->indexParamsMenu()->actions().size(), 1);
    w->indexParamsMenu()->actions().at(0)->trigger();
    w->lang_triggered(languageAction("ru"));
    w->indexParamsMenu()->menuAction()->hover();
    w->indexParamsMenu()->actions().at(0)->trigger();
    w->lang_triggered(languageAction("en"));
    EXPECT_EQ(titles, QStringList({"Indexing parameters", QString::fromUtf8("Параметры индексирования")}));
}

TEST_F(MainWindowLink, AddNetLocationKeepsTheUsersShortcut)
{
    // The folder tree shows share aliases through the program's location plug-ins.
    registerLocationPlugins();
    VFSPluginRegistry::destroyInstance();
    BrowseTask::shutdown();
    QKXHomeMainWindow *w = makeWindow();
    ASSERT_TRUE(w->folderTree() && w->folderTree()->browseModel());
    VFSBrowseModel *tree = w->folderTree()->browseModel();
    QAction *add = w->fileMenu()->actions().at(0);
    {
        ModalAnswer cancel([](QDialog *d) { d->reject(); });
        add->trigger();
        EXPECT_EQ(cancel.others, 1);
    }
    EXPECT_TRUE(tree->shareAliasLocations(cmnt::IndexId()).isEmpty());
    EXPECT_FALSE(userSettings()->contains("NETWORK_SHARE_ALIAS/locs1"));

    ModalAnswer typed([](QDialog *d) {
        d->findChild<QLineEdit *>("leAddres")->setText("\\\\fileserver\\public");
        d->accept();
    });
    add->trigger();
    EXPECT_EQ(typed.others, 1);
    EXPECT_EQ(tree->shareAliasLocations(cmnt::IndexId()).size(), 1);
    EXPECT_TRUE(userSettings()->contains("NETWORK_SHARE_ALIAS/locs1"));
    BrowseTask::shutdown();
}

// ---- the agent's state at start, answered by an agent end in this process

class AgentInProcess
{
public:
    explicit AgentInProcess(const QByteArray &answer) : answer_(answer)
    {
        receiver_ = snd::ReceiverAgent::instanceRef();
        QObject::connect(
            receiver_, &snd::ReceiverAgent::getState, receiver_,
            [this](snd::ProcReturnMessageCPtr returned) {
                ++asked_;
                const_cast<snd::ProcReturnMessage *>(returned.get())->setPayload(answer_);
            },
            Qt::DirectConnection);
        started_.createMutex(nullptr, false, snd::kAgentStartedMutex);
    }
    ~AgentInProcess()
    {
        started_.close();
        snd::ReceiverAgent::releaseRef();
    }
    int asked() const { return asked_; }

    static QByteArray state(qint32 value)
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setVersion(snd::kStreamVersion);
        s << value;
        return bytes;
    }

private:
    QByteArray answer_;
    std::atomic<int> asked_{0};
    snd::ReceiverAgent *receiver_;
    NamedHandle started_;
};

TEST_F(MainWindowLink, APausedAgentGivesTheBusySetAndThePausedStatus)
{
    AgentInProcess agent(AgentInProcess::state(6));
    QKXHomeMainWindow *w = makeWindow();
    EXPECT_EQ(agent.asked(), 1);
    EXPECT_EQ(enabledSet(), busy_);
    // Neither set touches these two.
    EXPECT_TRUE(w->indexParamsMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(w->agentAutoStartAction()->isEnabled());
    StatusBarManager *bar = w->homePanel()->statusBar();
    EXPECT_EQ(bar->indicatorState(), StatusBarManager::IndexingPaused);
    EXPECT_EQ(bar->textCode(), 14);
}

TEST_F(MainWindowLink, AnIndexingAgentGivesTheBusySet)
{
    AgentInProcess agent(AgentInProcess::state(2));
    QKXHomeMainWindow *w = makeWindow();
    EXPECT_EQ(agent.asked(), 1);
    EXPECT_EQ(enabledSet(), busy_);
    EXPECT_EQ(w->homePanel()->statusBar()->indicatorState(), StatusBarManager::IndexingRunning);
}

// An agent without an indexing task answers with nothing: it is idle, not busy.
TEST_F(MainWindowLink, AnEmptyStateReplyGivesTheIdleSet)
{
    for (const QByteArray &answer : {QByteArray(), AgentInProcess::state(1), QByteArray("\0\0", 2)}) {
        AgentInProcess agent(answer);
        QKXHomeMainWindow *w = makeWindow();
        EXPECT_EQ(agent.asked(), 1);
        EXPECT_EQ(enabledSet(), idle_) << answer.toHex().toStdString();
        EXPECT_EQ(w->homePanel()->statusBar()->indicatorState(), StatusBarManager::NoIndicator);
        window_.reset();
    }
    EXPECT_EQ(QKXHomeMainWindow::agentStateOfReply(QByteArray()), 1);
    EXPECT_EQ(QKXHomeMainWindow::agentStateOfReply(AgentInProcess::state(6)), 6);
}

TEST_F(MainWindowLink, NoAgentAndNoAutoStartChangesNothing)
{
    QKXHomeMainWindow *w = makeWindow();
    EXPECT_FALSE(snd::SenderAgent::isPeerStarted());
    EXPECT_FALSE(plat::NamedMutex::exists(kAgentExists));
    EXPECT_EQ(enabledSet(), idle_);
    EXPECT_EQ(w->homePanel()->statusBar()->indicatorState(), StatusBarManager::NoIndicator);
}

TEST_F(MainWindowLink, IndexingStatesSetTheEntriesAndTheStatusBar)
{
    QKXHomeMainWindow *w = makeWindow();
    StatusBarManager *bar = w->homePanel()->statusBar();
    const cmnt::IndexId id = cmnt::IndexId::create();
    const struct
    {
        IndexState state;
        const char *text;
        bool busy;
        int code;
    } steps[] = {
        {IndexState::Indexing, "", true, 11},
        {IndexState::Paused, "", true, 14},
        {IndexState::Resumed, "", true, 15},
        {IndexState::Packing, "", true, 16},
        {IndexState::WaitingCompletion, "", true, 19},
        {IndexState::Completed, "ignored", false, 17}, // the text is not shown
        {IndexState::Indexing, "", true, 11},
        {IndexState::Stopped, "", false, 13},
        {IndexState::Indexing, "", true, 11},
        {IndexState::Failed, "", false, 12},
        {IndexState::Indexing, "", true, 11},
        {IndexState::Aborted, "disk", false, 12},
        {IndexState::Idle, "", false, 12}, // any other state: nothing
    };
    for (const auto &s : steps) {
        w->indexingState(id, s.state, QString::fromLatin1(s.text));
        EXPECT_EQ(enabledSet(), s.busy ? busy_ : idle_) << int(s.state);
        EXPECT_EQ(bar->textCode(), s.code) << int(s.state);
    }
    // Failed with a text: the free-space form; without: the plain aborted text.
    EXPECT_TRUE(bar->text().contains("no free space")) << bar->text().toStdString();
    w->indexingState(id, IndexState::Indexing, QString());
    w->indexingState(id, IndexState::Failed, QString());
    EXPECT_FALSE(bar->text().contains("no free space"));

    // A failed location and the stop action's undelivered request give the idle set too.
    w->backgroundIndexer_onIndexingStarted(false);
    w->backgroundIndexer_onIndexingFailed(vfs::VFSLoc(), 3);
    EXPECT_EQ(enabledSet(), idle_);
    w->backgroundIndexer_onIndexingStarted(false);
    w->backgroundIndexer_onIndexingFinished(IndexState::Stopped);
    EXPECT_EQ(enabledSet(), idle_);
    EXPECT_EQ(bar->textCode(), 13);
    // A background start leaves the entries alone.
    w->backgroundIndexer_onIndexingStarted(true);
    EXPECT_EQ(enabledSet(), idle_);
}

TEST_F(MainWindowLink, TheAgentsCallBringsAMinimisedWindowBack)
{
    QKXHomeMainWindow *w = makeWindow();
    w->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    w->backgroundIndexer_setWindowOnTop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
}

// ---- the real agent

TEST_F(MainWindowLink, TheRealAgentIsStartedAnswersAndIndexes)
{
    ASSERT_FALSE(plat::NamedMutex::exists(kAgentExists)) << "an agent runs already";
    // The agent walks only what is not in the temporary folder: the documents live at home.
    QTemporaryDir home(QDir::homePath() + "/agent-XXXXXX");
    ASSERT_TRUE(home.isValid());
    const QString docs = home.path() + "/docs";
    ASSERT_TRUE(QDir().mkpath(docs));
    {
        QFile note(docs + "/notes.txt");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("quillwort and bramblefinch");
    }
    walktest::makeWorkingIndex(home.path() + "/fixture.dat", {docs});
    SettingsPtr user = userSettings();
    user->setValue("SETTINGS/agentautostartup", true);
    user->sync();

    // This process plays the started search program, so the agent reports to it.
    snd::ReceiverZorvel *receiver = snd::ReceiverZorvel::instanceRef();
    QList<int> states;
    QObject::connect(receiver, &snd::ReceiverZorvel::indexingState, receiver,
                     [&states](cmnt::IndexId, IndexState s, QString) { states << int(s); });
    NamedHandle zorvelStarted;
    ASSERT_NE(zorvelStarted.createMutex(nullptr, false, snd::kZorvelStartedMutex), nullptr);
    QKXHomeMainWindow::setAgentFolder(QString(TRX_BINARY_DIR) + "/bin");
    // The agent inherits this environment; its own leak report is not this test's.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", "detect_leaks=0");

    QSignalSpy folders(IndexPool::instance()->folderStates(), &FolderStateStorageInterface::folderStateChanged);
    QKXHomeMainWindow *w = makeWindow(90000);
    // The start does not wait in the window's start-up: the agent comes up meanwhile.
    EXPECT_TRUE(testutil::waitUntil([] { return snd::SenderAgent::isPeerStarted(); }, 90000));
    qputenv("ASAN_OPTIONS", asan);
    EXPECT_TRUE(plat::NamedMutex::exists(kAgentExists));

    // The start-indexing request ran the working index through the agent; its states
    // came back to the window and the walked folder's state to the pool's cache.
    StatusBarManager *bar = w->homePanel()->statusBar();
    const vfs::VFSLoc walked = walktest::fileLocation(docs);
    auto docsIndexed = [&] {
        for (const QList<QVariant> &change : folders)
            if (change.at(0).value<vfs::VFSLoc>() == walked && change.at(1).toInt() == 2)
                return true;
        return false;
    };
    EXPECT_TRUE(testutil::waitUntil([&] { return states.contains(9) && bar->textCode() == 17 && docsIndexed(); }, 120000));
    QStringList seen;
    for (int v : states)
        seen << QString::number(v);
    for (const QList<QVariant> &change : folders)
        seen << change.at(0).value<vfs::VFSLoc>().key() + "=" + QString::number(change.at(1).toInt());
    EXPECT_TRUE(states.contains(3)) << seen.join(' ').toStdString();
    EXPECT_TRUE(docsIndexed()) << seen.join(' ').toStdString();
    EXPECT_EQ(enabledSet(), idle_);

    // The agent answers the state request: idle again.
    snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
    snd::ProcReturnMessage reply;
    EXPECT_TRUE(sender->getState(reply)) << sender->transport().lastError().toStdString();
    EXPECT_EQ(QKXHomeMainWindow::agentStateOfReply(reply.payload()), 1);

    // Done: the agent finishes on request.
    EXPECT_TRUE(sender->finishApp());
    snd::SenderAgent::releaseRef();
    EXPECT_TRUE(testutil::waitUntil([] { return !plat::NamedMutex::exists(kAgentExists); }, 60000));
    zorvelStarted.close();
    snd::ReceiverZorvel::releaseRef();
}

} // namespace
