// The main window's side of the agent link: the enabling of the index entries by the
// agent's state, the indexing states on the status bar, and starting the agent.
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/shell/qkxhomemainwindow.h"

#include "core/settingsfiles.h"
#include "ipc/endpoints.h"
#include "ipc/startagent.h"
#include "platform/paths.h"

#include <QAction>
#include <QDataStream>
#include <QMenu>

namespace {

QString &agentFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

void QKXHomeMainWindow::setAgentFolder(const QString &folder)
{
    agentFolderOverride() = folder;
}

void QKXHomeMainWindow::startAgentProgram(std::function<void(bool)> then)
{
    const QString folder = agentFolderOverride();
    if (folder.isEmpty())
        snd::startAgentThen(true, this, std::move(then));
    else
        snd::startAgentFromThen(folder, true, this, std::move(then));
}

int QKXHomeMainWindow::agentStateOfReply(const QByteArray &payload)
{
    if (payload.size() < 4)
        return static_cast<int>(IndexState::Idle);
    QDataStream in(payload);
    in.setVersion(snd::kStreamVersion);
    qint32 state = 0;
    in >> state;
    return state;
}

QList<QAction *> QKXHomeMainWindow::indexActions() const
{
    return {m_actionManageIndex, m_actionCreateIndex, m_actionSelectIndex,
            m_actionStopIndexing, m_actionUpdateIndex, m_actionClearIndex};
}

void QKXHomeMainWindow::setIndexActionsBusy(bool busy)
{
    m_actionManageIndex->setEnabled(!busy);
    m_actionCreateIndex->setEnabled(!busy);
    m_actionSelectIndex->setEnabled(!busy);
    m_actionStopIndexing->setEnabled(busy);
    m_actionUpdateIndex->setEnabled(!busy);
    m_actionClearIndex->setEnabled(!busy);
}

void QKXHomeMainWindow::indexingBackgroundState(IndexState, const QString &)
{
    // The home panel follows the background state on its own connection.
}

void QKXHomeMainWindow::backgroundIndexer_onIndexingStarted(bool background)
{
    if (!background)
        setIndexActionsBusy(true);
    if (m_homePanel)
        m_homePanel->statusIndexingStarted();
}

void QKXHomeMainWindow::backgroundIndexer_onIndexingPaused(bool)
{
    if (m_homePanel)
        m_homePanel->statusIndexing();
}

void QKXHomeMainWindow::backgroundIndexer_onIndexingPacking(bool)
{
    if (m_homePanel)
        m_homePanel->statusIndexingPacking();
}

void QKXHomeMainWindow::backgroundIndexer_onIndexingResumed(bool)
{
    if (m_homePanel)
        m_homePanel->statusIndexingResumed();
}

void QKXHomeMainWindow::backgroundIndexer_onIndexingFinished(IndexState state, const QString &text)
{
    setIndexActionsBusy(false);
    if (!m_homePanel)
        return;
    if (state == IndexState::Completed)
        m_homePanel->statusIndexingCompleted();
    else if (state == IndexState::Stopped)
        m_homePanel->statusIndexingStopped();
    else
        m_homePanel->statusIndexingAborted(text);
}

void QKXHomeMainWindow::backgroundIndexer_onIndexingFinished(IndexState state)
{
    backgroundIndexer_onIndexingFinished(state, QString());
}

void QKXHomeMainWindow::backgroundIndexer_onWaitAgentResponse(const QString &text)
{
    if (m_homePanel)
        m_homePanel->statusWaitingCompletion(text);
}

void QKXHomeMainWindow::backgroundIndexer_onWaitAgentResponse()
{
    backgroundIndexer_onWaitAgentResponse(QString());
}

void QKXHomeMainWindow::backgroundIndexer_onIndexingFailed(const vfs::VFSLoc &, int)
{
    setIndexActionsBusy(false);
}

void QKXHomeMainWindow::agentGone()
{
    // "Stop indexing" is enabled only while the window believes a run is going on.
    const bool amidRun = m_actionStopIndexing->isEnabled();
    backgroundIndexer_onIndexingFinished(IndexState::Stopped);
    if (!amidRun || m_restartingAgent)
        return;
    // An agent the user ended on purpose says its last state first; one that died in a
    // run is started again as at the window's start.
    if (!userSettings()->value(QStringLiteral("SETTINGS/agentautostartup"), true).toBool())
        return;
    m_restartingAgent = true;
    startAgentProgram([this](bool) {
        // Dropped at the sender's gate when the agent did not come up in time.
        snd::SenderAgent *sender = snd::SenderAgent::instanceRef();
        sender->startIndexing(cmnt::IndexIdList());
        snd::SenderAgent::releaseRef();
        m_restartingAgent = false;
    });
}

void QKXHomeMainWindow::backgroundIndexer_setWindowOnTop()
{
    // Hiding and showing again makes a window manager that refuses to raise an
    // inactive window bring it forward.
    activateWindow();
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
    show();
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    setFocus(Qt::ActiveWindowFocusReason);
    raise();
}
