#pragma once
// Flat item models of the result pages: one row per hit, six columns, the snippet as a
// second line (role 32), a sort key per column (role 52) and the hit itself (role 53).
// Rows are only appended and cleared; sorting is the proxy's.

#include "search/qkxsearchresult.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSharedDataPointer>
#include <QSortFilterProxyModel>
#include <QString>

namespace search {

enum ResultRole
{
    SnippetRole = Qt::UserRole,        // 32: snippet text with its "<B>" marks
    SortKeyRole = Qt::UserRole + 20,   // 52: [fromIndex, the column's sort value]
    ResultRecordRole = Qt::UserRole + 21 // 53: the row's QKXSearchEngineResult
};

// "1.00 KB", "3.50 MB" ...; a whole number of bytes up to 1024.
QString formatSize(qint64 bytes);

// The hops of a location: an element with a plug-in identifier begins a new hop.
QList<vfs::VFSLoc> splitLocationHops(const vfs::VFSLoc &location);

// The file-system path text of a location (empty for an empty location).
QString locationPathText(const vfs::VFSLoc &location);

// Icons by ".ext", shared by the rows of one page.
using IconCache = QHash<QString, QIcon>;
// A cached icon, else the icon theme's icon of the extension's MIME type, else the
// style's file icon. Null icons are not cached, so the next request tries again.
QIcon iconForSuffix(IconCache &cache, const QString &dotSuffix);

struct MailTexts
{
    QString from;
    QString to;
    QString subject;
    QString attachmentPath;
};
// Mail texts by the path text of a location, shared by the rows of the mail page.
using MailTextCache = QHash<QString, MailTexts>;

class FileResultItemData;
class MailResultItemData;

// Implicitly shared row of the file page.
class FileResultItem
{
public:
    FileResultItem();
    FileResultItem(const QKXSearchEngineResult &result, IconCache &icons);
    FileResultItem(const FileResultItem &other);
    FileResultItem &operator=(const FileResultItem &other);
    ~FileResultItem();

    QKXSearchEngineResult result() const;
    QIcon icon() const;
    QString name() const;
    QString type() const;
    QString path() const;
    qint64 size() const;
    QDateTime time() const;

private:
    QSharedDataPointer<FileResultItemData> d;
};

// Implicitly shared row of the mail page.
class MailResultItem
{
public:
    MailResultItem();
    MailResultItem(const QKXSearchEngineResult &result, IconCache &icons, MailTextCache &texts);
    MailResultItem(const MailResultItem &other);
    MailResultItem &operator=(const MailResultItem &other);
    ~MailResultItem();

    QKXSearchEngineResult result() const;
    QIcon icon() const;
    QString from() const;
    QString to() const;
    QString subject() const;
    QDateTime time() const;
    QString attachment() const;

private:
    QSharedDataPointer<MailResultItemData> d;
};

class QKXSearchResultModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    virtual void clear();

    bool showSnippets() const { return m_showSnippets; }
    // The owner announces the change of all data after setting it.
    void setShowSnippets(bool on) { m_showSnippets = on; }

protected:
    // Roles every row answers alike: alignment, size hint, snippet, record.
    QVariant commonData(const QKXSearchEngineResult &result, int role) const;
    void announceAppended(bool notify);

    bool m_showSnippets = false;
};

// The row list and the operations that do not depend on the kind of row.
template <class Item> class QKXSearchResultModelOf : public QKXSearchResultModel
{
public:
    using QKXSearchResultModel::QKXSearchResultModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_items.size();
    }
    // Only removing every row is supported.
    bool removeRows(int, int, const QModelIndex & = QModelIndex()) override
    {
        if (m_items.isEmpty())
            return false;
        beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
        m_items.clear();
        endRemoveRows();
        return true;
    }
    void appendItem(const Item &item, bool notify)
    {
        beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
        m_items.append(item);
        endInsertRows();
        announceAppended(notify);
    }
    const Item &item(int row) const { return m_items.at(row); }

protected:
    // The row of a valid index inside the model, else null.
    const Item *rowItem(const QModelIndex &index) const
    {
        if (!index.isValid() || index.column() >= columnCount() || index.row() >= m_items.size())
            return nullptr;
        return &m_items.at(index.row());
    }

    QList<Item> m_items;
};

class QKXSearchResultModelFile : public QKXSearchResultModelOf<FileResultItem>
{
    Q_OBJECT
public:
    using QKXSearchResultModelOf::QKXSearchResultModelOf;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

class QKXSearchResultModelMail : public QKXSearchResultModelOf<MailResultItem>
{
    Q_OBJECT
public:
    using QKXSearchResultModelOf::QKXSearchResultModelOf;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

// Sort proxy of the result pages: compares the role-52 lists element by element; the
// leading "from the index" flag keeps the same order in both directions.
class MySortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit MySortFilterProxyModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace search
