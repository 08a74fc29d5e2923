/*
 * Checks the result tree and its relevance bar through what the user would see or trigger. The bar
 * is painted into an image and judged by single pixels. The tree is filled from a file model and
 * tested for column widths kept in settings, for the one signal that both keys and mouse clicks
 * lead to, and for the snippet line under a row. Tests that send input or grab pixels show the
 * view first and wait until it is exposed.
 */
#include "search/resultmodels.h"
#include "search/resultviews.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace search;

namespace {

// The time of 0 and the small size are fillers; the tests here vary only path, relevance and
// snippet.
QKXSearchEngineResult hit(const QString &path, double relevance, const QString &snippet)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), path);
    return QKXSearchEngineResult(loc, QStringLiteral("text/plain"), 10, 0, relevance, false,
                                 SearchSnippet(snippet, {}, {}), true);
}

// A tree wired to a file model, with the relevance painter on column 0 only. The model and icon
// cache live beside it, so a test can append rows at once.
struct View
{
    // Declared before the view, so the view is destroyed first and never outlives its model.
    QKXSearchResultModelFile model;
    QTreeViewRMBNotify view;
    IconCache icons;
    View()
    {
        view.setModel(&model);
        view.setCellDecoration(0, new QCellDecorationPainter);
        view.resize(800, 300);
    }
};

// The bar's box of a 200-pixel cell at the origin, drawn into an image.
QImage paintBar(double relevance)
{
    QStandardItemModel m(1, 1);
    m.setData(m.index(0, 0), relevance);
    QImage img(200, 20, QImage::Format_RGB32);
    // Grey marks the pixels that the painter leaves alone, which the checks outside the box rely
    // on.
    img.fill(Qt::gray);
    QPainter p(&img);
    QCellDecorationPainter bar;
    bar.paint(&p, QRect(0, 0, 200, 20), m.index(0, 0));
    return img;
}

} // namespace

TEST(ResultViews, RelevanceBarClampsAt100)
{
    // Sampled pixels must match this colour exactly, so the points are chosen away from the label.
    const QColor barColour(124, 165, 209);
    const QImage full = paintBar(150);
    const QImage empty = paintBar(0);
    // A point inside the box, left of the centred label.
    EXPECT_EQ(QColor(full.pixel(10, 8)), barColour);
    EXPECT_EQ(QColor(empty.pixel(10, 8)), QColor(Qt::white));
    // Right end: full bar reaches it, an empty box stays white.
    EXPECT_EQ(QColor(full.pixel(190, 8)), barColour);
    EXPECT_EQ(QColor(empty.pixel(190, 8)), QColor(Qt::white));
    // Outside the box nothing is drawn.
    EXPECT_EQ(QColor(full.pixel(1, 1)), QColor(Qt::gray));
    // Row 17 still belongs to the 20-pixel cell but lies below the box.
    EXPECT_EQ(QColor(full.pixel(100, 17)), QColor(Qt::gray));
}

TEST(ResultViews, RelevanceColumnSnapsTo60AndDefaultsApply)
{
    View v;
    v.model.appendItem(FileResultItem(hit("/a/b.txt", 50, ""), v.icons), false);
    // 45 is under the minimum that the cell painter brings to its column, so the section goes back
    // to 60.
    v.view.header()->resizeSection(0, 45);
    EXPECT_EQ(v.view.columnWidth(0), 60);
    v.view.header()->resizeSection(1, 45);
    EXPECT_EQ(v.view.columnWidth(1), 45) << "no painter, no minimum";

    // The settings file does not exist yet, so no saved state is found and the default widths must
    // apply.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("user.ini"), QSettings::IniFormat);
    const QList<int> fileWidths{80, 396, 36, 252, 69, 110};
    v.view.restoreHeaderState(settings, "file", fileWidths);
    for (int i = 0; i < fileWidths.size(); ++i)
        EXPECT_EQ(v.view.columnWidth(i), fileWidths[i]) << i;

    v.view.header()->resizeSection(3, 300);
    v.view.saveHeaderState(settings, "file");
    EXPECT_TRUE(settings.contains("COLUMNS/file/header_state"));
    // A second view starts without the first one's widths. Column 3 showing 300 and not the
    // default 252 proves that the saved state wins over the defaults.
    View other;
    other.model.appendItem(FileResultItem(hit("/a/b.txt", 50, ""), other.icons), false);
    other.view.restoreHeaderState(settings, "file", fileWidths);
    EXPECT_EQ(other.view.columnWidth(3), 300);
}

TEST(ResultViews, KeysAndClicksGiveOneSignal)
{
    View v;
    v.model.appendItem(FileResultItem(hit("/a/b.txt", 50, ""), v.icons), false);
    v.model.appendItem(FileResultItem(hit("/a/c.txt", 40, ""), v.icons), false);
    v.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
    // The key events act on the current index, so one has to be set. Row 1 is used so that the
    // later click on row 0 can be told apart.
    v.view.setCurrentIndex(v.model.index(1, 2));
    QSignalSpy spy(&v.view, &QTreeViewRMBNotify::itemPressedRMB);

    QTest::keyClick(&v.view, Qt::Key_Menu);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][2].value<Qt::MouseButton>(), Qt::RightButton);
    // visualRect is relative to the viewport, which starts below the header, while mapToGlobal is
    // called on the whole view. The header's height is added to make up for that.
    const QRect r = v.view.visualRect(v.view.currentIndex());
    const QPoint expected =
        v.view.mapToGlobal(QPoint(r.left() + 5, r.center().y() + v.view.header()->sizeHint().height()));
    EXPECT_EQ(spy[0][1].toPoint(), expected) << "at the row's left edge, not the cursor";

    // Return is reported as a left button press, so a receiver can treat it like a click.
    QTest::keyClick(&v.view, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][2].value<Qt::MouseButton>(), Qt::LeftButton);

    // The click goes to the viewport, since that is the widget that receives mouse events in an
    // item view.
    const QPoint onRow = v.view.visualRect(v.model.index(0, 1)).center();
    QTest::mouseClick(v.view.viewport(), Qt::RightButton, Qt::NoModifier, onRow);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[2][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(spy[2][2].value<Qt::MouseButton>(), Qt::RightButton);

    QTest::keyClick(&v.view, Qt::Key_Down);
    EXPECT_EQ(spy.count(), 3) << "other keys go to the view";
}

// Only the upper-case mark is a hit mark; the lower-case tag passes through unchanged. With the
// second argument true, the text is also wrapped in white.
TEST(ResultViews, SnippetMarksBecomeHighlightedSpans)
{
    EXPECT_EQ(QTreeViewRMBNotify::snippetHtml("one <B>two</B> <b>x</b>", false),
              "one <span style=\"background-color: DeepSkyBlue;\">two</span> <b>x</b>");
    EXPECT_EQ(QTreeViewRMBNotify::snippetHtml("<B>a</B>", true),
              "<font color=\"white\"><span style=\"background-color: DeepSkyBlue;\">a</span></font>");
}

TEST(ResultViews, SnippetLineIsDrawnUnderTheRow)
{
    View v;
    v.model.setShowSnippets(true);
    v.model.appendItem(FileResultItem(hit("/a/b.txt", 50, "plain <B>marked</B> words"), v.icons), false);
    v.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
    const QImage shot = v.view.viewport()->grab().toImage();
    const QRect row = v.view.visualRect(v.model.index(0, 1));
    EXPECT_EQ(row.height(), 45);
    // The marked word lies on a DeepSkyBlue background in the second line of the row.
    const QColor sky(0, 191, 255);
    // Counts exact matches in the lower half of the row, from 22 pixels below its top. More than
    // 20 are asked for, so a few stray pixels do not pass.
    int found = 0;
    for (int y = row.top() + row.height() / 2; y <= row.bottom(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, y)) == sky)
                ++found;
    EXPECT_GT(found, 20);
}
