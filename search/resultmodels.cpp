/*
 * Turns search results into the rows of the file and mail tables and sorts them. An item works out
 * its texts and icon once, when built, with caches that the caller passes in; the models' data()
 * then picks a value by column and leaves the roles that do not depend on the column to
 * commonData(). For sorting, data() gives a list of the result's origin and the raw column value
 * instead of the display text. MySortFilterProxyModel asks for that list and compares it element
 * by element.
 */
#include "search/resultmodels.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QMimeDatabase>
#include <QSize>

namespace search {

namespace {

// Shared by both models. The column switches in data() and headerData() must keep to the same
// count and order.
const int kColumns = 6;
const char kTimeFormat[] = "dd.MM.yyyy hh:mm:ss";

// Times are shown as the user's clock reads them.
QString timeText(const QDateTime &time)
{
    // An invalid time gives an empty cell.
    return time.isValid() ? time.toLocalTime().toString(QLatin1String(kTimeFormat)) : QString();
}

QString oneLine(QString text)
{
    // A "\r\n" pair becomes two spaces, since each character is replaced by itself.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QVariant sortKey(bool fromIndex, const QVariant &value)
{
    // The order matters: lessThan() lets the first element that differs decide, so the origin
    // outranks the value, and its rule for the first element relies on the flag standing there.
    return QVariantList{QVariant(fromIndex), value};
}

} // namespace

// The unit limits are exclusive: 1024 gives "1024", 1025 gives "1.00 KB", 1536 gives "1.50 KB",
// and exactly 1 MB still reads "1024.00 KB". Counts up to 1024 have no unit, and negative numbers
// also come out as they are.
QString formatSize(qint64 bytes)
{
    const double b = double(bytes);
    if (bytes > (Q_INT64_C(1) << 40))
        return QObject::tr("%1 TB").arg(b / double(Q_INT64_C(1) << 40), 0, 'f', 2);
    if (bytes > (Q_INT64_C(1) << 30))
        return QObject::tr("%1 GB").arg(b / double(Q_INT64_C(1) << 30), 0, 'f', 2);
    if (bytes > (Q_INT64_C(1) << 20))
        return QObject::tr("%1 MB").arg(b / double(Q_INT64_C(1) << 20), 0, 'f', 2);
    if (bytes > 1024)
        return QObject::tr("%1 KB").arg(b / 1024.0, 0, 'f', 2);
    return QObject::tr("%1").arg(bytes);
}

// Cuts a nested location where an element brings its own scheme; elements without one stay with
// the hop before them. Three elements with the schemes A, none and B give two hops: the first two
// elements, then the third. An empty location gives an empty list.
QList<vfs::VFSLoc> splitLocationHops(const vfs::VFSLoc &location)
{
    QList<vfs::VFSLoc> hops;
    vfs::VFSLoc current;
    for (int i = 0; i < location.count(); ++i) {
        const vfs::VFSLocElement &e = location.at(i);
        if (i > 0 && !e.scheme.isEmpty() && !current.isEmpty()) {
            hops.append(current);
            current.clear();
        }
        current.append(e);
    }
    // The last hop has no following scheme to close it, so it is added here.
    if (!current.isEmpty())
        hops.append(current);
    return hops;
}

QString locationPathText(const vfs::VFSLoc &location)
{
    return QString::fromUtf8(location.toFilePath());
}

// Tries the cache, then the theme icon of the MIME type, then the theme's generic icon for it,
// then Qt's standard file icon. The suffix includes its dot, as in ".txt".
QIcon iconForSuffix(IconCache &cache, const QString &dotSuffix)
{
    const auto found = cache.constFind(dotSuffix);
    if (found != cache.constEnd())
        return found.value();
    QIcon icon;
    static const QMimeDatabase mimes;
    // Matching by extension looks at the name only, so the made-up file "x.txt" need not exist.
    const QMimeType type = mimes.mimeTypeForFile(QLatin1String("x") + dotSuffix, QMimeDatabase::MatchExtension);
    if (type.isValid()) {
        icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
    }
    // QFileIconProvider belongs to Qt Widgets, so it is used only when the application object is a
    // QApplication; otherwise the icon may stay null.
    if (icon.isNull() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        icon = QFileIconProvider().icon(QFileIconProvider::File);
    // A null icon is not stored, so the next call for that suffix tries again.
    if (!icon.isNull())
        cache.insert(dotSuffix, icon);
    return icon;
}

// ---- items

namespace {

// The types the file plug-in gives folders and drives.
bool isFolderType(const QString &mimeType)
{
    return mimeType == QLatin1String("inode/directory") || mimeType == QLatin1String("inode/removable-directory") ||
           mimeType.startsWith(QLatin1String("media/"));
}

} // namespace

// The values of one file row, shared between copies of the item. They are worked out in the
// constructor because views call data() very often.
class FileResultItemData : public QSharedData
{
public:
    QKXSearchEngineResult result;
    QIcon icon;
    QString name;
    QString type;
    QString path;
    qint64 size = 0;
    QDateTime time;
};

FileResultItem::FileResultItem() : d(new FileResultItemData) {}

// A location without a path text leaves name, type, path and icon blank; size and time come from
// the record in either case.
FileResultItem::FileResultItem(const QKXSearchEngineResult &result, IconCache &icons)
    : d(new FileResultItemData)
{
    d->result = result;
    const QString path = locationPathText(result.location());
    if (!path.isEmpty()) {
        // Text work only: the hit's own type says whether it is a folder, since a stat
        // here, on the window's thread, waits as long as a dead mount holding the file.
        const QFileInfo info(path);
        // The folder that holds the item, without its own name: "/a" for "/a/b.tar.gz".
        d->path = info.absolutePath();
        if (isFolderType(result.mimeType())) {
            // A folder keeps its whole name, so "my.dir" is not split into a name and a type.
            d->name = info.fileName();
        } else {
            // Only the last suffix is the type: "b.tar.gz" gives the name "b.tar" and the type
            // "gz".
            d->name = info.completeBaseName();
            d->type = info.suffix();
        }
        // Folders and files without a suffix both look up ".", as their type is empty.
        d->icon = iconForSuffix(icons, QLatin1Char('.') + d->type);
    }
    d->size = result.size();
    d->time = result.dateTime();
}

// Copying, assignment and destruction are defined here because the shared pointer needs the
// complete data class to copy or delete the block. The same holds for MailResultItem below.
FileResultItem::FileResultItem(const FileResultItem &other) = default;
FileResultItem &FileResultItem::operator=(const FileResultItem &other) = default;
FileResultItem::~FileResultItem() = default;

QKXSearchEngineResult FileResultItem::result() const { return d->result; }
QIcon FileResultItem::icon() const { return d->icon; }
QString FileResultItem::name() const { return d->name; }
QString FileResultItem::type() const { return d->type; }
QString FileResultItem::path() const { return d->path; }
qint64 FileResultItem::size() const { return d->size; }
QDateTime FileResultItem::time() const { return d->time; }

class MailResultItemData : public QSharedData
{
public:
    QKXSearchEngineResult result;
    QIcon icon;
    QString from;
    QString to;
    QString subject;
    QDateTime time;
    QString attachment;
};

MailResultItem::MailResultItem() : d(new MailResultItemData) {}

// Takes the texts from the cache when the location has been seen before, else prepares and stores
// them. The time and the record itself come from the result each time.
MailResultItem::MailResultItem(const QKXSearchEngineResult &result, IconCache &icons, MailTextCache &texts)
    : d(new MailResultItemData)
{
    d->result = result;
    // The location alone is the key, so all rows of one location show the texts of the first
    // result cached for it.
    const QString key = locationPathText(result.location());
    MailTexts t;
    const auto cached = texts.constFind(key);
    if (cached != texts.constEnd()) {
        t = cached.value();
    } else {
        if (result.isMail()) {
            const QList<vfs::VFSLoc> hops = splitLocationHops(result.location());
            // With two or more hops the last one is the path of the attachment inside the mail;
            // with fewer, the name in the record is used.
            t.attachmentPath = hops.size() >= 2 ? locationPathText(hops.last()) : result.attachmentName();
            // Line breaks in headers would spread over several lines in a table cell.
            t.from = oneLine(result.from());
            t.to = oneLine(result.to());
            t.subject = oneLine(result.subject());
        }
        // Stored for results that are not mail too, with empty texts.
        texts.insert(key, t);
    }
    d->from = t.from;
    d->to = t.to;
    d->subject = t.subject;
    d->time = result.dateTime();
    // Without an attachment both name and icon stay empty, and the model then gives no decoration.
    if (!t.attachmentPath.isEmpty()) {
        const QFileInfo info(t.attachmentPath);
        // Drops any folders in the attachment's path; QFileInfo only takes the text apart here.
        d->attachment = info.fileName();
        d->icon = iconForSuffix(icons, QLatin1Char('.') + info.suffix());
    }
}

MailResultItem::MailResultItem(const MailResultItem &other) = default;
MailResultItem &MailResultItem::operator=(const MailResultItem &other) = default;
MailResultItem::~MailResultItem() = default;

QKXSearchEngineResult MailResultItem::result() const { return d->result; }
QIcon MailResultItem::icon() const { return d->icon; }
QString MailResultItem::from() const { return d->from; }
QString MailResultItem::to() const { return d->to; }
QString MailResultItem::subject() const { return d->subject; }
QDateTime MailResultItem::time() const { return d->time; }
QString MailResultItem::attachment() const { return d->attachment; }

// ---- the models

QModelIndex QKXSearchResultModel::index(int row, int column, const QModelIndex &parent) const
{
    // The table is flat: rows have no children, so a valid parent has no cells. Positions outside
    // the table give an invalid index too.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex QKXSearchResultModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

Qt::ItemFlags QKXSearchResultModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int QKXSearchResultModel::columnCount(const QModelIndex &parent) const
{
    // A cell has no columns of its own; views rely on this to treat the model as a table and not a
    // tree.
    return parent.isValid() ? 0 : kColumns;
}

void QKXSearchResultModel::clear()
{
    removeRows(0, rowCount());
}

// Answers for roles that are the same in each column. Both models call it from the default branch
// of data().
QVariant QKXSearchResultModel::commonData(const QKXSearchEngineResult &result, int role) const
{
    switch (role) {
    case Qt::TextAlignmentRole:
        // Passed as an int, the form in which Qt's item roles carry alignment. Text at the top
        // leaves the lower part of a tall row free.
        return int(Qt::AlignTop);
    case Qt::SizeHintRole:
        // Rows with a snippet to show ask for a height of 45, others for 21, so switching snippets
        // on or off changes the heights.
        return QSize(10, m_showSnippets && !result.snippet().text.isEmpty() ? 45 : 21);
    case SnippetRole:
        return m_showSnippets ? QVariant(result.snippet().text) : QVariant();
    case ResultRecordRole:
        // Hands out the whole record in a QVariant, which needs the Q_DECLARE_METATYPE in the
        // result's header.
        return QVariant::fromValue(result);
    default:
        return QVariant();
    }
}

// Reports only the last row as changed, along with the header. It expects at least one row: in an
// empty model the row would be -1 and both indexes invalid.
void QKXSearchResultModel::announceAppended(bool notify)
{
    if (!notify)
        return;
    const int row = rowCount() - 1;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

static QFont boldFont()
{
    // Read at each call, so a change of the application font is picked up.
    QFont f = QGuiApplication::font();
    f.setWeight(QFont::Bold);
    return f;
}

// Display texts and sort keys are chosen by the same column numbers, so a change to one switch
// must be made in the other and in headerData() as well.
QVariant QKXSearchResultModelFile::data(const QModelIndex &index, int role) const
{
    const FileResultItem *row = rowItem(index);
    // No item belongs to this index, so there is nothing to show for any role.
    if (!row)
        return QVariant();
    const FileResultItem &it = *row;
    const QKXSearchEngineResult r = it.result();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        // Given as a number, not a text.
        case 0: return r.relevance();
        case 1: return it.name();
        case 2: return it.type();
        case 3: return it.path();
        // A size of -1 shows as an empty cell, while 0 shows as "0".
        case 4: return it.size() == -1 ? QString() : formatSize(it.size());
        default: return timeText(it.time());
        }
    case Qt::DecorationRole:
        return c == 1 ? QVariant(it.icon()) : QVariant();
    case Qt::FontRole:
        // The name is bold only while snippets are shown, which sets it off from the snippet text.
        return c == 1 && m_showSnippets ? QVariant(boldFont()) : QVariant();
    // Raw values, because display texts sort wrongly: as text "1.50 MB" comes before "2.00 KB", as
    // numbers it comes after. A size of -1 sorts below an empty file.
    case SortKeyRole: {
        QVariant v;
        switch (c) {
        case 0: v = r.relevance(); break;
        case 1: v = it.name(); break;
        case 2: v = it.type(); break;
        case 3: v = it.path(); break;
        case 4: v = it.size(); break;
        default: v = it.time(); break;
        }
        return sortKey(r.fromIndex(), v);
    }
    default:
        return commonData(r, role);
    }
}

// The contexts are named without the namespace, as the translation files have them
// (tr() would ask for "search::...").
QVariant QKXSearchResultModelFile::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return QCoreApplication::translate("QKXSearchResultModelFile", "Relevance");
    case 1: return QCoreApplication::translate("QKXSearchResultModelFile", "Name");
    case 2: return QCoreApplication::translate("QKXSearchResultModelFile", "Type");
    case 3: return QCoreApplication::translate("QKXSearchResultModelFile", "Path");
    case 4: return QCoreApplication::translate("QKXSearchResultModelFile", "Size");
    case 5: return QCoreApplication::translate("QKXSearchResultModelFile", "Date/Time");
    default: return QVariant();
    }
}

// Works like the file model's data(), with the mail columns; the subject takes the part of the
// name, and the icon stands with the attachment in the last column.
QVariant QKXSearchResultModelMail::data(const QModelIndex &index, int role) const
{
    const MailResultItem *row = rowItem(index);
    if (!row)
        return QVariant();
    const MailResultItem &it = *row;
    const QKXSearchEngineResult r = it.result();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case 0: return r.relevance();
        case 1: return it.from();
        case 2: return it.to();
        case 3: return it.subject();
        case 4: return timeText(it.time());
        default: return it.attachment();
        }
    case Qt::DecorationRole:
        // A mail without an attachment has a null icon, and the empty value keeps it from being
        // offered as a decoration.
        return c == 5 && !it.icon().isNull() ? QVariant(it.icon()) : QVariant();
    case Qt::FontRole:
        return c == 3 && m_showSnippets ? QVariant(boldFont()) : QVariant();
    case SortKeyRole: {
        QVariant v;
        switch (c) {
        case 0: v = r.relevance(); break;
        case 1: v = it.from(); break;
        case 2: v = it.to(); break;
        case 3: v = it.subject(); break;
        // The date itself and not its text: "02.01.2020" would sort before "31.12.2019" as text.
        case 4: v = it.time(); break;
        default: v = it.attachment(); break;
        }
        return sortKey(r.fromIndex(), v);
    }
    default:
        return commonData(r, role);
    }
}

QVariant QKXSearchResultModelMail::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return QCoreApplication::translate("QKXSearchResultModelMail", "Relevance");
    case 1: return QCoreApplication::translate("QKXSearchResultModelMail", "From");
    case 2: return QCoreApplication::translate("QKXSearchResultModelMail", "To");
    case 3: return QCoreApplication::translate("QKXSearchResultModelMail", "Subject");
    case 4: return QCoreApplication::translate("QKXSearchResultModelMail", "Date/Time");
    case 5: return QCoreApplication::translate("QKXSearchResultModelMail", "Attachment");
    default: return QVariant();
    }
}

// ---- the sort proxy

MySortFilterProxyModel::MySortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Without this the proxy would compare the display texts.
    setSortRole(SortKeyRole);
}

namespace {

// -1 left first, 1 right first, 0 equal.
int compareValues(const QVariant &l, const QVariant &r, bool first, bool descending)
{
    // The type of the left value decides and the right one is converted to it. This fits keys of
    // one column, whose values share a type.
    switch (l.userType()) {
    case QMetaType::Bool: {
        const bool a = l.toBool(), b = r.toBool();
        if (a == b)
            return 0;
        // Qt sorts in descending order by swapping the arguments of lessThan(). Turning the rule
        // round for the first element cancels that swap, so results with a false origin flag,
        // those of the direct search, stay on top in both orders. Ascending: false is less and
        // comes first. Descending: true is less, so false again comes first.
        const bool falseFirst = !(first && descending);
        return (a == false) == falseFirst ? -1 : 1;
    }
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 a = l.toLongLong(), b = r.toLongLong();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const quint64 a = l.toULongLong(), b = r.toULongLong();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case QMetaType::Double: {
        const double a = l.toDouble(), b = r.toDouble();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case QMetaType::QChar: {
        const QChar a = l.toChar(), b = r.toChar();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case QMetaType::QDate: {
        const QDate a = l.toDate(), b = r.toDate();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case QMetaType::QTime: {
        const QTime a = l.toTime(), b = r.toTime();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case QMetaType::QDateTime: {
        const QDateTime a = l.toDateTime(), b = r.toDateTime();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case QMetaType::UnknownType:
        return 1; // an invalid value is never less
    default: {
        // Compares by character code, so "Z" comes before "a".
        const int c = l.toString().compare(r.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

bool sameValue(const QVariant &l, const QVariant &r)
{
    // Two invalid values are the same and one alone never is, so == and its conversions see only
    // valid values.
    if (!l.isValid() || !r.isValid())
        return !l.isValid() && !r.isValid();
    return l == r;
}

} // namespace

// Compares two keys like words in a dictionary: the first element that differs decides. For (true,
// 100) and (true, 2048) the flags agree, so 100 < 2048 makes the left one less.
bool MySortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant lv = sourceModel()->data(left, sortRole());
    const QVariant rv = sourceModel()->data(right, sortRole());
    // Values that are not lists, as another sort role may give, go to Qt's own comparison.
    if (lv.userType() != QMetaType::QVariantList || rv.userType() != QMetaType::QVariantList)
        return QSortFilterProxyModel::lessThan(left, right);
    const QVariantList l = lv.toList();
    const QVariantList r = rv.toList();
    const bool descending = sortOrder() == Qt::DescendingOrder;
    const int n = qMin(l.size(), r.size());
    for (int i = 0; i < n; ++i) {
        if (sameValue(l.at(i), r.at(i)))
            continue;
        // Only the element at position 0 gets the fixed order of the origin flag; later elements
        // follow the chosen sort order.
        return compareValues(l.at(i), r.at(i), i == 0, descending) < 0;
    }
    // All shared elements agree, so the shorter key is less. For keys of equal length neither is
    // less than the other, as sorting requires of equal items.
    return l.size() < r.size();
}

} // namespace search
