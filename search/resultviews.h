#pragma once
// The tree view of the result pages: a line of columns plus the hit's snippet under it,
// the relevance column as a bar, and one signal for context-menu and open requests.

#include <QItemDelegate>
#include <QMap>
#include <QPoint>
#include <QTreeView>

class QSettings;

namespace search {

// Draws one column's cells after the view has drawn the row.
class QCellDecorationPainter
{
public:
    virtual ~QCellDecorationPainter() = default;
    // The relevance bar: a box with the value's share filled and "%1 %" centred in it.
    virtual void paint(QPainter *painter, const QRect &rect, const QModelIndex &index);
    // Narrower columns snap back to this width.
    virtual int minimumWidth() const { return 60; }
};

// The view draws the only icon and no focus frame.
class ResultItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;

protected:
    void drawDecoration(QPainter *, const QStyleOptionViewItem &, const QRect &, const QPixmap &) const override {}
    void drawFocus(QPainter *, const QStyleOptionViewItem &, const QRect &) const override {}
};

class QTreeViewRMBNotify : public QTreeView
{
    Q_OBJECT
public:
    explicit QTreeViewRMBNotify(QWidget *parent = nullptr);
    ~QTreeViewRMBNotify() override;

    // Takes ownership; replaces (and deletes) an earlier painter of the column.
    void setCellDecoration(int column, QCellDecorationPainter *painter);
    void saveHeaderState(QSettings &settings, const QString &name);
    void restoreHeaderState(QSettings &settings, const QString &name, const QList<int> &defaultWidths);

    // The snippet line's HTML: marks as highlighted spans, white in a focused selection.
    static QString snippetHtml(const QString &snippet, bool selectedAndFocused);

signals:
    void itemPressedRMB(const QModelIndex &index, const QPoint &globalPos, Qt::MouseButton button);
    void itemSelected(const QModelIndex &current, const QModelIndex &previous);

public slots:
    void columnResized(int column, int oldWidth, int newWidth);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QMap<int, QCellDecorationPainter *> m_painters;
    ResultItemDelegate *m_delegate = nullptr;
};

} // namespace search

// The button travels in itemPressedRMB.
Q_DECLARE_METATYPE(Qt::MouseButton)
