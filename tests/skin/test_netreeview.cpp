#include "skin/expander.h"
#include "skin/netreeview.h"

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

TEST(Expander, FoldsAndUnfoldsWithOrWithoutContent)
{
    QExpander e("Named Entities");
    e.show();
    EXPECT_FALSE(e.isExpanded());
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
    delete content;

    VerticalText shortTitle("Tree");
    VerticalText longTitle("Named Entities");
    EXPECT_GT(longTitle.height(), shortTitle.height());
    EXPECT_EQ(longTitle.width(), QFontMetrics(longTitle.font()).height());
}
