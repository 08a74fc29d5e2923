/*
 * Draws a vertical tab bar from sets of three pictures and turns presses on it into signals.
 * Pictures and tabs are matched by index alone, so both must be added in the same order, as
 * addIconTab() does. Layout, painting and tabAtPoint() share the cell sizes, which start at the
 * constructor's values and grow with the pictures. Once the notifier is installed, a press passes
 * through the event filter to tabClicked() before the bar switches tabs.
 */
#include "skin/sidetabs.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

// ---------------------------------------------------------------- notifiers

bool ClickNotifier::eventFilter(QObject *watched, QEvent *event)
{
    // A double click arrives as its own event type and is not reported.
    if (event->type() == QEvent::MouseButtonPress)
        emit clicked(static_cast<QMouseEvent *>(event)->pos());
    // The base filter returns false, so the press still reaches the watched widget.
    return QObject::eventFilter(watched, event);
}

TabClickNotifier::TabClickNotifier(QTabBar *bar) : m_bar(bar), m_notifier(new ClickNotifier)
{
    if (bar)
        bar->installEventFilter(m_notifier);
    connect(m_notifier, &ClickNotifier::clicked, this, &TabClickNotifier::onClicked);
}

TabClickNotifier::~TabClickNotifier()
{
    // m_bar becomes null by itself if the bar is destroyed first, so the filter is removed only
    // from a living bar.
    if (m_bar)
        m_bar->removeEventFilter(m_notifier);
    delete m_notifier;
}

void TabClickNotifier::onClicked(QPoint pos)
{
    if (!m_bar)
        return;
    // The picture bar has its own hit test, which ignores the margins beside the icons; other bars
    // use Qt's.
    if (auto *left = qobject_cast<LeftPanelTabBar *>(m_bar.data()))
        emit clicked(left->tabAtPoint(pos));
    else
        emit clicked(m_bar->tabAt(pos));
}

// ---------------------------------------------------------------- LeftPanelTabBar

LeftPanelTabBar::LeftPanelTabBar(QWidget *parent) : QTabBar(parent) {}

LeftPanelTabBar::~LeftPanelTabBar()
{
    qDeleteAll(m_pictures);
}

void LeftPanelTabBar::setIconCellSize(const QSize &size)
{
    m_iconWidth = size.width();
    m_iconHeight = size.height();
}

void LeftPanelTabBar::setTabCellSize(const QSize &size)
{
    m_tabWidth = size.width();
    m_tabHeight = size.height();
}

void LeftPanelTabBar::addTabPictures(const QPixmap &normal, const QPixmap &hover, const QPixmap &selected)
{
    m_pictures.append(new TabPictures{normal, hover, selected, false});
    // The normal and hover pictures widen the icon cell, the selected one the tab cell. Sizes only
    // grow here: a selected picture 48 wide raises a tab width of 42 to 48, a narrower one changes
    // nothing.
    m_iconWidth = qMax(m_iconWidth, qMax(normal.width(), hover.width()));
    m_iconHeight = qMax(m_iconHeight, qMax(normal.height(), hover.height()));
    m_tabWidth = qMax(m_tabWidth, selected.width());
    m_tabHeight = qMax(m_tabHeight, selected.height());
}

bool LeftPanelTabBar::isHovered(int index) const
{
    return index >= 0 && index < m_pictures.size() && m_pictures[index]->hovered;
}

int LeftPanelTabBar::tabAtPoint(const QPoint &pos) const
{
    // Unset sizes are -1; leaving here also keeps the division below from a zero height.
    if (count() == 0 || m_tabWidth <= 0 || m_tabHeight <= 0)
        return -1;
    const QPoint origin = tabRect(0).topLeft();
    // With a tab width of 42 and an icon width of 24 the margin is 9, so x offsets 10 to 32 count
    // as hits.
    const int margin = std::abs(m_tabWidth - m_iconWidth) / 2;
    if (!(pos.x() > origin.x() + margin && pos.x() < origin.x() + m_tabWidth - margin))
        return -1;
    // With a tab height of 32, an offset of 40 gives tab 1, -1 gives -1 and -33 gives -2. Callers
    // must therefore treat every negative result as no tab.
    const int dy = pos.y() - origin.y();
    // Rounded toward minus infinity: points above tab 0 give a negative index.
    const int index = dy >= 0 ? dy / m_tabHeight : -((-dy + m_tabHeight - 1) / m_tabHeight);
    return index < count() ? index : -1;
}

QSize LeftPanelTabBar::tabSizeHint(int index) const
{
    // Tabs are stacked cells of the tab cell size.
    if (m_tabWidth > 0 && m_tabHeight > 0)
        return QSize(m_tabWidth, m_tabHeight);
    return QTabBar::tabSizeHint(index);
}

void LeftPanelTabBar::paintEvent(QPaintEvent *)
{
    if (count() == 0)
        return;
    QPainter p(this);
    const QPoint origin = tabRect(0).topLeft();
    const int dx = std::abs(m_tabWidth - m_iconWidth) / 2;
    const int dy = std::abs(m_tabHeight - m_iconHeight) / 2;
    for (int i = 0; i < count(); ++i) {
        const QRect laid = tabRect(i);
        if (laid.bottom() < 0 || laid.top() > height())
            continue;
        if (i >= m_pictures.size())
            continue; // a tab added without pictures paints nothing
        const TabPictures *pics = m_pictures[i];
        // Computed from the cell height, as in tabAtPoint(), so that the drawn pictures and the
        // places that react to the mouse agree.
        const int top = origin.y() + i * m_tabHeight;
        // The selected picture is a background and must be drawn before the icon, which is centred
        // over it: a 24 by 24 icon in a 42 by 32 cell is shifted by 9 and 4.
        if (i == currentIndex())
            p.drawPixmap(QPoint(origin.x(), top), pics->selected);
        p.drawPixmap(QPoint(origin.x() + dx, top + dy), pics->hovered ? pics->hover : pics->normal);
    }
}

void LeftPanelTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore(); // left to the parent
        return;
    }
    // The base handler is not called, so this hit test alone decides which tab a press selects.
    const int index = tabAtPoint(event->pos());
    if (index >= 0)
        setCurrentIndex(index);
}

void LeftPanelTabBar::mouseMoveEvent(QMouseEvent *event)
{
    // All marks are cleared first, so at most one tab is hovered, and none when the mouse is
    // beside the icons.
    for (TabPictures *p : m_pictures)
        p->hovered = false;
    const int index = tabAtPoint(event->pos());
    if (index >= 0 && index < m_pictures.size())
        m_pictures[index]->hovered = true;
    QTabBar::mouseMoveEvent(event);
    update();
}

// No move event follows once the mouse is outside, so the last mark has to be cleared here.
void LeftPanelTabBar::leaveEvent(QEvent *event)
{
    for (TabPictures *p : m_pictures)
        p->hovered = false;
    QTabBar::leaveEvent(event);
    update();
}

// ---------------------------------------------------------------- ExpandableTabWidget

ExpandableTabWidget::ExpandableTabWidget(QWidget *parent) : QTabWidget(parent), m_bar(new LeftPanelTabBar)
{
    setTabBar(m_bar); // the tab widget owns the bar from here on
    setTabPosition(QTabWidget::West);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    m_bar->setMouseTracking(true);
    setIconSize(QSize(32, 32));
    m_bar->setIconCellSize(QSize(24, 24));
    m_bar->setTabCellSize(QSize(42, 32));
    setStyleSheet(QStringLiteral("QTabWidget::pane {border-left:   1px solid #C2C7CB;"
                                 "border-right:  0px solid #C2C7CB;"
                                 "border-top:    1px solid #C2C7CB;"
                                 "border-bottom: 1px solid #C2C7CB;"
                                 "margin-left:   6px;}"));
}

ExpandableTabWidget::~ExpandableTabWidget()
{
    // The notifier has no parent, so it is deleted here, while the bar it watches still exists.
    delete m_notifier;
}

void ExpandableTabWidget::installTabClickNotifier()
{
    // A second notifier would report each press twice.
    if (m_notifier)
        return;
    m_notifier = new TabClickNotifier(m_bar);
    connect(m_notifier, &TabClickNotifier::clicked, this, &ExpandableTabWidget::_tabClicked);
}

int ExpandableTabWidget::addIconTab(QWidget *page, const QPixmap &normal, const QPixmap &hover,
                                    const QPixmap &selected)
{
    // The pictures go first because addTab() may ask for the tab size, which they can enlarge.
    m_bar->addTabPictures(normal, hover, selected);
    return addTab(page, QIcon(normal), QString());
}

void ExpandableTabWidget::clearTabText(int index)
{
    setTabText(index, QStringLiteral("   "));
}

void ExpandableTabWidget::_tabClicked(int index)
{
    // The notifier runs before the bar handles the press: the current index is the old one.
    emit tabClicked(index != currentIndex());
}
