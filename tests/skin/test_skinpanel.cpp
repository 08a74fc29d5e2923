// Nine-zone painting and the skinned widget base: borders, cells, tiling, the mask,
// size hints, parameters and the chain that drops zone pointers before an unload.

#include "skin/skinloader.h"
#include "skin/skinnedwidget.h"
#include "tests/skin/skintest.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace skintest;

namespace {

// Without a size the zone takes that of its source: a 7x2 source gives a 7x2 zone. The default
// QSize() is -1x-1 and so not valid, while a size with a zero side would still count as given. The
// caller gets a bare new object to pass on to addZone().
TSkinZone *zone(const QString &name, const QPixmap &pic, const QRect &source, int mode, QSize size = QSize())
{
    auto *z = new TSkinZone;
    z->name = name;
    z->picture = pic;
    z->source = source;
    z->size = QRect(QPoint(0, 0), size.isValid() ? size : source.size());
    z->mode = mode;
    return z;
}

// Calls paintZones() directly, so no window or paint event is needed. A new QImage has undefined
// pixels; the transparent fill lets the tests read alpha 0 as "nothing was painted here".
QImage render(QSkinnedPanel &panel)
{
    QImage img(panel.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    panel.paintZones(&p);
    return img;
}

// An element cut by an init line from a picture written to disk.
std::unique_ptr<QSkinLoader> loadOne(QTemporaryDir &dir, const QImage &pic, const QByteArray &init)
{
    // Both files must be on disk and the root set before loadSkin() runs, since the skin is given
    // by its folder name "s" alone. The tests then find the element as "el", the base name of its
    // .skn file.
    writeImage(dir.path() + "/skins/s/pic.png", pic);
    writeText(dir.path() + "/skins/s/el.skn", "[ZONEINITBYRECT]\ninit=" + init + "\n");
    auto loader = std::make_unique<QSkinLoader>();
    loader->setSkinsRoot(dir.path() + "/skins");
    loader->loadSkin("s");
    return loader;
}

class CountingPanel : public QSkinnedPanel
{
public:
    using QSkinnedPanel::QSkinnedPanel;
    // Counts the rebuilds that reach the virtual function. A call from the base constructor would
    // not be counted, because the override is not active yet at that time.
    int rebuilds = 0;
    void rebuildZoneCache() override
    {
        ++rebuilds;
        QSkinnedPanel::rebuildZoneCache();
    }
};

} // namespace

TEST(NineZones, PixelProbesOfAThreeByThreePicture)
{
    // With 3-pixel borders on a 30x21 panel the columns are x 0-2, 3-26 and 27-29, and the rows y
    // 0-2, 3-17 and 18-20.
    QTemporaryDir dir;
    auto loader = loadOne(dir, nineBlocks(), "3,3,3,3,pic.png,true");
    TWidgetSkin *e = loader->skinElement("el");
    ASSERT_TRUE(e);
    QSkinnedPanel panel;
    panel.resize(30, 21);
    panel.setNormalSkin(e);
    EXPECT_EQ(panel.borderLeft(), 3);
    EXPECT_EQ(panel.borderBottom(), 3);
    EXPECT_EQ(panel.minimumSizeHint(), QSize(6, 6));
    const QImage img = render(panel);
    // One probe inside each column and each row. Blocks are numbered row by row, so row 1, column
    // 2 expects colour 3 * 1 + 2 = 5.
    const int xs[3] = {1, 15, 28}, ys[3] = {1, 10, 19};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(img.pixelColor(xs[c], ys[r]), blockColor(3 * r + c)) << r << "," << c;
    // The stretched centre fills its whole cell, the corners keep their size.
    for (int y = 3; y <= 17; ++y)
        for (int x = 3; x <= 26; ++x)
            ASSERT_EQ(img.pixelColor(x, y), blockColor(4)) << x << "," << y;
    EXPECT_EQ(img.pixelColor(2, 2), blockColor(0));
    EXPECT_EQ(img.pixelColor(27, 18), blockColor(8));
}

// A 7-pixel source tiled into a 20-pixel cell: 3 copies, the third cut to 6 pixels.
TEST(NineZones, TiledSourceIsCutByTheCell)
{
    QImage src(7, 2, QImage::Format_ARGB32);
    src.fill(Qt::blue);
    src.setPixelColor(0, 0, Qt::red);
    src.setPixelColor(0, 1, Qt::red);
    TWidgetSkin e;
    e.addZone(zone("center", QPixmap::fromImage(src), QRect(0, 0, 7, 2), TSkinZone::Tile));
    QSkinnedPanel panel;
    panel.resize(20, 3);
    panel.setNormalSkin(&e);
    // A lone centre has no borders beside it, so its cell is the whole 20x3 panel and it asks for
    // no minimum size.
    EXPECT_EQ(panel.minimumSizeHint(), QSize(0, 0));
    const QImage img = render(panel);
    QList<int> reds;
    for (int x = 0; x < 20; ++x) {
        if (img.pixelColor(x, 0) == QColor(Qt::red))
            reds << x;
        else
            EXPECT_EQ(img.pixelColor(x, 0), QColor(Qt::blue)) << x;
    }
    EXPECT_EQ(reds, QList<int>({0, 7, 14}));
    EXPECT_EQ(img.pixelColor(19, 2), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(0, 2), QColor(Qt::red)); // the next row of copies starts at y=2
}

TEST(NineZones, OnceDrawnZoneAndMissingPicture)
{
    QImage src(4, 4, QImage::Format_ARGB32);
    src.fill(Qt::green);
    TWidgetSkin e;
    e.addZone(zone("center", QPixmap::fromImage(src), QRect(0, 0, 4, 4), TSkinZone::Once));
    // A null picture paints nothing, yet the zone still takes its 4 pixels as the left border.
    // That is why the centre starts at x = 4 and its green covers x 4-7, y 0-3.
    e.addZone(zone("left", QPixmap(), QRect(0, 0, 4, 4), TSkinZone::Stretch));
    e.addZone(zone("right", QPixmap::fromImage(src), QRect(0, 0, 0, 4), TSkinZone::Tile));
    QSkinnedPanel panel;
    panel.resize(20, 10);
    panel.setNormalSkin(&e);
    const QImage img = render(panel);
    EXPECT_EQ(img.pixelColor(4, 0), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(7, 3), QColor(Qt::green));
    EXPECT_EQ(qAlpha(img.pixel(8, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(4, 4)), 0);
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);  // no picture: nothing
    EXPECT_EQ(qAlpha(img.pixel(18, 1)), 0); // empty source: nothing, and no endless loop
}

TEST(NineZones, BordersComeFromTheCornersElseTheSides)
{
    const QPixmap pic(QSize(16, 16));
    TWidgetSkin corners;
    // The left corners are 10 and 14 wide: the wider one sets the border, and the 30 of "left" is
    // ignored because corners exist. In the same way the top is the 5 of "up-left", not the 9 of
    // "up".
    corners.addZone(zone("up-left", pic, QRect(0, 0, 2, 2), 1, QSize(10, 5)));
    corners.addZone(zone("down-left", pic, QRect(0, 0, 2, 2), 1, QSize(14, 3)));
    corners.addZone(zone("left", pic, QRect(0, 0, 2, 2), 1, QSize(30, 3)));
    corners.addZone(zone("up", pic, QRect(0, 0, 2, 2), 1, QSize(3, 9)));
    TWidgetSkin sides;
    sides.addZone(zone("left", pic, QRect(0, 0, 2, 2), 1, QSize(6, 3)));
    sides.addZone(zone("down", pic, QRect(0, 0, 2, 2), 1, QSize(3, 4)));
    // A second zone of the same name and a null zone are both refused, which the caller learns
    // from the return value.
    EXPECT_FALSE(sides.addZone(zone("down", pic, QRect(0, 0, 2, 2), 1)));
    EXPECT_FALSE(sides.addZone(nullptr));

    QSkinnedPanel panel;
    panel.setNormalSkin(&corners);
    EXPECT_EQ(panel.borderLeft(), 14);
    EXPECT_EQ(panel.borderTop(), 5);
    EXPECT_EQ(panel.borderRight(), 0);
    EXPECT_EQ(panel.borderBottom(), 3);
    EXPECT_EQ(panel.minimumSizeHint(), QSize(14, 8));
    panel.setNormalSkin(&sides);
    EXPECT_EQ(panel.borderLeft(), 6);
    EXPECT_EQ(panel.borderBottom(), 4);
    EXPECT_EQ(panel.borderTop(), 0);
    // The widget's own minimum size widens the skin's.
    panel.setMinimumSize(40, 2);
    // Setting the current state again does nothing, so the state goes to 1 and back to have the
    // hint worked out anew. The larger value wins per direction: max(40, 6) wide and max(2, 4)
    // high.
    panel.setState(1);
    panel.setState(0);
    EXPECT_EQ(panel.minimumSizeHint(), QSize(40, 4));
}

TEST(NineZones, OutlineParameter)
{
    QImage src(4, 4, QImage::Format_ARGB32);
    src.fill(Qt::white);
    TWidgetSkin e;
    e.addZone(zone("center", QPixmap::fromImage(src), QRect(0, 0, 4, 4), TSkinZone::Stretch));
    e.setParameter("debug_zone_draw", {"#00ff00"});
    QSkinnedPanel panel;
    panel.resize(10, 10);
    panel.setNormalSkin(&e);
    EXPECT_TRUE(panel.outlineEnabled());
    EXPECT_EQ(render(panel).pixelColor(0, 5), QColor(Qt::green));
    // Parameters are read when an element is given, so the same pointer is passed again after the
    // change. Two values are not accepted: the outline goes off and the colour returns to black
    // instead of staying green.
    e.setParameter("debug_zone_draw", {"#00ff00", "x"});
    panel.setNormalSkin(&e);
    EXPECT_FALSE(panel.outlineEnabled());
    EXPECT_EQ(panel.outlineColor(), QColor(Qt::black));
    EXPECT_EQ(render(panel).pixelColor(0, 5), QColor(Qt::white));
}

TEST(SkinnedWidget, StateChangesRefreshOnlyTheCurrentState)
{
    TWidgetSkin a, b;
    CountingPanel panel;
    panel.setNormalSkin(&a);
    const int after = panel.rebuilds;
    EXPECT_EQ(after, 1);
    panel.setState(0);
    EXPECT_EQ(panel.rebuilds, after);
    // The pressed element is stored under state 1 while state 0 is current, so nothing is rebuilt
    // until setState(1) brings it into use.
    panel.setPressedSkin(&b);
    EXPECT_EQ(panel.rebuilds, after);
    EXPECT_EQ(panel.stateSkin(1), &b);
    panel.setState(1);
    EXPECT_EQ(panel.rebuilds, after + 1);
    EXPECT_EQ(panel.currentSkin(), &b);
    panel.setState(3);
    EXPECT_EQ(panel.currentSkin(), nullptr);
}

// Transparent corners are outside the mask: clicks there reach the widget below.
TEST(SkinnedWidget, TransparentCornersAreOutsideTheMask)
{
    QImage pic(20, 20, QImage::Format_ARGB32);
    pic.fill(Qt::transparent);
    {
        QPainter p(&pic);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawRoundedRect(QRect(0, 0, 20, 20), 8, 8);
    }
    QTemporaryDir dir;
    // The 8-pixel corners hold the whole rounding and leave a 4-pixel middle of the 20-pixel
    // picture, so stretching does not distort the curves.
    auto loader = loadOne(dir, pic, "8,8,4,4,pic.png,true");
    QWidget parent;
    parent.resize(100, 100);
    auto *panel = new QSkinnedPanel(nullptr, &parent);
    panel->setGeometry(10, 10, 60, 40);
    panel->setNormalSkin(loader->skinElement("el"));
    // childAt() skips hidden children, so the parent must be shown before the hit checks.
    parent.show();
    EXPECT_FALSE(panel->mask().isEmpty());
    EXPECT_FALSE(panel->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(panel->mask().contains(QPoint(59, 39)));
    EXPECT_TRUE(panel->mask().contains(QPoint(30, 20)));
    EXPECT_TRUE(panel->mask().contains(QPoint(30, 0)));
    EXPECT_EQ(parent.childAt(10, 10), nullptr);
    EXPECT_EQ(parent.childAt(40, 30), panel);
    // Resizing reshapes: the corner moves with the edge.
    panel->resize(80, 40);
    // At a width of 80 the right corner starts at x = 72, so x = 59 is now part of the solid
    // bottom edge.
    EXPECT_TRUE(panel->mask().contains(QPoint(59, 39)));
    EXPECT_FALSE(panel->mask().contains(QPoint(79, 39)));

    // An opaque element needs no mask; no element neither.
    QImage opaque(20, 20, QImage::Format_ARGB32);
    opaque.fill(Qt::red);
    TWidgetSkin flat;
    flat.addZone(zone("center", QPixmap::fromImage(opaque), QRect(0, 0, 20, 20), 1));
    panel->setNormalSkin(&flat);
    EXPECT_TRUE(panel->mask().isEmpty());
    // This also leaves the panel without a pointer to flat, which is destroyed before parent and
    // the panel inside it.
    panel->setNormalSkin(nullptr);
    EXPECT_TRUE(panel->mask().isEmpty());
}

TEST(SkinnedWidget, LayoutParametersAndSizeHints)
{
    const QPixmap pic(QSize(10, 10));
    TWidgetSkin hinted, plain, zeroHint, params;
    for (TWidgetSkin *e : {&hinted, &plain, &zeroHint}) {
        e->addZone(zone("up-left", pic, QRect(0, 0, 2, 2), 1, QSize(4, 5)));
        e->addZone(zone("down-right", pic, QRect(0, 0, 2, 2), 1, QSize(6, 7)));
    }
    hinted.setParameter("size_hint", {"50", "20"});
    // A hint with a zero side counts as no hint and, unlike a missing one, also drops the 50x20
    // kept from before.
    zeroHint.setParameter("size_hint", {"0", "30"});
    QSkinnedPanel panel;
    EXPECT_EQ(panel.sizeHint(), QSize(0, 0));
    panel.setNormalSkin(&hinted);
    EXPECT_EQ(panel.sizeHint(), QSize(50, 20));
    panel.setNormalSkin(&plain);
    EXPECT_EQ(panel.sizeHint(), QSize(50, 20)); // kept from the earlier element
    panel.setNormalSkin(&zeroHint);
    EXPECT_EQ(panel.sizeHint(), QSize(10, 12)); // falls back to the minimum size

    // Three values do not fit "minimum_size", so it is ignored as a whole: the height stays 0 and
    // the width comes from "minimum_width".
    params.setParameter("minimum_size", {"30", "40", "50"});
    params.setParameter("minimum_width", {"33"});
    params.setParameter("content_margins", {"1", "2", "3", "4"});
    params.setParameter("margin", {"7"});
    params.setParameter("spacing", {"9"});
    panel.setNormalSkin(&params);
    EXPECT_EQ(panel.minimumSize(), QSize(33, 0));
    EXPECT_EQ(panel.contentsMargins(), QMargins(1, 2, 3, 4));
    EXPECT_EQ(panel.layout(), nullptr); // "margin" without a layout does nothing

    auto *layout = new QHBoxLayout(&panel);
    params.setParameter("minimum_size", {"30", "40"});
    panel.setNormalSkin(&params);
    // Two parameters now name a width, and the 33 of "minimum_width" wins over the 30.
    EXPECT_EQ(panel.minimumSize(), QSize(33, 40));
    EXPECT_EQ(layout->contentsMargins(), QMargins(7, 7, 7, 7));
    EXPECT_EQ(layout->spacing(), 9);
}

TEST(SkinnedWidget, MoveAndResizeSignals)
{
    QWidget parent;
    // Declared after parent, the panel is destroyed first and leaves the parent's child list;
    // otherwise the parent would delete an object on the stack.
    QSkinnedPanel panel(nullptr, &parent);
    panel.setGeometry(0, 0, 10, 10);
    QSignalSpy moved(&panel, &QSkinnedWidget::evtMove);
    QSignalSpy resized(&panel, &QSkinnedWidget::evtResize);
    parent.show();
    panel.setGeometry(5, 6, 30, 20);
    // Showing the parent can itself deliver move and resize events, so the count is a lower bound
    // and the last report is the one checked. Argument 1 is the new value.
    ASSERT_GE(resized.count(), 1);
    EXPECT_EQ(resized.last().at(1).toSize(), QSize(30, 20));
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last().at(1).toPoint(), QPoint(5, 6));
}

// The clear signal of the skin owner reaches panels owned by its panels.
TEST(SkinnedWidget, ClearChainReachesNestedPanels)
{
    const QPixmap pic(QSize(10, 10));
    TWidgetSkin e;
    e.addZone(zone("center", pic, QRect(0, 0, 5, 5), 1));
    QSkinnedPanel home;
    auto *child = new QSkinnedPanel(&home, &home);
    auto *grand = new QSkinnedPanel(child, child);
    QSkinnedPanel stranger; // owner-less: not in the chain
    for (QSkinnedPanel *p : {&home, child, grand, &stranger})
        p->setNormalSkin(&e);
    ASSERT_TRUE(grand->cachedZone(4));
    QSignalSpy spy(grand, &QSkinnedPanel::before_all_skins_clear);
    // The signal reaches child, which drops its zones and emits its own signal, and that one
    // reaches grand. The emitter does not clear itself, so home keeps its zones.
    emit home.before_all_skins_clear();
    EXPECT_FALSE(child->cachedZone(4));
    EXPECT_FALSE(grand->cachedZone(4));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(home.cachedZone(4));
    EXPECT_TRUE(stranger.cachedZone(4));
    // A cleared panel paints nothing until its element is given again.
    EXPECT_EQ(qAlpha(render(*grand).pixel(0, 0)), 0);
}

// Elements deleted behind a widget's back are never used: the state map and the zone
// cache drop them, also for panels outside the clear chain.
TEST(SkinnedWidget, DeletedElementsAreForgotten)
{
    QImage src(4, 4, QImage::Format_ARGB32);
    src.fill(Qt::red);
    auto *e = new TWidgetSkin;
    e->addZone(zone("center", QPixmap::fromImage(src), QRect(0, 0, 4, 4), 1));
    QSkinnedPanel panel;
    panel.resize(10, 10);
    panel.setNormalSkin(e);
    panel.setPressedSkin(e);
    ASSERT_TRUE(panel.cachedZone(4));
    delete e;
    EXPECT_EQ(panel.stateSkin(0), nullptr);
    EXPECT_EQ(panel.stateSkin(1), nullptr);
    EXPECT_EQ(qAlpha(render(panel).pixel(5, 5)), 0);
    EXPECT_FALSE(panel.cachedZone(4));
    panel.grab();
    panel.setState(1);
    panel.updateMask();
    EXPECT_TRUE(panel.mask().isEmpty());
}

TEST(SkinCollections, OwnAndReplace)
{
    QSkinCollection skins;
    auto *a = new TWidgetSkin;
    EXPECT_EQ(skins.insert("a", a), a);
    auto *again = new TWidgetSkin;
    // A duplicate key is refused and the first element stays. The refused one still belongs to the
    // caller, who must delete it.
    EXPECT_EQ(skins.insert("a", again), nullptr);
    delete again;
    EXPECT_EQ(skins.value("a"), a);
    const auto life = a->lifeToken();
    skins.remove("a");
    // The token expires with the element, which shows that remove() deletes it without touching
    // the pointer a again.
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(skins.value("a"), nullptr);

    QImageCollection images;
    QPixmap *p = images.add("x", new QPixmap(3, 3));
    EXPECT_EQ(images.find("x"), p);
    // Unlike the element collection, this one replaces the picture under a used name. The pointer
    // p is not used from here on.
    images.add("x", new QPixmap(4, 4));
    EXPECT_EQ(images.find("x")->width(), 4);
    images.clear();
    EXPECT_EQ(images.count(), 0);
}
