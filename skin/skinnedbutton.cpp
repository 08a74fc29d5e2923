/*
 * Draws and drives skinned controls: a button made of an icon label and a caption label, and a
 * panel around a line edit. applyParameters copies fonts, colours, icons, cursors and offsets from
 * a skin element into members, and updateState alone turns those members, the pointer flag and the
 * enabled flag into what the button shows. Mouse events move the button between its states and end
 * in the click signal, while a press on the caption is also reported on its own. In caption mode 4
 * the caption stands outside the layout, so this code must place it again whenever its text, the
 * button's size or the pointer flag changes.
 */
#include "skin/skinnedbutton.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

// ---------------------------------------------------------------- text styles

bool applyTextStyleFields(const QStringList &f, QFont *font, QPalette *palette)
{
    // For example "#ff0000,128,12,BI" gives half-transparent red, 12 points, bold and italic, with
    // underline switched off.
    if (f.size() < 3)
        return false;
    QColor colour(f[0]);
    // A colour that does not parse leaves the palette alone, but size and flags still apply and
    // the result is still true.
    if (colour.isValid()) {
        colour.setAlpha(qBound(0, f[1].toInt(), 255));
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette->setColor(group, QPalette::WindowText, colour);
    }
    // Sizes beyond any screen are ignored as well as sizes below 1.
    const int points = f[2].toInt();
    if (points > 0 && points <= 512)
        font->setPointSize(points);
    // With flags present, a missing letter clears its style; with three fields the font keeps its
    // weight, slant and underline.
    if (f.size() == 4) {
        const QString flags = f[3].toLower();
        font->setWeight(flags.contains('b') ? QFont::Bold : QFont::Normal);
        font->setItalic(flags.contains('i'));
        font->setUnderline(flags.contains('u'));
    }
    return true;
}

void applySkinTextStyle(TWidgetSkin *element, const QString &parameter, QWidget *widget)
{
    if (!element || !widget)
        return;
    // Edits copies and sets them back, so a parameter with too few fields leaves the widget
    // untouched.
    QFont font = widget->font();
    QPalette palette = widget->palette();
    if (!applyTextStyleFields(element->parameter(parameter), &font, &palette))
        return;
    widget->setPalette(palette);
    widget->setFont(font);
}

// ---------------------------------------------------------------- labels

QLabelClickable::QLabelClickable(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
}

void QLabelClickable::mousePressEvent(QMouseEvent *event)
{
    // The label's own handling leaves the press to the button below as well.
    QLabel::mousePressEvent(event);
    // The flag carries no state here; QSkinnedButton::on_click_label replaces it with the button's
    // own.
    emit click(false, this);
}

QLabelBookmarks::QLabelBookmarks(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabelClickable(text, parent, flags)
{
}

// Paints the text twice, one pixel apart, so the lower copy shows as an edge under the upper one.
// The baseline is fixed and the colours are its own, so of the styles updateState sets only the
// font has an effect here.
void QLabelBookmarks::paintEvent(QPaintEvent *)
{
    static const QColor light(QStringLiteral("#ffffff"));
    static const QColor dark(QStringLiteral("#00326e"));
    QPainter p(this);
    p.setFont(font());
    p.setPen(m_checked ? dark : light);
    p.drawText(QPoint(0, 12), text());
    p.setPen(m_checked ? light : dark);
    p.drawText(QPoint(0, 11), text());
}

// ---------------------------------------------------------------- QSkinnedButton

QSkinnedButton::QSkinnedButton(const QString &name, const QString &caption, int captionMode,
                               QObject *skinOwner, QWidget *parent, TWidgetSkin *normalSkin,
                               Qt::WindowFlags flags, bool embossedCaption)
    : QSkinnedPanel(skinOwner, parent, flags), m_name(name), m_captionMode(captionMode)
{
    m_iconLabel = new QLabel(this);
    m_captionLabel =
        embossedCaption ? new QLabelBookmarks(caption, this) : new QLabelClickable(caption, this);
    connect(m_captionLabel, &QLabelClickable::click, this, &QSkinnedButton::on_click_label);
    // Every style starts from the label's own look, which remains wherever the skin gives no
    // usable text style.
    m_normalFont = m_overFont = m_nonZeroFont = m_captionLabel->font();
    m_normalPalette = m_overPalette = m_nonZeroPalette = m_captionLabel->palette();

    const bool vertical = captionMode == 2 || captionMode == 3;
    m_layout = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(this))
                        : static_cast<QBoxLayout *>(new QHBoxLayout(this));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_iconLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_captionLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Modes 1 and 3 put the caption first. Mode 4 adds only the icon and leaves the caption to
    // placeCaption. Any other value is laid out as icon then caption, vertically for mode 2.
    switch (captionMode) {
    case 1:
    case 3:
        m_layout->addWidget(m_captionLabel, 0, Qt::AlignCenter);
        m_layout->addWidget(m_iconLabel, 0, Qt::AlignCenter);
        break;
    case 4:
        m_layout->addWidget(m_iconLabel, 0, Qt::AlignCenter);
        break;
    default:
        m_layout->addWidget(m_iconLabel, 0, Qt::AlignCenter);
        m_layout->addWidget(m_captionLabel, 0, Qt::AlignCenter);
        break;
    }
    // Stays hidden until updateState has a picture to show.
    m_iconLabel->hide();
    if (caption.isEmpty())
        m_captionLabel->hide();
    if (captionMode == 4)
        connect(this, &QSkinnedWidget::evtResize, this, &QSkinnedButton::onResize);
    setStateSkin(normalSkin, StateNormal);
}

QSkinnedButton::~QSkinnedButton() = default;

bool QSkinnedButton::isChecked() const
{
    return state() == StateChecked;
}

// Unchecking sets the normal state whatever the state was before, disabled included.
void QSkinnedButton::setChecked(bool checked)
{
    setState(checked ? StateChecked : StateNormal);
    if (auto *bookmarks = qobject_cast<QLabelBookmarks *>(m_captionLabel)) {
        bookmarks->setCheckedColouring(checked);
        // setCheckedColouring only stores the flag, so the label has to be painted again here.
        bookmarks->repaint();
    }
}

bool QSkinnedButton::isEnabledState() const
{
    return state() != StateDisabled;
}

void QSkinnedButton::setEnabledState(bool enabled)
{
    // Enabling goes to the normal state, so a checked mark does not survive disabling and
    // enabling.
    setState(enabled ? StateNormal : StateDisabled);
    updateState();
}

QString QSkinnedButton::text() const
{
    return m_captionLabel->text();
}

void QSkinnedButton::setText(const QString &text)
{
    m_captionLabel->setText(text);
    m_captionLabel->setVisible(!text.isEmpty());
    // No layout follows the new text width in this mode.
    if (m_captionMode == 4)
        placeCaption(false);
}

// Null and empty pictures both end as an empty slot, so later choices need only test isNull.
void QSkinnedButton::setPicture(QPixmap &slot, const QPixmap *picture)
{
    slot = (picture && !picture->isNull()) ? *picture : QPixmap();
}

// Replaces all three overrides at once; passing null removes one and lets the skin's icon show
// again.
void QSkinnedButton::setIcons(const QPixmap *normal, const QPixmap *mouseOver, const QPixmap *disabled)
{
    setPicture(m_overrideNormal, normal);
    setPicture(m_overrideOver, mouseOver);
    setPicture(m_overrideDisabled, disabled);
    updateState();
}

void QSkinnedButton::setItemAlignment(Qt::Alignment alignment)
{
    m_layout->setAlignment(m_iconLabel, alignment);
    // In mode 4 the caption is not an item of the layout.
    if (m_captionMode != 4)
        m_layout->setAlignment(m_captionLabel, alignment);
}

// The pointer is to a member of the button, whose content the next updateState replaces.
const QPixmap *QSkinnedButton::shownIcon() const
{
    return m_shown.isNull() ? nullptr : &m_shown;
}

void QSkinnedButton::updateState()
{
    auto show = [this](const QPixmap &picture) {
        m_shown = picture;
        if (picture.isNull()) {
            m_iconLabel->hide();
        } else {
            m_iconLabel->setPixmap(picture);
            m_iconLabel->show();
        }
    };
    // Tests the widget's own enabled flag, not StateDisabled. Cursor, caption style and caption
    // place keep their last values on this path.
    if (!isEnabled()) {
        show(!m_overrideDisabled.isNull() ? m_overrideDisabled : m_iconDisabled);
        return;
    }
    // Each picture falls back separately: with only a normal override set, hovering shows the
    // skin's icon_mouseover if it has one, and the normal override otherwise.
    const QPixmap &normal = !m_overrideNormal.isNull() ? m_overrideNormal : m_iconNormal;
    const QPixmap &over = !m_overrideOver.isNull() ? m_overrideOver : m_iconOver;
    if (m_mouseOver) {
        setCursor(m_overCursor);
        // The nonzero style outranks both others, with or without the pointer. setNonZero only
        // stores its flag, so the change shows at the next updateState.
        m_captionLabel->setFont(m_nonZero ? m_nonZeroFont : m_overFont);
        m_captionLabel->setPalette(m_nonZero ? m_nonZeroPalette : m_overPalette);
        show(!over.isNull() ? over : normal);
    } else {
        setCursor(m_normalCursor);
        m_captionLabel->setFont(m_nonZero ? m_nonZeroFont : m_normalFont);
        m_captionLabel->setPalette(m_nonZero ? m_nonZeroPalette : m_normalPalette);
        show(normal);
    }
    if (m_captionMode == 4)
        placeCaption(m_mouseOver);
}

// Centres the caption horizontally and then shifts it; the vertical offset counts from the
// button's top. A button 100 wide, a caption 40 wide and offset (2, 5) give x = 30 + 2 = 32 and y
// = 5.
void QSkinnedButton::placeCaption(bool over)
{
    m_captionLabel->raise();
    m_captionLabel->resize(m_captionLabel->sizeHint());
    // "textover_adjust" while the pointer is over the button; the other pair otherwise,
    // and always after a new text or a resize.
    const QPoint offset = over ? m_offsetOver : m_offsetAway;
    const int x = (width() - m_captionLabel->minimumSizeHint().width()) / 2 + offset.x();
    m_captionLabel->move(x, offset.y());
}

// Text styles are changed in place, so one the new element does not define keeps its previous
// value. Icons, cursors and offsets are instead reset to empty, arrow and (0, 0).
void QSkinnedButton::applyParameters(TWidgetSkin *element)
{
    QSkinnedPanel::applyParameters(element);
    if (!element)
        return;
    applyTextStyleFields(element->parameter(QStringLiteral("text_mouseover")), &m_overFont, &m_overPalette);
    applyTextStyleFields(element->parameter(QStringLiteral("text_normal")), &m_normalFont, &m_normalPalette);
    applyTextStyleFields(element->parameter(QStringLiteral("text_nonzero")), &m_nonZeroFont,
                         &m_nonZeroPalette);

    // The parameter must be a single field naming one of the element's images; setPicture then
    // copies the picture, so the pointer is not kept.
    auto icon = [element](const char *name) -> const QPixmap * {
        const QStringList f = element->parameter(QLatin1String(name));
        return f.size() == 1 ? element->image(f[0]) : nullptr;
    };
    setPicture(m_iconNormal, icon("icon"));
    setPicture(m_iconOver, icon("icon_mouseover"));
    setPicture(m_iconDisabled, icon("icon_disabled"));

    auto cursor = [element](const char *name) {
        const QStringList f = element->parameter(QLatin1String(name));
        return f.size() == 1 && f[0] == QLatin1String("hand") ? Qt::PointingHandCursor : Qt::ArrowCursor;
    };
    m_normalCursor = cursor("cursor_normal");
    m_overCursor = cursor("cursor_mouseover");

    auto offset = [element](const char *name) {
        const QStringList f = element->parameter(QLatin1String(name));
        return f.size() == 2 ? QPoint(f[0].toInt(), f[1].toInt()) : QPoint(0, 0);
    };
    m_offsetOver = offset("textover_adjust");
    m_offsetAway = offset("textover_adjust_mouseover");
    updateState();
}

// Drops the override pictures too, so an owner that wants them back calls setIcons again. The icon
// on display changes only at the next updateState.
void QSkinnedButton::clearZoneCache()
{
    QSkinnedPanel::clearZoneCache();
    for (QPixmap *p : {&m_overrideNormal, &m_overrideOver, &m_overrideDisabled, &m_iconNormal, &m_iconOver,
                       &m_iconDisabled})
        *p = QPixmap();
}

void QSkinnedButton::on_click_label(bool, QObject *)
{
    emit click_label(isChecked(), this);
}

void QSkinnedButton::onResize(QSize, QSize)
{
    if (m_captionMode == 4)
        placeCaption(false);
}

void QSkinnedButton::enterEvent(QEvent *event)
{
    QSkinnedPanel::enterEvent(event);
    m_mouseOver = true;
    // The flag must be set before this call, which reads it; the signal follows, so receivers find
    // the new look in place.
    updateState();
    emit evtEnter();
}

void QSkinnedButton::leaveEvent(QEvent *event)
{
    QSkinnedPanel::leaveEvent(event);
    m_mouseOver = false;
    updateState();
    emit evtLeave();
}

void QSkinnedButton::mousePressEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Set in the checked and disabled states as well: a checked button still clicks on release
    // without changing its look, and a disabled one has the flag cleared there without a click.
    m_pressed = true;
    switch (state()) {
    case StateNormal:
    case StatePressed:
        setState(StatePressed);
        break;
    case StateDisabled:
        updateState();
        break;
    default:
        break;
    }
}

void QSkinnedButton::mouseReleaseEvent(QMouseEvent *)
{
    if (state() == StateDisabled) {
        m_pressed = false;
        updateState();
        return;
    }
    const bool wasPressed = m_pressed;
    // Cleared before the signal, because the button may be gone after it.
    m_pressed = false;
    if (wasPressed) {
        // A receiver may delete the button (a toolbar being rebuilt).
        QPointer<QSkinnedButton> self(this);
        emit click(isChecked(), this);
        if (!self)
            return;
    }
    // Tested after the signal, so a receiver that calls setChecked(true) keeps the button checked;
    // otherwise a pressed button returns to normal here.
    if (state() != StateChecked)
        setState(StateNormal);
}

void QSkinnedButton::changeEvent(QEvent *event)
{
    QSkinnedPanel::changeEvent(event);
    // Refreshes the icon when the widget is enabled or disabled, also through its parent.
    if (event->type() == QEvent::EnabledChange)
        updateState();
}

// ---------------------------------------------------------------- QSkinnedTextEdit

QSkinnedTextEdit::QSkinnedTextEdit(QObject *skinOwner, QWidget *parent, Qt::WindowFlags flags)
    : QSkinnedPanel(skinOwner, parent, flags)
{
    m_edit = new QLineEdit(this);
    // Without border and background, the panel's skin shows through the edit.
    m_edit->setStyleSheet(QStringLiteral("border: none;padding: 0;background-color: transparent;"));
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(m_edit);
}

void QSkinnedTextEdit::setText(const QString &text)
{
    m_edit->setText(text);
    // Shows a long text from its beginning, as setText leaves the cursor at the end.
    m_edit->setCursorPosition(0);
}

QString QSkinnedTextEdit::text() const
{
    return m_edit->text();
}

void QSkinnedTextEdit::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}

void QSkinnedTextEdit::applyParameters(TWidgetSkin *element)
{
    QSkinnedPanel::applyParameters(element);
    if (!element)
        return;
    const QStringList f = element->parameter(QStringLiteral("text_normal"));
    // Only the colour is used, though three fields are required. It is appended to the existing
    // style, where the last colour given wins.
    if (f.size() >= 3)
        m_edit->setStyleSheet(QStringLiteral("%1 color:%2;").arg(m_edit->styleSheet(), f[0]));
}
