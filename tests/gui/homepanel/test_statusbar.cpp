// The status bar: the text codes, searches over indexing, the indexing text after a
// search, the web address in mode 3 and the indicator.
#include "gui/common/qkxlabel.h"
#include "gui/homepanel/statusbarmanager.h"

#include "skin/skinelement.h"
#include "skin/skinnedwidget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// Gives each test a new bar that nothing has been sent to, so it begins at code 0 with that code's
// text. The layout belongs to the panel it is built on, so the fixture frees neither it nor the
// bar itself.
class StatusBarTest : public ::testing::Test
{
protected:
    // The panel is really shown because QWidget::isVisible() is true only when the ancestors are
    // visible too, and the hide and show test asks that of the strip and the indicator.
    void SetUp() override
    {
        panel_ = std::make_unique<QWidget>();
        layout_ = new QVBoxLayout(panel_.get());
        bar_ = new StatusBarManager(panel_.get(), layout_);
        panel_->resize(900, 60);
        panel_->show();
    }

    std::unique_ptr<QWidget> panel_;
    QVBoxLayout *layout_ = nullptr;
    StatusBarManager *bar_ = nullptr;
};

TEST_F(StatusBarTest, CodeTextsFollowTheTable)
{
    // The table holds fixed texts only. Codes 6, 10 and 14 are missing here and appear as
    // textCode() results in the tests below. Code 20 has an empty text.
    struct Case
    {
        int code;
        QString text;
    } cases[] = {
        {1, " Now searching..."},
        {3, "&#160;<b>Search</b> paused"},
        {4, "&#160;<b>Search</b> continue..."},
        {5, "&#160;<b>Search</b> aborted."},
        {7, "&#160;<b>Search</b> done."},
        {8, "&#160;Search failed."},
        {11, " Now indexing"},
        {12, "Indexing aborted"},
        {13, "Indexing stopped"},
        {16, "Packing indexing"},
        {17, " Indexing completed"},
        {18, "Index is deleted"},
        {19, "Waiting completion..."},
        {20, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bar_->codeText(c.code), c.text) << c.code;
    // Code 0 has a longer text, so only its beginning is compared; the two checks after it pin
    // that a new bar starts out showing it.
    EXPECT_TRUE(bar_->codeText(0).startsWith("<b>Now performing:</b> You're about start searching"));
    EXPECT_EQ(bar_->text(), bar_->codeText(0));
    EXPECT_EQ(bar_->textCode(), 0);
}

TEST_F(StatusBarTest, SearchTextsAndTheirValues)
{
    // The query words are joined with a bare comma. With an empty list the text is the plain one
    // of code 1, as the later start in this test shows.
    bar_->searchStarted({"alpha", "beta"});
    EXPECT_EQ(bar_->text(), " Now searching with alpha,beta");
    EXPECT_EQ(bar_->textCode(), 1);
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::SearchRunning);

    bar_->searchPaused();
    EXPECT_EQ(bar_->textCode(), 3);
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::SearchPaused);
    bar_->searchResumed({});
    EXPECT_EQ(bar_->text(), " &#160;<b>Search</b> continue...");
    EXPECT_EQ(bar_->textCode(), 4);
    // Refresh shows the code-4 text, without the blank searchResumed puts first.
    bar_->refresh();
    EXPECT_EQ(bar_->text(), "&#160;<b>Search</b> continue...");

    // The first argument tells whether the search failed. On success both times are printed with
    // two decimals, so 1.5 becomes 1.50, and the code is 6 rather than the 7 of the plain "done"
    // text.
    bar_->searchDone(false, 1.5, 0.25);
    EXPECT_EQ(bar_->text(), "&#160;<b>Search</b> done. Search time: 1.50, display time: 0.25");
    EXPECT_EQ(bar_->textCode(), 6);
    EXPECT_TRUE(bar_->hasPendingResult());
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::NoIndicator);

    // A new search is not blocked by the pending result.
    bar_->searchStarted({});
    EXPECT_EQ(bar_->text(), " Now searching...");
    bar_->searchFinished(true, 5, "x");
    EXPECT_EQ(bar_->text(), "&#160;<b>Search</b> failed with 5 at x.");
    // Changing to mode 2 redraws nothing new: the failure text with its values has to survive it.
    bar_->setMode(2);
    EXPECT_EQ(bar_->text(), "&#160;<b>Search</b> failed with 5 at x.");
}

TEST_F(StatusBarTest, SearchTakesPrecedenceOverIndexing)
{
    bar_->indexingStarted();
    bar_->currentLocation("/home/u/docs");
    EXPECT_EQ(bar_->text(), " Now indexing: /home/u/docs");
    EXPECT_EQ(bar_->textCode(), 10);
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::IndexingRunning);

    bar_->searchStarted({});
    // This location is not shown but must be remembered, since it is the one expected back after
    // the search, not /home/u/docs from before it.
    bar_->currentLocation("/home/u/mail");
    bar_->indexingPaused();
    // While a search is shown, indexing only changes the state.
    EXPECT_EQ(bar_->text(), " Now searching...");
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::SearchRunning);

    bar_->searchAborted();
    EXPECT_EQ(bar_->textCode(), 5);
    // The abort alone leaves code 5 on the bar. This call ends the search display and gives the
    // bar back to indexing, and the indicator then shows the pause that arrived while the search
    // covered it.
    bar_->suspendShowIndexProgress();
    // The location reported during the search comes back once it has ended.
    EXPECT_EQ(bar_->text(), " Now indexing: /home/u/mail");
    EXPECT_EQ(bar_->textCode(), 10);
    EXPECT_FALSE(bar_->isSearching());
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::IndexingPaused);
    // Once only.
    bar_->currentLocation("/x");
    bar_->suspendShowIndexProgress();
    EXPECT_EQ(bar_->text(), " Now indexing: /x");
}

TEST_F(StatusBarTest, IndexingThatEndedDuringASearchLeavesTheResultText)
{
    bar_->indexingStarted();
    bar_->searchStarted({});
    // Indexing ends while the search is shown, so there is no location to go back to. The later
    // suspendShowIndexProgress() therefore keeps the result text and code 6, and only the
    // indicator moves, to IndexActual.
    bar_->indexingCompleted();
    bar_->searchDone(false, 2, 3);
    const QString result = bar_->text();
    bar_->suspendShowIndexProgress();
    EXPECT_EQ(bar_->text(), result);
    EXPECT_EQ(bar_->textCode(), 6);
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::IndexActual);
}

TEST_F(StatusBarTest, TheSearchEndIsFollowedByTheIndexingTextAfterTwoSeconds)
{
    // The home panel's schedule: one single shot 2000 ms after the end of a search.
    bar_->indexingStarted();
    bar_->currentLocation("/data");
    bar_->searchStarted({});
    bar_->searchDone(false, 1, 1);
    // With bar_ as the context object, Qt drops the shot if the bar is destroyed first.
    QTimer::singleShot(2000, bar_, &StatusBarManager::suspendShowIndexProgress);
    // The first wait ends before the shot is due, when the result must still stand; the second
    // brings the total to 2500 ms, past the 2000 ms of the timer.
    QTest::qWait(1500);
    EXPECT_EQ(bar_->textCode(), 6);
    QTest::qWait(1000);
    EXPECT_EQ(bar_->text(), " Now indexing: /data");
}

TEST_F(StatusBarTest, ModeThreeKeepsTheWebAddress)
{
    // Outside mode 3 the address is only kept: the code stays 0, and the address appears once the
    // mode changes.
    bar_->setWebPageAddress("https://example.org/");
    EXPECT_EQ(bar_->textCode(), 0);
    bar_->setMode(3);
    EXPECT_EQ(bar_->text(), "https://example.org/");
    bar_->searchStarted({});
    bar_->indexingStarted();
    bar_->searchDone(true, 7, QString());
    EXPECT_EQ(bar_->text(), "https://example.org/");
    // The state moved on all the same.
    EXPECT_EQ(bar_->textCode(), 8);
    bar_->setWebPageAddress("https://example.org/b");
    EXPECT_EQ(bar_->text(), "https://example.org/b");
    // Leaving mode 3 shows the text of the state reached meanwhile, here the failed search. The 7
    // passed to searchDone() does not appear in it, and the null reason adds nothing.
    bar_->setMode(1);
    EXPECT_EQ(bar_->text(), "&#160;Search failed.");
}

// The bar's line is rich text: the outside texts in it (locations, folders, query words,
// the web address) are shown as they are, never taken for markup.
TEST_F(StatusBarTest, OutsideTextsAreShownAsTheyAre)
{
    // Reads the line back the way a rich text label would render it. A name put in unescaped would
    // lose its tags here and fail the comparison. Trimming removes the blank that some texts start
    // with.
    auto shown = [this] { return QTextDocumentFragment::fromHtml(bar_->text()).toPlainText().trimmed(); };
    for (const QString name : {"R&D <draft>", "say \"cheese\" & <b>smile</b>", "<img src=\"/etc/hostname\">"}) {
        bar_->setMode(1);
        bar_->indexingStarted();
        bar_->currentLocation("/home/u/" + name);
        EXPECT_EQ(shown(), "Now indexing: /home/u/" + name);
        bar_->searchStarted({name});
        EXPECT_EQ(shown(), "Now searching with " + name);
        bar_->searchAborted();
        bar_->suspendShowIndexProgress();
        EXPECT_EQ(shown(), "Now indexing: /home/u/" + name);
        bar_->setMode(3);
        bar_->setWebPageAddress("https://example.org/?q=" + name);
        EXPECT_EQ(shown(), "https://example.org/?q=" + name);
        // Mode 3 held the web address, so the bar is taken out of it and refreshed to show that
        // the indexing location comes back escaped as well.
        bar_->setMode(2);
        bar_->refresh();
        EXPECT_EQ(shown(), "Now indexing: /home/u/" + name);
        // Indexing is stopped first so that the direct search's location is tested with no
        // indexing text behind it.
        bar_->indexingStopped();
        bar_->searchStarted({});
        bar_->directSearchLocation("/srv/" + name);
        EXPECT_EQ(shown(), "Now searching: /srv/" + name);
        // Ends the search so that the next name starts with none on the bar; otherwise its
        // indexing location would stay hidden.
        bar_->searchAborted();
        bar_->suspendShowIndexProgress();
    }
}

// A refused query's reason follows the failure, told as text: nothing of it is mark-up.
TEST_F(StatusBarTest, AFailedSearchShowsItsReasonAsText)
{
    bar_->searchStarted({});
    bar_->searchDone(true, 0, QStringLiteral("A word cannot begin with <b>*</b>."));
    // The angle brackets of the reason arrive escaped, and its own full stop is the only one at
    // the end. Without a reason, as in the second search, the colon goes too and nothing of the
    // earlier reason is left.
    EXPECT_EQ(bar_->text(), "&#160;Search failed: A word cannot begin with &lt;b&gt;*&lt;/b&gt;.");
    bar_->searchStarted({});
    bar_->searchDone(true, 0, QString());
    EXPECT_EQ(bar_->text(), "&#160;Search failed.");
}

TEST_F(StatusBarTest, AbortReasons)
{
    // The free-space text shows at once, even over a search.
    bar_->indexingStarted();
    bar_->searchStarted({});
    // The reason "full" selects the free space text; a null reason, used below, gives the plain
    // text of code 12.
    bar_->indexingAborted("full");
    EXPECT_EQ(bar_->text(), "Indexing aborted. There is no free space on a disk");

    // A second bar in the same panel keeps its own state, so the search and abort above do not
    // affect it.
    StatusBarManager other(panel_.get(), layout_);
    other.indexingStarted();
    other.indexingAborted(QString());
    EXPECT_EQ(other.text(), "Indexing aborted");
    EXPECT_EQ(other.textCode(), 12);
    // Nothing is being indexed any more: a location changes nothing.
    other.currentLocation("/late");
    EXPECT_EQ(other.textCode(), 12);
}

TEST_F(StatusBarTest, ResponseStateOnlyBeforeAnyOtherText)
{
    // Moves the code and the indicator but not the text. Value 6 leads to code 14 and the paused
    // indicator, value 9 to code 17 and IndexActual. It counts only while the code is still 0,
    // which is why each case below takes a new bar.
    bar_->responseState(6);
    EXPECT_EQ(bar_->textCode(), 14);
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::IndexingPaused);
    // The text on the bar stays.
    EXPECT_EQ(bar_->text(), bar_->codeText(0));

    StatusBarManager other(panel_.get(), layout_);
    other.indexDeleted();
    other.responseState(9);
    EXPECT_EQ(other.textCode(), 18);

    StatusBarManager third(panel_.get(), layout_);
    third.responseState(9);
    EXPECT_EQ(third.textCode(), 17);
    EXPECT_EQ(third.indicatorState(), StatusBarManager::IndexActual);
}

TEST_F(StatusBarTest, HidingClearsTheIndicatorAndShowingRebuildsIt)
{
    bar_->indexingStarted();
    bar_->indexingPacking();
    EXPECT_EQ(bar_->textCode(), 16);
    bar_->setShown(false);
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::NoIndicator);
    EXPECT_FALSE(bar_->panel()->isVisible());
    // Sent while the bar is hidden. Showing it again must build the indicator from this newer
    // state, while the text is still the packing one from before.
    bar_->indexingResumed();
    bar_->setShown(true);
    EXPECT_TRUE(bar_->panel()->isVisible());
    EXPECT_EQ(bar_->text(), "Packing indexing");
    EXPECT_EQ(bar_->indicatorState(), StatusBarManager::IndexingRunning);
    EXPECT_TRUE(bar_->indicator()->isVisible());
}

TEST_F(StatusBarTest, IndicatorAnimationsAndIconAreCompiledIn)
{
    for (const char *name : {":/Resources/search_indicator.mng", ":/Resources/indexator_working.mng",
                             ":/Resources/indexator_pause.mng"}) {
        QMovie movie(name);
        // A movie is invalid when the resource is missing or when no image plugin reads its
        // format, so this covers both.
        ASSERT_TRUE(movie.isValid()) << name;
        // An animation: its frames differ.
        ASSERT_TRUE(movie.jumpToNextFrame()) << name;
        // Keeps the first frame as a value, because currentImage() changes with the next jump. A
        // still picture would fail at that jump or at the comparison.
        const QImage first = movie.currentImage();
        ASSERT_TRUE(movie.jumpToNextFrame()) << name;
        EXPECT_NE(movie.currentImage(), first) << name;
    }
    EXPECT_FALSE(QPixmap(":/Resources/index_is_actual.png").isNull());
}

TEST_F(StatusBarTest, TheIndicatorsDoubleClickDoesNothing)
{
    QSignalSpy spy(bar_, &StatusBarManager::showIndexInfo);
    bar_->responseState(9);
    QTest::mouseDClick(bar_->indicator(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    // This is the indicator's own mode, not the bar's. The spy counts over both clicks, so a total
    // of 1 means that only the click in mode 1 sent the signal.
    bar_->indicator()->setMode(1);
    QTest::mouseDClick(bar_->indicator(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(StatusBarTest, TheSkinGivesTheStripItsElementAndTheTextItsStyle)
{
    TWidgetSkin style;
    // The first value is expected as the label's text colour and the third as its point size; the
    // other two are not checked. The parameter's name is also the object name by which the label
    // is found.
    style.setParameter("text_statusbar", {"#123456", "255", "11", "0"});
    TWidgetSkin strip;
    StatusBarManager skinned(panel_.get(), layout_, &style, &strip);
    EXPECT_EQ(skinned.panel()->currentSkin(), &strip);
    const QLabel *label = skinned.panel()->findChild<QLabel *>("text_statusbar");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor("#123456"));
    EXPECT_EQ(label->font().pointSize(), 11);

    TWidgetSkin other;
    // The strip's element can be replaced on a living bar, and the strip must then point to the
    // new one.
    skinned.setSkin(&other);
    EXPECT_EQ(skinned.panel()->currentSkin(), &other);
}

} // namespace
