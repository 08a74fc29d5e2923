/*
 * Shows a long text in a scroll area, with search hits, a mouse selection and a scroll bar that
 * marks the hits. set_text starts a reader thread that cuts the text into display lines, appends
 * them to a list guarded by textViewLinesLock and reports progress; it then runs the highlighter
 * over the lines and sends out the people and places it finds. The view answers those signals by
 * growing its scroll ranges and repainting, so it is usable while reading goes on. Hits, selection
 * and the vertical scroll value all count in display lines. The reader must be stopped before the
 * highlighter it uses is deleted.
 */
#include "skin/textview.h"

#include "search/corecomponents.h"
#include "search/morphadapter.h"
#include "search/searchengine.h"
#include "search/textviewhighlighter.h"
#include "skin/netreeview.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// The limit applies to display lines before tabs are expanded, and to the pieces handed to the
// name search.
const int kLineLimit = 200;
const int kBlockLines = 36;
// Measuring and painting share these flags, so the widest line found by the reader matches the
// width that paintEvent draws.
const int kDrawFlags = Qt::TextSingleLine | Qt::AlignLeft | Qt::TextExpandTabs;

// End (exclusive) of the display line that starts at pos.
int lineEnd(const QString &text, int pos)
{
    const int nl = text.indexOf(QLatin1Char('\n'), pos);
    const int pieceEnd = nl < 0 ? text.size() : nl;
    // A piece over the limit breaks after its last space, or after its last tab if it has no
    // space: a last space at offset 190 starts the next line at 191. With neither, 201 characters
    // are taken. The result is greater than pos in each case, which is what lets the callers'
    // loops end.
    if (pieceEnd - pos > kLineLimit) {
        const QString window = text.mid(pos, kLineLimit);
        int blank = window.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            blank = window.lastIndexOf(QLatin1Char('\t'));
        return blank >= 0 ? pos + blank + 1 : std::min(int(text.size()), pos + kLineLimit + 1);
    }
    return nl < 0 ? text.size() : nl + 1;
}

QString expandTabs(QString line)
{
    // Each tab becomes four blanks whatever its column, so columns in a display line are not
    // offsets into the original text.
    line.replace(QLatin1Char('\t'), QLatin1String("    "));
    return line;
}

// A line as painted: without its line break.
QString paintedText(const QString &line)
{
    // Characters are cut from the end alone, so a column means the same in the stored line and in
    // the painted one.
    int n = line.size();
    while (n > 0 && (line.at(n - 1) == QLatin1Char('\n') || line.at(n - 1) == QLatin1Char('\r')))
        --n;
    return line.left(n);
}

} // namespace

QMutex &textViewLinesLock()
{
    // One mutex serves all views and readers. It is not recursive: code that holds it must not
    // call lineCount, text, selectedText or anything else that locks it.
    static QMutex lock;
    return lock;
}

// ---- the reader

MyTextViewReaderThread::MyTextViewReaderThread(const QString &text, TextViewHighlighter *highlighter,
                                               QKXSearchEngine *source, QObject *parent)
    : ThreadExcept(parent), m_text(text), m_highlighter(highlighter), m_source(source)
{
}

QStringList MyTextViewReaderThread::displayLines(const QString &text)
{
    // Cuts exactly as tryRun does, so line numbers from this list agree with those of the view.
    QStringList lines;
    for (int pos = 0; pos < text.size();) {
        const int end = lineEnd(text, pos);
        lines << expandTabs(text.mid(pos, end - pos));
        pos = end;
    }
    return lines;
}

QStringList MyTextViewReaderThread::sentencePieces(const QString &text)
{
    QStringList pieces;
    const auto add = [&pieces](const QString &p) {
        if (!p.isEmpty())
            pieces << p;
    };
    // A piece ends after each full stop, so "a.b" gives "a." and "b"; longer sentences are then
    // split further.
    for (int pos = 0; pos < text.size();) {
        const int dot = text.indexOf(QLatin1Char('.'), pos);
        const int end = dot < 0 ? text.size() : dot + 1;
        const QString sentence = text.mid(pos, end - pos);
        pos = end;
        int start = 0;
        while (sentence.size() - start > kLineLimit) {
            // The last blank after the piece's first character, at most 199 characters on.
            const int blank = sentence.lastIndexOf(QLatin1Char(' '), start + kLineLimit - 1);
            // Demanding a blank beyond start guarantees progress, since a piece cut at a blank
            // begins with that blank. Without a usable blank 199 characters are taken: 450 letters
            // in a row give 199, 199 and 52.
            if (blank > start) {
                add(sentence.mid(start, blank - start));
                start = blank;
            } else {
                add(sentence.mid(start, kLineLimit - 1));
                start += kLineLimit - 1;
            }
        }
        add(sentence.mid(start));
    }
    return pieces;
}

void MyTextViewReaderThread::threadStop(trdexcept::ThreadExcept *failed)
{
    // A report that names this thread itself is ignored; one about any other thread stops the
    // reading.
    if (failed != this)
        requestStop();
}

void MyTextViewReaderThread::tryRun()
{
    // Lines are measured here, not on the window's thread: a long text has thousands.
    std::optional<QFontMetrics> fm;
    int widestChar = 1;
    if (m_font) {
        fm.emplace(*m_font);
        widestChar = std::max(1, fm->maxWidth());
    }
    int widest = 1;
    int count = 0;
    for (int pos = 0; pos < m_text.size();) {
        // stopReader waits for this thread, so the flag is tested at every line and again at every
        // piece below.
        if (m_stop.load())
            return;
        const int end = lineEnd(m_text, pos);
        const QString line = expandTabs(m_text.mid(pos, end - pos));
        pos = end;
        // Measuring is slow, so a line is skipped when even its character count times the widest
        // character cannot beat the record. With a record of 900 and a widest character of 20,
        // lines of up to 45 characters are not measured.
        if (fm && qint64(line.size()) * widestChar > widest)
            widest = std::max(widest, fm->boundingRect(QRect(), kDrawFlags, paintedText(line)).width());
        {
            // The line and the record width are published under one lock, so that thread_block
            // never sees a line without its width.
            QMutexLocker lock(&textViewLinesLock());
            m_lines << line;
            m_widest = widest;
            count = m_lines.size();
        }
        if (count % kBlockLines == 0)
            emit block_received(count);
    }
    // Reports the rest after the last full block: 100 lines are announced as 36, 72 and 100. An
    // empty text reports 0.
    emit block_received(count);

    int hits = 0;
    if (m_highlighter) {
        QStringList lines;
        {
            // The copy is cheap because Qt shares the data, and it lets the matching run without
            // the lock while the window goes on painting.
            QMutexLocker lock(&textViewLinesLock());
            lines = m_lines;
        }
        hits = m_highlighter->matchText(lines, &m_stop);
    }
    if (m_stop.load())
        return;
    // Sent with 0 as well when there is no highlighter or no hit, so the window always learns that
    // an unstopped search is over.
    emit emitChangedItemNumber(hits);

    // Names are optional: without an engine, its components or a morphology the lines and hits
    // above still stand.
    MorphAdapter *morph = m_source && m_source->components() ? m_source->components()->morphology() : nullptr;
    if (!morph)
        return;
    for (const QString &piece : sentencePieces(m_text)) {
        if (m_stop.load())
            return;
        QSet<QString> places;
        // The trip through the local 8-bit encoding replaces characters that the encoding lacks
        // before the text is analysed.
        const QSet<QString> people = morph->namedEntities(QString::fromLocal8Bit(piece.toLocal8Bit()), &places);
        for (const QString &p : people)
            emit found_person(p);
        for (const QString &p : places)
            emit found_location(p);
    }
}

// ---- the scroll bar with hit marks

MyScrollBar::MyScrollBar(Qt::Orientation orientation, QWidget *parent, TextViewHighlighter *highlighter)
    : QScrollBar(orientation, parent), m_highlighter(highlighter), m_savedCursor(cursor())
{
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over a mark.
    setMouseTracking(true);
}

QRect MyScrollBar::upperPage() const
{
    // The style computes the groove above the slider from the current value, so the rect is asked
    // for afresh instead of being kept.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubPage, this);
}

QRect MyScrollBar::lowerPage() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddPage, this);
}

void MyScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    if (!m_highlighter)
        return;
    const QRect upper = upperPage(), lower = lowerPage();
    QPainter p(this);
    // The marks are clipped to the groove on both sides of the slider, so they do not cover the
    // slider.
    p.setClipRegion(QRegion(upper).united(lower));
    // The rows are kept for onMark, so the mouse is tested against the marks as last painted.
    m_marks = m_highlighter->markPositions(upper.top(), lower.bottom());
    p.setPen(QColor(0, 128, 20));
    for (int row : m_marks)
        p.drawLine(lower.left(), row, lower.right(), row);
}

bool MyScrollBar::onMark(const QPoint &pos) const
{
    // A row hidden behind the slider is still in m_marks; the page rects rule it out.
    return (upperPage().contains(pos) || lowerPage().contains(pos)) && m_marks.contains(pos.y());
}

void MyScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    QScrollBar::mouseMoveEvent(event);
    if (onMark(event->pos()))
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(m_savedCursor);
}

void MyScrollBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onMark(event->pos())) {
        const int top = upperPage().top(), bottom = lowerPage().bottom();
        // updateRanges sets the maximum to lines - visible + 1 and the page step to visible - 1,
        // so for a scrollable text the sum is the number of lines: 80 + 20 = 100.
        int n = pageStep() + maximum();
        if (n == 1)
            n = 2;
        // Maps the row in the groove to a line. With 100 lines and a groove from 0 to 198, row 100
        // gives 100 * 99 / 198 = 50. The product is 64-bit so that it cannot overflow.
        if (bottom > top)
            emit markClicked(int(qint64(event->pos().y() - top) * (n - 1) / (bottom - top)));
        // The click is used up here; passing it on would also scroll by a page.
        return;
    }
    QScrollBar::mousePressEvent(event);
}

// ---- the view

MyTextView::MyTextView(QWidget *parent) : QAbstractScrollArea(parent)
{
    init();
}

MyTextView::MyTextView(TextViewHighlighter *highlighter, QKXSearchEngine *source, NETreeView *entities,
                       QWidget *parent)
    : QAbstractScrollArea(parent), m_highlighter(highlighter), m_source(source), m_entities(entities)
{
    init();
}

MyTextView::~MyTextView()
{
    // The thread reads the highlighter, which this view owns, so it has to end first.
    stopReader();
    delete m_highlighter;
}

void MyTextView::init()
{
    // The height is a divisor in several places, so it must not be 0.
    m_lineHeight = std::max(1, fontMetrics().height());
    viewport()->setCursor(Qt::IBeamCursor);
    // A new hit number means that another hit is the current one, which changes the colours to
    // paint.
    connect(this, &MyTextView::changedItemNumber, this, &MyTextView::repaintOnNextSearch);
    installScrollBar(true);
    reset();
}

void MyTextView::reset()
{
    // Column -1 stands before the first character: findNext adds 1 and so starts at column 0.
    // Selection values of -1 mean that nothing is selected.
    m_hitLine = 0;
    m_hitColumn = -1;
    m_hitEndLine = 0;
    m_hitEndColumn = 0;
    m_selStartLine = m_selEndLine = m_selStartColumn = m_selEndColumn = -1;
    m_dragging = false;
    m_widestLine = 1;
    m_hitNumber = 0;
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setValue(0);
        bar->setMaximum(0);
    }
}

void MyTextView::stopReader()
{
    if (!m_reader)
        return;
    setUpdatesEnabled(false);
    // Blocking the signals first keeps the dying reader from reporting anything more. It may be
    // deleted only after wait, as destroying a running QThread aborts the program. Callers must
    // not hold textViewLinesLock: the reader may need it to reach its next stop test, and wait
    // would never return.
    m_reader->blockSignals(true);
    m_reader->requestStop();
    m_reader->wait();
    delete m_reader;
    m_reader = nullptr;
    setUpdatesEnabled(true);
}

void MyTextView::installScrollBar(bool marks)
{
    QScrollBar *old = verticalScrollBar();
    QScrollBar *bar = marks ? new MyScrollBar(Qt::Vertical, this, m_highlighter) : new QScrollBar(Qt::Vertical, this);
    // The range goes before the value, because setValue clamps to the range in force.
    bar->setRange(old->minimum(), old->maximum());
    bar->setPageStep(old->pageStep());
    bar->setValue(old->value());
    if (auto *markBar = qobject_cast<MyScrollBar *>(bar))
        connect(markBar, &MyScrollBar::markClicked, this, &MyTextView::scrollbar_markClicked);
    // The scroll area deletes the bar it replaces, so no pointer to the old bar may be kept across
    // this call.
    setVerticalScrollBar(bar);
}

void MyTextView::showDocument(const QString &text, TextViewHighlighter *highlighter)
{
    {
        QMutexLocker lock(&m_viewLock);
        // The old highlighter can be deleted only once no thread is using it. The view takes over
        // the new one, and the same object may be passed again.
        stopReader();
        if (highlighter != m_highlighter)
            delete m_highlighter;
        m_highlighter = highlighter;
        // The bar holds its own pointer, which must not outlive the old highlighter. A plain bar
        // has none to update.
        if (auto *bar = qobject_cast<MyScrollBar *>(verticalScrollBar()))
            bar->setHighlighter(highlighter);
    }
    // Called outside the block above, since set_text takes m_viewLock itself.
    set_text(text);
}

void MyTextView::set_text(const QString &text)
{
    QMutexLocker lock(&m_viewLock);
    reset();
    stopReader();
    m_reader = new MyTextViewReaderThread(text, m_highlighter, m_source);
    // The font must be set before start, because the thread reads it at once.
    m_reader->measureWith(font());
    // The reader runs in its own thread, so these slots have to be queued to the window's thread,
    // where the scroll bars and the viewport may be touched.
    connect(m_reader, &QThread::finished, this, &MyTextView::thread_finished, Qt::QueuedConnection);
    connect(m_reader, &MyTextViewReaderThread::block_received, this, &MyTextView::thread_block,
            Qt::QueuedConnection);
    connect(m_reader, &MyTextViewReaderThread::emitChangedItemNumber, this, &MyTextView::setSearchStartPosition);
    connect(m_reader, &MyTextViewReaderThread::found_location, this, &MyTextView::add_location);
    connect(m_reader, &MyTextViewReaderThread::found_person, this, &MyTextView::add_person);
    m_reader->start(QThread::LowPriority);
}

int MyTextView::lineCount() const
{
    // The number grows while the reader is at work.
    QMutexLocker lock(&textViewLinesLock());
    return m_reader ? m_reader->lines().size() : 0;
}

QString MyTextView::text() const
{
    QMutexLocker lock(&textViewLinesLock());
    // Joins the display lines, which still hold their line breaks, so the text comes back with
    // tabs as blanks and, during reading, only as far as it has got.
    return m_reader ? m_reader->lines().join(QString()) : QString();
}

QSet<QString> MyTextView::addressHits() const
{
    return m_highlighter ? m_highlighter->emails() : QSet<QString>();
}

QSet<QString> MyTextView::websiteHits() const
{
    return m_highlighter ? m_highlighter->hostNames() : QSet<QString>();
}

QSet<QString> MyTextView::phoneHits() const
{
    return m_highlighter ? m_highlighter->phoneNumbers() : QSet<QString>();
}

void MyTextView::repaintOnNextSearch(int)
{
    viewport()->update();
}

void MyTextView::thread_finished()
{
    viewport()->update();
}

void MyTextView::setSearchStartPosition(int count)
{
    // The matches are complete now, so the bar can draw its marks.
    verticalScrollBar()->update();
    emit changedItemQuantity(count);
}

void MyTextView::thread_block(int lines)
{
    {
        QMutexLocker lock(&textViewLinesLock());
        if (!m_reader)
            return;
        // A late report of an earlier reader may name more lines than this one has.
        lines = std::min(lines, int(m_reader->lines().size()));
        // The lock ends with this block, before updateRanges: a scroll bar that appears can resize
        // the viewport, and resizeEvent takes the same lock through lineCount.
        m_widestLine = std::max(m_widestLine, m_reader->widestLine());
    }
    updateRanges(lines, false);
}

void MyTextView::updateRanges(int lines, bool fromResize)
{
    // Rounds up, so a partly visible row counts: 405 pixels at 20 per line give 21.
    const int visible = (viewport()->height() - 1 + m_lineHeight) / m_lineHeight;
    horizontalScrollBar()->setMaximum(std::max(0, m_widestLine - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    QScrollBar *v = verticalScrollBar();
    const int previous = v->maximum();
    const int maximum = lines - visible + 1;
    // A text that fits sets the maximum to 0 only on a resize; while reading, reset has already
    // put it there.
    if (maximum > 0)
        v->setMaximum(maximum);
    else if (fromResize)
        v->setMaximum(0);
    v->setPageStep(std::max(1, visible - 1));
    // Lines added far below the view need no repaint, so one is requested only while the former
    // maximum lies among the visible rows.
    if (previous >= v->value() && previous <= v->value() + visible - 1)
        viewport()->update();
}

void MyTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRanges(lineCount(), true);
}

QList<MyTextView::Range> MyTextView::rangesOfLine(int line, const QString &text, const QStringList &lines) const
{
    QList<Range> ranges;
    const int length = text.size();
    if (m_selStartLine >= 0 && m_selEndLine >= 0) {
        // The selection runs from where the drag began, which may be its later end, so the ends
        // are put in order first.
        int fl = m_selStartLine, fc = m_selStartColumn, ll = m_selEndLine, lc = m_selEndColumn;
        if (ll < fl || (ll == fl && lc < fc)) {
            std::swap(fl, ll);
            std::swap(fc, lc);
        }
        const QColor sel = palette().color(QPalette::Highlight);
        if (line > fl && line < ll)
            ranges.append({0, length, sel});
        else if (line == fl)
            ranges.append({fc, line == ll ? lc : length, sel});
        else if (line == ll)
            ranges.append({0, lc, sel});
    }
    // A literal request replaces the highlighter's matches altogether; the two are not mixed.
    if (!m_request.isEmpty()) {
        for (int from = 0;;) {
            const int at = text.indexOf(m_request, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            const bool current = line == m_hitLine && at == m_hitColumn;
            ranges.append({at, at + int(m_request.size()), current ? m_currentColour : m_hitColour});
            // Going on behind the hit keeps the ranges apart: "aa" in "aaaa" is marked at 0 and 2.
            from = at + m_request.size();
        }
    } else if (m_highlighter) {
        const QList<HighlightSpan> spans = m_highlighter->matchesInBlock(line, lines);
        for (const HighlightSpan &s : spans) {
            bool current = line == m_hitLine && s.start == m_hitColumn;
            // A match can run on into the next line. That part belongs to the current hit if the
            // last span of the hit line starts at the hit's column.
            if (!current && s.continuation && line == m_hitLine + 1) {
                const QList<HighlightSpan> before = m_highlighter->matchesInBlock(m_hitLine, lines);
                current = !before.isEmpty() && before.last().start == m_hitColumn;
            }
            ranges.append({s.start, std::min(s.end, length), current ? m_currentColour : m_hitColour});
        }
    }
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(), [](const Range &r) { return r.end <= r.start; }),
                 ranges.end());
    // The sort is stable and the selection was added first, so it stays ahead of a hit with the
    // same start and paintEvent gives it the colour.
    std::stable_sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    return ranges;
}

void MyTextView::paintEvent(QPaintEvent *)
{
    QMutexLocker viewLock(&m_viewLock);
    QPainter p(viewport());
    const QColor base = palette().color(QPalette::Base);
    p.fillRect(viewport()->rect(), base);
    if (!m_reader)
        return;
    // Held for the whole painting, since lines is a reference into the list that the reader
    // appends to. m_viewLock is taken before it, and that order should be kept.
    QMutexLocker linesLock(&textViewLinesLock());
    const QStringList &lines = m_reader->lines();
    // In opaque mode drawText fills behind the characters with the background colour, which is how
    // ranges get their colours.
    p.setBackgroundMode(Qt::OpaqueMode);
    const int h = viewport()->height();
    const int shift = horizontalScrollBar()->value();
    const QColor text = palette().color(QPalette::Text);
    const QColor highlighted = palette().color(QPalette::HighlightedText);
    // The scroll value is the index of the top line, so just the rows that fit are laid out.
    for (int i = verticalScrollBar()->value(), y = 0; i < lines.size() && y < h; ++i, y += m_lineHeight) {
        const QString line = paintedText(lines.at(i));
        int x = -shift;
        int pos = 0;
        const auto draw = [&](int from, int to, const QColor &colour) {
            if (to <= from)
                return;
            p.setBackground(colour);
            p.setPen(colour == base ? text : highlighted);
            QRect drawn;
            // The rect is far wider than any viewport, and the bounding rect returned gives the x
            // of the next part. Parts left of the viewport are drawn too, because later ones
            // depend on their width.
            p.drawText(QRect(x, y, 1 << 20, m_lineHeight), kDrawFlags, line.mid(from, to - from), &drawn);
            x += drawn.width();
        };
        // Where ranges overlap, the earlier one wins and the later keeps what is left: a selection
        // of 2 to 6 and a hit of 4 to 9 paint 2 to 6 and then 6 to 9.
        for (const Range &r : rangesOfLine(i, line, lines)) {
            draw(pos, std::min(r.start, int(line.size())), base);
            pos = std::max(pos, r.start);
            // An end column may lie past the painted text, for instance when selectAll counted the
            // line break.
            const int end = std::min(r.end, int(line.size()));
            if (end > pos) {
                draw(pos, end, r.colour);
                pos = end;
            }
        }
        draw(pos, line.size(), base);
    }
}

void MyTextView::setHit(int line, int column, int endLine, int endColumn)
{
    m_hitLine = line;
    m_hitColumn = column;
    m_hitEndLine = endLine;
    m_hitEndColumn = endColumn;
}

void MyTextView::scrollToHit()
{
    QScrollBar *v = verticalScrollBar();
    const int pos = m_hitLine - viewport()->height() / (2 * m_lineHeight);
    v->setValue(std::max(0, std::min(pos, v->maximum())));
    QString line;
    {
        // Copies the line and lets go of the lock before the horizontal bar is moved. A hit line
        // outside the list leaves the text empty, which scrolls to the left edge.
        QMutexLocker lock(&textViewLinesLock());
        if (m_reader && m_hitLine >= 0 && m_hitLine < m_reader->lines().size())
            line = paintedText(m_reader->lines().at(m_hitLine));
    }
    const int before = fontMetrics().horizontalAdvance(line.left(std::max(0, m_hitColumn)));
    // Centres the start of the hit: 500 pixels of text before it in a 600 wide viewport scroll by
    // 200, while 300 or fewer scroll to 0.
    const int x = before - viewport()->width() / 2;
    horizontalScrollBar()->setValue(x >= 1 ? std::min(x, m_widestLine) : 0);
}

void MyTextView::setSearchRequest(const QString &text)
{
    m_request = text;
    m_hitNumber = 0;
    // A new request starts again before the first character of the text.
    setHit(0, -1, 0, 0);
    viewport()->update();
    // The marks come from the highlighter, so they are shown only while its matches are the ones
    // being searched.
    installScrollBar(text.isEmpty());
}

void MyTextView::findNext()
{
    if (!m_highlighter)
        return;
    if (m_request.isEmpty()) {
        // The search works on copies, so the current hit survives when there is no further match.
        int sb = m_hitLine, so = m_hitColumn, eb = m_hitEndLine, eo = m_hitEndColumn;
        if (!m_highlighter->nextMatch(sb, so, eb, eo))
            return;
        setHit(sb, so, eb, eo);
        scrollToHit();
        emit changedItemNumber(++m_hitNumber);
        return;
    }
    QStringList lines;
    {
        // Searches a shared copy, as slots connected to the signals below may take the lock
        // themselves.
        QMutexLocker lock(&textViewLinesLock());
        if (m_reader)
            lines = m_reader->lines();
    }
    for (int line = std::max(0, m_hitLine); line < lines.size(); ++line) {
        // On the line of the current hit the search resumes one character further: a hit at column
        // 4 continues from 5. Later lines start at 0.
        const int from = line == m_hitLine ? m_hitColumn + 1 : 0;
        const int at = lines.at(line).indexOf(m_request, from, Qt::CaseInsensitive);
        if (at >= 0) {
            setHit(line, at, line == m_hitLine ? m_hitEndLine : 0, line == m_hitLine ? m_hitEndColumn : 0);
            scrollToHit();
            emit changedItemNumber(++m_hitNumber);
            return;
        }
        emit changedItemNumber(m_hitNumber);
    }
    // The hit is left in place, so a later call resumes from it and can find matches in lines read
    // since.
    emit endOfSearchConsecution();
}

void MyTextView::findPrevious()
{
    if (!m_highlighter)
        return;
    if (m_request.isEmpty()) {
        int sb = m_hitLine, so = m_hitColumn, eb = m_hitEndLine, eo = m_hitEndColumn;
        if (!m_highlighter->previousMatch(sb, so, eb, eo))
            return;
        setHit(sb, so, eb, eo);
        scrollToHit();
        emit changedItemNumber(--m_hitNumber);
        return;
    }
    QStringList lines;
    {
        QMutexLocker lock(&textViewLinesLock());
        if (m_reader)
            lines = m_reader->lines();
    }
    // The list may be shorter than the hit line suggests, so the start is limited to the last
    // line; an empty list skips the loop.
    for (int line = std::min(m_hitLine, int(lines.size()) - 1); line >= 0; --line) {
        int at = -1;
        if (line == m_hitLine) {
            // A hit at column 0 has nothing before it on its line. The test is needed because
            // lastIndexOf takes -1 as the last character and would search the whole line again.
            if (m_hitColumn > 0)
                at = lines.at(line).lastIndexOf(m_request, m_hitColumn - 1, Qt::CaseInsensitive);
        } else {
            at = lines.at(line).lastIndexOf(m_request, -1, Qt::CaseInsensitive);
        }
        if (at >= 0) {
            setHit(line, at, 0, 0);
            scrollToHit();
            emit changedItemNumber(--m_hitNumber);
            return;
        }
    }
}

void MyTextView::scrollbar_markClicked(int line)
{
    QScrollBar *v = verticalScrollBar();
    // Centres the line as scrollToHit does, but makes no hit current.
    const int pos = line - viewport()->height() / (2 * m_lineHeight);
    v->setValue(std::max(0, std::min(pos, v->maximum())));
    horizontalScrollBar()->setValue(0);
}

void MyTextView::add_location(const QString &name)
{
    if (m_entities)
        m_entities->entityModel()->addEntity(QStringLiteral("Locations"), name);
}

void MyTextView::add_person(const QString &name)
{
    if (m_entities)
        m_entities->entityModel()->addEntity(QStringLiteral("People"), name);
}

void MyTextView::positionAt(const QPoint &pos, int *line, int *column, bool clampToText) const
{
    QMutexLocker lock(&textViewLinesLock());
    const QStringList empty;
    const QStringList &lines = m_reader ? m_reader->lines() : empty;
    // Integer division rounds towards 0, so a point less than one line above the viewport still
    // counts as its top row.
    int l = verticalScrollBar()->value() + pos.y() / m_lineHeight;
    // A drag is clamped to the nearest text position; a press outside the text yields line -1
    // instead, which selects nothing.
    if (clampToText) {
        if (pos.y() < 0 && l < 0) {
            *line = 0;
            *column = 0;
            return;
        }
        if (l >= lines.size()) {
            *line = lines.size() - 1;
            *column = *line >= 0 ? paintedText(lines.at(*line)).size() : 0;
            return;
        }
        l = std::max(0, l);
    } else if (l >= lines.size() || l < 0) {
        *line = -1;
        *column = 0;
        return;
    }
    const QString text = paintedText(lines.at(l));
    const int target = pos.x() + horizontalScrollBar()->value();
    const QFontMetrics fm = fontMetrics();
    int c = 0;
    int width = 0;
    // Steps until the summed widths reach the point, so a click inside a character lands behind
    // it: at 8 pixels each, x = 20 gives column 3.
    while (c < text.size() && width < target) {
        width += fm.horizontalAdvance(text.at(c));
        ++c;
    }
    *line = l;
    *column = c;
}

void MyTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        positionAt(event->pos(), &m_selStartLine, &m_selStartColumn, false);
        // Both ends start equal, which counts as no selection. A press beside the text sets both
        // lines to -1 and so clears the old one.
        m_selEndLine = m_selStartLine;
        m_selEndColumn = m_selStartColumn;
        m_dragging = m_selStartLine >= 0;
        viewport()->update();
        return;
    }
    if (event->button() == Qt::RightButton && m_reader) {
        QMenu menu(this);
        QAction *copy = menu.addAction(tr("Copy"));
        QAction *all = menu.addAction(tr("Select all"));
        copy->setEnabled(!selectedText().isEmpty());
        // Nothing is done when the menu is dismissed, as exec then returns null. The text is
        // fetched again afterwards, since events are handled while the menu is open.
        QAction *chosen = menu.exec(event->globalPos());
        if (chosen == copy)
            QGuiApplication::clipboard()->setText(selectedText());
        else if (chosen == all)
            selectAll();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void MyTextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    positionAt(event->pos(), &m_selEndLine, &m_selEndColumn, true);
    // Dragging past an edge scrolls with each move event, by 3 lines vertically or 3 pixels
    // horizontally.
    const QRect r = viewport()->rect();
    if (event->pos().y() > r.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 3);
    else if (event->pos().y() < r.top())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 3);
    if (event->pos().x() > r.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 3);
    else if (event->pos().x() < r.left())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 3);
    viewport()->update();
}

void MyTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        // The release point is the final end of the selection; it is kept after dragging stops.
        positionAt(event->pos(), &m_selEndLine, &m_selEndColumn, true);
        m_dragging = false;
        viewport()->update();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void MyTextView::selectAll()
{
    QMutexLocker lock(&textViewLinesLock());
    if (!m_reader || m_reader->lines().isEmpty())
        return;
    m_selStartLine = 0;
    m_selStartColumn = 0;
    m_selEndLine = m_reader->lines().size() - 1;
    // Includes the line break of the last line, so copying everything gives the same string as
    // text().
    m_selEndColumn = m_reader->lines().last().size();
    // update merely schedules the painting. A direct repaint here would wait for the lock that
    // this method holds.
    viewport()->update();
}

QString MyTextView::selectedText() const
{
    if (m_selStartLine < 0 || m_selEndLine < 0)
        return QString();
    int fl = m_selStartLine, fc = m_selStartColumn, ll = m_selEndLine, lc = m_selEndColumn;
    if (ll < fl || (ll == fl && lc < fc)) {
        std::swap(fl, ll);
        std::swap(fc, lc);
    }
    if (fl == ll && fc == lc)
        return QString();
    QMutexLocker lock(&textViewLinesLock());
    if (!m_reader)
        return QString();
    const QStringList &lines = m_reader->lines();
    // A selection that reaches beyond the lines at hand yields nothing rather than a part.
    if (ll >= lines.size())
        return QString();
    if (fl == ll)
        return lines.at(fl).mid(fc, lc - fc);
    QString out = lines.at(fl).mid(fc);
    for (int i = fl + 1; i < ll; ++i)
        out += lines.at(i);
    out += lines.at(ll).left(lc);
    return out;
}

void MyTextView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // Home and End move vertically to the ends of the text. Left and Right step 15 pixels, with
    // setValue clamping at the edges; the base class handles paging and the up and down keys.
    switch (event->key()) {
    case Qt::Key_Home:
        verticalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    case Qt::Key_Left:
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 15);
        return;
    case Qt::Key_Right:
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 15);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}
