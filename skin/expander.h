#pragma once
// A side panel that folds to a narrow strip with its title written upwards, and the small
// widgets it is made of.

#include <QCommonStyle>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

class QHBoxLayout;
class QVBoxLayout;

// A push button exactly the size of its icon.
class MyPushButton : public QPushButton
{
    Q_OBJECT
public:
    MyPushButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// Paints a button as its bare icon: active while the mouse is over it.
class FramelessButtonStyle : public QCommonStyle
{
    Q_OBJECT
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    void paintIcon(QPainter *painter, const QWidget *widget) const;
};

// A label whose text reads from bottom to top.
class VerticalText : public QWidget
{
    Q_OBJECT
public:
    explicit VerticalText(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

class QExpander : public QWidget
{
    Q_OBJECT
public:
    explicit QExpander(const QString &title, QWidget *parent = nullptr);
    ~QExpander() override;

    void setWidget(QWidget *content);
    QWidget *widget() const { return m_content; }
    bool isExpanded() const;

public slots:
    void expand_clicked(bool);
    void expand_clicked();
    void collapse_clicked(bool);
    void collapse_clicked();

private:
    QIcon m_expandIcon;
    QIcon m_collapseIcon;
    MyPushButton *m_expandButton;
    MyPushButton *m_collapseButton;
    QLabel *m_title;
    VerticalText *m_verticalTitle;
    QWidget *m_content = nullptr;
    FramelessButtonStyle *m_buttonStyle;
    QVBoxLayout *m_main;
    QHBoxLayout *m_header;
    QHBoxLayout *m_side;
};
