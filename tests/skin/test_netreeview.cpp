/*
 * Checks the entity tree's model through the view that hands it out, and the folding widgets used
 * beside it. The model tests feed group names and texts to addEntity, then read rows, captions and
 * counts back by index, or count the signals that each call sends. The expander test calls the
 * fold and unfold slots directly and sets content in both states. No state is shared: each test
 * builds its own widgets.
 */
#include "skin/expander.h"
#include "skin/netreeview.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(EntityTree, SixGroupsCountingTheirEntities)
{
    NETreeView view;
    TreeModel *m = view.entityModel();
    ASSERT_EQ(m->rowCount(), 6);
    const QStringList names{"People", "Organizations", "Locations", "Websites", "Addresses", "Phone numbers"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m->index(i, 0).data().toString(), names[i] + "(0 item(s))");

    m->addEntity("Locations", "Paris");
    m->addEntity("Locations", "Paris");
    m->addEntity("Locations", "paris");
    m->addEntity("Planets", "Mars");
    const QModelIndex locations = m->index(2, 0);
    // Three adds leave two rows: the second "Paris" raises row 0 to 2, and "paris" opens row 1
    // with 1. The group's caption counts rows, not adds.
    ASSERT_EQ(m->rowCount(locations), 2) << "texts differing in case are two rows";
    EXPECT_EQ(m->index(0, 0, locations).data().toString(), "Paris");
    EXPECT_EQ(m->index(0, 1, locations).data().toInt(), 2);
    EXPECT_EQ(m->index(1, 1, locations).data().toInt(), 1);
    EXPECT_EQ(locations.data().toString(), "Locations(2 item(s))");
    EXPECT_EQ(m->rowCount(m->index(0, 1)), 0) << "only column 0 has children";

    EXPECT_FALSE(m->flags(locations) & Qt::ItemIsSelectable);
    EXPECT_TRUE(m->flags(m->index(0, 0, locations)) & Qt::ItemIsSelectable);
    EXPECT_FALSE(locations.data(Qt::DecorationRole).isValid()) << "groups have no icon";
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Count");
    EXPECT_FALSE(m->headerData(0, Qt::Vertical).isValid());
}

// A count goes up as a changed cell, a new entity as an inserted row with its group's
// text changed; nothing claims a new layout that was never announced.
TEST(EntityTree, ReportsFollowTheModelContract)
{
    NETreeView view;
    TreeModel *m = view.entityModel();
    // Fatal mode ends the run at the first breach the tester sees, so it is attached before any
    // row is added.
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy aboutToChange(m, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy layout(m, &QAbstractItemModel::layoutChanged);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    const int narrow = view.columnWidth(0);

    const QString longName(60, QLatin1Char('w'));
    m->addEntity("People", longName);
    const QModelIndex people = m->index(0, 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].toModelIndex(), people);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), people);
    EXPECT_GT(view.columnWidth(0), narrow) << "the name column follows its widest entry";

    // Only this spy is cleared; the inserted count staying at 1 shows that the repeat made no row.
    changed.clear();
    m->addEntity("People", longName);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), m->index(0, 1, people));
    EXPECT_EQ(changed[0][1].toModelIndex(), m->index(0, 1, people));
    EXPECT_EQ(m->index(0, 1, people).data().toInt(), 2);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(aboutToChange.count(), layout.count());
    EXPECT_EQ(layout.count(), 0);
}

TEST(Expander, FoldsAndUnfoldsWithOrWithoutContent)
{
    QExpander e("Named Entities");
    e.show();
    EXPECT_FALSE(e.isExpanded());
    // Both slots run before any widget is set, so neither may rely on content.
    e.expand_clicked();
    e.collapse_clicked();

    auto *content = new QWidget;
    e.setWidget(content);
    EXPECT_TRUE(content->isHidden()) << "folded: the content waits";
    e.expand_clicked();
    EXPECT_TRUE(e.isExpanded());
    EXPECT_FALSE(content->isHidden());
    auto *other = new QWidget;
    e.setWidget(other);
    EXPECT_FALSE(other->isHidden()) << "unfolded: shown at once";
    // The replaced widget must still be alive here; had setWidget deleted it, this would be a
    // double delete.
    delete content;

    VerticalText shortTitle("Tree");
    VerticalText longTitle("Named Entities");
    EXPECT_GT(longTitle.height(), shortTitle.height());
    EXPECT_EQ(longTitle.width(), QFontMetrics(longTitle.font()).height());
}
