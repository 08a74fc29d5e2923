/*
 * Checks the result models by reading their cells through item roles, with hits built in memory
 * from a location, a size, a time and a snippet. Hits become row items, which take icons from a
 * shared cache and, for mail, texts from a cache keyed by location. The rows then go into a file
 * or mail model, whose cells, signals and removal are checked. Size texts and the splitting of
 * locations into hops are tested on their own. A small list model feeds the sort proxy raw sort
 * keys, so that ordering is tested without the real models.
 */
#include "search/resultmodels.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace search;

namespace {

// Builds a one-hop location. Tests that need deeper locations append elements to it.
vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), path);
    return loc;
}

// The defaults give a hit without a snippet. The time is in milliseconds since the epoch, and
// FileRoles uses 0 for a hit without a time and -1 for one without a size.
QKXSearchEngineResult fileHit(const QString &path, qint64 size, qint64 ms, double relevance,
                              const QString &snippet = QString(), bool fromIndex = true)
{
    return QKXSearchEngineResult(fileLoc(path), QStringLiteral("text/plain"), size, ms, relevance, false,
                                 SearchSnippet(snippet, {}, {}), fromIndex);
}

// The sender holds a line break on purpose, so that the mail test can see it turned into spaces.
QKXSearchEngineResult mailHit(const vfs::VFSLoc &loc, const QString &subject, const QString &attachment)
{
    return QKXSearchEngineResult(loc, QStringLiteral("message/rfc822"), 10, 1000, 50, false, subject,
                                 QStringLiteral("Ann\r\nLee"), QStringLiteral("Bob"), attachment,
                                 SearchSnippet(), true);
}

} // namespace

TEST(ResultModels, SizeTexts)
{
    // A unit begins only above its power of 1024, not at it: 1024 bytes stay a plain number and
    // 1048576 stay 1024.00 KB. One byte more moves to the next unit, as 1025 / 1024 is about 1.001
    // and shows as 1.00 KB.
    const struct { qint64 bytes; const char *text; } cases[] = {
        {0, "0"},
        {1024, "1024"},
        {1025, "1.00 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {(Q_INT64_C(1) << 30) + 1, "1.00 GB"},
        {(Q_INT64_C(3) << 40), "3.00 TB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatSize(c.bytes).toStdString(), c.text) << c.bytes;
}

TEST(ResultModels, HopsBeginAtEveryPluginIdentifier)
{
    vfs::VFSLoc loc = fileLoc(QStringLiteral("/mail/box.mbox"));
    // Counted rather than written as a number, because setPath decides how many elements a file
    // path takes.
    const int fileElements = loc.count();
    // The elements named "mbox" and "mailattachment" each open a hop, while the one with an empty
    // plugin identifier stays in the hop before it. That gives the file part, then one element,
    // then two.
    loc.append(vfs::VFSLocElement("mbox", "7"));
    loc.append(vfs::VFSLocElement("mailattachment", "1"));
    loc.append(vfs::VFSLocElement("", "inner.txt"));
    const QList<vfs::VFSLoc> hops = splitLocationHops(loc);
    ASSERT_EQ(hops.size(), 3);
    EXPECT_EQ(hops[0].count(), fileElements);
    EXPECT_EQ(hops[1].count(), 1);
    EXPECT_EQ(hops[2].count(), 2);
    EXPECT_EQ(hops[2].at(1).id, QByteArray("inner.txt"));
    EXPECT_TRUE(splitLocationHops(vfs::VFSLoc()).isEmpty());
}

TEST(ResultModels, FileRoles)
{
    // Nothing is made on disk: a row is built from its hit alone, never from a stat on
    // the window's thread, which a dead mount holding the file would hold.
    const QString dir = QStringLiteral("/nonexistent/trovarex-rows");
    QKXSearchResultModelFile model;
    // Attached before the first append, so that the insert signals are checked too. In this mode a
    // broken model rule is logged as a warning and does not fail the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    IconCache icons;
    // Built in local time, so the date text expected below holds in any time zone.
    const qint64 ms = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toMSecsSinceEpoch();
    // The name has two dots, and only the last one splits it: "report.final" and "pdf".
    model.appendItem(FileResultItem(fileHit(dir + "/report.final.pdf", 1025, ms, 41.5, "a <B>b</B>"), icons), false);
    QKXSearchEngineResult folder = fileHit(dir + "/sub.d", -1, 0, 7);
    // The type alone makes this row a folder. It replaces the text/plain set by fileHit, and the
    // name "sub.d" then stays whole.
    folder.setMimeType(QStringLiteral("inode/directory"));
    model.appendItem(FileResultItem(folder, icons), true);

    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    // Asks the model again on each call, so the same cell can be compared before and after
    // snippets are switched on.
    const auto cell = [&](int r, int c, int role = Qt::DisplayRole) { return model.index(r, c).data(role); };
    EXPECT_DOUBLE_EQ(cell(0, 0).toDouble(), 41.5);
    EXPECT_EQ(cell(0, 1).toString(), "report.final");
    EXPECT_EQ(cell(0, 2).toString(), "pdf");
    EXPECT_EQ(cell(0, 3).toString(), dir);
    EXPECT_EQ(cell(0, 4).toString(), "1.00 KB");
    EXPECT_EQ(cell(0, 5).toString(), "05.03.2024 14:07:09");
    // A folder shows its name and no type; no size and no time give empty cells.
    EXPECT_EQ(cell(1, 1).toString(), "sub.d");
    EXPECT_EQ(cell(1, 2).toString(), "");
    EXPECT_EQ(cell(1, 4).toString(), "");
    EXPECT_EQ(cell(1, 5).toString(), "");

    // Snippets off: one-line rows, no snippet, no bold name.
    EXPECT_EQ(cell(0, 3, Qt::SizeHintRole).toSize(), QSize(10, 21));
    EXPECT_FALSE(cell(0, 3, SnippetRole).isValid());
    EXPECT_FALSE(cell(0, 1, Qt::FontRole).isValid());
    // Row heights now depend on the hit: row 0 has a snippet and grows from 21 to 45, while row 1
    // has none and stays at 21.
    model.setShowSnippets(true);
    EXPECT_EQ(cell(0, 3, Qt::SizeHintRole).toSize(), QSize(10, 45));
    EXPECT_EQ(cell(1, 3, Qt::SizeHintRole).toSize(), QSize(10, 21)) << "an empty snippet keeps one line";
    EXPECT_EQ(cell(0, 0, SnippetRole).toString(), "a <B>b</B>");
    EXPECT_TRUE(qvariant_cast<QFont>(cell(0, 1, Qt::FontRole)).bold());
    EXPECT_FALSE(cell(0, 2, Qt::FontRole).isValid());
    EXPECT_EQ(cell(0, 4, Qt::TextAlignmentRole).toInt(), int(Qt::AlignTop));

    // The key is a list of a bool and the raw value. Sorting by 1025 rather than by the text "1.00
    // KB" keeps sizes in numeric order.
    const QVariantList key = cell(0, 4, SortKeyRole).toList();
    ASSERT_EQ(key.size(), 2);
    EXPECT_EQ(key[0].userType(), int(QMetaType::Bool));
    EXPECT_EQ(key[1].toLongLong(), 1025);
    EXPECT_EQ(qvariant_cast<QKXSearchEngineResult>(cell(1, 0, ResultRecordRole)).relevance(), 7);

    // Out of range: invalid.
    EXPECT_FALSE(model.index(0, 6).isValid());
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), "Date/Time");

    // The spy starts after both appends, and clear() has to remove the two rows with a single
    // signal.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(model.removeRows(0, 1)) << "nothing to remove";
}

// The second argument of appendItem decides whether the views are told to refresh: the first
// append passes false and gives neither signal, the second passes true and gives one of each.
TEST(ResultModels, AppendWithNotifyAnnouncesTheNewRow)
{
    QKXSearchResultModelFile model;
    IconCache icons;
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
    model.appendItem(FileResultItem(fileHit("/a/x.txt", 1, 0, 1), icons), false);
    EXPECT_EQ(header.count() + data.count(), 0);
    model.appendItem(FileResultItem(fileHit("/a/y.txt", 1, 0, 1), icons), true);
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(header.count(), 1);
    // The signal carries the top-left and bottom-right cells. Only the new row, 1, is covered,
    // over columns 0 to 5.
    const QModelIndex from = data[0][0].value<QModelIndex>(), to = data[0][1].value<QModelIndex>();
    EXPECT_EQ(from.row(), 1);
    EXPECT_EQ(from.column(), 0);
    EXPECT_EQ(to.column(), 5);
}

TEST(ResultModels, MailRolesHopsAndTextCache)
{
    QKXSearchResultModelMail model;
    IconCache icons;
    MailTextCache texts;
    vfs::VFSLoc box = fileLoc("/mail/Inbox");
    box.append(vfs::VFSLocElement("mbox", "12"));
    // A message with an attachment: the last hop names the attachment's file.
    vfs::VFSLoc att = box;
    // This location has three hops: the file, the message in the box and the attachment. The path
    // of its last element is what the attachment column shows.
    att.append(vfs::VFSLocElement("mailattachment", "0", "Plan.DOCX"));
    att.append(vfs::VFSLocElement("", "Plan.DOCX"));

    // A store whose items are reached without a content hop: one hop.
    vfs::VFSLoc item(QStringLiteral("outlook"), QStringLiteral("store"));
    // Both appended elements have an empty plugin identifier, so the whole location stays one hop.
    item.append(vfs::VFSLocElement("", "Inbox"));
    item.append(vfs::VFSLocElement("", "42"));

    // The order of these appends matters: this item puts the texts for its location into the
    // cache, and the third append finds them there and never shows its own subject.
    model.appendItem(MailResultItem(mailHit(item, "Hello\nthere", "Notes.txt"), icons, texts), false);
    model.appendItem(MailResultItem(mailHit(att, "Plan", "Plan.DOCX"), icons, texts), false);
    // Same location text as the first: the first one's texts are reused.
    model.appendItem(MailResultItem(mailHit(item, "Other subject", ""), icons, texts), false);
    // A message inside a mailbox file: its own hop names no attachment.
    model.appendItem(MailResultItem(mailHit(box, "In a box", "unused.txt"), icons, texts), false);

    const auto cell = [&](int r, int c, int role = Qt::DisplayRole) { return model.index(r, c).data(role); };
    // The carriage return and the line feed are replaced one by one, hence two spaces.
    EXPECT_EQ(cell(0, 1).toString(), "Ann  Lee") << "line breaks become spaces";
    EXPECT_EQ(cell(0, 2).toString(), "Bob");
    EXPECT_EQ(cell(0, 3).toString(), "Hello there");
    EXPECT_EQ(cell(0, 5).toString(), "Notes.txt") << "one hop: the result's attachment name";
    EXPECT_EQ(cell(1, 5).toString(), "Plan.DOCX") << "the last hop's path";
    EXPECT_EQ(cell(2, 3).toString(), "Hello there");
    EXPECT_EQ(cell(3, 3).toString(), "In a box");
    EXPECT_EQ(cell(3, 5).toString(), "");
    // Four rows but three distinct locations, as rows 0 and 2 share one entry.
    EXPECT_EQ(texts.size(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "From");
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), "Attachment");
    model.setShowSnippets(true);
    EXPECT_TRUE(qvariant_cast<QFont>(cell(0, 3, Qt::FontRole)).bold());
    // Bold falls on the subject, column 3, and not on the sender. In the file model it is the name
    // in column 1.
    EXPECT_FALSE(cell(0, 1, Qt::FontRole).isValid());

    // A hit that is no mail has no mail texts.
    MailResultItem plain(fileHit("/x/y.txt", 1, 0, 1), icons, texts);
    EXPECT_TRUE(plain.subject().isEmpty());
    EXPECT_TRUE(plain.attachment().isEmpty());
    EXPECT_TRUE(plain.icon().isNull());
}

// Copying an item must not copy its hit: both copies return results that still share one data
// block.
TEST(ResultModels, ItemsShareTheirData)
{
    IconCache icons;
    FileResultItem a(fileHit("/a/b.txt", 5, 0, 1), icons);
    FileResultItem b = a;
    EXPECT_EQ(b.name(), "b");
    EXPECT_TRUE(a.result().sharesDataWith(b.result()));
}

namespace {

// One column whose sort value is the given list.
class ListModel : public QAbstractListModel
{
public:
    // Filled before a proxy is attached, since changing the list sends no model signal.
    QList<QVariantList> rows;
    // A valid parent has no children, which keeps the model flat.
    int rowCount(const QModelIndex &p = QModelIndex()) const override { return p.isValid() ? 0 : rows.size(); }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role == SortKeyRole)
            return rows.at(i.row());
        // The source row number is the visible value, so the order of rows after sorting can be
        // read back through the proxy.
        if (role == Qt::DisplayRole)
            return i.row();
        return QVariant();
    }
};

// Returns the source row numbers in the order the proxy shows them. A new proxy is made for each
// call, so no earlier sort order carries over.
QList<int> sortedRows(ListModel &m, Qt::SortOrder order)
{
    MySortFilterProxyModel proxy;
    proxy.setSourceModel(&m);
    proxy.sort(0, order);
    QList<int> out;
    for (int r = 0; r < proxy.rowCount(); ++r)
        out << proxy.index(r, 0).data().toInt();
    return out;
}

} // namespace

// In the second case both orders put the false rows first: ascending gives rows 2, 1, 0 and
// descending gives 1, 2, 0, so only the values behind the flag change direction. When one list is
// the start of the other, the shorter counts as smaller. "B" sorts before "b" because its
// character code is lower, 66 against 98. The 64-bit case uses a size that does not fit in 32
// bits.
TEST(ResultModels, SortProxyCompareListsElementByElement)
{
    const QDateTime t1 = QDateTime::fromSecsSinceEpoch(1000), t2 = QDateTime::fromSecsSinceEpoch(2000);
    const struct {
        const char *what;
        QList<QVariantList> rows;
        QList<int> ascending;
        QList<int> descending;
    } cases[] = {
        {"numbers", {{true, 30.0}, {true, 10.0}, {true, 20.0}}, {1, 2, 0}, {0, 2, 1}},
        {"leading false stays first both ways", {{true, 1.0}, {false, 2.0}, {false, 1.0}}, {2, 1, 0}, {1, 2, 0}},
        {"a shorter list first", {{true, QStringLiteral("a"), 1}, {true, QStringLiteral("a")}}, {1, 0}, {0, 1}},
        {"text is case-sensitive", {{true, QStringLiteral("b")}, {true, QStringLiteral("B")}}, {1, 0}, {0, 1}},
        {"date-times", {{true, t2}, {true, t1}}, {1, 0}, {0, 1}},
        {"64-bit sizes", {{true, Q_INT64_C(5000000000)}, {true, Q_INT64_C(7)}}, {1, 0}, {0, 1}},
    };
    for (const auto &c : cases) {
        ListModel m;
        m.rows = c.rows;
        EXPECT_EQ(sortedRows(m, Qt::AscendingOrder), c.ascending) << c.what;
        EXPECT_EQ(sortedRows(m, Qt::DescendingOrder), c.descending) << c.what;
    }
}
