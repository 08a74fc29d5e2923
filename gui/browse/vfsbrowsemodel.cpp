/*
 * Keeps a tree of locations for Qt views and loads children only as they are needed.
 * requestChildren sends a record to the lister thread; updateChildren merges the answer into the
 * item its node path leads to, then has the next level probed. Beside the items the model holds
 * the checked locations, from which items loaded later take their state, and a separate tree of
 * result counts. Check states change silently inside the items, so callers follow with
 * announceAllChanged. removeItem, addShortcutLocked and addAlias do not lock m_mutex; their
 * callers hold it.
 */
#include "gui/browse/vfsbrowsemodel.h"

#include "core/settingsfiles.h"
#include "indexing/indexdata.h"
#include "indexing/indexpool.h"
#include "skin/skinpictures.h"
#include "vfs/vfsplugin.h"
#include "vfs/vfsregistry.h"

#include <QApplication>
#include <QFont>
#include <QMutexLocker>

#include <algorithm>

namespace {

const char kAliasKind[] = "network/share/alias";
const char kAliasList[] = "network/share/alias";
// Children listed for an expanded item; a collapsed one only needs its expansion mark.
const int kExpandedLimit = 200;

// Element-wise equality on scheme and node identifier.
bool sameLocation(const vfs::VFSLoc &a, const vfs::VFSLoc &b)
{
    return a.count() == b.count() && a.commonPrefixLength(b) == a.count();
}

// a is a proper leading part of b.
bool isAbove(const vfs::VFSLoc &a, const vfs::VFSLoc &b)
{
    // With two elements in a and three in b, a common prefix of two makes a lie above b. Equal
    // locations fail the count test, so nothing is above itself.
    return a.count() < b.count() && b.commonPrefixLength(a) == a.count();
}

bool atOrBelow(const vfs::VFSLoc &a, const vfs::VFSLoc &b)
{
    return sameLocation(a, b) || isAbove(b, a);
}

QString elementName(const vfs::VFSLocElement &e)
{
    // An element without an identifier is counted under its scheme. newResultReceived and
    // resultCount both take names from here, so they reach the same nodes.
    return QString::fromUtf8(e.id.isEmpty() ? e.scheme : e.id);
}

} // namespace

// ---- items

VFSBrowseItem::VFSBrowseItem(VFSBrowseModel *model, VFSBrowseItem *parent)
    : m_model(model), m_parent(parent), m_nodeId(QUuid::createUuid())
{
    // A full check passes to children loaded later. A partial one does not, since it doesn't tell
    // which child is meant.
    m_checkState = parent && parent->m_checkState == 2 ? 2 : 0;
}

VFSBrowseItem::~VFSBrowseItem()
{
    // Deletes the whole subtree; each item reports its own end to the model, so the model must
    // still be alive at this point.
    qDeleteAll(m_children);
    m_children.clear();
    if (m_model)
        m_model->itemUnregistered(this);
}

int VFSBrowseItem::row() const
{
    // A linear search in the parent's list; the root has no row and gives -1.
    return m_parent ? m_parent->m_children.indexOf(const_cast<VFSBrowseItem *>(this)) : -1;
}

cmnt::NodeIdList VFSBrowseItem::nodePath() const
{
    cmnt::NodeIdList path;
    // Prepending while climbing puts the root's id first and this item's id last, the order
    // itemByPath walks.
    for (const VFSBrowseItem *i = this; i; i = i->m_parent)
        path.prepend(i->m_nodeId);
    return path;
}

bool VFSBrowseItem::setCheckState(int state, bool propagate)
{
    // An unchanged state ends here, so neither descendants nor ancestors are visited. The result
    // tells the caller whether there is anything to announce.
    if (m_checkState == state)
        return false;
    m_checkState = state;
    // States 0 and 2 hold for the whole loaded subtree and are copied down; 1 is a mix and leaves
    // the children alone.
    if (state != 1) {
        QList<VFSBrowseItem *> stack = m_children;
        while (!stack.isEmpty()) {
            VFSBrowseItem *i = stack.takeLast();
            i->m_checkState = state;
            stack += i->m_children;
        }
    }
    if (propagate) {
        // Works out each ancestor again from its direct children: 2, 2, 0 gives 1, and 2, 2 gives
        // 2. The loop ends before the root, whose own state is therefore never derived from its
        // children.
        for (VFSBrowseItem *p = m_parent; p && p->m_parent; p = p->m_parent) {
            bool all2 = true, all0 = true;
            for (const VFSBrowseItem *c : p->m_children) {
                all2 = all2 && c->m_checkState == 2;
                all0 = all0 && c->m_checkState == 0;
            }
            p->m_checkState = all2 ? 2 : (all0 ? 0 : 1);
        }
    }
    return true;
}

void VFSBrowseItem::setIndexingState(int state)
{
    m_indexingState = state;
    if (m_model)
        m_model->itemChanged(this);
    // Only 0 spreads down. The walk goes on through items already at 0, because deeper ones may
    // still have another state, but only items that change are announced.
    if (state == 0) {
        QList<VFSBrowseItem *> stack = m_children;
        while (!stack.isEmpty()) {
            VFSBrowseItem *i = stack.takeLast();
            if (i->m_indexingState != 0) {
                i->m_indexingState = 0;
                if (m_model)
                    m_model->itemChanged(i);
            }
            stack += i->m_children;
        }
    }
}

void VFSBrowseItem::insertChild(VFSBrowseItem *child)
{
    // Ordinary children go to the front and shortcuts to the end. m_shortcutCount thus marks the
    // tail of the list that sortedRowFor and sortChildren leave alone.
    if (child->m_shortcut) {
        m_children.append(child);
        ++m_shortcutCount;
    } else {
        m_children.prepend(child);
    }
    if (m_model)
        m_model->itemRegistered(child);
}

int VFSBrowseItem::sortedRowFor(const VFSBrowseItem *child) const
{
    const int ordinary = m_children.size() - m_shortcutCount;
    int row = 0;
    // Equal texts are passed over, so a new child lands after its equals and never beyond the
    // first shortcut. With "a", "c" and one shortcut, "B" gets row 1.
    while (row < ordinary && m_children.at(row)->m_displayText.compare(child->m_displayText, Qt::CaseInsensitive) <= 0)
        ++row;
    return row;
}

void VFSBrowseItem::insertChildAt(VFSBrowseItem *child, int row)
{
    // Meant for an ordinary child at a row from sortedRowFor: the shortcut count is not touched.
    // The caller brackets the call with beginInsertRows and endInsertRows.
    m_children.insert(row, child);
    if (m_model)
        m_model->itemRegistered(child);
}

void VFSBrowseItem::removeChild(VFSBrowseItem *child)
{
    // Only unlinks the child; deleting it is left to the caller. The count drops only if the child
    // really was in the list.
    if (m_children.removeOne(child) && child->m_shortcut)
        --m_shortcutCount;
}

void VFSBrowseItem::sortChildren()
{
    const int ordinary = m_children.size() - m_shortcutCount;
    std::stable_sort(m_children.begin(), m_children.begin() + ordinary, [](VFSBrowseItem *a, VFSBrowseItem *b) {
        return a->m_displayText.compare(b->m_displayText, Qt::CaseInsensitive) < 0;
    });
}

VFSRootItem::VFSRootItem(VFSBrowseModel *model, const vfs::VFSLoc &location) : VFSBrowseItem(model, nullptr)
{
    m_location = location;
    // The root counts as expanded from the start, so its first answer is merged in full and not
    // cut to one child.
    m_expanded = true;
}

VFSRefItem::VFSRefItem(const vfs::VFSTypedRef &ref, VFSBrowseItem *parent)
    : VFSBrowseItem(parent->model(), parent)
{
    // The identifier is the name by which updateChildren matches listings; the display text serves
    // only for showing and sorting.
    m_name = QString::fromUtf8(ref.element.id);
    m_displayText = ref.element.name.isEmpty() ? m_name : QString::fromUtf8(ref.element.name);
    // The file system's root drive is the one element without an identifier.
    if (m_displayText.isEmpty())
        m_displayText = QStringLiteral("/");
    m_kind = ref.type;
    m_location = vfs::VFSLoc(parent->location(), ref.element);
}

VFSShortcutItem::VFSShortcutItem(const vfs::VFSShortcut &shortcut, VFSBrowseItem *parent)
    : VFSBrowseItem(parent->model(), parent)
{
    m_displayText = shortcut.text;
    m_kind = shortcut.type;
    m_location = shortcut.location;
    // Must be set before insertChild, which reads it to choose the end of the list. The location
    // is the shortcut's own and is not built from the parent's.
    m_shortcut = true;
}

// ---- the model

VFSBrowseModel::CountNode *VFSBrowseModel::CountNode::child(const QString &n) const
{
    for (CountNode *c : children) {
        if (c->name == n)
            return c;
    }
    return nullptr;
}

VFSBrowseModel::VFSBrowseModel(QObject *folderStates, const vfs::VFSLocQList &checked, const vfs::VFSLoc &root,
                               QObject *parent)
    : QAbstractItemModel(parent), m_locations(checked)
{
    initSkinPictures();
    m_counts.name = QStringLiteral("root");
    // The top node is never counted up, so an empty location yields -1, which data shows as blank.
    m_counts.count = -1;
    m_icons.insert("icon_clock", QIcon(QStringLiteral(":/Resources/clock.png")));
    m_icons.insert("icon_drive", QIcon(QStringLiteral(":/Resources/TreeView/hard_disk_16.png")));
    m_icons.insert("icon_network_drive", QIcon(QStringLiteral(":/Resources/TreeView/hard_disk_network_16.png")));
    m_icons.insert("icon_network_neighbourhood", QIcon(QStringLiteral(":/Resources/TreeView/network_neigb_16.png")));
    m_icons.insert("icon_network_server", QIcon(QStringLiteral(":/Resources/TreeView/comp_network_16.png")));
    m_icons.insert("icon_network_share",
                   QIcon(QStringLiteral(":/Resources/TreeView/folder_opened_shared_16.png")));
    m_icons.insert("icon_network_share_local",
                   QIcon(QStringLiteral(":/Resources/NetworkAliases/16/01_alias_local_16.png")));
    m_icons.insert("icon_network_share_global",
                   QIcon(QStringLiteral(":/Resources/NetworkAliases/16/02_alias_global_16.png")));
    m_icons.insert("icon_network_share_both",
                   QIcon(QStringLiteral(":/Resources/NetworkAliases/16/03_alias_both_16.png")));
    // Qt's item views draw the On state for an expanded row, which gives the opened folder
    // picture.
    QIcon folder(QStringLiteral(":/Resources/TreeView/folder_closed_16.png"));
    folder.addFile(QStringLiteral(":/Resources/TreeView/folder_opened_16.png"), QSize(), QIcon::Normal, QIcon::On);
    m_icons.insert("icon_folder", folder);

    // Connected by signature text because the storage is known only as a QObject. Queued, since
    // the signal is also emitted from data while a view is painting.
    if (folderStates)
        connect(this, SIGNAL(getIndexingState(const vfs::VFSLoc &)), folderStates,
                SLOT(getFolderStateSlot(const vfs::VFSLoc &)), Qt::QueuedConnection);
    BrowseTask *task = BrowseTask::instance();
    // Direct connections run the slots in the caller's thread before emit returns. A cancel from
    // the destructor is thus handed over before the model is taken apart.
    connect(this, &VFSBrowseModel::deleteFakeItems, task, &BrowseTask::deleteFakeItems, Qt::DirectConnection);
    connect(this, &VFSBrowseModel::browseLocation, task, &BrowseTask::browseLocation, Qt::DirectConnection);
    connect(this, &VFSBrowseModel::cancelBrowseLocations, task, &BrowseTask::deleteLocationsById,
            Qt::DirectConnection);
    connect(task, &BrowseTask::children, this, &VFSBrowseModel::updateChildren, Qt::QueuedConnection);
    // Queued to itself, so each child's refresh runs later from the event loop. It carries a node
    // id and not a pointer, because the item may be deleted by then.
    connect(this, &VFSBrowseModel::refreshItemChild, this, &VFSBrowseModel::itemChildRefresh,
            Qt::QueuedConnection);
    // The first request must follow the connections above, or the signal would reach nobody.
    m_root = new VFSRootItem(this, root);
    requestChildren(m_root, -1);
}

VFSBrowseModel::~VFSBrowseModel()
{
    emit cancelBrowseLocations(this);
    qDeleteAll(m_counts.children);
    m_counts.children.clear();
    // The items are deleted in the destructor's body, while the members they call back into still
    // exist.
    delete m_root;
    m_root = nullptr;
}

VFSBrowseItem *VFSBrowseModel::itemOf(const QModelIndex &index) const
{
    // Qt's invalid index stands for the invisible root, here and in the functions built on it.
    return index.isValid() ? static_cast<VFSBrowseItem *>(index.internalPointer()) : m_root;
}

QModelIndex VFSBrowseModel::indexOf(VFSBrowseItem *item, int column) const
{
    if (!item || item == m_root || !item->parent())
        return QModelIndex();
    return createIndex(item->row(), column, item);
}

QModelIndex VFSBrowseModel::index(int row, int column, const QModelIndex &parent) const
{
    const VFSBrowseItem *p = itemOf(parent);
    if (!p || row < 0 || row >= p->children().size() || column < 0 || column >= m_columnCount)
        return QModelIndex();
    return createIndex(row, column, p->children().at(row));
}

QModelIndex VFSBrowseModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    VFSBrowseItem *p = itemOf(index)->parent();
    // Top-level items report an invalid parent, so the root itself never appears as an index.
    if (!p || p == m_root)
        return QModelIndex();
    return createIndex(p->row(), 0, p);
}

int VFSBrowseModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const VFSBrowseItem *p = itemOf(parent);
    return p ? p->children().size() : 0;
}

int VFSBrowseModel::columnCount(const QModelIndex &) const
{
    return m_columnCount;
}

bool VFSBrowseModel::hasChildren(const QModelIndex &parent) const
{
    // The root claims children even before its first answer. Other items need a loaded child,
    // which is why collapsed ones are probed with a limit of one.
    if (!parent.isValid())
        return true;
    return rowCount(parent) > 0;
}

void VFSBrowseModel::askIndexingState(VFSBrowseItem *item) const
{
    // State 3 means that the state has yet to be asked for. Leaving 3 here makes repeated painting
    // send one request; resetCheckStates puts 3 back to have it asked again.
    if (item->m_indexingState != 3)
        return;
    // Set quietly: the answer arrives through the folder-state storage and tells the views.
    item->m_indexingState = 0;
    emit const_cast<VFSBrowseModel *>(this)->getIndexingState(item->location());
}

QIcon VFSBrowseModel::iconFor(const VFSBrowseItem *item) const
{
    // The clock goes before the kind, so a pending listing shows on any item.
    if (item->isLoading())
        return m_icons.value("icon_clock");
    const QByteArray &k = item->kind();
    if (k == "media/hdd" || k == "media/removable-disk")
        return m_icons.value("icon_drive");
    if (k == "media/networkdrive")
        return m_icons.value("icon_network_drive");
    if (k == "network/toplevel")
        return m_icons.value("icon_network_neighbourhood");
    if (k == "network/server")
        return m_icons.value("icon_network_server");
    if (k == "network/share")
        return m_icons.value("icon_network_share");
    if (k == kAliasKind) {
        // The ids tell which lists name the alias, the null id being the user's own settings. Null
        // alone gives the global icon, null with others the both icon, and one or more index ids
        // without null the local icon.
        const QList<cmnt::IndexId> &ids = item->indexIds();
        const bool global = ids.contains(cmnt::IndexId());
        // Happens for a moment in addAlias, which inserts the row before it adds the id.
        if (ids.isEmpty())
            return QIcon();
        if (ids.size() == 1)
            return m_icons.value(global ? "icon_network_share_global" : "icon_network_share_local");
        return m_icons.value(global ? "icon_network_share_both" : "icon_network_share_local");
    }
    return m_icons.value("icon_folder");
}

QVariant VFSBrowseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    VFSBrowseItem *item = itemOf(index);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return item->displayText();
        if (column == 1) {
            // Counts below 1 stay blank, which covers folders without results.
            const int n = resultCount(item->location());
            return n < 1 ? QString() : QString::number(n);
        }
        return QVariant();
    case Qt::DecorationRole:
        return column == 0 ? iconFor(item) : QIcon();
    case Qt::FontRole: {
        // Painting itself triggers the state request. The font and the colour role both ask, so it
        // doesn't matter which the view reads first; the second call finds the state already moved
        // from 3.
        askIndexingState(item);
        QFont f = QApplication::font();
        f.setItalic(item->indexingState() == 1);
        return f;
    }
    case Qt::ForegroundRole:
        askIndexingState(item);
        return QColor(item->indexingState() == 1 || item->indexingState() == 2 ? Qt::black : Qt::gray);
    case Qt::CheckStateRole:
        // The states 0, 1 and 2 are the values of Qt's unchecked, partially checked and checked.
        return column == 0 ? QVariant(item->checkState()) : QVariant();
    default:
        return QVariant();
    }
}

bool VFSBrowseModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid())
        return false;
    VFSBrowseItem *item = itemOf(index);
    if (!item->setCheckState(value.toInt(), true))
        return false;
    // The user's choice replaces remembered locations at or below the item; otherwise
    // checkedLocations would still return a folder just unchecked. Going backwards keeps the
    // indexes not yet visited valid.
    for (int i = m_locations.size() - 1; i >= 0; --i) {
        if (atOrBelow(m_locations.at(i), item->location()))
            m_locations.removeAt(i);
    }
    announceAllChanged();
    return true;
}

QVariant VFSBrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return m_headerLabels.value(0, tr("Path"));
    if (section == 1)
        return m_headerLabels.value(1, tr("Results"));
    return QVariant();
}

Qt::ItemFlags VFSBrowseModel::flags(const QModelIndex &index) const
{
    // Nothing for the invalid index, as Qt's views and model checks expect.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

void VFSBrowseModel::itemChanged(VFSBrowseItem *item)
{
    if (!item || item == m_root || !item->parent())
        return;
    const int row = item->row();
    // Covers all columns of the row, since icon, font and colour may differ after the change.
    emit dataChanged(createIndex(row, 0, item), createIndex(row, m_columnCount - 1, item));
}

VFSBrowseItem *VFSBrowseModel::itemByLocation(const vfs::VFSLoc &location) const
{
    // A shortcut and a listed folder can have the same location; the first one met is returned.
    for (VFSBrowseItem *i : m_allItems) {
        if (sameLocation(i->location(), location))
            return i;
    }
    return nullptr;
}

VFSBrowseItem *VFSBrowseModel::itemByNodeId(const cmnt::NodeId &id) const
{
    // The root is tested on its own, as insertChild and insertChildAt register only children.
    if (m_root && m_root->nodeId() == id)
        return m_root;
    for (VFSBrowseItem *i : m_allItems) {
        if (i->nodeId() == id)
            return i;
    }
    return nullptr;
}

VFSBrowseItem *VFSBrowseModel::itemByPath(const cmnt::NodeIdList &path) const
{
    // A path must start at this model's root. If a step is missing, the item was removed in the
    // meantime and the result is null; a folder listed anew gets a new id, so a late answer for
    // the old item cannot hit it.
    if (path.isEmpty() || !m_root || !(path.first() == m_root->nodeId()))
        return nullptr;
    VFSBrowseItem *item = m_root;
    for (int i = 1; i < path.size() && item; ++i) {
        VFSBrowseItem *next = nullptr;
        for (VFSBrowseItem *c : item->children()) {
            if (c->nodeId() == path.at(i)) {
                next = c;
                break;
            }
        }
        item = next;
    }
    return item;
}

void VFSBrowseModel::removeItem(VFSBrowseItem *item)
{
    // Parent and row are read while the item is still linked, and the views are told before the
    // list changes. Deleting the item takes its loaded subtree along. The root must not be passed:
    // it has no parent.
    VFSBrowseItem *p = item->parent();
    const int row = item->row();
    beginRemoveRows(indexOf(p), row, row);
    p->removeChild(item);
    delete item;
    endRemoveRows();
}

void VFSBrowseModel::removeLocation(const vfs::VFSLoc &location)
{
    QMutexLocker lock(&m_mutex);
    VFSBrowseItem *item = itemByLocation(location);
    if (!item || !item->parent())
        return;
    // Sent before the removal, because the node path is built by climbing the parents.
    emit deleteFakeItems(this, item->nodePath());
    removeItem(item);
    announceAllChanged();
}

void VFSBrowseModel::loadItem(VFSBrowseItem *item, int limit)
{
    // Null comes from itemByNodeId when a queued refresh outlives its item.
    if (!item)
        return;
    // The state is asked for even while a listing is out, but no second listing is started. If the
    // item was expanded during a one-child probe, updateChildren requests the longer listing
    // afterwards.
    emit getIndexingState(item->location());
    if (!item->isLoading())
        requestChildren(item, limit);
}

void VFSBrowseModel::requestChildren(VFSBrowseItem *item, int limit)
{
    // Set before the request goes out; it shows the clock and keeps loadItem from asking twice.
    // finalizeUpdating takes it back when the answer is in.
    item->setLoading(true);
    itemChanged(item);
    BrowseTaskItemCPtr request(new BrowseTaskItem);
    request->owner = this;
    // The record names the item by its path of ids, so the item may be deleted while the listing
    // runs.
    request->nodePath = item->nodePath();
    request->location = item->location();
    request->childLimit = limit;
    emit browseLocation(request);
}

void VFSBrowseModel::itemChildRefresh(const cmnt::NodeId &id, int limit)
{
    loadItem(itemByNodeId(id), limit);
}

void VFSBrowseModel::finalizeUpdating(VFSBrowseItem *item)
{
    if (!item)
        return;
    item->setLoading(false);
    itemChanged(item);
}

void VFSBrowseModel::treeViewExpanded(const QModelIndex &index)
{
    VFSBrowseItem *item = itemOf(index);
    if (!item)
        return;
    item->setExpanded(true);
    loadItem(item, kExpandedLimit);
}

void VFSBrowseModel::treeViewCollapsed(const QModelIndex &index)
{
    // A collapsed item is no longer refreshed level by level; the root stays expanded whatever the
    // view reports.
    if (VFSBrowseItem *item = itemOf(index))
        item->setExpanded(item == m_root);
}

void VFSBrowseModel::refreshChildren(VFSBrowseItem *item)
{
    // An expanded child gets a longer listing, whose answer refreshes its own children in turn. A
    // collapsed one gets a one-child probe, and there the chain ends. The signal is queued, so the
    // list does not change during this loop.
    for (VFSBrowseItem *c : item->children())
        emit refreshItemChild(c->nodeId(), c->isExpanded() ? kExpandedLimit : 1);
}

void VFSBrowseModel::updateChildren(BrowseTaskItemCPtr answer)
{
    // Answers come queued, so the merge never runs inside another slot of this model.
    if (!answer || answer->owner != this)
        return;
    QMutexLocker lock(&m_mutex);
    VFSBrowseItem *item = itemByPath(answer->nodePath);
    if (!item)
        return;
    const QVector<vfs::VFSTypedRef> &refs = answer->children;
    // Nothing to merge, but the loading mark must still go. An expanded item whose probe found no
    // child needs no longer listing either.
    if (refs.isEmpty() && item->children().isEmpty()) {
        finalizeUpdating(item);
        return;
    }
    // The item was expanded while a shorter listing (its one-child probe) was out: that
    // answer names too few children to prune by, and the full listing follows it.
    const bool shortForExpanded =
        item->isExpanded() && answer->childLimit >= 0 && answer->childLimit < kExpandedLimit;
    bool checkChanged = false;
    bool structureChanged = false;
    // A collapsed item that already has a child has its expansion mark, so the answer adds nothing
    // to it.
    if (item->isExpanded() || item->children().isEmpty()) {
        QList<VFSBrowseItem *> fresh;
        QSet<QString> known;
        // Shortcut children carry their own plug-in's root, not a name of this listing
        // (the root drive's name is empty like theirs).
        for (const VFSBrowseItem *c : item->children())
            if (!c->isShortcut())
                known.insert(c->name());
        for (const vfs::VFSTypedRef &ref : refs) {
            const QString name = QString::fromUtf8(ref.element.id);
            if (known.contains(name))
                continue;
            // Names taken from this answer are recorded too, so a name reported twice makes one
            // item.
            known.insert(name);
            fresh.append(new VFSRefItem(ref, item));
            // One child is enough to give a collapsed item its expansion mark.
            if (!item->isExpanded())
                break;
        }
        // Each new child goes straight to its sorted row, so the views see plain
        // insertions and never a layout change under their feet.
        for (VFSBrowseItem *c : fresh) {
            const int row = item->sortedRowFor(c);
            beginInsertRows(indexOf(item), row, row);
            item->insertChildAt(c, row);
            endInsertRows();
            // State 0 is not applied, because the constructor may already have passed on a full
            // check from the parent. Without propagation the check states of the ancestors stay as
            // they are.
            const int state = checkStateFor(c->location());
            if (state != 0 && c->setCheckState(state, false))
                checkChanged = true;
            structureChanged = true;
        }
    }
    // Removes children that the listing no longer names. An answer with limit 1 for an expanded
    // item would wrongly drop all but one, so it is left out. Listed children of the root are not
    // pruned here; they go through removeLocation.
    if (item->isExpanded() && item != m_root && !shortForExpanded) {
        QSet<QString> reported;
        for (const vfs::VFSTypedRef &ref : refs)
            reported.insert(QString::fromUtf8(ref.element.id));
        // Backwards, since removeItem shifts the rows behind the removed one.
        for (int i = item->children().size() - 1; i >= 0; --i) {
            VFSBrowseItem *c = item->children().at(i);
            if (c->isShortcut() || reported.contains(c->name()))
                continue;
            emit deleteFakeItems(this, c->nodePath());
            removeItem(c);
            structureChanged = true;
        }
    }
    // Must come before requestChildren below, which sets the loading mark again for the follow-up;
    // the other way round the new request would lose its mark.
    finalizeUpdating(item);
    if (checkChanged || (item->isExpanded() && structureChanged))
        announceAllChanged();
    if (item->isExpanded())
        refreshChildren(item);
    if (shortForExpanded)
        requestChildren(item, kExpandedLimit);
}

void VFSBrowseModel::setShowOnlyFlag(int state)
{
    // Takes a check box state, of which only fully checked turns the filter on.
    m_showOnly = state == 2;
    emit showOnlyFlagChanged();
}

// ---- checks

int VFSBrowseModel::checkStateFor(const vfs::VFSLoc &location) const
{
    bool below = false;
    // An exact match wins at once; a remembered location further down gives a partial check. With
    // only a/b remembered, a gives 1, a/b gives 2 and a/b/c gives 0, the last being checked by
    // inheritance when its item is created.
    for (const vfs::VFSLoc &l : m_locations) {
        if (sameLocation(l, location))
            return 2;
        if (isAbove(location, l))
            below = true;
    }
    return below ? 1 : 0;
}

void VFSBrowseModel::folderAddedToIndex_setItemChecked(const vfs::VFSLoc &location, int state)
{
    // Remembered even if the item is loaded, so that it is checked again when the folder is
    // removed and listed anew.
    if (state == 2) {
        bool listed = false;
        for (const vfs::VFSLoc &l : m_locations)
            listed = listed || sameLocation(l, location);
        if (!listed)
            m_locations.append(location);
    }
    if (VFSBrowseItem *item = itemByLocation(location)) {
        if (state == 1 || state == 2)
            item->setCheckState(state, true);
    } else {
        // The folder isn't loaded, so the loaded items above it get a partial check. For a
        // four-element location the prefixes are 1, 2 and 3 elements long, or 2 and 3 with the
        // "file" scheme, whose one-element prefix is skipped.
        const int first = !location.isEmpty() && location.at(0).scheme == "file" ? 2 : 1;
        for (int n = first; n < location.count(); ++n) {
            vfs::VFSLoc prefix;
            location.copyPrefix(prefix, n);
            if (VFSBrowseItem *above = itemByLocation(prefix))
                above->setCheckState(1, true);
        }
    }
    announceAllChanged();
}

void VFSBrowseModel::resetCheckStates()
{
    m_locations.clear();
    m_root->setCheckState(0, true);
    m_root->m_indexingState = 3;
    // The children are reset one by one because the root may already be at 0 while they are
    // checked, and setCheckState then returns without going down.
    for (VFSBrowseItem *c : m_root->children()) {
        c->setCheckState(0, true);
        c->m_indexingState = 3;
    }
    announceAllChanged();
}

vfs::VFSLocQList VFSBrowseModel::checkedLocations() const
{
    vfs::VFSLocQList out = m_locations;
    QList<VFSBrowseItem *> stack{m_root};
    while (!stack.isEmpty()) {
        VFSBrowseItem *i = stack.takeFirst();
        // A checked item stands for its whole subtree, so the walk doesn't enter it. The root is
        // never returned, only searched.
        if (!i->location().isEmpty() && i->checkState() == 2 && i != m_root) {
            out.append(i->location());
            continue;
        }
        // Putting the children in front of the stack keeps the result in tree order. A location
        // that is both remembered and checked in the tree appears twice.
        stack = i->children() + stack;
    }
    return out;
}

vfs::VFSLocQList VFSBrowseModel::checkedLocationsMerged() const
{
    vfs::VFSLocQList kept;
    for (const vfs::VFSLoc &l : checkedLocations()) {
        // Leaves only the topmost locations. From a/b, a and a/c, first a/b is kept, then a
        // replaces it, and a/c is dropped as covered; equal locations are dropped the same way.
        bool covered = false;
        for (const vfs::VFSLoc &k : kept)
            covered = covered || atOrBelow(l, k);
        if (covered)
            continue;
        for (int i = kept.size() - 1; i >= 0; --i) {
            if (isAbove(l, kept.at(i)))
                kept.removeAt(i);
        }
        kept.append(l);
    }
    return kept;
}

// ---- result counters

void VFSBrowseModel::newResultReceived(const vfs::VFSLoc &location)
{
    CountNode *node = &m_counts;
    // Adds one at each level, so a result in a/b/c counts for a, a/b and a/b/c. The nodes are
    // independent of the items, so folders not yet loaded are counted as well.
    for (int i = 0; i < location.count(); ++i) {
        const QString name = elementName(location.at(i));
        CountNode *next = node->child(name);
        if (!next) {
            next = new CountNode;
            next->name = name;
            node->children.append(next);
        }
        ++next->count;
        node = next;
    }
    announceResultsColumn();
}

void VFSBrowseModel::clearResultsCounter()
{
    qDeleteAll(m_counts.children);
    m_counts.children.clear();
    announceResultsColumn();
}

int VFSBrowseModel::resultCount(const vfs::VFSLoc &location) const
{
    const CountNode *node = &m_counts;
    for (int i = 0; i < location.count(); ++i) {
        // A missing node means that no result has come from there or below.
        node = node->child(elementName(location.at(i)));
        if (!node)
            return 0;
    }
    return node->count;
}

void VFSBrowseModel::announceColumns(int first, int last)
{
    QList<VFSBrowseItem *> stack{m_root};
    while (!stack.isEmpty()) {
        VFSBrowseItem *i = stack.takeLast();
        // One signal per parent covers all its children, as Qt wants both corners of a changed
        // range under the same parent.
        if (!i->children().isEmpty()) {
            VFSBrowseItem *top = i->children().first();
            VFSBrowseItem *bottom = i->children().last();
            emit dataChanged(createIndex(top->row(), first, top), createIndex(bottom->row(), last, bottom));
        }
        stack += i->children();
    }
}

void VFSBrowseModel::announceResultsColumn()
{
    // Every row's counter may have changed: repaint the column of every loaded item.
    if (m_columnCount >= 2)
        announceColumns(1, 1);
}

void VFSBrowseModel::announceAllChanged()
{
    // Check and indexing states change rows, never the layout: views and filters are
    // told through the data of every loaded row.
    announceColumns(0, m_columnCount - 1);
}

// ---- shortcuts and aliases

VFSBrowseItem *VFSBrowseModel::addShortcut(const vfs::VFSShortcut &shortcut)
{
    // Takes the lock and hands over to addShortcutLocked, which callers that already hold m_mutex
    // use directly.
    QMutexLocker lock(&m_mutex);
    return addShortcutLocked(shortcut);
}

VFSBrowseItem *VFSBrowseModel::addShortcutLocked(const vfs::VFSShortcut &shortcut)
{
    const vfs::VFSLoc &loc = shortcut.location;
    if (loc.isEmpty() || loc.at(0).scheme.isEmpty())
        return nullptr;
    // Compares with shortcuts only, so a location can be both a listed folder and a shortcut.
    for (const VFSBrowseItem *c : m_root->children()) {
        if (c->isShortcut() && sameLocation(c->location(), loc))
            return nullptr;
    }
    // The first element's scheme names the plug-in; without a loaded one no item is made.
    VFSPlugin *plugin = VFSPluginRegistry::instance()->pluginById(loc.at(0).scheme.constData());
    if (!plugin || !plugin->loaded)
        return nullptr;
    // insertChild appends shortcuts, so the row announced here is the one the item really gets.
    const int row = m_root->children().size();
    beginInsertRows(QModelIndex(), row, row);
    auto *item = new VFSShortcutItem(shortcut, m_root);
    m_root->insertChild(item);
    endInsertRows();
    // When the check state changes, all rows are announced; otherwise this row is enough.
    if (item->setCheckState(checkStateFor(loc), true))
        announceAllChanged();
    else
        itemChanged(item);
    // A one-child probe, run later from the event loop, finds out whether the shortcut can be
    // expanded.
    emit refreshItemChild(item->nodeId(), 1);
    return item;
}

void VFSBrowseModel::addAlias(const vfs::VFSLoc &location, const cmnt::IndexId &id, bool *created, bool *changed)
{
    // One row serves all lists that name the same location; a further list only adds its id.
    // created and changed are only ever set to true, so a caller can pass the same flags through a
    // whole loop.
    for (VFSBrowseItem *c : m_root->children()) {
        if (c->isShortcut() && sameLocation(c->location(), location)) {
            if (!c->indexIds().contains(id)) {
                c->indexIds().append(id);
                *changed = true;
                itemChanged(c);
            }
            return;
        }
    }
    vfs::VFSShortcut s;
    s.location = location;
    // Drops the first six characters and turns backslashes round: "abcdefx\y" would show as "x/y".
    s.text = location.toString(2).mid(6).replace(QLatin1Char('\\'), QLatin1Char('/'));
    s.type = kAliasKind;
    if (VFSBrowseItem *item = addShortcutLocked(s)) {
        // The row went in without an id and thus without an icon, so it is announced once more
        // after the id is added.
        item->indexIds().append(id);
        itemChanged(item);
        *created = true;
    }
}

void VFSBrowseModel::addShareAliasLocations(const vfs::VFSLocQList &locations, const cmnt::IndexId &id)
{
    QMutexLocker lock(&m_mutex);
    bool created = false, changed = false;
    for (const vfs::VFSLoc &l : locations)
        addAlias(l, id, &created, &changed);
    if (changed)
        announceAllChanged();
}

bool VFSBrowseModel::removeShareAlias(const QModelIndex &index, const cmnt::IndexId &id)
{
    QMutexLocker lock(&m_mutex);
    if (!index.isValid())
        return false;
    VFSBrowseItem *item = itemOf(index);
    if (item->kind() != kAliasKind)
        return false;
    item->indexIds().removeAll(id);
    // Other lists still name the alias, so the row stays and the result is false. With the null id
    // and one index id, only the second removal deletes the row and returns true.
    if (!item->indexIds().isEmpty()) {
        itemChanged(item);
        return false;
    }
    emit deleteFakeItems(this, item->nodePath());
    removeItem(item);
    announceAllChanged();
    return true;
}

bool VFSBrowseModel::isUserShareAlias(const QModelIndex &index) const
{
    QMutexLocker lock(&m_mutex);
    // An index of the filter carries another internal pointer, so only this model's own indexes
    // are turned into items.
    const VFSBrowseItem *item = index.isValid() && index.model() == this ? itemOf(index) : nullptr;
    return item && item->kind() == kAliasKind && item->indexIds().contains(cmnt::IndexId());
}

vfs::VFSLocQList VFSBrowseModel::shareAliasLocations(const cmnt::IndexId &id) const
{
    vfs::VFSLocQList out;
    for (const VFSBrowseItem *c : m_root->children()) {
        if (c->kind() == kAliasKind && c->indexIds().contains(id))
            out.append(c->location());
    }
    return out;
}

void VFSBrowseModel::updateShareAliases()
{
    QMutexLocker lock(&m_mutex);
    IndexPool *pool = IndexPool::instance();
    QList<VFSBrowseItem *> orphans;
    // First takes away ids that no longer hold, then adds what the settings and the indexes name
    // now. Rows left without ids are collected and removed after the loop, as removal changes the
    // list being walked.
    for (VFSBrowseItem *c : m_root->children()) {
        if (c->kind() != kAliasKind)
            continue;
        QList<cmnt::IndexId> &ids = c->indexIds();
        for (int i = ids.size() - 1; i >= 0; --i) {
            // The null id belongs to the user's settings and is not checked against any index.
            if (ids.at(i).isNull())
                continue;
            // Stays false if the index is gone from the pool or no longer lists this location;
            // either way its id is dropped.
            bool kept = false;
            if (IndexDataCPtr index = pool->find(ids.at(i))) {
                vfs::VFSLocQList aliases;
                index->readLocations(QString::fromLatin1(kAliasList), aliases);
                for (const vfs::VFSLoc &l : aliases)
                    kept = kept || sameLocation(l, c->location());
            }
            if (!kept)
                ids.removeAt(i);
        }
        if (ids.isEmpty())
            orphans.append(c);
    }
    bool changed = !orphans.isEmpty();
    for (VFSBrowseItem *c : orphans) {
        emit deleteFakeItems(this, c->nodePath());
        removeItem(c);
    }
    bool created = false, touched = false;
    vfs::VFSLocQList global;
    {
        SettingsPtr settings = userSettings();
        IndexDataBase::loadLocations(1, *settings, QString::fromLatin1(kAliasList), global);
    }
    // The user's own aliases go in under the null id; those of each index follow under its id and
    // join the same row when the location is equal.
    for (const vfs::VFSLoc &l : global)
        addAlias(l, cmnt::IndexId(), &created, &touched);
    for (int i = 0; i < pool->count(); ++i) {
        IndexDataCPtr index = pool->at(i);
        if (!index)
            continue;
        vfs::VFSLocQList aliases;
        index->readLocations(QString::fromLatin1(kAliasList), aliases);
        for (const vfs::VFSLoc &l : aliases)
            addAlias(l, index->id(), &created, &touched);
    }
    if (changed || created)
        announceAllChanged();
}

// ---- the filter

VFSBrowseFilter::VFSBrowseFilter(VFSBrowseModel *model, QObject *parent)
    : QSortFilterProxyModel(parent), m_model(model)
{
    setSourceModel(model);
    // Lets the proxy test rows again on dataChanged, so announcing changed rows is enough to show
    // or hide them.
    setDynamicSortFilter(true);
    connect(model, &VFSBrowseModel::showOnlyFlagChanged, this, &VFSBrowseFilter::invalidateFilter);
}

bool VFSBrowseFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_model->showOnlyIndexed())
        return true;
    VFSBrowseItem *item = m_model->itemOf(m_model->index(sourceRow, 0, sourceParent));
    if (!item)
        return false;
    // A row still at 3 is asked for here and drops to 0, so it stays hidden until the answer sets
    // another state and itemChanged has the row tested again.
    m_model->askIndexingState(item);
    return item->indexingState() != 0;
}
