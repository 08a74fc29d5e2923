/*
 * Builds the main window and ties its menus, settings, translations, home panel and agent link
 * together. The order in the constructor matters: the menus come before the translators, which add
 * entries to the language menu, and applying the language creates the home panel, which the view
 * options and the later connections use. The rest of the start waits for the event loop: update
 * offer, started signal, the agent's state and, where wanted, its launch. After that the agent's
 * reports come in through indexingState(), while language, skin and geometry are stored as they
 * change and the view options on destruction.
 */
#include "gui/shell/qkxhomemainwindow.h"

#include "gui/about/qaboutdialog.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/update/qkxonlineupdate.h"

#include "core/settingsfiles.h"
#include "indexing/indexpool.h"
#include "ipc/endpoints.h"
#include "ipc/startagent.h"
#include "platform/paths.h"
#include "search/corecomponents.h"
#include "search/searchengine.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

namespace {

const char kContext[] = "QKXHomeMainWindow";
// Each translation file names its language through this entry.
const char *const kLanguageName[] = QT_TRANSLATE_NOOP3(
    "QKXHomeMainWindow", "English", "Language name. For example, 'Dansk' for ':/kxhome_dk.ts'");

} // namespace

QKXHomeMainWindow::QKXHomeMainWindow(CoreComponents *components, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), m_coreComponents(components)
{
    SettingsPtr user = userSettings();
    SettingsPtr config = configSettings();

    // Created this early because the home panel, made during loadLanguage(), is given the engine.
    m_searchEngine = new QKXSearchEngine(m_coreComponents);

    // Skins: a missing list still gives one (empty) name, which is then the current skin.
    m_config.skins = skinListOf(config->value(QStringLiteral("SKINS/skinlist")));
    m_config.currentSkin =
        skinIndexOf(m_config.skins, user->value(QStringLiteral("SKINS/currentskin")).toString());

    menuBar();
    if (layout())
        layout()->setSizeConstraint(QLayout::SetMinimumSize);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setWindowTitle(QCoreApplication::translate("QKXHomeMainWindow", "Kexora Home"));
    resize(1000, 700);

    buildMenus();

    // The restore size and place; the window starts maximised unless told otherwise.
    const int height = user->value(QStringLiteral("SIZE_POS/height"), 450).toInt();
    const int width = user->value(QStringLiteral("SIZE_POS/width"), 750).toInt();
    // The size is set before the position is worked out, because the default place depends on it.
    // With nothing stored and 1024 x 768 available, a window of 750 x 450 goes to x = (1024 - 750)
    // / 2 = 137 and y = (768 - 450) / 3 = 106.
    resize(width, height);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int y =
        user->value(QStringLiteral("SIZE_POS/Y"), (available.height() - this->height()) / 3).toInt();
    const int x = user->value(QStringLiteral("SIZE_POS/X"), (available.width() - this->width()) / 2).toInt();
    move(x, y);
    // Set after the size and place, so that these remain the geometry the window returns to when
    // the user restores it.
    if (user->value(QStringLiteral("SIZE_POS/maximized"), true).toBool())
        setWindowState(Qt::WindowMaximized);

    loadTranslators();
    loadLanguage();
    retranslate();
    loadViewOptions();
    show();

    // These three need the home panel or objects reached through it, which loadLanguage() has
    // created by now.
    connectAgent();
    connectFolderTree();
    connectSearchTasks();

    // Lets the constructor return first; the start step then runs from the event loop with the
    // window complete.
    QTimer::singleShot(1, this, &QKXHomeMainWindow::on_start);
}

QKXHomeMainWindow::~QKXHomeMainWindow()
{
    // The panel goes before the engine it was given. Left to the base class, it would be deleted
    // as a child widget only after this body, when the engine and the window's own members, such
    // as the configuration it was handed, are already gone.
    delete m_homePanel;
    m_homePanel = nullptr;
    delete m_searchEngine;
    m_searchEngine = nullptr;
    // Reads the check marks from the menu entries, which are children of the window and still
    // exist at this point.
    saveViewOptions();
    SettingsPtr user = userSettings();
    user->setValue(QStringLiteral("SIZE_POS/maximized"), isMaximized());
    user->sync();
    m_help.closeAll();
    // Each translator is taken out of the application before clear() frees it, so no text is
    // looked up in a deleted object.
    for (auto &t : m_translators)
        QCoreApplication::removeTranslator(t->translator.get());
    m_translators.clear();
}

QString QKXHomeMainWindow::languageCodeOfFile(const QString &fileName)
{
    // The code lies between the first underscore and the last dot, so it may contain underscores
    // itself: in "zorvel_pt_BR.qm" these are at 6 and 12, and the 12 - 6 - 1 = 5 characters from 7
    // on give "pt_BR". A name without an underscore, or without a dot after it, gives an empty
    // code.
    const int first = fileName.indexOf(QLatin1Char('_'));
    const int last = fileName.lastIndexOf(QLatin1Char('.'));
    if (first < 0 || last <= first)
        return QString();
    return fileName.mid(first + 1, last - first - 1);
}

QStringList QKXHomeMainWindow::skinListOf(const QVariant &setting)
{
    // An unquoted INI value with commas comes back as a list: joined, it is the text again.
    return setting.toStringList().join(QLatin1Char(',')).split(QLatin1Char(','));
}

int QKXHomeMainWindow::skinIndexOf(const QStringList &skins, const QString &name)
{
    // An unknown name is found at -1, which becomes 0, the first skin. The list from skinListOf()
    // has at least one name, so the result is a valid index for it.
    return qMax(0, skins.indexOf(name));
}

QString QKXHomeMainWindow::translationFolder()
{
    return plat::programDir() + QStringLiteral("/Lang/zorvel");
}

// Creates the entries without text and connects them; retranslate() names them later. It has to
// run before loadTranslators(), loadViewOptions() and retranslate(), which use the menus and
// entries without a check.
void QKXHomeMainWindow::buildMenus()
{
    m_menuFile = menuBar()->addMenu(QString());
    m_actionAddNetLocation = m_menuFile->addAction(QString());
    connect(m_actionAddNetLocation, &QAction::triggered, this, &QKXHomeMainWindow::on_addNetworkAliases_triggered);
    m_actionDeleteNetLocation = m_menuFile->addAction(QString());
    // Enabled only while the folder tree's current row is a share alias of the user, see
    // on_treeView_currentRowChanged().
    m_actionDeleteNetLocation->setEnabled(false);
    connect(m_actionDeleteNetLocation, &QAction::triggered, this,
            &QKXHomeMainWindow::on_delNetworkAliases_triggered);
    m_menuFile->addSeparator();
    m_actionExit = m_menuFile->addAction(QString());
    connect(m_actionExit, &QAction::triggered, this, &QKXHomeMainWindow::exit_triggered);

    m_menuIndex = menuBar()->addMenu(QString());
    // Its check mark is filled from the settings by loadViewOptions() and written back by
    // saveViewOptions(); on_start() reads the stored setting, not the mark.
    m_actionAgentAutoStart = m_menuIndex->addAction(QString());
    m_actionAgentAutoStart->setCheckable(true);
    m_actionAgentAutoStart->setChecked(true);
    buildIndexMenu();

    m_menuView = menuBar()->addMenu(QString());
    m_menuLanguage = m_menuView->addMenu(QString());
    // One connection serves the whole submenu: the clicked entry arrives as the argument and
    // carries its language code as data, so entries added later need no connection of their own.
    connect(m_menuLanguage, &QMenu::triggered, this, &QKXHomeMainWindow::lang_triggered);
    m_actionStatusBar = m_menuView->addAction(QString());
    m_actionStatusBar->setCheckable(true);
    m_actionStatusBar->setChecked(true);
    connect(m_actionStatusBar, &QAction::triggered, this, &QKXHomeMainWindow::statusbar_triggered);
    m_actionShowSnippets = m_menuView->addAction(QString());
    m_actionShowSnippets->setCheckable(true);
    connect(m_actionShowSnippets, &QAction::triggered, this,
            &QKXHomeMainWindow::m_actionShowSnippets_triggered);
    m_actionShowPreview = m_menuView->addAction(QString());
    m_actionShowPreview->setCheckable(true);
    connect(m_actionShowPreview, &QAction::triggered, this,
            &QKXHomeMainWindow::m_actionShowPreview_triggered);

    m_menuHelp = menuBar()->addMenu(QString());
    m_actionHelpContents = m_menuHelp->addAction(QString());
    connect(m_actionHelpContents, &QAction::triggered, this, &QKXHomeMainWindow::help_contents_triggered);
    m_actionHelpContents->setShortcut(QKeySequence(QCoreApplication::translate("QKXHomeMainWindow", "F1")));
    m_actionUpdate = m_menuHelp->addAction(QString());
    connect(m_actionUpdate, &QAction::triggered, this, &QKXHomeMainWindow::update_triggered);
    m_actionAbout = m_menuHelp->addAction(QString());
    connect(m_actionAbout, &QAction::triggered, this, &QKXHomeMainWindow::about_triggered);
}

void QKXHomeMainWindow::loadTranslators()
{
    const QString folder = translationFolder();
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("zorvel_*.qm")}, QDir::NoFilter, QDir::NoSort);
    for (const QString &name : files) {
        auto record = std::make_unique<KXTranslatorAction>();
        record->code = languageCodeOfFile(name);
        record->translator = std::make_unique<QTranslator>();
        // A file that does not load still gets its entry, with an empty name.
        record->translator->load(name, folder);
        // Asks this record's own translator, installed or not, for the entry made of the source
        // text and its comment. Each language therefore appears under the name its own file gives,
        // whatever the current language is.
        const QString label = record->translator->translate(kContext, kLanguageName[0], kLanguageName[1]);
        record->action = m_menuLanguage->addAction(label);
        record->action->setCheckable(true);
        record->action->setData(record->code);
        m_translators.push_back(std::move(record));
    }
}

void QKXHomeMainWindow::loadLanguage()
{
    SettingsPtr user = userSettings();
    // Without a stored choice the code is "en". A code that matches no loaded file installs no
    // translator, and the window shows the source texts.
    m_config.language = user->value(QStringLiteral("LANGUAGE/lang"), QStringLiteral("en")).toString();
    applyLanguage(m_config.language);
}

void QKXHomeMainWindow::applyLanguage(const QString &code)
{
    // Goes through all records rather than stopping at the match, so that the previous language
    // loses its check mark and its translator. Removing one that is not installed does nothing.
    for (auto &t : m_translators) {
        if (t->code == code) {
            t->action->setChecked(true);
            QCoreApplication::installTranslator(t->translator.get());
        } else {
            t->action->setChecked(false);
            QCoreApplication::removeTranslator(t->translator.get());
        }
    }
    // Comes after the exchange of translators, because the texts are looked up in whichever are
    // installed at that moment.
    retranslate();
    // The first call creates the panel, and ensureHomePanel() also connects it to the signal
    // below, so even the start language reaches it. After this line the panel exists and is used
    // without a check.
    if (!m_homePanel)
        ensureHomePanel();
    emit interfaceLanguageChanged(code);
    m_homePanel->config().language = code;
    m_homePanel->retranslate();
}

// Sets texts only, so it can be repeated: the constructor runs it once through applyLanguage() and
// once more directly.
void QKXHomeMainWindow::retranslate()
{
    setWindowTitle(QCoreApplication::translate("QKXHomeMainWindow", "Kexora Home"));
    m_menuFile->setTitle(QCoreApplication::translate("QKXHomeMainWindow", "&File"));
    m_actionAddNetLocation->setText(QCoreApplication::translate("QKXHomeMainWindow", "Add net location"));
    m_actionDeleteNetLocation->setText(
        QCoreApplication::translate("QKXHomeMainWindow", "Delete net location"));
    m_actionExit->setText(QCoreApplication::translate("QKXHomeMainWindow", "&Exit"));
    m_menuIndex->setTitle(QCoreApplication::translate("QKXHomeMainWindow", "&Index"));
    m_actionAgentAutoStart->setText(QCoreApplication::translate("QKXHomeMainWindow", "Agent auto start up"));
    retranslateIndexMenu();
    m_menuView->setTitle(QCoreApplication::translate("QKXHomeMainWindow", "&View"));
    m_actionStatusBar->setText(QCoreApplication::translate("QKXHomeMainWindow", "&Status Bar"));
    m_actionShowSnippets->setText(QCoreApplication::translate("QKXHomeMainWindow", "Show S&nippets"));
    m_actionShowPreview->setText(QCoreApplication::translate("QKXHomeMainWindow", "Show &Preview"));
    m_menuLanguage->setTitle(QCoreApplication::translate("QKXHomeMainWindow", "&Interface Language"));
    m_menuHelp->setTitle(QCoreApplication::translate("QKXHomeMainWindow", "&Help"));
    m_actionHelpContents->setText(QCoreApplication::translate("QKXHomeMainWindow", "Contents and &Index"));
    m_actionUpdate->setText(QCoreApplication::translate("QKXHomeMainWindow", "Check for &Updates..."));
    m_actionAbout->setText(
        QCoreApplication::translate("QKXHomeMainWindow", "&About %1").arg(QStringLiteral("Trovarex")));
}

void QKXHomeMainWindow::ensureHomePanel()
{
    // With a panel in place the call only applies the current skin; the connections below are made
    // once, at creation.
    if (m_homePanel) {
        m_homePanel->applySkin(&m_config);
        return;
    }
    m_homePanel = new QKXHomeMainWindowSkinnedPart(&m_config, m_searchEngine, this);
    m_homePanel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // Queued, so emitting started() returns at once and the panel does its own start step in a
    // later turn of the event loop.
    connect(this, &QKXHomeMainWindow::started, m_homePanel, &QKXHomeMainWindowSkinnedPart::onStart,
            Qt::QueuedConnection);
    connect(m_homePanel, &QKXHomeMainWindowSkinnedPart::config_changed, this, &QKXHomeMainWindow::event_ConfigChanged,
            Qt::QueuedConnection);
    connect(m_homePanel, &QKXHomeMainWindowSkinnedPart::helpRequested, this, &QKXHomeMainWindow::showHelp);
    connect(m_homePanel->statusBar(), &StatusBarManager::showIndexInfo, this, &QKXHomeMainWindow::showIndexInfo);
    setCentralWidget(m_homePanel);
    // Uses the panel as the receiver, so it has to follow the assignment above.
    connectIndexActions();
    connect(this, &QKXHomeMainWindow::interfaceLanguageChanged, m_homePanel,
            &QKXHomeMainWindowSkinnedPart::interfaceLanguageChanged);
}

void QKXHomeMainWindow::event_ConfigChanged(QKXHomeMainWindowSkinnedPartConfig *config)
{
    // A null configuration counts as -1. An index outside the skin list changes and stores
    // nothing, but the panel still gets the present skin applied again.
    const int i = config ? config->currentSkin : -1;
    if (i >= 0 && i < m_config.skins.size()) {
        m_config.currentSkin = i;
        SettingsPtr user = userSettings();
        user->setValue(QStringLiteral("SKINS/currentskin"), m_config.skins.at(i));
        user->sync();
    }
    ensureHomePanel();
}

void QKXHomeMainWindow::lang_triggered(QAction *action)
{
    // Entries without a language code are ignored.
    if (!action || !action->data().isValid())
        return;
    const QString code = action->data().toString();
    SettingsPtr user = userSettings();
    user->setValue(QStringLiteral("LANGUAGE/lang"), code);
    // Written out before the agent is told further down, because the agent takes the language from
    // the settings and would otherwise read the old one.
    user->sync();
    m_config.language = code;
    applyLanguage(code);
    // The agent reads "LANGUAGE/lang" again; while it is not running the request is dropped.
    snd::SenderAgent::instanceRef()->changeLanguage();
    snd::SenderAgent::releaseRef();
}

void QKXHomeMainWindow::loadViewOptions()
{
    SettingsPtr user = userSettings();
    m_actionShowSnippets->setChecked(user->value(QStringLiteral("SETTINGS/show_snippets"), false).toBool());
    m_actionShowPreview->setChecked(user->value(QStringLiteral("SETTINGS/show_preview"), true).toBool());
    m_actionAgentAutoStart->setChecked(
        user->value(QStringLiteral("SETTINGS/agentautostartup"), true).toBool());
    // setChecked() does not emit triggered(), so the slots of these entries do not run and the
    // panel has to be told directly.
    if (m_homePanel) {
        m_homePanel->setShowSnippets(m_actionShowSnippets->isChecked());
        m_homePanel->setShowPreview(m_actionShowPreview->isChecked());
    }
}

void QKXHomeMainWindow::saveViewOptions()
{
    SettingsPtr user = userSettings();
    user->setValue(QStringLiteral("SETTINGS/show_snippets"), m_actionShowSnippets->isChecked());
    user->setValue(QStringLiteral("SETTINGS/show_preview"), m_actionShowPreview->isChecked());
    user->setValue(QStringLiteral("SETTINGS/agentautostartup"), m_actionAgentAutoStart->isChecked());
    user->sync();
}

void QKXHomeMainWindow::m_actionShowSnippets_triggered(bool checked)
{
    if (m_homePanel)
        m_homePanel->setShowSnippets(checked);
}

void QKXHomeMainWindow::m_actionShowPreview_triggered(bool checked)
{
    if (m_homePanel)
        m_homePanel->setShowPreview(checked);
}

void QKXHomeMainWindow::statusbar_triggered(bool)
{
    if (m_homePanel)
        m_homePanel->setShowStatusBar(m_actionStatusBar->isChecked());
}

void QKXHomeMainWindow::showHelp()
{
    // Closes a page of the previous language first. Without this, a language that has no help page
    // would leave the old page on the screen, since displayTopic() does not touch the window when
    // it fails. On the first call there is no window to close.
    if (m_config.language != m_helpLanguage)
        m_help.closeAll();
    m_help.displayTopic(m_config.language);
    m_helpLanguage = m_config.language;
}

void QKXHomeMainWindow::help_contents_triggered(bool)
{
    showHelp();
}

void QKXHomeMainWindow::about_triggered(bool)
{
    QAboutDialog about(this);
    about.exec();
}

void QKXHomeMainWindow::update_triggered(bool checked)
{
    checkupdate_triggered(checked);
}

// Connects the agent's messages to the panel, the index pool and this window. The panel must
// exist, as it is the receiver of the first two. The queued connections run their slots from the
// receiving object's event loop, whichever thread emits the signal.
void QKXHomeMainWindow::connectAgent()
{
    snd::ReceiverZorvel *receiver = snd::ReceiverZorvel::instanceRef();
    connect(receiver, &snd::ReceiverZorvel::currentLocation, m_homePanel, &QKXHomeMainWindowSkinnedPart::curLoc,
            Qt::QueuedConnection);
    connect(receiver, &snd::ReceiverZorvel::responseState, m_homePanel, &QKXHomeMainWindowSkinnedPart::responseState,
            Qt::QueuedConnection);
    // Folder states go straight to the pool's storage without passing through the window.
    connect(receiver, &snd::ReceiverZorvel::folderState, IndexPool::instance()->folderStates(),
            &FolderStateStorageInterface::addFolders, Qt::QueuedConnection);
    connect(receiver, &snd::ReceiverZorvel::indexingState, this, &QKXHomeMainWindow::indexingState,
            Qt::QueuedConnection);
    connect(receiver, &snd::ReceiverZorvel::indexingBackgroundState, this,
            &QKXHomeMainWindow::indexingBackgroundState, Qt::QueuedConnection);
    connect(receiver, &snd::ReceiverZorvel::showMainWindow, this,
            &QKXHomeMainWindow::backgroundIndexer_setWindowOnTop);
    connect(receiver, &snd::ReceiverZorvel::agentGone, this, &QKXHomeMainWindow::agentGone,
            Qt::QueuedConnection);
    // Gives back the reference taken at the top; the connections do not depend on it but on the
    // receiver object itself.
    snd::ReceiverZorvel::releaseRef();
}

// The part of the start that needs a running event loop; the constructor's timer calls it once.
void QKXHomeMainWindow::on_start()
{
    if (!update_on_start())
        return;
    emit started();

    snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
    snd::ProcReturnMessage reply;
    // Without an answer the entries keep their state from buildIndexMenu(), with "Stop indexing"
    // disabled.
    if (sender->getState(reply)) {
        const int state = agentStateOfReply(reply.payload());
        // Each state other than 1 is taken as a run in progress: stopping becomes possible and the
        // other index entries are blocked. State 6 gets both status calls, in this order.
        if (state != 1) {
            setIndexActionsBusy(true);
            if (m_homePanel) {
                m_homePanel->statusIndexingStarted();
                if (state == 6)
                    m_homePanel->statusIndexing();
            }
        }
    }
    SettingsPtr user = userSettings();
    // The agent is started only if the setting allows it, which is the default, and no agent is
    // running yet.
    if (user->value(QStringLiteral("SETTINGS/agentautostartup"), true).toBool() &&
        !snd::SenderAgent::isPeerStarted()) {
        // The callback may run after this function has returned, so it captures nothing and takes
        // a sender reference of its own instead of using the one held here.
        startAgentProgram([](bool) {
            // Dropped at the sender's gate when the agent did not come up in time.
            snd::SenderAgent *agent = snd::SenderAgent::instanceRef();
            agent->startIndexing(cmnt::IndexIdList());
            snd::SenderAgent::releaseRef();
        });
    }
    snd::SenderAgent::releaseRef();
}

// Sorts the agent's reports to the handlers of the status bar and the index entries. The index id
// plays no part, and the text is passed on only with the four states that end a run. Of these the
// handler tells Completed and Stopped apart; Aborted and Failed share the aborted status, with the
// text. A state not listed changes nothing.
void QKXHomeMainWindow::indexingState(const cmnt::IndexId &, IndexState state, const QString &text)
{
    switch (state) {
    case IndexState::Indexing:
        backgroundIndexer_onIndexingStarted(false);
        break;
    case IndexState::Stopped:
    case IndexState::Aborted:
    case IndexState::Completed:
    case IndexState::Failed:
        backgroundIndexer_onIndexingFinished(state, text);
        break;
    case IndexState::Resumed:
        backgroundIndexer_onIndexingResumed(false);
        break;
    case IndexState::Paused:
        backgroundIndexer_onIndexingPaused(false);
        break;
    case IndexState::Packing:
        backgroundIndexer_onIndexingPacking(false);
        break;
    case IndexState::WaitingCompletion:
        backgroundIndexer_onWaitAgentResponse();
        break;
    default:
        break;
    }
}

void QKXHomeMainWindow::exit_triggered(bool)
{
    // Takes the same way as the window's close button, so closeEvent() closes the panel here too.
    close();
}

void QKXHomeMainWindow::showMainWindow_triggered(bool)
{
    // Removes only the minimized bit: a window that was maximised before it was minimised comes
    // back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
}

void QKXHomeMainWindow::showIndexInfo() {}

void QKXHomeMainWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Backspace and F5 are accepted without any action, so they end here and do not reach the base
    // class.
    case Qt::Key_Backspace:
    case Qt::Key_F5:
        event->accept();
        return;
    case Qt::Key_F10:
        menuBar()->setFocus(Qt::MenuBarFocusReason);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void QKXHomeMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Only the normal geometry is stored. The size of a maximised window would overwrite the one
    // to restore, and a window not yet shown has only what the constructor gave it.
    if (isMaximized() || !isVisible())
        return;
    SettingsPtr user = userSettings();
    // The position includes the frame while the size leaves it out, which is how move() and
    // resize() in the constructor take them; other pairings would shift or grow the window at each
    // start.
    user->setValue(QStringLiteral("SIZE_POS/X"), frameGeometry().x());
    user->setValue(QStringLiteral("SIZE_POS/Y"), frameGeometry().y());
    user->setValue(QStringLiteral("SIZE_POS/width"), width());
    user->setValue(QStringLiteral("SIZE_POS/height"), height());
}

void QKXHomeMainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The same condition as in resizeEvent(), so that maximising does not replace the stored
    // place.
    if (isMaximized() || !isVisible())
        return;
    SettingsPtr user = userSettings();
    user->setValue(QStringLiteral("SIZE_POS/X"), frameGeometry().x());
    user->setValue(QStringLiteral("SIZE_POS/Y"), frameGeometry().y());
}

void QKXHomeMainWindow::closeEvent(QCloseEvent *event)
{
    // The panel is a child widget and gets no close event when the window closes, so it is closed
    // by hand before the window's own handling.
    if (m_homePanel)
        m_homePanel->close();
    QMainWindow::closeEvent(event);
}
