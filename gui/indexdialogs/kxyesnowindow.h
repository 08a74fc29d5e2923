#pragma once
// The small question dialog of the search program: an icon, the question and "Yes" and
// "No". "No" holds the focus, so Enter right after it opens answers no. exec() gives 1
// for "Yes", 0 for "No" or closing.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class kxYesNoWindowClass;
}

class kxYesNoWindow : public QDialog
{
    Q_OBJECT
public:
    kxYesNoWindow(const QString &title, const QString &text, QWidget *parent = nullptr);
    ~kxYesNoWindow() override;

    Ui::kxYesNoWindowClass &form() { return *ui; }

private slots:
    void on_btYes_clicked();
    void on_btNo_clicked();

private:
    std::unique_ptr<Ui::kxYesNoWindowClass> ui;
};
