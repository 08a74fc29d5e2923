#pragma once
// The search program's top-level window: the home panel in the middle, the menus, the
// interface language with one translator per translation file, the saved geometry and
// view options, the choice of skin and the help window.

#include "gui/common/homepanelconfig.h"
#include "gui/shell/helpviewer.h"

#include "core/commontypes.h"
#include "core/indexreport.h"
#include "core/vfsloc.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CoreComponents;
class DirectSearchPriority;
class QKXHomeMainWindowSkinnedPart;
class QAction;
class QKXSearchEngine;
class QKXTreeView;
class QMenu;
class QTranslator;

// One translation file: its language code, its menu entry and its loaded translator.
struct KXTranslatorAction
{
    QString code;
    QAction *action = nullptr; // owned by the menu
    std::unique_ptr<QTranslator> translator;
};

class QKXHomeMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    QKXHomeMainWindow(CoreComponents *components, QWidget *parent = nullptr,
                      Qt::WindowFlags flags = Qt::WindowFlags());
    ~QKXHomeMainWindow() override;

    // The language code of a translation file name: between the first "_" and the last ".".
    static QString languageCodeOfFile(const QString &fileName);
    // The skin names of "SKINS/skinlist": the text split at ",", empty parts kept (a
    // missing setting gives one empty name).
    static QStringList skinListOf(const QVariant &setting);
    // The position of the name in the list; 0 when it is not there.
    static int skinIndexOf(const QStringList &skins, const QString &name);
    // Where the translation files are looked for: "Lang/zorvel" beside the program.
    static QString translationFolder();

    void showHelp();
    void ensureHomePanel();
    void applyLanguage(const QString &code);
    void retranslate();
    void loadViewOptions();
    void saveViewOptions();
    void loadLanguage();

    QKXHomeMainWindowSkinnedPart *homePanel() const { return m_homePanel; }
    DirectSearchPriority *directSearchPriority() const { return m_directSearchPriority; }
    QKXSearchEngine *searchEngine() const { return m_searchEngine; }
    const QKXHomeMainWindowSkinnedPartConfig &config() const { return m_config; }
    const std::vector<std::unique_ptr<KXTranslatorAction>> &translators() const { return m_translators; }
    HelpViewer &helpViewer() { return m_help; }
    QAction *statusBarAction() const { return m_actionStatusBar; }
    QAction *showSnippetsAction() const { return m_actionShowSnippets; }
    QAction *showPreviewAction() const { return m_actionShowPreview; }
    QAction *agentAutoStartAction() const { return m_actionAgentAutoStart; }
    QMenu *languageMenu() const { return m_menuLanguage; }
    QAction *aboutAction() const { return m_actionAbout; }
    QAction *updateAction() const { return m_actionUpdate; }
    QAction *deleteNetLocationAction() const { return m_actionDeleteNetLocation; }
    // The menus and the index entries (gui/shell/mainwindowmenus.cpp).
    QMenu *fileMenu() const { return m_menuFile; }
    QMenu *indexMenu() const { return m_menuIndex; }
    QMenu *viewMenu() const { return m_menuView; }
    QMenu *helpMenu() const { return m_menuHelp; }
    QMenu *manageIndexMenu() const { return m_menuManageIndex; }
    QMenu *clearIndexMenu() const { return m_menuClearIndex; }
    QMenu *indexParamsMenu() const { return m_menuIndexParams; }
    QAction *stopIndexingAction() const { return m_actionStopIndexing; }
    QList<QAction *> indexActions() const;
    // Busy: only "Stop indexing" of the index entries is enabled; idle: all but it.
    void setIndexActionsBusy(bool busy);
    // The agent's state in a get-state reply; an agent without an indexing task answers
    // with nothing, which means it is idle.
    static int agentStateOfReply(const QByteArray &payload);
    // Where the agent program is started from (tests point it at the built agent).
    static void setAgentFolder(const QString &folder);
    // The file page's folder tree, whose share aliases the File menu adds and deletes;
    // null before the home panel has built it.
    QKXTreeView *folderTree() const;

signals:
    void started();
    void interfaceLanguageChanged(const QString &code);
    void setProceed(bool proceed);

public slots:
    // The agent link (gui/shell/mainwindowagent.cpp).
    void indexingBackgroundState(IndexState state, const QString &text);
    void backgroundIndexer_onIndexingStarted(bool background);
    void backgroundIndexer_onIndexingPaused(bool background);
    void backgroundIndexer_onIndexingPacking(bool background);
    void backgroundIndexer_onIndexingResumed(bool background);
    void backgroundIndexer_onIndexingFinished(IndexState state, const QString &text);
    void backgroundIndexer_onIndexingFinished(IndexState state);
    void backgroundIndexer_setWindowOnTop();
    void backgroundIndexer_onWaitAgentResponse(const QString &text);
    void backgroundIndexer_onWaitAgentResponse();
    void backgroundIndexer_onIndexingFailed(const vfs::VFSLoc &location, int code);
    // The agent ended without a last state: idle menus and status, and a new agent
    // when it ended amid a run and "Agent auto start up" is on.
    void agentGone();

    // The index submenus and the entries that open the index dialogs (gui/shell/mainwindowmenus.cpp).
    void manageIndexHovered();
    void manageIndexTriggered(bool checked);
    void clearIndexHovered();
    void clearIndexTriggered(bool checked);
    void indexParamsHovered();
    void indexParamsTriggered(bool checked);
    void on_addNetworkAliases_triggered();

    void event_ConfigChanged(QKXHomeMainWindowSkinnedPartConfig *config);
    void statusbar_triggered(bool checked);
    void m_actionShowSnippets_triggered(bool checked);
    void m_actionShowPreview_triggered(bool checked);
    void lang_triggered(QAction *action);
    void help_contents_triggered(bool checked);
    void about_triggered(bool checked);
    void update_triggered(bool checked);
    void on_start();
    void indexingState(const cmnt::IndexId &id, IndexState state, const QString &text);
    void exit_triggered(bool checked);
    void showMainWindow_triggered(bool checked);
    void showIndexInfo();
    void on_delNetworkAliases_triggered();
    void on_treeView_currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    // Searches (mainwindowsearch.cpp).
    bool update_on_start();
    void checkupdate_triggered(bool checked);
    void onTooManyClauses(const QString &subQuery);
    void onBeginWithAsterix();
    void directSearch_OnWork();
    void directSearch_OnRest();
    void directSearchFinished(WalkFinishStatus status);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Starts the agent without waiting; then comes once it is ready or the wait ended.
    void startAgentProgram(std::function<void(bool)> then);
    void buildIndexMenu();
    void retranslateIndexMenu();
    void connectIndexActions();
    void fillIndexMenu(QMenu *menu, void (QKXHomeMainWindow::*chosen)(bool));
    void buildMenus();
    void loadTranslators();
    void connectAgent();
    void connectSearchTasks();
    // Follows the current row of the folder tree (again after its model is replaced).
    void connectFolderTree();
    // Stores the user's share aliases of the folder tree as "NETWORK_SHARE_ALIAS/locs1".
    void saveUserShareAliases();

    QKXHomeMainWindowSkinnedPartConfig m_config;
    QKXHomeMainWindowSkinnedPart *m_homePanel = nullptr;
    QKXSearchEngine *m_searchEngine = nullptr;
    CoreComponents *m_coreComponents;
    DirectSearchPriority *m_directSearchPriority = nullptr;

    QMenu *m_menuFile = nullptr;
    QMenu *m_menuIndex = nullptr;
    QMenu *m_menuView = nullptr;
    QMenu *m_menuLanguage = nullptr;
    QMenu *m_menuHelp = nullptr;
    QAction *m_actionDeleteNetLocation = nullptr;
    QAction *m_actionExit = nullptr;
    QAction *m_actionAgentAutoStart = nullptr;
    QAction *m_actionAddNetLocation = nullptr;
    QAction *m_actionStopIndexing = nullptr;
    QAction *m_actionCreateIndex = nullptr;
    QMenu *m_menuManageIndex = nullptr;
    QAction *m_actionManageIndex = nullptr;
    QAction *m_actionSelectIndex = nullptr;
    QAction *m_actionUpdateIndex = nullptr;
    QMenu *m_menuClearIndex = nullptr;
    QAction *m_actionClearIndex = nullptr;
    QMenu *m_menuIndexParams = nullptr;
    QAction *m_actionIndexParams = nullptr;
    QAction *m_actionStatusBar = nullptr;
    QAction *m_actionShowSnippets = nullptr;
    QAction *m_actionShowPreview = nullptr;
    QAction *m_actionHelpContents = nullptr;
    QAction *m_actionAbout = nullptr;
    QAction *m_actionUpdate = nullptr;

    std::vector<std::unique_ptr<KXTranslatorAction>> m_translators;
    QString m_helpLanguage;
    HelpViewer m_help;
    bool m_restartingAgent = false; // a new agent is being started after one died
};
