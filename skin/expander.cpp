/*
 * Provides a panel that folds sideways: collapsed it shows an expand button and its title written
 * upwards, expanded a collapse button, the plain title and the content. The two buttons call the
 * slots that show one set of widgets and hide the other. No separate flag is kept: isExpanded()
 * reads the state from the collapse button, and setWidget() uses it to fit new content in. Both
 * buttons share one style object that paints just their icon.
 */
#include "skin/expander.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

MyPushButton::MyPushButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
    // Takes the icon's real size up to 64 pixels, so the button is as large as its picture: 16 by
    // 16 for the chevrons.
    const QSize size = icon.actualSize(QSize(64, 64), QIcon::Normal, QIcon::Off);
    setMinimumSize(size);
    setMaximumSize(size);
    setIconSize(size);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

// The repaint on entering and leaving is what switches the icon, as paintIcon() reads underMouse()
// while drawing.
void MyPushButton::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    update();
}

void MyPushButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    update();
}

void FramelessButtonStyle::paintIcon(QPainter *painter, const QWidget *widget) const
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button)
        return;
    const QIcon::Mode mode = button->underMouse() ? QIcon::Active : QIcon::Normal;
    button->icon().paint(painter, button->rect(), Qt::AlignCenter, mode, QIcon::Off);
}

void FramelessButtonStyle::drawControl(ControlElement, const QStyleOption *, QPainter *painter,
                                       const QWidget *widget) const
{
    paintIcon(painter, widget);
}

void FramelessButtonStyle::drawPrimitive(PrimitiveElement, const QStyleOption *, QPainter *, const QWidget *) const
{
    // No frame, bevel or focus rectangle.
}

void FramelessButtonStyle::drawComplexControl(ComplexControl, const QStyleOptionComplex *, QPainter *painter,
                                              const QWidget *widget) const
{
    paintIcon(painter, widget);
}

// Width and height are swapped for the rotated text. They are measured once, so a font set later
// does not change the size.
VerticalText::VerticalText(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    const QFontMetrics fm(font());
    setFixedSize(fm.height(), fm.horizontalAdvance(text));
}

void VerticalText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.rotate(270);
    // In the rotated frame the widget spans x in [-height, 0]; the baseline sits one
    // descent above the widget's right edge.
    const QFontMetrics fm(font());
    // Starting at x = -height() puts the first letter at the bottom, and the text reads upwards.
    p.drawText(QPoint(-height(), width() - fm.descent()), m_text);
}

namespace {

QIcon chevron(const QString &normal, const QString &active)
{
    QIcon icon(normal);
    icon.addFile(active, QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

} // namespace

// Members are initialised in the order of their declaration, so the icons must be declared before
// the buttons built from them.
QExpander::QExpander(const QString &title, QWidget *parent)
    : QWidget(parent),
      m_expandIcon(chevron(QStringLiteral(":/Resources/chevron_right.png"),
                           QStringLiteral(":/Resources/chevron_right_active.png"))),
      m_collapseIcon(chevron(QStringLiteral(":/Resources/chevron_left.png"),
                             QStringLiteral(":/Resources/chevron_left_active.png"))),
      m_expandButton(new MyPushButton(m_expandIcon, QString(), this)),
      m_collapseButton(new MyPushButton(m_collapseIcon, QString(), this)),
      m_title(new QLabel(title, this)),
      m_verticalTitle(new VerticalText(title, this)),
      m_buttonStyle(new FramelessButtonStyle),
      m_main(new QVBoxLayout(this)),
      m_header(new QHBoxLayout),
      m_side(new QHBoxLayout)
{
    // setStyle() does not take ownership; the destructor deletes the style.
    m_expandButton->setStyle(m_buttonStyle);
    m_collapseButton->setStyle(m_buttonStyle);
    for (QLayout *l : {static_cast<QLayout *>(m_main), static_cast<QLayout *>(m_header),
                       static_cast<QLayout *>(m_side)})
        l->setContentsMargins(0, 0, 0, 0);
    m_header->addWidget(m_expandButton);
    m_header->addWidget(m_title);
    m_header->addStretch();
    m_header->addWidget(m_collapseButton);
    m_side->addWidget(m_verticalTitle);
    m_side->addStretch();
    m_main->addLayout(m_header);
    m_main->addLayout(m_side);
    m_main->addStretch();
    connect(m_expandButton, &QPushButton::clicked, this, qOverload<bool>(&QExpander::expand_clicked));
    connect(m_collapseButton, &QPushButton::clicked, this, qOverload<bool>(&QExpander::collapse_clicked));
    // Starts collapsed and brings the widgets into a consistent state.
    collapse_clicked();
}

QExpander::~QExpander()
{
    // The buttons use the style until they are gone.
    delete m_expandButton;
    // Deleting a child also removes it from its parent, so the base destructor does not delete it
    // again.
    delete m_collapseButton;
    delete m_buttonStyle;
}

bool QExpander::isExpanded() const
{
    // isHidden() looks at the button's own flag, so the answer holds even while the panel itself
    // is not on screen; isVisible() would then be false.
    return !m_collapseButton->isHidden();
}

// Replaces the content; null just removes it. The old widget leaves the layout but is not deleted,
// while the new one becomes a child of this panel.
void QExpander::setWidget(QWidget *content)
{
    if (m_content)
        m_main->removeWidget(m_content);
    m_content = content;
    if (!content)
        return;
    // Factor 1 gives the content the spare height ahead of the trailing stretch, which has factor
    // 0.
    m_main->addWidget(content, 1);
    content->setVisible(isExpanded());
}

// Exists to match the clicked(bool) signal; the checked state is ignored.
void QExpander::expand_clicked(bool)
{
    expand_clicked();
}

void QExpander::expand_clicked()
{
    m_expandButton->hide();
    m_verticalTitle->hide();
    m_collapseButton->show();
    m_title->show();
    if (m_content)
        m_content->show();
}

void QExpander::collapse_clicked(bool)
{
    collapse_clicked();
}

void QExpander::collapse_clicked()
{
    m_collapseButton->hide();
    m_title->hide();
    m_expandButton->show();
    m_verticalTitle->show();
    if (m_content)
        m_content->hide();
}
