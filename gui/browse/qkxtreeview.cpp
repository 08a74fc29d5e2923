/*
 * Shows a location model as a folder tree and keeps it in step with events outside. Expanding or
 * collapsing a row is passed to the model, which lists children on demand; folder states and drive
 * changes arrive as signals and are matched by location to the loaded items. The view works with
 * the filter's indexes, so an index is mapped to the source before the model sees it. The slots do
 * nothing while no model is set.
 */
#include "gui/browse/qkxtreeview.h"

#include "gui/browse/vfsbrowsemodel.h"
#include "vfs/fileagent.h"

#include <QKeyEvent>

QKXTreeView::QKXTreeView(QWidget *parent) : QTreeView(parent) {}

void QKXTreeView::setBrowseModel(VFSBrowseModel *model)
{
    // The old filter is deleted only after setModel has moved the view to the new one, so the view
    // is never left on a freed model.
    VFSBrowseFilter *old = m_filter;
    m_model = model;
    m_filter = model ? new VFSBrowseFilter(model, this) : nullptr;
    setModel(m_filter);
    delete old;
    if (model) {
        connect(this, &QTreeView::expanded, model,
                [this](const QModelIndex &i) { m_model->treeViewExpanded(m_filter->mapToSource(i)); });
        connect(this, &QTreeView::collapsed, model,
                [this](const QModelIndex &i) { m_model->treeViewCollapsed(m_filter->mapToSource(i)); });
    }
    emit browseModelChanged();
}

void QKXTreeView::connectSignals(QObject *folderStateStorage)
{
    if (folderStateStorage) {
        connect(folderStateStorage, SIGNAL(folderStateChanged(const vfs::VFSLoc &, int)), this,
                SLOT(getIndexingState(const vfs::VFSLoc &, int)));
        connect(folderStateStorage, SIGNAL(storageCleared()), this, SLOT(storageCleared()));
    }
    connect(Agent_::instance(), &Agent_::addLocationSignal, this, &QKXTreeView::addLocation, Qt::QueuedConnection);
    connect(Agent_::instance(), &Agent_::deleteLocationSignal, this, &QKXTreeView::deleteLocation,
            Qt::QueuedConnection);
}

void QKXTreeView::relayout()
{
    scheduleDelayedItemsLayout();
}

void QKXTreeView::getIndexingState(const vfs::VFSLoc &location, int state)
{
    if (!m_model)
        return;
    VFSBrowseItem *item = m_model->itemByLocation(location);
    if (!item)
        return;
    item->setIndexingState(state);
    VFSBrowseItem *parent = item->parent();
    // A child at 0 or 1 means that a parent at 2 is no longer right, so the ancestors below the
    // root go to 1.
    if ((state == 0 || state == 1) && parent && parent->indexingState() == 2) {
        for (VFSBrowseItem *p = parent; p && p != m_model->rootItem(); p = p->parent())
            p->setIndexingState(1);
    }
    if (m_model->showOnlyIndexed() && (state == 2 || (state == 1 && item->children().isEmpty()))) {
        if (item->setCheckState(2, true))
            m_model->announceAllChanged();
    }
    relayout();
}

void QKXTreeView::storageCleared()
{
    if (!m_model)
        return;
    m_model->rootItem()->setIndexingState(0);
    relayout();
}

void QKXTreeView::addLocation(const vfs::VFSLoc &location)
{
    if (!m_model)
        return;
    VFSBrowseItem *item = m_model->rootItem();
    bool descended = true;
    // Goes down to the deepest loaded item that leads to the location: with a and a/b loaded,
    // a/b/c makes a/b list its children again.
    while (descended) {
        descended = false;
        for (VFSBrowseItem *c : item->children()) {
            const vfs::VFSLoc &l = c->location();
            if (l.count() <= location.count() && location.commonPrefixLength(l) == l.count()) {
                item = c;
                descended = true;
                break;
            }
        }
    }
    if (!item->isLoading()) {
        m_model->requestChildren(item, -1);
        relayout();
    }
}

void QKXTreeView::deleteLocation(const vfs::VFSLoc &location)
{
    if (m_model)
        m_model->removeLocation(location);
}

void QKXTreeView::checkIndexedRoots()
{
    if (!m_model)
        return;
    bool changed = false;
    for (VFSBrowseItem *c : m_model->rootItem()->children()) {
        // The call stands before the ||, so it still runs for later items once one has changed.
        if (c->indexingState() == 1 || c->indexingState() == 2)
            changed = c->setCheckState(2, true) || changed;
    }
    if (changed)
        m_model->announceAllChanged();
    relayout();
}

void QKXTreeView::keyPressEvent(QKeyEvent *event)
{
    // Backspace moves to the parent row and is consumed even on a top-level row.
    if (event->key() == Qt::Key_Backspace) {
        const QModelIndex parent = currentIndex().parent();
        if (parent.isValid())
            setCurrentIndex(parent);
        return;
    }
    QTreeView::keyPressEvent(event);
}
