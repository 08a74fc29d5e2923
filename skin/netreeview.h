/*
 * Declares a tree of items, a Qt model over it and a view that holds the model. Reports enter
 * through entityModel(), and the model's signals keep the view current. The items send no signals
 * themselves, so changes made while a view is attached must go through the model.
 */
#pragma once
// The tree of named entities beside the preview: six fixed groups, each entity with the
// number of times it was reported, in the order of its first report.

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QTreeView>
#include <QVariant>

// Owns its children and points back to its parent without owning it. Copying is disabled because
// two copies would delete the same children.
class TreeItem
{
public:
    explicit TreeItem(const QList<QVariant> &data, TreeItem *parent = nullptr);
    ~TreeItem();
    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;

    void appendChild(TreeItem *child);
    TreeItem *child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    void setData(int column, const QVariant &value);
    int row() const;
    TreeItem *parentItem() const { return m_parent; }

private:
    QList<TreeItem *> m_children;
    QList<QVariant> m_data;
    TreeItem *m_parent;
};

class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TreeModel(QObject *parent = nullptr);
    ~TreeModel() override;

    // Emits no signal, so icons are best set before the model is shown. A repeated group name
    // replaces its icon.
    void setGroupIcon(const QString &group, const QIcon &icon) { m_icons.insert(group, icon); }
    void appendGroup(const QString &group);
    // One more report of an entity; unknown groups are ignored.
    void addEntity(const QString &group, const QString &text);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TreeItem *itemOf(const QModelIndex &index) const;

    TreeItem *m_root;
    QHash<QString, QIcon> m_icons;
};

class NETreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit NETreeView(QWidget *parent = nullptr);
    TreeModel *entityModel() { return &m_model; }

public slots:
    void layoutChanged();

private:
    // Lives inside the view, so a pointer from entityModel() must not be used after the view is
    // gone.
    TreeModel m_model;
};
