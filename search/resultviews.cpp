/*
 * Paints result rows in layers and turns mouse and keyboard input into one request signal. For
 * each row the base tree view draws the cells first, then a decoration painter registered for the
 * index's column, the icon and the snippet go on top, so that order decides what stays visible.
 * The delegate created in the constructor leaves icon and focus frame undrawn, which leaves room
 * for the icon painted here. Column widths pass through a minimum-width check and can be stored in
 * and restored from settings.
 */
#include "search/resultviews.h"

#include "search/resultmodels.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QTextDocument>

namespace search {

namespace {

const QColor kBarColour(124, 165, 209);

// The slashes make nested settings groups: a name of "files" gives "COLUMNS/files/header_state".
QString headerKey(const QString &name)
{
    return QStringLiteral("COLUMNS/%1/header_state").arg(name);
}

} // namespace

void QCellDecorationPainter::paint(QPainter *painter, const QRect &rect, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QVariant display = index.data(Qt::DisplayRole);
    if (!display.isValid())
        return;
    // Capped at 100 so the bar cannot outgrow its box; a value that is not a number converts to 0
    // and gives an empty bar.
    const double value = qMin(display.toDouble(), 100.0);

    const QRect box(QPoint(rect.left() + 2, rect.top() + 2), QPoint(rect.right() - 2, rect.top() + 14));
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRect(box);
    QPen pen(kBarColour);
    const int penWidth = qMax(1, pen.width());
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // An outlined rectangle extends one pixel further right and down than its size, so it is
    // shrunk by one to stay inside the box.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    const int inner = box.width() - 2 * penWidth;
    // In a cell 60 pixels wide the box is 56 and the inner width 54, so a value of 50 fills 27
    // pixels.
    const int barWidth = int(value / 100.0 * inner);
    if (barWidth > 0)
        painter->fillRect(QRect(box.left() + penWidth, box.top() + penWidth, barWidth, box.height() - 2 * penWidth),
                          kBarColour);
    painter->setPen(Qt::black);
    painter->drawText(box, Qt::AlignCenter, QStringLiteral("%1 %").arg(value, 0, 'f', 2));
    painter->restore();
}

QTreeViewRMBNotify::QTreeViewRMBNotify(QWidget *parent) : QTreeView(parent)
{
    // Queued connections can carry the button argument only once its type is registered.
    qRegisterMetaType<Qt::MouseButton>("Qt::MouseButton");
    connect(header(), &QHeaderView::sectionResized, this, &QTreeViewRMBNotify::columnResized);
    m_delegate = new ResultItemDelegate(this);
    setItemDelegate(m_delegate);
}

QTreeViewRMBNotify::~QTreeViewRMBNotify()
{
    qDeleteAll(m_painters);
    // The view does not own its delegate, so it is detached before deletion; deleting it also
    // removes it from the view's children, so it is not destroyed twice.
    setItemDelegate(nullptr);
    delete m_delegate;
}

void QTreeViewRMBNotify::setCellDecoration(int column, QCellDecorationPainter *painter)
{
    QCellDecorationPainter *old = m_painters.value(column, nullptr);
    // Setting the same painter again must not delete it, since it is stored once more below. A
    // null painter removes the decoration.
    if (old != painter)
        delete old;
    m_painters.insert(column, painter);
}

void QTreeViewRMBNotify::saveHeaderState(QSettings &settings, const QString &name)
{
    settings.setValue(headerKey(name), header()->saveState());
    settings.sync();
}

void QTreeViewRMBNotify::restoreHeaderState(QSettings &settings, const QString &name,
                                            const QList<int> &defaultWidths)
{
    const QVariant saved = settings.value(headerKey(name));
    // Missing or rejected state falls through to the default widths, which reach only sections the
    // header already has.
    if (saved.isValid() && header()->restoreState(saved.toByteArray()))
        return;
    for (int i = 0; i < defaultWidths.size(); ++i)
        header()->resizeSection(i, defaultWidths.at(i));
}

void QTreeViewRMBNotify::columnResized(int column, int, int newWidth)
{
    QCellDecorationPainter *p = m_painters.value(column, nullptr);
    // This resize calls the slot again, but with the minimum itself, so it stops there: 40 becomes
    // 60, and 60 is not below 60.
    if (p && newWidth < p->minimumWidth())
        header()->resizeSection(column, p->minimumWidth());
}

QString QTreeViewRMBNotify::snippetHtml(const QString &snippet, bool selectedAndFocused)
{
    QString text = snippet;
    // Matching is case-sensitive, so only upper-case marks become highlights.
    text.replace(QLatin1String("<B>"), QLatin1String("<span style=\"background-color: DeepSkyBlue;\">"));
    text.replace(QLatin1String("</B>"), QLatin1String("</span>"));
    if (selectedAndFocused)
        text = QStringLiteral("<font color=\"white\">%1</font>").arg(text);
    return text;
}

void QTreeViewRMBNotify::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    painter->save();
    QTreeView::drawRow(painter, option, index);

    if (QCellDecorationPainter *p = m_painters.value(index.column(), nullptr))
        p->paint(painter, visualRect(index), index);

    const QModelIndex nameCell = index.sibling(index.row(), 1);
    const QVariant decoration = nameCell.data(Qt::DecorationRole);
    if (decoration.isValid()) {
        const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        const QPixmap pm = qvariant_cast<QIcon>(decoration).pixmap(size, size, QIcon::Normal, QIcon::Off);
        painter->drawPixmap(visualRect(nameCell).topLeft() + QPoint(2, 2), pm);
    }

    const QString snippet = index.data(SnippetRole).toString();
    if (!snippet.isEmpty()) {
        const bool selected = selectionModel() && selectionModel()->isSelected(index);
        QTextDocument doc;
        doc.setDefaultFont(painter->font());
        doc.setHtml(snippetHtml(snippet, selected && hasFocus()));
        const QRect row = visualRect(index);
        const int x = option.rect.left() + columnWidth(0);
        // Places the snippet below the text line: with a row top of 100 and a font height of 16 it
        // starts at 120.
        const int y = row.top() + painter->fontMetrics().height() + 4;
        painter->translate(x, y);
        doc.drawContents(painter);
    }
    painter->restore();
}

void QTreeViewRMBNotify::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first because it moves the current index to the pressed item, which the
    // signal then reports.
    QTreeView::mousePressEvent(event);
    if ((event->buttons() & Qt::RightButton) && currentIndex().isValid())
        emit itemPressedRMB(currentIndex(), event->globalPos(), Qt::RightButton);
}

void QTreeViewRMBNotify::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (currentIndex().isValid())
        emit itemPressedRMB(currentIndex(), event->globalPos(), Qt::LeftButton);
    QTreeView::mouseDoubleClickEvent(event);
}

void QTreeViewRMBNotify::keyPressEvent(QKeyEvent *event)
{
    const QRect r = visualRect(currentIndex());
    // The cell rectangle is in viewport coordinates while mapToGlobal starts from the whole view,
    // so the header's height is added: a centre of 50 under a 24-pixel header gives 74.
    const QPoint local(r.left() + 5, r.center().y() + header()->sizeHint().height());
    const QPoint global = mapToGlobal(local);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit itemPressedRMB(currentIndex(), global, Qt::LeftButton);
        // Returning here keeps the base class from also handling the key as its own activation.
        return;
    case Qt::Key_Menu:
        emit itemPressedRMB(currentIndex(), global, Qt::RightButton);
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

} // namespace search
