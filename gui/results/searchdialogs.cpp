/*
 * Builds three small dialogs in code and turns their buttons into results. Each constructor lays
 * out texts and buttons, sets the size and connects the buttons to slots that end the dialog. The
 * result travels back through QDialog, and the no-result dialog also keeps the state of its check
 * box. The folder question sends its own buttons through finish() and every other ending through
 * the overridden done().
 */
#include "gui/results/searchdialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The context is a parameter because the texts are looked up under names such as
// "QValidRangeDateSizeDlgClass", which differ from the C++ class names that tr() would use. A text
// without a translation comes back as it stands.
QString tr3(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

// A button row: the buttons centred between two stretches.
QHBoxLayout *centredRow(QPushButton *button)
{
    // The row has no parent yet: addLayout() in the caller takes ownership of it, while the button
    // already belongs to its dialog.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(button);
    row->addStretch(1);
    return row;
}

QPushButton *rowButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(80, 25);
    return b;
}

} // namespace

// ---- date and size range --------------------------------------------------------------

QValidRangeDateSizeDlg::QValidRangeDateSizeDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    const char *ctx = "QValidRangeDateSizeDlgClass";
    setObjectName(QLatin1String(ctx));
    setWindowTitle(tr3(ctx, "Проверка валидности диапазонов дат и размеров файлов"));

    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto *label1 = new QLabel(tr3(ctx, "Внимание!"), this);
    label1->setObjectName(QStringLiteral("label_1"));
    auto *label2 = new QLabel(
        tr3(ctx, "Вы установили неправильный диапазон даты или размер файлов в закладке \"Advanced Search\". "), this);
    label2->setObjectName(QStringLiteral("label_2"));
    auto *label3 = new QLabel(tr3(ctx, "Введите корректные данные и повторите запрос."), this);
    label3->setObjectName(QStringLiteral("label_3"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(label3, 2, 0);
    outer->addLayout(grid);
    m_btnOk = rowButton(tr3(ctx, "OK"), "btnOk", this);
    outer->addLayout(centredRow(m_btnOk));

    // Our fonts are wider than the form's: the texts wrap and the height follows them.
    label2->setWordWrap(true);
    // Measured once the texts are in the layout and wrapping is on. A needed height of 150 gives
    // 150; one of 100, or the -1 of a layout without height-for-width, gives 126.
    setFixedSize(526, qMax(126, outer->totalHeightForWidth(526)));
    connect(m_btnOk, &QPushButton::clicked, this, &QValidRangeDateSizeDlg::On_btnOk_Clicked);
    m_btnOk->setFocus(Qt::OtherFocusReason);
}

void QValidRangeDateSizeDlg::On_btnOk_Clicked(bool)
{
    accept();
}

// ---- no result ------------------------------------------------------------------------

QKXNoResultDialog::QKXNoResultDialog(QWidget *parent) : QDialog(parent)
{
    const char *ctx = "QKXNoResultDialogClass";
    setObjectName(QLatin1String(ctx));
    setWindowTitle(tr3(ctx, "No results"));
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    auto *inner = new QVBoxLayout(frame);
    auto *message1 =
        new QLabel(tr3(ctx, "No files matching your query have been found while searching. "), frame);
    message1->setObjectName(QStringLiteral("lblMessage1"));
    message1->setTextFormat(Qt::RichText);
    message1->setWordWrap(true);
    auto *message2 = new QLabel(
        tr3(ctx, "You may try to change the keywords or change/update the target destination for indexing."), frame);
    message2->setObjectName(QStringLiteral("lblMessage2"));
    message2->setWordWrap(true);
    inner->addWidget(message1);
    inner->addWidget(message2);
    outer->addWidget(frame);

    m_btnOK = rowButton(tr3(ctx, "OK"), "btnOK", this);
    outer->addLayout(centredRow(m_btnOK));
    m_chkShow = new QCheckBox(tr3(ctx, "Always show this warning"), this);
    m_chkShow->setObjectName(QStringLiteral("chkShow"));
    // Checked before the signal is connected below, so this call does not reach the slot and
    // m_showFlag keeps its initial 1 until the user changes the box.
    m_chkShow->setChecked(true);
    outer->addWidget(m_chkShow);

    resize(248, qMax(193, outer->totalHeightForWidth(248)));
    connect(m_chkShow, &QCheckBox::stateChanged, this, &QKXNoResultDialog::on_chkShow_stateChanged);
    connect(m_btnOK, &QPushButton::clicked, this, &QKXNoResultDialog::on_btnOK_clicked);
}

void QKXNoResultDialog::on_chkShow_stateChanged(int state)
{
    // Holds a Qt::CheckState, not a bool: unchecking stores 0 and checking again stores 2, so test
    // it against zero, not against 1.
    m_showFlag = state;
}

void QKXNoResultDialog::on_btnOK_clicked()
{
    // accept() comes first: it hides the dialog with result 1, and close() then finds it hidden
    // and does not reject it. The other order would first reject the still visible dialog and emit
    // rejected().
    accept();
    close();
}

// ---- folders not indexed --------------------------------------------------------------

QFoldersTreeWindow::QFoldersTreeWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    const char *ctx = "QFoldersTreeWindowClass";
    setObjectName(QLatin1String(ctx));
    setWindowTitle(tr3(ctx, "Search in not indexing folders"));
    resize(460, 253);
    // Equal minimum and maximum widths fix the width at 460, while the height can vary between 250
    // and 310.
    setMinimumSize(460, 250);
    setMaximumSize(460, 310);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(11, 11, 11, 11);
    auto *layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    auto *grid = new QGridLayout(layoutWidget);
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);

    auto label = [&](const char *name, const char *text, int row, bool wrap) {
        auto *l = new QLabel(tr3(ctx, text), layoutWidget);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(wrap);
        grid->addWidget(l, row, 0, 1, 3);
    };
    label("label_1", "Please note!", 0, false);
    label("label_2", "The information in the selected folder (folders) not indexing.", 1, true);
    label("label_3",
          "You can search in these folders without previous indexing by clicking on the button \"Direct Search\". "
          "To  search exclusively in indexed folders, use the button \"Ignore.\"",
          2, true);
    label("label_4", "Choose corresponding point of the menu:", 3, false);

    m_buttonDirectSearch = rowButton(tr3(ctx, "Direct search"), "buttonDirectSearch", layoutWidget);
    m_buttonCancel = rowButton(tr3(ctx, "Cancel"), "buttonCancel", layoutWidget);
    m_buttonIgnore = rowButton(tr3(ctx, "Ignore"), "buttonIgnore", layoutWidget);
    grid->addWidget(m_buttonDirectSearch, 4, 0);
    grid->addWidget(m_buttonCancel, 4, 1);
    grid->addWidget(m_buttonIgnore, 4, 2);
    outer->addWidget(layoutWidget);

    connect(m_buttonDirectSearch, &QPushButton::clicked, this, &QFoldersTreeWindow::On_Direct_Search);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QFoldersTreeWindow::On_Cancel);
    connect(m_buttonIgnore, &QPushButton::clicked, this, &QFoldersTreeWindow::On_Ignore);
    m_buttonIgnore->setFocus(Qt::OtherFocusReason);
}

// Ends the dialog with the result a slot chose. The qualified QDialog::done() is needed because
// the override below would replace the value with Cancel. It also hides the dialog, so the close()
// after it does not go through reject() and overwrite the result.
void QFoldersTreeWindow::finish(int result)
{
    QDialog::done(result);
    close();
}

// QDialog's reject() ends up here, so Escape and the title bar arrive as Rejected, which is 0 and
// thus equal to Ignore. Passed on unchanged, it would read as a choice to ignore the folders; the
// incoming value is therefore dropped and the result becomes 2.
void QFoldersTreeWindow::done(int)
{
    QDialog::done(Cancel);
    close();
}

void QFoldersTreeWindow::On_Direct_Search()
{
    finish(DirectSearch);
}

void QFoldersTreeWindow::On_Indexing()
{
    finish(Indexing);
}

void QFoldersTreeWindow::On_Cancel()
{
    finish(Cancel);
}

void QFoldersTreeWindow::On_Ignore()
{
    finish(Ignore);
}
