#pragma once
// Skinned controls: the button whose look follows its state and the pointer, the
// clickable caption labels, and the text style of skin parameters.

#include "skin/skinnedwidget.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPoint>
#include <QPointer>

class QBoxLayout;

// Applies a text style value ("colour,alpha,point size[,flags]") to a font and a palette;
// false (both unchanged) with fewer than 3 fields. Flags B, I, U in either case apply
// only when the value has exactly 4 fields.
bool applyTextStyleFields(const QStringList &fields, QFont *font, QPalette *palette);
// Gives the widget the text colour and font of the element's text-style parameter.
void applySkinTextStyle(TWidgetSkin *element, const QString &parameter, QWidget *widget);

class QLabelClickable : public QLabel
{
    Q_OBJECT

public:
    explicit QLabelClickable(const QString &text = QString(), QWidget *parent = nullptr,
                             Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void click(bool checked, QObject *sender);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// A caption painted embossed; its colouring follows its button's checked state.
class QLabelBookmarks : public QLabelClickable
{
    Q_OBJECT

public:
    explicit QLabelBookmarks(const QString &text = QString(), QWidget *parent = nullptr,
                             Qt::WindowFlags flags = Qt::WindowFlags());

    bool checkedColouring() const { return m_checked; }
    void setCheckedColouring(bool on) { m_checked = on; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_checked = false;
};

class QSkinnedButton : public QSkinnedPanel
{
    Q_OBJECT

public:
    // Caption modes: 0 icon then caption, 1 caption then icon, 2 icon above caption,
    // 3 caption above icon, 4 the caption floating over the icon.
    QSkinnedButton(const QString &name, const QString &caption, int captionMode, QObject *skinOwner,
                   QWidget *parent = nullptr, TWidgetSkin *normalSkin = nullptr,
                   Qt::WindowFlags flags = Qt::WindowFlags(), bool embossedCaption = false);
    ~QSkinnedButton() override;

    QString name() const { return m_name; }
    int captionMode() const { return m_captionMode; }
    QLabel *iconLabel() const { return m_iconLabel; }
    QLabelClickable *captionLabel() const { return m_captionLabel; }
    bool isMouseOver() const { return m_mouseOver; }
    bool isPressed() const { return m_pressed; }
    bool isNonZero() const { return m_nonZero; }
    void setNonZero(bool on) { m_nonZero = on; }

    virtual bool isChecked() const;
    virtual void setChecked(bool checked);
    virtual bool isEnabledState() const;
    virtual void setEnabledState(bool enabled);

    QString text() const;
    void setText(const QString &text);
    // Override pictures; an empty picture counts as none.
    void setIcons(const QPixmap *normal, const QPixmap *mouseOver, const QPixmap *disabled);
    void setItemAlignment(Qt::Alignment alignment);
    // Applies icon, cursor, caption style and caption place for the current situation.
    void updateState();

    // What the button currently shows and uses (for the owner and tests).
    const QPixmap *shownIcon() const;
    QFont normalFont() const { return m_normalFont; }
    QPalette normalPalette() const { return m_normalPalette; }
    QPoint captionOffsetOver() const { return m_offsetOver; }
    QPoint captionOffsetAway() const { return m_offsetAway; }
    Qt::CursorShape normalCursor() const { return m_normalCursor; }
    Qt::CursorShape mouseOverCursor() const { return m_overCursor; }

public slots:
    void applyParameters(TWidgetSkin *element) override;
    void clearZoneCache() override;
    void on_click_label(bool checked, QObject *sender);
    void onResize(QSize oldSize, QSize newSize);

signals:
    void click(bool checked, QObject *sender);
    void evtEnter();
    void evtLeave();
    void click_label(bool checked, QObject *sender);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeCaption(bool over);
    static void setPicture(QPixmap &slot, const QPixmap *picture);

    QString m_name;
    int m_captionMode;
    QBoxLayout *m_layout = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabelClickable *m_captionLabel = nullptr;
    bool m_mouseOver = false;
    bool m_pressed = false;
    bool m_nonZero = false;
    QFont m_normalFont, m_overFont, m_nonZeroFont;
    QPalette m_normalPalette, m_overPalette, m_nonZeroPalette;
    // Pictures are kept as shared copies: none of them can outlive its skin.
    QPixmap m_overrideNormal, m_overrideOver, m_overrideDisabled;
    QPixmap m_iconNormal, m_iconOver, m_iconDisabled;
    QPixmap m_shown;
    Qt::CursorShape m_normalCursor = Qt::ArrowCursor;
    Qt::CursorShape m_overCursor = Qt::ArrowCursor;
    QPoint m_offsetOver{-1, -1};
    QPoint m_offsetAway{-1, -1};
};

// A skinned panel around a frameless single-line edit.
class QLineEdit;
class QSkinnedTextEdit : public QSkinnedPanel
{
    Q_OBJECT

public:
    explicit QSkinnedTextEdit(QObject *skinOwner, QWidget *parent = nullptr,
                              Qt::WindowFlags flags = Qt::WindowFlags());

    QLineEdit *edit() const { return m_edit; }
    void setText(const QString &text);
    QString text() const;

public slots:
    virtual void setReadOnly(bool readOnly);
    void applyParameters(TWidgetSkin *element) override;

private:
    QLineEdit *m_edit;
};
