#pragma once
// The read-only text area of the preview. A reader thread cuts the text into display
// lines (the first ones show while the rest is read), finds the query's hits and the
// text's named entities; the view paints only the visible lines with hits, the find
// request's occurrences and the selection on their own backgrounds, steps through hits
// and marks them on its scroll bar.

#include "core/threadexcept.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QFont>
#include <QMutex>
#include <QScrollBar>
#include <QStringList>

#include <atomic>
#include <optional>

class NETreeView;
class QKXSearchEngine;
class TextViewHighlighter;

// Guards the line lists of every view between reader threads and the GUI thread.
QMutex &textViewLinesLock();

class MyTextViewReaderThread : public trdexcept::ThreadExcept
{
    Q_OBJECT
public:
    MyTextViewReaderThread(const QString &text, TextViewHighlighter *highlighter, QKXSearchEngine *source,
                           QObject *parent = nullptr);

    // Read them under textViewLinesLock().
    const QStringList &lines() const { return m_lines; }
    // The widest line read so far in pixels, measured here in the font given before the
    // start (none: 1); read under textViewLinesLock().
    int widestLine() const { return m_widest; }
    void measureWith(const QFont &font) { m_font = font; }
    void requestStop() { m_stop = 1; }

    // The display lines of a text: cut at "\n", long lines at their last blank within
    // 200 characters or after 201, tabs as four spaces.
    static QStringList displayLines(const QString &text);
    // The pieces of a text that go to the entity recogniser.
    static QStringList sentencePieces(const QString &text);

signals:
    void block_received(int lines);
    void emitChangedItemNumber(int hits);
    void found_location(const QString &name);
    void found_person(const QString &name);

protected:
    void tryRun() override;
    void threadStop(trdexcept::ThreadExcept *failed) override;

private:
    QString m_text;
    QStringList m_lines;
    std::optional<QFont> m_font;
    int m_widest = 1;
    TextViewHighlighter *m_highlighter;
    QKXSearchEngine *m_source;
    std::atomic<char> m_stop{0};
};

class MyScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    MyScrollBar(Qt::Orientation orientation, QWidget *parent, TextViewHighlighter *highlighter);
    void setHighlighter(TextViewHighlighter *highlighter) { m_highlighter = highlighter; }
    const QList<int> &marks() const { return m_marks; }
    // The groove's page areas above and below the slider.
    QRect upperPage() const;
    QRect lowerPage() const;

signals:
    void markClicked(int line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool onMark(const QPoint &pos) const;

    TextViewHighlighter *m_highlighter;
    QCursor m_savedCursor;
    QList<int> m_marks;
};

class MyTextView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // For the result pages: no highlighter, no entities.
    explicit MyTextView(QWidget *parent = nullptr);
    // For the preview: the view owns the highlighter.
    MyTextView(TextViewHighlighter *highlighter, QKXSearchEngine *source, NETreeView *entities,
               QWidget *parent = nullptr);
    ~MyTextView() override;

    // Stops the running reader, takes the new highlighter (deleting the old one) and shows
    // the text.
    void showDocument(const QString &text, TextViewHighlighter *highlighter);
    void setSearchRequest(const QString &text);
    void findNext();
    void findPrevious();
    // Every line read so far, joined.
    QString text() const;
    // Entities of the highlighter's pass; empty without one.
    QSet<QString> addressHits() const;
    QSet<QString> websiteHits() const;
    QSet<QString> phoneHits() const;

    // For tests and the dialog: the current hit and selection.
    int currentLine() const { return m_hitLine; }
    int currentColumn() const { return m_hitColumn; }
    int hitNumber() const { return m_hitNumber; }
    int lineCount() const;
    int lineHeight() const { return m_lineHeight; }
    QString selectedText() const;
    void selectAll();
    MyTextViewReaderThread *reader() const { return m_reader; }
    QScrollBar *markBar() const { return verticalScrollBar(); }

signals:
    void changedItemQuantity(int count);
    void changedItemNumber(int number);
    void endOfSearchConsecution();

public slots:
    void set_text(const QString &text);
    void repaintOnNextSearch(int);
    void thread_finished();
    void thread_block(int lines);
    void setSearchStartPosition(int count);
    void scrollbar_markClicked(int line);
    void add_location(const QString &name);
    void add_person(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Range
    {
        int start;
        int end;
        QColor colour;
    };

    void init();
    void reset();
    void stopReader();
    void installScrollBar(bool marks);
    void scrollToHit();
    void updateRanges(int lines, bool fromResize);
    QList<Range> rangesOfLine(int line, const QString &text, const QStringList &lines) const;
    // Line and column under a viewport point; line -1 past the last line.
    void positionAt(const QPoint &pos, int *line, int *column, bool clampToText) const;
    void setHit(int line, int column, int endLine, int endColumn);

    MyTextViewReaderThread *m_reader = nullptr;
    int m_lineHeight = 1;
    int m_hitLine = 0, m_hitColumn = -1, m_hitEndLine = 0, m_hitEndColumn = 0;
    int m_selStartLine = -1, m_selEndLine = -1, m_selStartColumn = -1, m_selEndColumn = -1;
    int m_widestLine = 1;
    int m_hitNumber = 0;
    bool m_dragging = false;
    QString m_request;
    QColor m_hitColour{11, 11, 97};
    QColor m_currentColour{4, 180, 95};
    TextViewHighlighter *m_highlighter = nullptr;
    mutable QMutex m_viewLock;
    QKXSearchEngine *m_source = nullptr;
    NETreeView *m_entities = nullptr;
};
