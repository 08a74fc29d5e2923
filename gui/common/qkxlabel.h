#pragma once
// A label that can report double clicks: only in mode 1, which nothing sets yet.

#include <QLabel>

class QKXLabel : public QLabel
{
    Q_OBJECT
public:
    explicit QKXLabel(QWidget *parent = nullptr) : QLabel(parent) {}

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }

signals:
    void doubleClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (m_mode == 1)
            emit doubleClick();
        QLabel::mouseDoubleClickEvent(event);
    }

private:
    int m_mode = 2;
};
