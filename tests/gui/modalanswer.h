#pragma once
// Answers the modal boxes a tested action opens: every message box is recorded (title
// and text) and closed with its first button; a dialog of another kind is handed to the
// given handler, which must close it.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QDialog *)> other = {}) : m_other(std::move(other))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    // "title|text" of every message box seen, in order.
    QStringList boxes;
    // Dialogs other than message boxes that were handed to the handler.
    int others = 0;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_last = modal;
            boxes << box->windowTitle() + "|" + box->text();
            box->buttons().value(0)->click();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && m_other) {
            m_last = modal;
            ++others;
            m_other(dialog);
        }
    }

    std::function<void(QDialog *)> m_other;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};
