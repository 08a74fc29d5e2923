/*
 * Counts reported entities in a two-level tree and shows it. The children of an unseen root are
 * groups, and their children are entities holding a text and a count. The view's constructor fills
 * in the groups before it attaches the model; later addEntity() calls change the items and signal
 * it, upon which the view refits its name column. Each index carries a pointer to its item, so the
 * model gets from one to the other without a search.
 */
#include "skin/netreeview.h"

#include <QHeaderView>

TreeItem::TreeItem(const QList<QVariant> &data, TreeItem *parent) : m_data(data), m_parent(parent) {}

TreeItem::~TreeItem()
{
    // Each child deletes its own children in turn, so deleting the root frees the whole tree.
    qDeleteAll(m_children);
}

void TreeItem::appendChild(TreeItem *child)
{
    m_children.append(child);
}

TreeItem *TreeItem::child(int row) const
{
    // A row out of range gives null instead of failing, which index() relies on.
    return m_children.value(row, nullptr);
}

int TreeItem::childCount() const
{
    return m_children.size();
}

int TreeItem::columnCount() const
{
    return m_data.size();
}

QVariant TreeItem::data(int column) const
{
    return m_data.value(column);
}

void TreeItem::setData(int column, const QVariant &value)
{
    if (column >= 0 && column < m_data.size())
        m_data[column] = value;
}

int TreeItem::row() const
{
    // Searches the parent's list, so the cost grows with the number of siblings. The root has no
    // parent and reports 0.
    return m_parent ? m_parent->m_children.indexOf(const_cast<TreeItem *>(this)) : 0;
}

// The root's two values serve as the header texts, and their number is the column count at the top
// level.
TreeModel::TreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_root(new TreeItem({tr("Entity name"), tr("Count")}))
{
}

TreeModel::~TreeModel()
{
    delete m_root;
}

void TreeModel::appendGroup(const QString &group)
{
    // The new row goes last, so its number is the child count before the append. The append must
    // stay between the begin and end calls, or attached views lose track of the rows.
    const int row = m_root->childCount();
    beginInsertRows(QModelIndex(), row, row);
    m_root->appendChild(new TreeItem({group, QVariant()}, m_root));
    endInsertRows();
}

void TreeModel::addEntity(const QString &group, const QString &text)
{
    if (m_root->childCount() == 0)
        return;
    TreeItem *groupItem = nullptr;
    for (int i = 0; i < m_root->childCount() && !groupItem; ++i) {
        if (m_root->child(i)->data(0).toString() == group)
            groupItem = m_root->child(i);
    }
    if (!groupItem)
        return;
    // The text must match exactly, including case. A second report turns a count of 1 into 2 and
    // announces just that cell; no row is added.
    for (int i = 0; i < groupItem->childCount(); ++i) {
        TreeItem *entity = groupItem->child(i);
        if (entity->data(0).toString() == text) {
            entity->setData(1, entity->data(1).toInt() + 1);
            const QModelIndex count = createIndex(i, 1, entity);
            emit dataChanged(count, count, {Qt::DisplayRole});
            return;
        }
    }
    const int row = groupItem->childCount();
    // Built for column 0 because children hang below that column only, as rowCount() has it.
    const QModelIndex groupIndex = createIndex(groupItem->row(), 0, groupItem);
    beginInsertRows(groupIndex, row, row);
    groupItem->appendChild(new TreeItem({text, 1}, groupItem));
    endInsertRows();
    // The group's text counts its entities.
    emit dataChanged(groupIndex, groupIndex, {Qt::DisplayRole});
}

TreeItem *TreeModel::itemOf(const QModelIndex &index) const
{
    // An invalid index stands for the root, which lets the other methods treat the top level like
    // any other.
    return index.isValid() ? static_cast<TreeItem *>(index.internalPointer()) : m_root;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    TreeItem *child = itemOf(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    TreeItem *parentItem = itemOf(index)->parentItem();
    // Groups are top-level rows, so their parent is the invalid index; the root itself is never
    // handed out.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    // Children belong to column 0; the count cells have none.
    if (parent.column() > 0)
        return 0;
    return itemOf(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex &parent) const
{
    return itemOf(parent)->columnCount();
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    TreeItem *item = itemOf(index);
    // A valid index never leads to the root, so parentItem() is not null here or below.
    const bool isGroup = item->parentItem() == m_root;
    if (role == Qt::DecorationRole) {
        if (isGroup || index.column() != 0)
            return QVariant();
        // An entity shows the icon registered under its group's name, or an empty one if there is
        // none.
        return m_icons.value(item->parentItem()->data(0).toString());
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    // The number is added for display only: untranslated, "People" with 3 entities reads "People(3
    // item(s))". The stored name stays plain, so addEntity() can still match it.
    if (isGroup && index.column() == 0)
        return item->data(0).toString() + tr("(%n item(s))", nullptr, item->childCount());
    return item->data(index.column());
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Groups are enabled, so they can be opened and closed, but not selectable.
    if (itemOf(index)->parentItem() == m_root)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_root->data(section);
    return QVariant();
}

NETreeView::NETreeView(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setIndentation(10);
    setAlternatingRowColors(true);
    const QStringList groups{QStringLiteral("People"),   QStringLiteral("Organizations"),
                             QStringLiteral("Locations"), QStringLiteral("Websites"),
                             QStringLiteral("Addresses"), QStringLiteral("Phone numbers")};
    const QStringList icons{QStringLiteral(":/Resources/entities/person.png"),
                            QStringLiteral(":/Resources/entities/organization.png"),
                            QStringLiteral(":/Resources/entities/location.png"),
                            QStringLiteral(":/Resources/entities/website.png"),
                            QStringLiteral(":/Resources/entities/email.png"),
                            QStringLiteral(":/Resources/entities/phone.png")};
    // Icons pair with groups by position, so both lists must keep the same order.
    for (int i = 0; i < groups.size() && i < icons.size(); ++i)
        m_model.setGroupIcon(groups.at(i), QIcon(icons.at(i)));
    for (const QString &g : groups)
        m_model.appendGroup(g);
    setModel(&m_model);
    // New rows and new texts may widen the name column.
    connect(&m_model, &QAbstractItemModel::layoutChanged, this, &NETreeView::layoutChanged);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &NETreeView::layoutChanged);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &NETreeView::layoutChanged);
    expandAll();
    resizeColumnToContents(0);
    resizeColumnToContents(1);
}

// Refits column 0 alone; the count column is sized once, in the constructor.
void NETreeView::layoutChanged()
{
    resizeColumnToContents(0);
}
