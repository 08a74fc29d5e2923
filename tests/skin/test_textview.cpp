/*
 * Checks a text view whose text is split, measured and searched on a reader thread while the GUI
 * thread paints it. Static functions of the reader are called directly to pin down where lines and
 * sentences are cut. Most view tests follow one path: set_text() starts a reader, settle() waits
 * for its end and delivers its queued reports, and then hits, ranges and text are read from the
 * view. Results read earlier could be incomplete; one test accepts that and paints and steps
 * through hits while the reader still runs.
 */
#include "search/searchquery.h"
#include "search/textviewhighlighter.h"
#include "skin/netreeview.h"
#include "skin/textview.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The query is local, so the highlighter is used after the query that made it is gone and must not
// need it. prepare() comes before createTextHighlighter().
TextViewHighlighter *highlighterOf(const QString &text)
{
    SearchQuery query(nullptr, nullptr);
    query.setText(text);
    query.prepare({"c:text"}, {}, nullptr, false, 0.5, false);
    return query.createTextHighlighter();
}

QString lines(int n)
{
    QString t;
    for (int i = 0; i < n; ++i)
        t += QStringLiteral("line %1\n").arg(i);
    return t;
}

// Waits until the view's reader has ended and its queued reports have arrived.
void settle(MyTextView &view)
{
    // A failed ASSERT leaves settle() alone, not the test that called it. The second
    // processEvents() handles what was posted while the first one ran.
    ASSERT_TRUE(view.reader());
    ASSERT_TRUE(view.reader()->wait(10000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(TextViewLines, LongLinesAreCutAtBlanksOrAfter201)
{
    // There is no blank to break at, so 201 characters stay and 250 - 201 = 49 go on the next
    // line. The line feed stays with its line, and 200 characters plus a line feed still fit.
    const QString longRun(250, QLatin1Char('x'));
    EXPECT_EQ(MyTextViewReaderThread::displayLines(longRun + "\nend"),
              QStringList({QString(201, 'x'), QString(49, 'x') + "\n", "end"}));
    const QString exact(200, QLatin1Char('y'));
    EXPECT_EQ(MyTextViewReaderThread::displayLines(exact + "\nz"), QStringList({exact + "\n", "z"}));
    // A long line breaks just after its last blank within 200 characters.
    const QString words = QString(150, 'a') + " " + QString(100, 'b');
    // The blank is at index 150, so the first piece has 151 characters and keeps it.
    EXPECT_EQ(MyTextViewReaderThread::displayLines(words),
              QStringList({QString(150, 'a') + " ", QString(100, 'b')}));
    EXPECT_EQ(MyTextViewReaderThread::displayLines("a\tb\n"), QStringList({"a    b\n"}));
    EXPECT_TRUE(MyTextViewReaderThread::displayLines(QString()).isEmpty());
}

TEST(TextViewLines, SentencePiecesForTheRecogniser)
{
    EXPECT_EQ(MyTextViewReaderThread::sentencePieces("One. Two."), QStringList({"One.", " Two."}));
    // Without a blank a piece ends after 199 characters: 199 + 199 + 52 = 450.
    const QStringList pieces = MyTextViewReaderThread::sentencePieces(QString(450, 'q'));
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 199);
    EXPECT_EQ(pieces[1].size(), 199);
    EXPECT_EQ(pieces[2].size(), 52);
    // A long sentence is cut before its last blank within reach; the blank starts the next piece.
    const QString spaced = QString(150, 'a') + " " + QString(150, 'b');
    EXPECT_EQ(MyTextViewReaderThread::sentencePieces(spaced),
              QStringList({QString(150, 'a'), " " + QString(150, 'b')}));
}

TEST(TextView, BlockReportsEvery36Lines)
{
    // A report comes at each full block of 36 lines and one more at the end with the total. So 36
    // lines give the same number twice, 37 give 36 and 37, and an empty text still gives its final
    // 0.
    for (const auto &c : std::vector<std::pair<int, QList<int>>>{{36, {36, 36}}, {37, {36, 37}}, {0, {0}}}) {
        MyTextViewReaderThread reader(lines(c.first), nullptr, nullptr);
        // The spy records in the thread that emits, so no event loop is needed; the list is read
        // after wait(), when that thread has ended.
        QSignalSpy spy(&reader, &MyTextViewReaderThread::block_received);
        reader.start();
        ASSERT_TRUE(reader.wait(10000));
        QList<int> got;
        for (const auto &args : spy)
            got << args.at(0).toInt();
        EXPECT_EQ(got, c.second) << c.first << " lines";
    }
}

TEST(TextView, TheWidestLineSetsTheHorizontalRangeWhereverItIs)
{
    // The reader measures as it reads, in the font it is given; without one it measures nothing.
    const QString wide = QString(120, QLatin1Char('W'));
    // Six tabs become 24 blanks in the view, which is why the expected width below is measured on
    // 24 blanks plus the text after the tabs.
    const QString tabbed = QStringLiteral("\t\t\t\t\t\tMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    MyTextView view(nullptr, nullptr, nullptr);
    view.resize(300, 200);
    const QFontMetrics fm(view.font());
    auto width = [&](const QString &line) { return fm.boundingRect(QRect(), Qt::TextSingleLine, line).width(); };
    const struct
    {
        QString text;
        int widest;
    } cases[] = {
        {lines(500) + wide + "\n" + lines(500), width(wide)},
        {wide + "\n" + lines(100), width(wide)},
        {lines(100) + wide, width(wide)},
        {lines(10) + tabbed + "\n", width(QString(24, ' ') + tabbed.mid(6))},
        {"short\n", width("short")},
    };
    for (const auto &c : cases) {
        view.set_text(c.text);
        settle(view);
        EXPECT_EQ(view.reader()->widestLine(), c.widest) << c.text.left(20).toStdString();
        // Only a line wider than the view gives it a horizontal range.
        EXPECT_EQ(view.horizontalScrollBar()->maximum() > 0, c.widest > view.viewport()->width())
            << c.text.left(20).toStdString();
    }
    MyTextViewReaderThread reader(wide, nullptr, nullptr);
    reader.start();
    ASSERT_TRUE(reader.wait(10000));
    EXPECT_EQ(reader.widestLine(), 1);
}

TEST(TextView, QueryHitsAreCountedAndSteppedThrough)
{
    MyTextView view(highlighterOf("apple"), nullptr, nullptr);
    view.resize(400, 200);
    QSignalSpy quantity(&view, &MyTextView::changedItemQuantity);
    view.set_text("an apple\nno\nanother apple and apple\n");
    settle(view);
    ASSERT_EQ(quantity.count(), 1);
    EXPECT_EQ(quantity[0][0].toInt(), 3);

    QSignalSpy number(&view, &MyTextView::changedItemNumber);
    view.findNext();
    EXPECT_EQ(view.currentLine(), 0);
    EXPECT_EQ(view.currentColumn(), 3);
    view.findNext();
    view.findNext();
    EXPECT_EQ(view.currentLine(), 2);
    EXPECT_EQ(view.currentColumn(), 18);
    view.findNext();
    EXPECT_EQ(view.hitNumber(), 3) << "no step past the last hit";
    view.findPrevious();
    EXPECT_EQ(view.currentColumn(), 8);
    EXPECT_EQ(number.last()[0].toInt(), 2);
}

TEST(TextView, FindRequestIgnoresCaseAndIsMarkedOnScreen)
{
    // The highlighter's own word does not occur in the text, so what is found and coloured here
    // comes from the request alone.
    MyTextView view(highlighterOf("zzz"), nullptr, nullptr);
    view.resize(400, 200);
    view.set_text("Apple pie\nAPPLE\nsplit app\nle\n");
    settle(view);
    view.setSearchRequest("apple");
    QSignalSpy end(&view, &MyTextView::endOfSearchConsecution);
    view.findNext();
    EXPECT_EQ(view.currentLine(), 0);
    EXPECT_EQ(view.currentColumn(), 0) << "an occurrence at the very start is found first";
    view.findNext();
    EXPECT_EQ(view.currentLine(), 1);
    view.findNext();
    EXPECT_EQ(end.count(), 1) << "a request across a wrapped line is not found";

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.viewport()->grab().toImage();
    // "Apple" of line 0 lies on the hit colour, "APPLE" of line 1 (current) on its own.
    const auto count = [&](int line, const QColor &colour) {
        // Pixels must match the colour exactly, which smoothed glyph edges do not, so the checks
        // ask for more than 20 pixels instead of a full count.
        int n = 0;
        for (int y = line * view.lineHeight(); y < (line + 1) * view.lineHeight(); ++y)
            for (int x = 0; x < 30; ++x)
                n += QColor(shot.pixel(x, y)) == colour;
        return n;
    };
    const QColor hitColour(11, 11, 97);
    EXPECT_GT(count(0, hitColour), 20);
    EXPECT_GT(count(1, QColor(4, 180, 95)), 20);
    int onLine2 = 0;
    for (int y = 2 * view.lineHeight(); y < 3 * view.lineHeight(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            onLine2 += QColor(shot.pixel(x, y)) == hitColour;
    EXPECT_EQ(onLine2, 0);
}

TEST(TextView, SelectAllCopiesTheTextWithTabsExpanded)
{
    MyTextView view;
    view.set_text("a\tb\nsecond line\nlast");
    settle(view);
    EXPECT_TRUE(view.selectedText().isEmpty());
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectedText(), "a    b\nsecond line\nlast");
    EXPECT_EQ(view.text(), "a    b\nsecond line\nlast");
}

TEST(TextView, ClickingAMarkCentresItsLine)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += i == 300 ? "the needle here\n" : QStringLiteral("filler %1\n").arg(i);
    MyTextView view(highlighterOf("needle"), nullptr, nullptr);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.set_text(text);
    settle(view);
    auto *bar = qobject_cast<MyScrollBar *>(view.markBar());
    ASSERT_TRUE(bar);
    bar->repaint();
    ASSERT_EQ(bar->marks().size(), 1);
    const int row = bar->marks().first();
    QSignalSpy clicked(bar, &MyScrollBar::markClicked);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, row));
    ASSERT_EQ(clicked.count(), 1);
    const int line = clicked[0][0].toInt();
    EXPECT_NEAR(line, 300, 3);
    const int visible = view.viewport()->height() / view.lineHeight();
    EXPECT_NEAR(view.verticalScrollBar()->value() + visible / 2, line, 1) << "the marked line is centred";
}

// The GUI thread paints lines and scroll-bar marks and steps through hits while the
// reader is still finding them in a long text full of hits.
TEST(TextView, PaintingAndSteppingWhileHitsAreFound)
{
    const int kLines = 5000;
    QString big;
    for (int i = 0; i < kLines; ++i)
        big += QStringLiteral("needle in hay %1 and another needle\n").arg(i);
    MyTextView view(highlighterOf("needle"), nullptr, nullptr);
    view.resize(400, 200);
    view.show();
    QSignalSpy quantity(&view, &MyTextView::changedItemQuantity);
    view.set_text(big);
    int duringHits = 0;
    QElapsedTimer clock;
    clock.start();
    while (view.reader()->isRunning() && clock.elapsed() < 60000) {
        // All lines are there while the reader still ran a moment ago, so this pass falls into the
        // search for hits. The number of such passes depends on timing, so it is recorded and not
        // checked.
        if (view.lineCount() == kLines)
            ++duringHits;
        view.viewport()->repaint();
        view.markBar()->repaint();
        view.findNext();
        view.findPrevious();
        view.findNext();
        QCoreApplication::processEvents();
    }
    settle(view);
    RecordProperty("paintsWhileHitsWereFound", duringHits);
    ASSERT_EQ(quantity.count(), 1);
    EXPECT_EQ(quantity[0][0].toInt(), 2 * kLines);
    const int line = view.currentLine();
    view.findNext();
    // With two hits on each line, the next hit is on the same line or on the one below.
    EXPECT_TRUE(view.currentLine() == line || view.currentLine() == line + 1);
    view.viewport()->repaint();
    view.markBar()->repaint();
}

TEST(TextView, NewTextReplacesARunningReader)
{
    MyTextView view;
    QString big;
    for (int i = 0; i < 20000; ++i)
        big += "some text of a long document\n";
    view.set_text(big);
    // The first reader may still be running here. settle() waits for the reader the view has now,
    // and text() must hold nothing of the long text.
    view.set_text("short");
    settle(view);
    EXPECT_EQ(view.text(), "short");
}
