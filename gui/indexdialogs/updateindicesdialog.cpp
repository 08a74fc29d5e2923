/*
 * Lists the working indexes with their boxes ticked and, on Update, collects the identifiers of
 * those still ticked for the caller to fetch through chosenIndices().
 */
#include "gui/indexdialogs/updateindicesdialog.h"

#include "ui_updateindicesdialog.h"

#include "gui/indexdialogs/kxselectindex.h"
#include "indexing/indexdata.h"

#include <QMessageBox>

UpdateIndicesDialog::UpdateIndicesDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::IndicesForUpdateClass>())
{
    ui->setupUi(this);
    connect(ui->btUpdate, &QPushButton::clicked, this, &UpdateIndicesDialog::updateButtonClicked);
    connect(ui->btCancel, &QPushButton::clicked, this, &UpdateIndicesDialog::cancelButtonClicked);
    for (const IndexDataStorage &entry : cmnt::workingIndexList()) {
        auto *item = new QListWidgetItemIndex(entry);
        // Overrides the state the row took from the entry's active flag.
        item->setCheckState(Qt::Checked);
        ui->lwActiveIndices->addItem(item);
    }
}

UpdateIndicesDialog::~UpdateIndicesDialog() = default;

QListWidget *UpdateIndicesDialog::list() const
{
    return ui->lwActiveIndices;
}

void UpdateIndicesDialog::updateButtonClicked(bool)
{
    // Each press collects afresh, so identifiers of an earlier run do not pile up.
    m_chosen.clear();
    for (int i = 0; i < ui->lwActiveIndices->count(); ++i) {
        auto *item = static_cast<QListWidgetItemIndex *>(ui->lwActiveIndices->item(i));
        // indexData() reads the settings file, so it is asked for ticked rows only.
        if (item->checkState() == Qt::Checked)
            m_chosen.append(item->indexData().id());
    }
    if (!m_chosen.isEmpty()) {
        accept();
        return;
    }
    // With nothing ticked the dialog stays open for another try.
    QMessageBox::warning(this, tr("Warning"), tr("Indices for update list must be not empty."),
                         QMessageBox::Ok);
}

void UpdateIndicesDialog::cancelButtonClicked(bool)
{
    m_chosen.clear();
    reject();
}
