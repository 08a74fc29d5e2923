// The home panel's index actions: the dialogs of the index menu, the requests they make
// of the agent, and the folder tree of the file result page kept in line with the
// working indexes. Everything runs on the GUI thread; the dialogs are modal. Starting the
// agent never waits in an action: its request goes out once the agent is ready.
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"

#include "gui/browse/vfsbrowsemodel.h"
#include "gui/common/agentrequests.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/indexdialogs/indexingparams.h"
#include "gui/indexdialogs/indexwizardrun.h"
#include "gui/indexdialogs/kxselectindex.h"
#include "gui/indexdialogs/kxyesnowindow.h"
#include "gui/indexdialogs/updateindicesdialog.h"

#include "indexing/indexpool.h"
#include "ipc/endpoints.h"
#include "ipc/startagent.h"
#include "search/corecomponents.h"
#include "search/directsearchtask.h"
#include "search/searchengine.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>

void QKXHomeMainWindowSkinnedPart::connectIndexActions()
{
    snd::ReceiverZorvel *receiver = snd::ReceiverZorvel::instanceRef();
    connect(receiver, &snd::ReceiverZorvel::indexingState, this, &QKXHomeMainWindowSkinnedPart::indexingState,
            Qt::QueuedConnection);
    connect(receiver, &snd::ReceiverZorvel::indexingBackgroundState, this,
            &QKXHomeMainWindowSkinnedPart::indexingBackgroundState, Qt::QueuedConnection);
    snd::ReceiverZorvel::releaseRef();
    connect(&m_indexSignalReceiver, &IndexSignalReceiver::idx_done, this, &QKXHomeMainWindowSkinnedPart::idx_done,
            Qt::DirectConnection);
}

void QKXHomeMainWindowSkinnedPart::setFileFolderTree(VFSBrowseModel *model)
{
    m_fileFolderTree = model;
}

void QKXHomeMainWindowSkinnedPart::refillFolderTree()
{
    VFSBrowseModel *tree = m_fileFolderTree.data();
    if (!tree)
        return;
    tree->updateShareAliases();
    tree->resetCheckStates();
    for (const vfs::VFSLoc &location : IndexPool::instance()->locationLists())
        tree->folderAddedToIndex_setItemChecked(location, 2);
}

// The agent runs at the idle class while a direct search walks, so the two do not
// fight over the disk; at the normal class otherwise. Asked before the action stops the
// direct search.
bool QKXHomeMainWindowSkinnedPart::agentNormalPriority() const
{
    if (!m_engine || !m_engine->components())
        return true;
    DirectSearchTask *task = m_engine->components()->directSearchTask();
    return !(task && task->isRunning() && !task->isPaused());
}

void QKXHomeMainWindowSkinnedPart::updateIndex_triggered(bool)
{
    if (!m_engine)
        return;
    UpdateIndicesDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool normal = agentNormalPriority();
    m_engine->stopDirectSearch();
    const cmnt::IndexIdList chosen = dialog.chosenIndices();
    snd::startAgentThen(normal, this, [this, chosen](bool) {
        if (!agentreq::startIndexing(chosen))
            agentreq::reportUnsent(this, tr("The chosen indexes are not being updated."));
    });
}

void QKXHomeMainWindowSkinnedPart::stopIndexing_triggered(bool)
{
    // The sender is the main window's "Stop indexing" action.
    if (auto *action = qobject_cast<QAction *>(sender()))
        action->setEnabled(false);
    if (agentreq::stopIndexing(cmnt::IndexIdList()))
        return;
    // No agent: nothing indexes, so the window shows the stopped state itself.
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const bool told = window && QMetaObject::invokeMethod(
                                    window, "backgroundIndexer_onIndexingFinished", Qt::DirectConnection,
                                    Q_ARG(IndexState, IndexState::Stopped), Q_ARG(QString, QString()));
    if (!told)
        statusIndexingStopped();
}

// The wizard's run starts the agent and tells it of the new or changed index; a message
// that does not reach it is shown there.
void QKXHomeMainWindowSkinnedPart::createIndex_triggered(bool)
{
    if (!m_engine)
        return;
    const bool normal = agentNormalPriority();
    m_engine->stopDirectSearch();
    indexwizard::run(this, cmnt::IndexId(), normal,
                     [this](const indexwizard::Outcome &) { refillFolderTree(); });
}

void QKXHomeMainWindowSkinnedPart::manageIndex_triggered(const cmnt::IndexId &id)
{
    if (!m_engine)
        return;
    const bool normal = agentNormalPriority();
    m_engine->stopDirectSearch();
    indexwizard::run(this, id, normal, [this, id](const indexwizard::Outcome &) {
        if (IndexPool::instance()->contains(id))
            refillFolderTree();
    });
}

void QKXHomeMainWindowSkinnedPart::selectIndex_triggered(bool)
{
    if (!m_engine)
        return;
    KXSelectIndex dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    IndexPool::instance()->reload();
    if (!parentWidget())
        return;
    refillFolderTree();
    snd::startAgentThen(agentNormalPriority(), this, [this](bool) {
        if (!agentreq::startIndexing(cmnt::IndexIdList()))
            agentreq::reportUnsent(this, tr("The working indexes are not being updated."));
    });
}

void QKXHomeMainWindowSkinnedPart::clearIndex_triggered(const cmnt::IndexId &id)
{
    // Clearing also empties the index's folder list, so the question says it.
    kxYesNoWindow question(tr("Clear Index-Database"),
                           tr("Would you like to clear your index database now?") + QStringLiteral("\n\n") +
                               tr("The index also forgets which folders it covers: choose them again with "
                                  "Index > Manage index before the next update."),
                           this);
    if (question.exec() == 0 || !m_engine)
        return;
    m_engine->stopDirectSearch();
    if (m_fileFolderTree)
        m_fileFolderTree->resetCheckStates();
    if (agentreq::isAgentStarted()) {
        // The agent lets the index go and answers "released", which finishes the clearing.
        if (!agentreq::releaseIndex({id})) {
            agentreq::reportUnsent(this, tr("The index was not cleared."));
            refillFolderTree();
        }
    } else {
        clearIndex(id);
        if (m_fileFolderTree) {
            for (const vfs::VFSLoc &location : IndexPool::instance()->locationLists())
                m_fileFolderTree->folderAddedToIndex_setItemChecked(location, 2);
        }
    }
    // What the clearing queued (the pool's change, the tree's updates) shows now.
    QCoreApplication::processEvents();
}

void QKXHomeMainWindowSkinnedPart::clearIndex(const cmnt::IndexId &id)
{
    IndexPool *pool = IndexPool::instance();
    if (!pool->contains(id))
        return;
    if (!pool->clearIndex(id))
        QMessageBox::warning(this, tr("Warning"),
                             tr("The index could not be cleared: another program writes it."),
                             QMessageBox::Ok);
    // The agent takes the index back also when it could not be emptied. Without an
    // agent there is nobody to tell.
    if (!agentreq::indexCleared({id}) && agentreq::isAgentStarted())
        agentreq::reportUnsent(this, tr("The agent does not know that the index was cleared."));
}

void QKXHomeMainWindowSkinnedPart::paramsIndex_triggered(const QString &settingsPath, const cmnt::IndexId &id)
{
    IndexingParams dialog(settingsPath, id, this);
    dialog.exec();
}

void QKXHomeMainWindowSkinnedPart::indexingState(const cmnt::IndexId &id, IndexState state, const QString &)
{
    switch (state) {
    case IndexState::IndexReleased:
        clearIndex(id);
        refillFolderTree();
        break;
    case IndexState::IndexCleared:
        m_buttonNewSearch_clicked(false, nullptr);
        m_statusBar->indexDeleted();
        break;
    default:
        // The main window shows the other states.
        break;
    }
}

void QKXHomeMainWindowSkinnedPart::index_finished(int)
{
    QKXContentPageSearchEngineTableResult *filePage = resultPage(0);
    QKXContentPageSearchEngineTableResult *mailPage = resultPage(1);
    if (filePage) {
        filePage->buildFolderTree();
        setFileFolderTree(filePage->folderModel());
    }
    if (!mailPage)
        return;
    // The mail page shows the file page's model, which the rebuild above replaced; its
    // own rebuild would delete that shared model a second time.
    if (filePage)
        mailPage->setBrowseModel(mailPage->sidePanel(), filePage->folderModel(), mailPage->onlyIndexedCheck(),
                                 mailPage->onlyIndexedLabel());
    else
        mailPage->buildFolderTree();
}

void QKXHomeMainWindowSkinnedPart::idx_done(bool)
{
    if (m_engine)
        m_engine->stopDirectSearch();
}
