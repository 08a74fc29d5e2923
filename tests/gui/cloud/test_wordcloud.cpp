/*
 * Runs the cloud widget through its life: entries go in with showCloud(), which sets a shown and a
 * target state for each word, and timeout() then moves the shown state towards the target. The
 * tests call timeout() themselves, and a seeded generator supplies the random numbers, so a layout
 * doesn't depend on the clock. Twenty ticks complete a move; tests that need words at rest run
 * that many before they look at positions or click. The entries stay owned by the test, not by the
 * widget.
 */
#include "gui/cloud/wordcloudwidget.h"

#include <QGraphicsTextItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <random>

namespace {

struct Entries
{
    std::vector<DataCloudEntry *> list;
    ~Entries() { qDeleteAll(list); }
    // The order of the calls matters: addLink() refers to other words by their position in this
    // list.
    DataCloudEntry *add(const QString &text, double weight)
    {
        auto *e = new DataCloudEntry;
        e->text = text;
        e->weight = weight;
        list.push_back(e);
        return e;
    }
};

// A cloud with a fixed random source.
struct Cloud
{
    WordCloudWidget widget;
    std::mt19937 rng{7};
    Cloud()
    {
        // The generator yields 32 bits; clearing the top one keeps the int from going negative, so
        // 0xffffffff becomes 2147483647 and not -1. The lambda holds this, so a Cloud must stay
        // where it was built.
        widget.setRandomSource([this] { return int(rng() & 0x7fffffff); });
        resize(300, 200);
    }
    // The scene follows the view once the view is shown.
    void resize(int w, int h)
    {
        widget.resize(w, h);
        widget.show();
        // show() only asks for the window, so this processes events until it is exposed. A
        // constructor runs this too.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            widget.timeout();
    }
};

} // namespace

TEST(WordCloud, ItemHtmlOfQueryWordsAndOthers)
{
    Cloud c;
    Entries e;
    e.add("query", 0.0);
    e.add("word", 1.0);
    c.widget.showCloud(e.list, {"query"});
    ASSERT_EQ(c.widget.items().size(), 2);
    c.ticks(20);
    // Weights 0 and 1 give the smallest and largest font; the query word is first.
    EXPECT_EQ(c.widget.itemHtml(0, false, QString()),
              "<a style='text-decoration:none;text-decoration:none;color:#ffffff;font-size:13px;"
              "background-color: #8dbe67;' href='query'>query</a>");
    EXPECT_EQ(c.widget.itemHtml(0, true, QString()),
              "<a style='text-decoration:none;text-decoration:line-through;color:#ffffff;font-size:13px;"
              "background-color: #8dbe67;' href='query'>query</a>");
    // Read from the item, so the test does not fix which colour a word outside the query gets; the
    // query word's white is fixed.
    const QString colour = c.widget.items()[1]->shown.colour.name();
    // The second argument is the pointed-at look: underlined for a word a click would add to the
    // query, struck through for one it would remove. An empty third argument keeps the word's own
    // background, a given colour replaces it.
    EXPECT_EQ(c.widget.itemHtml(1, true, QString()),
              "<a style='text-decoration:none;text-decoration:underline;color:" + colour +
                  ";font-size:25px;background-color: #f7fda4;' href='word'>word</a>");
    EXPECT_EQ(c.widget.itemHtml(1, false, "#fcffd0"),
              "<a style='text-decoration:none;text-decoration:none;color:" + colour +
                  ";font-size:25px;background-color: #fcffd0;' href='word'>word</a>");
}

TEST(WordCloud, FontStepsCountFromTheSmallestWeight)
{
    Cloud c;
    Entries e;
    // Clustered weights: a step counted from 0 would give every word the largest size.
    e.add("alpha", 0.90);
    // Halfway: (0.95 - 0.90) / (1.00 - 0.90) = 0.5, so its size must lie strictly between the two
    // ends.
    e.add("beta", 0.95);
    e.add("gamma", 1.00);
    c.widget.showCloud(e.list, {});
    const auto sizeOf = [&](int i) {
        const QString html = c.widget.itemHtml(i, false, QString());
        // 10 is the length of "font-size:", so this is the index of the first digit.
        const int at = html.indexOf("font-size:") + 10;
        return html.mid(at, html.indexOf("px", at) - at).toInt();
    };
    // No tick has run yet: new words have their final size from the start.
    EXPECT_EQ(sizeOf(0), 13);
    EXPECT_EQ(sizeOf(2), 25);
    EXPECT_GT(sizeOf(1), 13);
    EXPECT_LT(sizeOf(1), 25);

    Cloud same;
    Entries one;
    one.add("solo", 0.4);
    same.widget.showCloud(one.list, {});
    // With a single weight the range is 0; the word then gets the largest size.
    EXPECT_TRUE(same.widget.itemHtml(0, false, QString()).contains("font-size:25px"));
}

TEST(WordCloud, LinkedWordsShareAGroupUnlinkedOnesOpenTheirOwn)
{
    Cloud c;
    Entries e;
    e.add("one", 1.0);
    e.add("two", 0.9);
    e.add("three", 0.8);
    e.add("four", 0.7);
    // Strength first, then the partner's position. The pair is entered from both ends, as
    // addLink() is called on one entry at a time.
    e.list[0]->addLink(0.9, 2);
    e.list[2]->addLink(0.9, 0);
    c.widget.showCloud(e.list, {});
    const auto &items = c.widget.items();
    EXPECT_EQ(items[0]->group, items[2]->group) << "one and three are linked";
    // Unlinked: the last other position is the partner; "four" joins "three"'s group.
    EXPECT_EQ(c.widget.strongestPartner(3), 2);
    EXPECT_EQ(items[3]->group, items[2]->group);
    EXPECT_NE(items[1]->group, items[0]->group);
}

TEST(WordCloud, AfterTwentyTicksTheWordsRestWithoutOverlap)
{
    Cloud c;
    Entries e;
    const char *words[] = {"search", "index", "folder", "archive", "mail", "preview", "cloud", "query"};
    double w = 1.0;
    for (const char *word : words) {
        e.add(word, w);
        w -= 0.1;
    }
    c.widget.showCloud(e.list, {"query"});
    c.ticks(20);
    EXPECT_GT(c.widget.progress(), 1.0);
    const auto &items = c.widget.items();
    for (const CloudItem *item : items) {
        // The last step has to land on the target itself, not merely near it.
        EXPECT_DOUBLE_EQ(item->shown.x, item->target.x) << item->text.toStdString();
        EXPECT_DOUBLE_EQ(item->shown.y, item->target.y);
        EXPECT_DOUBLE_EQ(item->shown.opacity, 1.0);
    }
    for (int i = 0; i < items.size(); ++i)
        for (int j = i + 1; j < items.size(); ++j) {
            // Position plus size gives the scene rectangle because the item's bounding rectangle
            // starts at its origin. Rectangles that only share an edge do not intersect, so words
            // may touch.
            const QRectF a(items[i]->sceneItem->pos(), items[i]->sceneItem->boundingRect().size());
            const QRectF b(items[j]->sceneItem->pos(), items[j]->sceneItem->boundingRect().size());
            EXPECT_FALSE(a.intersects(b))
                << items[i]->text.toStdString() << " / " << items[j]->text.toStdString();
        }
    // The twenty-first tick changes nothing.
    const double x = items[0]->shown.x;
    c.ticks(1);
    EXPECT_DOUBLE_EQ(items[0]->shown.x, x);
}

TEST(WordCloud, AWordThatFitsNowhereIsDropped)
{
    Cloud c;
    c.resize(40, 20);
    Entries e;
    e.add("averyveryverylongword", 1.0);
    e.add("another", 0.5);
    c.widget.showCloud(e.list, {});
    // The canvas is narrower than either word: every trial is at x 0, and the second
    // word always meets the first.
    EXPECT_DOUBLE_EQ(c.widget.items()[0]->target.x, 0);
    // A target opacity of 0 marks the word for removal; it stays in the list until the next tick
    // takes it out.
    EXPECT_DOUBLE_EQ(c.widget.items()[1]->target.opacity, 0);
    c.ticks(1);
    ASSERT_EQ(c.widget.items().size(), 1);
    EXPECT_EQ(c.widget.items()[0]->text, "averyveryverylongword");
}

TEST(WordCloud, KeptWordsGlideFromTheirOldPlace)
{
    Cloud c;
    Entries first;
    first.add("stays", 1.0);
    first.add("goes", 0.5);
    c.widget.showCloud(first.list, {});
    c.ticks(20);
    // A copy, since the next showCloud() gives the word a new state to compare with this one.
    const CloudItemState before = c.widget.items()[0]->shown;
    Entries second;
    second.add("stays", 0.2);
    second.add("arrives", 1.0);
    c.widget.showCloud(second.list, {});
    const CloudItem *kept = c.widget.items()[0];
    const CloudItem *fresh = c.widget.items()[1];
    EXPECT_DOUBLE_EQ(kept->shown.x, before.x);
    EXPECT_DOUBLE_EQ(kept->shown.sizeWeight, before.sizeWeight) << "keeps its size";
    EXPECT_DOUBLE_EQ(kept->shown.opacity, 1.0);
    EXPECT_DOUBLE_EQ(fresh->shown.opacity, 0.0) << "a new word fades in";
    // Only the opacity of a new word is animated here: it already stands at its target x.
    EXPECT_DOUBLE_EQ(fresh->shown.x, fresh->target.x);
}

TEST(WordCloud, PointingAndClicking)
{
    Cloud c;
    Entries e;
    e.add("query", 0.5);
    e.add("word", 1.0);
    e.add("friend", 0.8);
    e.list[1]->addLink(0.6, 2);
    c.widget.showCloud(e.list, {"query"});
    c.ticks(20);
    QSignalSpy added(&c.widget, &WordCloudWidget::keywordAddedToQuery);
    QSignalSpy removed(&c.widget, &WordCloudWidget::keywordRemovedFromQuery);
    // Item coordinates go to the scene and from there to the viewport, which is the widget that
    // receives a graphics view's mouse events.
    const auto centreOf = [&](int i) {
        const QGraphicsTextItem *t = c.widget.items()[i]->sceneItem;
        return c.widget.mapFromScene(t->mapToScene(t->boundingRect().center()));
    };
    QTest::mouseClick(c.widget.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    QTest::mouseClick(c.widget.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].toString(), "word");
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].toString(), "query");

    // Pointing at "word" tints "friend" (strength 0.6: the middle tint).
    c.widget.highlightItem(1);
    EXPECT_TRUE(c.widget.items()[1]->sceneItem->toHtml().contains("underline"));
    EXPECT_TRUE(c.widget.items()[2]->sceneItem->toHtml().contains("#fcffd0"));
    // -1 points at no word and takes the tints back.
    c.widget.highlightItem(-1);
    EXPECT_FALSE(c.widget.items()[2]->sceneItem->toHtml().contains("#fcffd0"));
}

TEST(WordCloud, DirectSearchNotice)
{
    Cloud c;
    Entries e;
    e.add("word", 1.0);
    c.widget.showCloud(e.list, {});
    c.widget.showDirectSearchNotice();
    EXPECT_TRUE(c.widget.isUnavailable());
    EXPECT_TRUE(c.widget.items().isEmpty());
    ASSERT_TRUE(c.widget.notice());
    EXPECT_EQ(c.widget.notice()->pos(), QPointF(10, 100));
    c.widget.resetUnavailable();
    c.widget.clearMap();
    EXPECT_FALSE(c.widget.notice());
}

TEST(WordCloud, LinkStrengthsFollowTheWordsWhenTheListIsSortedOrShortened)
{
    Cloud c;
    Entries e;
    e.add("apple", 1.0);
    e.add("pear", 0.9);
    e.add("plum", 0.8);
    e.add("orchard", 0.5); // a query word: sorted to the front
    e.list[0]->addLink(0.9, 1);
    e.list[1]->addLink(0.9, 0);
    e.list[1]->addLink(0.4, 2);
    e.list[2]->addLink(0.7, 25); // a partner cut off when the list was shortened
    c.widget.showCloud(e.list, {"orchard"});
    // Looks words up by text, because sorting changes their positions.
    const auto at = [&](const char *word) {
        for (int i = 0; i < c.widget.items().size(); ++i)
            if (c.widget.items()[i]->text == word)
                return i;
        return -1;
    };
    ASSERT_EQ(at("orchard"), 0);
    EXPECT_DOUBLE_EQ(c.widget.strength(at("apple"), at("pear")), 0.9);
    EXPECT_DOUBLE_EQ(c.widget.strength(at("pear"), at("plum")), 0.4);
    EXPECT_DOUBLE_EQ(c.widget.strength(at("orchard"), at("apple")), 0.0)
        << "the query word took position 0, not apple's links";
    EXPECT_DOUBLE_EQ(c.widget.strength(at("apple"), at("apple")), 1.0);
    // Skips pear because its own link to plum, 0.4, is not what is checked here. That leaves
    // orchard and apple, for which plum's link to position 25 in a list of four must count for
    // nothing.
    for (int i = 0; i < c.widget.items().size(); ++i)
        if (i != at("plum") && i != at("pear")) {
            EXPECT_DOUBLE_EQ(c.widget.strength(at("plum"), i), 0.0) << i;
        }
}
