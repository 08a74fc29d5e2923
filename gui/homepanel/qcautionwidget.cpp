/*
 * Slides a warning strip down from the top edge and moves the content below it by the same amount.
 * startBlinking() parks the strip just above the edge and starts a timer; inc() then moves both by
 * m_offset until the full height shows, and stopBlinking() undoes this at any point of the slide.
 * m_shown and m_offset are the shared state from which setContent() and resizeEvent() work out the
 * layout. The close cross holds no state of the slide and just calls its owner.
 */
#include "gui/homepanel/qcautionwidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

QCautionWidget::QCautionWidget(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // Runs before the label exists, so it only sets m_text, which the label takes when it is made
    // below.
    retranslate();
    m_timer = new QTimer(this);

    // The strip has no parent while hidden, so it never takes part in the layout.
    m_strip = new QFrame;
    QPalette palette = m_strip->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0, 0, 0, 255));
    palette.setColor(QPalette::Active, QPalette::Window, QColor(255, 255, 200, 255));
    // The inactive group follows, so the strip keeps its colour when the window loses focus.
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0, 0, 0, 255));
    palette.setColor(QPalette::Inactive, QPalette::Window, QColor(255, 255, 200, 255));
    m_strip->setPalette(palette);
    m_strip->setAutoFillBackground(true);
    m_strip->setLineWidth(1);
    m_strip->setFrameShape(QFrame::Box);

    auto *layout = new QHBoxLayout(m_strip);
    m_label = new QLabel(m_text);
    m_label->setAlignment(Qt::AlignJustify);
    layout->addWidget(m_label);
    m_cross = new QCrossWidget(this);
    m_cross->setParent(m_strip);
    // A strip 30 high gives (30 - 2) / 2, a cross of 14 by 14 pixels.
    m_cross->setFixedSize((m_stripHeight - 2) / 2, (m_stripHeight - 2) / 2);
    layout->addWidget(m_cross);
    layout->setContentsMargins(5, 5, 5, 5);
}

QCautionWidget::~QCautionWidget()
{
    m_timer->stop();
    // A hidden strip has no parent that would delete it, so it is detached and deleted here in
    // either state.
    m_strip->setParent(nullptr);
    delete m_strip;
}

void QCautionWidget::setContent(QWidget *content)
{
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    QRect r = rect();
    if (m_shown)
        r.setTop(m_offset);
    content->setGeometry(r);
    content->show();
}

void QCautionWidget::retranslate()
{
    m_text = tr("Be carefull: using advanced search settings may cause reduce results!");
    if (m_label)
        m_label->setText(m_text);
}

bool QCautionWidget::isSliding() const
{
    return m_timer->isActive();
}

void QCautionWidget::startBlinking()
{
    if (m_shown)
        return;
    m_strip->setParent(this);
    m_timer->start(50);
    QRect r = rect();
    // The bottom of a QRect is inclusive, so -30 to -1 is exactly 30 rows, all above the visible
    // area.
    r.setTop(-m_stripHeight);
    r.setBottom(-1);
    m_strip->setGeometry(r);
    m_strip->show();
    m_strip->raise();
    m_shown = true;
    m_offset = 0;
    connect(m_timer, &QTimer::timeout, this, &QCautionWidget::inc, Qt::UniqueConnection);
}

void QCautionWidget::inc()
{
    // At 5 pixels every 50 ms, a height of 30 takes six steps, about 300 ms.
    m_offset = qMin(m_offset + 5, m_stripHeight);
    m_strip->move(0, m_offset - m_stripHeight);
    if (m_content) {
        QRect r = rect();
        r.setTop(m_offset);
        m_content->setGeometry(r);
    }
    if (m_offset == m_stripHeight) {
        m_timer->stop();
        disconnect(m_timer, &QTimer::timeout, this, &QCautionWidget::inc);
    }
}

void QCautionWidget::stopBlinking()
{
    if (!m_shown)
        return;
    // A slide still under way would push the content down again after this.
    m_timer->stop();
    // Undoes the connection made in startBlinking(), which a finished slide has already dropped by
    // itself.
    disconnect(m_timer, &QTimer::timeout, this, &QCautionWidget::inc);
    m_strip->hide();
    if (m_content)
        m_content->setGeometry(rect());
    m_strip->setParent(nullptr);
    m_shown = false;
}

void QCautionWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        stopBlinking();
    QWidget::mouseDoubleClickEvent(event);
}

void QCautionWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_shown) {
        if (m_content)
            m_content->setGeometry(rect());
        return;
    }
    // At an offset of 10 the strip covers rows -20 to 9, so its lower 10 rows show and a resize in
    // mid-slide does not jump.
    m_strip->setGeometry(QRect(QPoint(0, m_offset - m_stripHeight), QPoint(width() - 1, m_offset - 1)));
    if (m_content) {
        QRect r = rect();
        r.setTop(m_offset);
        m_content->setGeometry(r);
    }
}

// ---- QCrossWidget

QCrossWidget::QCrossWidget(QCautionWidget *owner) : m_owner(owner) {}

bool QCrossWidget::event(QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool hovered = event->type() == QEvent::Enter;
        // Repaints on a real change only.
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void QCrossWidget::mousePressEvent(QMouseEvent *event)
{
    // The strip is detached but not deleted, so the cross survives its own click.
    if (event->button() == Qt::LeftButton)
        m_owner->stopBlinking();
}

void QCrossWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    if (m_hovered)
        painter.fillRect(rect(), QColor(230, 230, 190));
    // The outline is drawn one pixel past the rectangle, so w - 2 ends on the last column: 13 for
    // a width of 14.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
    painter.drawLine(2, 2, w - 3, h - 3);
    painter.drawLine(2, h - 3, w - 3, 2);
}
