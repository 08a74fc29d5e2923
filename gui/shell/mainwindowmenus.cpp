// The "&Index" menu of the main window: its entries, the three submenus that list the
// working indexes each time they are highlighted, and the entries that hand over to the
// home panel's index actions; "Add net location" and "Delete net location" of the
// "&File" menu, over the share aliases of the file page's folder tree.
#include "gui/shell/qkxhomemainwindow.h"

#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/indexdialogs/indexingparams.h"
#include "gui/indexdialogs/netlocationform.h"
#include "gui/results/contentpages.h"

#include "core/settingsfiles.h"
#include "indexing/indexdata.h"
#include "indexing/indexpool.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMenu>

namespace {

QString trWindow(const char *text)
{
    return QCoreApplication::translate("QKXHomeMainWindow", text);
}

} // namespace

// The entries are made without text; retranslateIndexMenu() names them, at start and again at each
// language change. The order of the calls here is the order in the menu.
void QKXHomeMainWindow::buildIndexMenu()
{
    m_actionStopIndexing = m_menuIndex->addAction(QString());
    m_actionStopIndexing->setEnabled(false);
    m_actionCreateIndex = m_menuIndex->addAction(QString());
    m_menuManageIndex = m_menuIndex->addMenu(QString());
    // A submenu is enabled and watched for highlighting through its menu action, so that action is
    // kept beside the menu and treated like the plain entries.
    m_actionManageIndex = m_menuManageIndex->menuAction();
    m_actionSelectIndex = m_menuIndex->addAction(QString());
    m_actionUpdateIndex = m_menuIndex->addAction(QString());
    m_menuClearIndex = m_menuIndex->addMenu(QString());
    m_actionClearIndex = m_menuClearIndex->menuAction();
    m_menuIndexParams = m_menuIndex->addMenu(QString());
    m_actionIndexParams = m_menuIndexParams->menuAction();
}

void QKXHomeMainWindow::retranslateIndexMenu()
{
    m_actionStopIndexing->setText(trWindow("&Stop indexing"));
    m_actionCreateIndex->setText(trWindow("C&reate index"));
    m_menuManageIndex->setTitle(trWindow("&Manage index"));
    m_actionSelectIndex->setText(trWindow("S&elect index"));
    m_actionUpdateIndex->setText(trWindow("&Update index"));
    m_menuClearIndex->setTitle(trWindow("&Clear index"));
    m_menuIndexParams->setTitle(trWindow("Indexing &parameters"));
    setIndexingParamsTitle(m_menuIndexParams->title());
}

// Needs the home panel as receiver, so ensureHomePanel() calls it right after creating one. It
// must run once per panel: a second run would double each connection and carry out a click twice.
// The three submenus are connected to this window instead, which has to fill them first.
void QKXHomeMainWindow::connectIndexActions()
{
    connect(m_actionStopIndexing, &QAction::triggered, m_homePanel,
            &QKXHomeMainWindowSkinnedPart::stopIndexing_triggered);
    connect(m_actionCreateIndex, &QAction::triggered, m_homePanel,
            &QKXHomeMainWindowSkinnedPart::createIndex_triggered);
    connect(m_actionSelectIndex, &QAction::triggered, m_homePanel,
            &QKXHomeMainWindowSkinnedPart::selectIndex_triggered);
    connect(m_actionUpdateIndex, &QAction::triggered, m_homePanel,
            &QKXHomeMainWindowSkinnedPart::updateIndex_triggered);
    connect(m_actionManageIndex, &QAction::hovered, this, &QKXHomeMainWindow::manageIndexHovered);
    connect(m_actionClearIndex, &QAction::hovered, this, &QKXHomeMainWindow::clearIndexHovered);
    connect(m_actionIndexParams, &QAction::hovered, this, &QKXHomeMainWindow::indexParamsHovered);
}

void QKXHomeMainWindow::fillIndexMenu(QMenu *menu, void (QKXHomeMainWindow::*chosen)(bool))
{
    // Clearing also deletes the old entries, which belong to the menu, so repeated highlighting
    // neither piles up entries nor leaves old connections behind.
    menu->clear();
    IndexPool *pool = IndexPool::instance();
    const int count = pool->count();
    for (int i = 0; i < count; ++i) {
        // A place without an index is skipped, so the menu can show fewer entries than the count.
        const IndexDataCPtr index = pool->at(i);
        if (!index)
            continue;
        QAction *entry = menu->addAction(index->settingsPath());
        // The id travels in the entry's data; the chosen slot reads it back from there, since the
        // visible path is only a label.
        entry->setData(cmnt::indexIdToVariant(index->id()));
        connect(entry, &QAction::triggered, this, chosen);
    }
}

void QKXHomeMainWindow::manageIndexHovered()
{
    fillIndexMenu(m_menuManageIndex, &QKXHomeMainWindow::manageIndexTriggered);
}

void QKXHomeMainWindow::clearIndexHovered()
{
    fillIndexMenu(m_menuClearIndex, &QKXHomeMainWindow::clearIndexTriggered);
}

void QKXHomeMainWindow::indexParamsHovered()
{
    fillIndexMenu(m_menuIndexParams, &QKXHomeMainWindow::indexParamsTriggered);
}

void QKXHomeMainWindow::manageIndexTriggered(bool)
{
    // The slot learns which entry was clicked from sender(), which is null when the slot is called
    // as a plain function; then nothing happens.
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    // The id is handed on without a look into the pool, unlike in indexParamsTriggered(), which
    // needs the index itself for its settings path.
    const cmnt::IndexId id = cmnt::indexIdFromVariant(entry->data());
    if (m_homePanel)
        m_homePanel->manageIndex_triggered(id);
}

void QKXHomeMainWindow::clearIndexTriggered(bool)
{
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    const cmnt::IndexId id = cmnt::indexIdFromVariant(entry->data());
    if (m_homePanel)
        m_homePanel->clearIndex_triggered(id);
}

void QKXHomeMainWindow::indexParamsTriggered(bool)
{
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    // The index may have left the pool since the submenu was filled.
    const IndexDataCPtr index = IndexPool::instance()->find(cmnt::indexIdFromVariant(entry->data()));
    if (!index)
        return;
    if (m_homePanel)
        m_homePanel->paramsIndex_triggered(index->settingsPath(), index->id());
}

// The tree lives on the home panel's first content page. The result is null without a panel,
// without that page or when the page is of another type, so each caller checks it.
QKXTreeView *QKXHomeMainWindow::folderTree() const
{
    auto *filePage =
        m_homePanel ? qobject_cast<QKXContentPageSearchEngineTableResult *>(m_homePanel->contentPages().value(0))
                    : nullptr;
    return filePage ? filePage->folderTree() : nullptr;
}

// Keeps "Delete net location" in step with the tree's current row. The tree comes from the home
// panel, so the constructor calls this only after the language step has created the panel.
void QKXHomeMainWindow::connectFolderTree()
{
    QKXTreeView *tree = folderTree();
    if (!tree)
        return;
    auto follow = [this, tree] {
        // A view gets a new selection model along with a new model, so the connection is made
        // again after each change; the unique flag prevents a second one when the selection model
        // is still the same.
        if (QItemSelectionModel *selection = tree->selectionModel())
            connect(selection, &QItemSelectionModel::currentRowChanged, this,
                    &QKXHomeMainWindow::on_treeView_currentRowChanged, Qt::UniqueConnection);
        // No signal reports the row that is already current, so the entry's state is worked out
        // once by hand.
        on_treeView_currentRowChanged(tree->currentIndex(), QModelIndex());
    };
    connect(tree, &QKXTreeView::browseModelChanged, this, follow);
    follow();
}

void QKXHomeMainWindow::on_treeView_currentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    QKXTreeView *tree = folderTree();
    // mapToSource() accepts only indexes of the filter itself, so the model is compared first. An
    // invalid index has a null model, which fails the comparison and disables the entry.
    const bool ours = tree && tree->browseModel() && tree->filter() && current.model() == tree->filter();
    m_actionDeleteNetLocation->setEnabled(ours &&
                                          tree->browseModel()->isUserShareAlias(tree->filter()->mapToSource(current)));
}

void QKXHomeMainWindow::saveUserShareAliases()
{
    QKXTreeView *tree = folderTree();
    if (!tree || !tree->browseModel())
        return;
    SettingsPtr user = userSettings();
    // Passes on the whole alias list as the model holds it under the empty id, not a single
    // change, so the model must be altered before this is called.
    IndexDataBase::saveLocations(1, *user, QStringLiteral("network/share/alias"),
                                 tree->browseModel()->shareAliasLocations(cmnt::IndexId()));
    user->sync();
}

void QKXHomeMainWindow::on_addNetworkAliases_triggered()
{
    QKXTreeView *tree = folderTree();
    // The tree's model is the one list of aliases: without it nothing could be kept.
    if (!tree || !tree->browseModel())
        return;
    vfs::VFSLocQList added;
    // A cancelled dialog or an empty choice leaves both the model and the settings as they were.
    if (!browseNetworkNeighborhood(this, added) || added.isEmpty())
        return;
    // The user's own shortcuts belong to no index.
    tree->browseModel()->addShareAliasLocations(added, cmnt::IndexId());
    saveUserShareAliases();
}

void QKXHomeMainWindow::on_delNetworkAliases_triggered()
{
    QKXTreeView *tree = folderTree();
    if (!tree || !tree->browseModel() || !tree->filter())
        return;
    const QModelIndex current = tree->currentIndex();
    if (current.isValid()) {
        // Only the user's claim goes; an index that shares the alias keeps the item.
        tree->browseModel()->removeShareAlias(tree->filter()->mapToSource(current), cmnt::IndexId());
        // When the item stays because an index shares it, the current row does not change and no
        // signal comes, so the entry's state is refreshed here.
        on_treeView_currentRowChanged(tree->currentIndex(), QModelIndex());
    }
    saveUserShareAliases();
}
