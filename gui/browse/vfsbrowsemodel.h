#pragma once
// The item model behind every folder tree of the search program: locations of the virtual
// file system as a lazily loaded tree. An item asks the browse thread for its children
// when it is expanded (one child when only its expansion mark is needed), shows a clock
// while the answer is out and merges the answer when it comes. Check boxes say where a
// search looks; the "Results" column counts hits per location; top-level shortcut items
// carry the mail stores, the network and the share aliases.

#include "core/commontypes.h"
#include "core/vfsloc.h"
#include "gui/browse/browsetask.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QRecursiveMutex>
#include <QSortFilterProxyModel>
#include <QStringList>

class VFSBrowseModel;

class VFSBrowseItem
{
public:
    virtual ~VFSBrowseItem();
    VFSBrowseItem(const VFSBrowseItem &) = delete;
    VFSBrowseItem &operator=(const VFSBrowseItem &) = delete;

    VFSBrowseModel *model() const { return m_model; }
    VFSBrowseItem *parent() const { return m_parent; }
    const QList<VFSBrowseItem *> &children() const { return m_children; }
    int row() const;
    cmnt::NodeIdList nodePath() const;

    int checkState() const { return m_checkState; }
    // False when the item has the state already. Sets it on the item and, unless it is
    // 1, on every descendant; with propagate, recomputes the ancestors below the root.
    bool setCheckState(int state, bool propagate);
    bool isCheckable() const { return m_checkable; }
    bool isLoading() const { return m_loading; }
    void setLoading(bool on) { m_loading = on; }
    // 3 not asked yet, 0 not indexed, 1 partly indexed, 2 indexed.
    int indexingState() const { return m_indexingState; }
    // 0 also clears every descendant; the views are told.
    void setIndexingState(int state);
    QString name() const { return m_name; }
    QString displayText() const { return m_displayText; }
    QByteArray kind() const { return m_kind; }
    bool isShortcut() const { return m_shortcut; }
    int shortcutCount() const { return m_shortcutCount; }
    cmnt::NodeId nodeId() const { return m_nodeId; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool on) { m_expanded = on; }
    QList<cmnt::IndexId> &indexIds() { return m_indexIds; }
    const QList<cmnt::IndexId> &indexIds() const { return m_indexIds; }
    const vfs::VFSLoc &location() const { return m_location; }

    // Ordinary children go before the shortcut children.
    void insertChild(VFSBrowseItem *child);
    // The row among the ordinary children that keeps them sorted by display text.
    int sortedRowFor(const VFSBrowseItem *child) const;
    void insertChildAt(VFSBrowseItem *child, int row);
    // Takes the child out (not deleted).
    void removeChild(VFSBrowseItem *child);
    void sortChildren();

protected:
    VFSBrowseItem(VFSBrowseModel *model, VFSBrowseItem *parent);

    VFSBrowseModel *m_model;
    VFSBrowseItem *m_parent;
    QList<VFSBrowseItem *> m_children;
    int m_checkState = 0;
    bool m_checkable = true;
    bool m_loading = false;
    int m_indexingState = 3;
    QString m_name;
    QString m_displayText;
    QByteArray m_kind;
    bool m_shortcut = false;
    int m_shortcutCount = 0;
    cmnt::NodeId m_nodeId;
    bool m_expanded = false;
    QList<cmnt::IndexId> m_indexIds;
    vfs::VFSLoc m_location;

    friend class VFSBrowseModel;
};

class VFSRootItem : public VFSBrowseItem
{
public:
    VFSRootItem(VFSBrowseModel *model, const vfs::VFSLoc &location);
};

class VFSRefItem : public VFSBrowseItem
{
public:
    VFSRefItem(const vfs::VFSTypedRef &ref, VFSBrowseItem *parent);
};

class VFSShortcutItem : public VFSBrowseItem
{
public:
    VFSShortcutItem(const vfs::VFSShortcut &shortcut, VFSBrowseItem *parent);
};

class VFSBrowseModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // folderStates: an object with the slot getFolderStateSlot(const VFSLoc&), or null.
    VFSBrowseModel(QObject *folderStates, const vfs::VFSLocQList &checked, const vfs::VFSLoc &root,
                   QObject *parent = nullptr);
    ~VFSBrowseModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    virtual void setColumnCount(int count) { m_columnCount = count; }

    void setHeaderLabels(const QStringList &labels) { m_headerLabels = labels; }
    VFSBrowseItem *rootItem() const { return m_root; }
    VFSBrowseItem *itemOf(const QModelIndex &index) const;
    QModelIndex indexOf(VFSBrowseItem *item, int column = 0) const;
    VFSBrowseItem *itemByLocation(const vfs::VFSLoc &location) const;
    VFSBrowseItem *itemByNodeId(const cmnt::NodeId &id) const;
    void removeLocation(const vfs::VFSLoc &location);
    void loadItem(VFSBrowseItem *item, int limit);
    void requestChildren(VFSBrowseItem *item, int limit);
    bool showOnlyIndexed() const { return m_showOnly; }
    // Asks the item's indexing state once (3 becomes 0 until the answer).
    void askIndexingState(VFSBrowseItem *item) const;

    // Checks.
    int checkStateFor(const vfs::VFSLoc &location) const;
    void resetCheckStates();
    vfs::VFSLocQList checkedLocations() const;
    vfs::VFSLocQList checkedLocationsMerged() const;
    const vfs::VFSLocQList &locationList() const { return m_locations; }

    // Result counters.
    int resultCount(const vfs::VFSLoc &location) const;

    // Shortcuts and share aliases.
    VFSBrowseItem *addShortcut(const vfs::VFSShortcut &shortcut);
    void addShareAliasLocations(const vfs::VFSLocQList &locations, const cmnt::IndexId &id);
    bool removeShareAlias(const QModelIndex &index, const cmnt::IndexId &id);
    // The item at index is a share alias the user added (it carries the null identifier).
    bool isUserShareAlias(const QModelIndex &index) const;
    vfs::VFSLocQList shareAliasLocations(const cmnt::IndexId &id) const;
    void updateShareAliases();

    // Check states of many rows changed: every loaded row is announced.
    void announceAllChanged();
    // For items: the views are told a row changed.
    void itemChanged(VFSBrowseItem *item);
    void itemRegistered(VFSBrowseItem *item) { m_allItems.append(item); }
    void itemUnregistered(VFSBrowseItem *item) { m_allItems.removeAll(item); }

signals:
    void getIndexingState(const vfs::VFSLoc &location);
    void browseLocation(BrowseTaskItemCPtr item);
    void cancelBrowseLocations(void *owner);
    void deleteFakeItems(void *owner, const cmnt::NodeIdList &path);
    void refreshItemChild(const cmnt::NodeId &id, int limit);
    void showOnlyFlagChanged();

public slots:
    void setShowOnlyFlag(int state);
    void newResultReceived(const vfs::VFSLoc &location);
    void clearResultsCounter();
    void folderAddedToIndex_setItemChecked(const vfs::VFSLoc &location, int state);
    void finalizeUpdating(VFSBrowseItem *item);
    void updateChildren(BrowseTaskItemCPtr answer);
    void itemChildRefresh(const cmnt::NodeId &id, int limit);
    void treeViewExpanded(const QModelIndex &index);
    void treeViewCollapsed(const QModelIndex &index);

private:
    struct CountNode
    {
        QString name;
        int count = 0;
        QList<CountNode *> children;
        ~CountNode() { qDeleteAll(children); }
        CountNode *child(const QString &n) const;
    };

    QIcon iconFor(const VFSBrowseItem *item) const;
    VFSBrowseItem *itemByPath(const cmnt::NodeIdList &path) const;
    void removeItem(VFSBrowseItem *item);
    void refreshChildren(VFSBrowseItem *item);
    void announceResultsColumn();
    void announceColumns(int first, int last);
    VFSBrowseItem *addShortcutLocked(const vfs::VFSShortcut &shortcut);
    void addAlias(const vfs::VFSLoc &location, const cmnt::IndexId &id, bool *created, bool *changed);

    VFSBrowseItem *m_root;
    mutable QRecursiveMutex m_mutex;
    vfs::VFSLocQList m_locations;
    int m_columnCount = 1;
    CountNode m_counts;
    QHash<QByteArray, QIcon> m_icons;
    bool m_showOnly = false;
    QStringList m_headerLabels;
    QList<VFSBrowseItem *> m_allItems;
};

// What the trees show: all rows, or with "Show only indexed folders" only the rows whose
// indexing state is not 0, so counts, indexes and expansion marks always agree.
class VFSBrowseFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit VFSBrowseFilter(VFSBrowseModel *model, QObject *parent = nullptr);
    VFSBrowseModel *browseModel() const { return m_model; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    VFSBrowseModel *m_model;
};
