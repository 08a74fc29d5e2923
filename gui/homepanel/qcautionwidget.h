#pragma once
// A container for one content widget that can slide a light-yellow warning strip in
// from its top edge, pushing the content down. A double click, the strip's close cross
// or stopBlinking() takes the strip away.

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QCrossWidget;
class QLabel;
class QTimer;

class QCautionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QCautionWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QCautionWidget() override;

    // The widget becomes the content, a child of this one.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // Slides the strip in; nothing while it is shown or sliding.
    void startBlinking();
    // Takes the strip away and gives the content the whole widget; nothing while hidden.
    void stopBlinking();
    void retranslate();

    bool isStripShown() const { return m_shown; }
    bool isSliding() const;
    int stripHeight() const { return m_stripHeight; }
    int offset() const { return m_offset; }
    QFrame *strip() const { return m_strip; }
    QLabel *label() const { return m_label; }
    QCrossWidget *cross() const { return m_cross; }
    QString text() const { return m_text; }

public slots:
    // One step of the slide.
    void inc();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
    QPointer<QWidget> m_content;
    QFrame *m_strip = nullptr;
    bool m_shown = false;
    int m_stripHeight = 30;
    int m_offset = 0;
    QCrossWidget *m_cross = nullptr;
};

// The strip's close cross: a small box with two diagonals, filled while hovered.
class QCrossWidget : public QWidget
{
public:
    explicit QCrossWidget(QCautionWidget *owner);
    bool isHovered() const { return m_hovered; }

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCautionWidget *m_owner;
    bool m_hovered = false;
};
