// The picture-only side tab bar: cell sizes, hit test, hover, presses and tabClicked.

#include "skin/sidetabs.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

QPixmap pic(int w, int h, const QColor &c)
{
    QPixmap p(w, h);
    p.fill(c);
    return p;
}

struct SideTabs : ::testing::Test
{
    SideTabs()
    {
        tabs.resize(300, 400);
        for (int i = 0; i < 3; ++i)
            tabs.addIconTab(new QWidget, pic(24, 24, Qt::blue), pic(24, 24, Qt::green),
                            pic(42, 32, Qt::yellow));
        tabs.installTabClickNotifier();
        tabs.show();
        bar = tabs.leftTabBar();
        origin = bar->tabRect(0).topLeft();
    }
    QPoint at(int dx, int dy) const { return origin + QPoint(dx, dy); }

    ExpandableTabWidget tabs;
    LeftPanelTabBar *bar = nullptr;
    QPoint origin;
};

} // namespace

TEST_F(SideTabs, ConstructionSizes)
{
    EXPECT_EQ(tabs.iconSize(), QSize(32, 32));
    EXPECT_EQ(bar->iconCellSize(), QSize(24, 24));
    EXPECT_EQ(bar->tabCellSize(), QSize(42, 32));
    EXPECT_TRUE(bar->hasMouseTracking());
    EXPECT_EQ(tabs.styleSheet(),
              "QTabWidget::pane {border-left:   1px solid #C2C7CB;border-right:  0px solid "
              "#C2C7CB;border-top:    1px solid #C2C7CB;border-bottom: 1px solid "
              "#C2C7CB;margin-left:   6px;}");
    tabs.clearTabText(1);
    EXPECT_EQ(tabs.tabText(1), "   ");

    // Bigger pictures grow the cells.
    LeftPanelTabBar other;
    other.setIconCellSize(QSize(24, 24));
    other.setTabCellSize(QSize(42, 32));
    other.addTabPictures(pic(20, 30, Qt::red), pic(20, 20, Qt::red), pic(40, 40, Qt::red));
    EXPECT_EQ(other.tabCellSize(), QSize(42, 40));
    EXPECT_EQ(other.iconCellSize(), QSize(24, 30));
}

// The picture column lies strictly between x0 + 9 and x0 + 33 (margin |42 - 24| / 2).
TEST_F(SideTabs, HitTestTable)
{
    const struct
    {
        int dx, dy, index;
    } cases[] = {
        {21, 0, 0}, {21, 31, 0}, {21, 32, 1}, {21, 95, 2}, {21, 96, -1}, {21, -1, -1},
        {10, 5, 0}, {9, 5, -1},  {32, 5, 0},  {33, 5, -1}, {0, 5, -1},   {41, 40, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bar->tabAtPoint(at(c.dx, c.dy)), c.index) << c.dx << "," << c.dy;

    LeftPanelTabBar empty;
    EXPECT_EQ(empty.tabAtPoint(QPoint(20, 5)), -1);
}

TEST_F(SideTabs, TabClickedIsFalseOnTheCurrentTabTrueOnAnother)
{
    tabs.setCurrentIndex(0);
    QSignalSpy spy(&tabs, &ExpandableTabWidget::tabClicked);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at(21, 10));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy[0][0].toBool());
    EXPECT_EQ(tabs.currentIndex(), 0);

    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at(21, 40));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy[1][0].toBool());
    EXPECT_EQ(tabs.currentIndex(), 1);

    // The margin beside the pictures selects nothing, yet counts as another tab.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at(3, 70));
    ASSERT_EQ(spy.count(), 3);
    EXPECT_TRUE(spy[2][0].toBool());
    EXPECT_EQ(tabs.currentIndex(), 1);

    // A right press is reported but changes nothing on the bar.
    QTest::mouseClick(bar, Qt::RightButton, Qt::NoModifier, at(21, 70));
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(tabs.currentIndex(), 1);

    // A double click: the first press is reported, the second arrives as a double-click
    // event and is not.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at(21, 70));
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, at(21, 70));
    EXPECT_EQ(spy.count(), 5);
}

TEST_F(SideTabs, NotifierOnAPlainTabBarUsesTheToolkitLookup)
{
    QTabBar plain;
    plain.addTab("one");
    plain.addTab("two");
    plain.resize(plain.sizeHint());
    TabClickNotifier notifier(&plain);
    QSignalSpy spy(&notifier, &TabClickNotifier::clicked);
    QTest::mouseClick(&plain, Qt::LeftButton, Qt::NoModifier, plain.tabRect(1).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 1);
}

TEST_F(SideTabs, HoverFollowsThePointerAndLeavesWithIt)
{
    QTest::mouseMove(bar, at(21, 40));
    EXPECT_TRUE(bar->isHovered(1));
    EXPECT_FALSE(bar->isHovered(0));
    QTest::mouseMove(bar, at(21, 10));
    EXPECT_TRUE(bar->isHovered(0));
    EXPECT_FALSE(bar->isHovered(1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(bar->isHovered(i));
}

// Pixel probes: the selected picture fills the current cell, the icon sits centred.
TEST_F(SideTabs, PaintsSelectedAndIconPictures)
{
    tabs.setCurrentIndex(1);
    const QImage img = bar->grab().toImage();
    const QPoint o = origin;
    EXPECT_EQ(img.pixelColor(o + QPoint(2, 34)), QColor(Qt::yellow)); // selected cell 1
    EXPECT_EQ(img.pixelColor(o + QPoint(21, 48)), QColor(Qt::blue));  // icon of tab 1
    EXPECT_EQ(img.pixelColor(o + QPoint(21, 16)), QColor(Qt::blue));  // icon of tab 0
    EXPECT_NE(img.pixelColor(o + QPoint(2, 2)), QColor(Qt::yellow));  // tab 0 not selected
}
