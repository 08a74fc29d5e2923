#include "gui/indexdialogs/kxyesnowindow.h"

#include "ui_kxyesnowindow.h"

#include "skin/skinpictures.h"

kxYesNoWindow::kxYesNoWindow(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::kxYesNoWindowClass>())
{
    initSkinPictures(); // the icon is one of the skin's compiled-in pictures
    ui->setupUi(this);
    setWindowTitle(title);
    ui->lbText->setText(text);
    // Plain text: the question may carry an index name.
    ui->lbText->setTextFormat(Qt::PlainText);
    ui->btNo->setDefault(true);
    ui->btNo->setFocus(Qt::OtherFocusReason);
}

kxYesNoWindow::~kxYesNoWindow() = default;

void kxYesNoWindow::on_btYes_clicked()
{
    accept();
}

void kxYesNoWindow::on_btNo_clicked()
{
    reject();
}
