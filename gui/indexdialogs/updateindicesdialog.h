#pragma once
// Which active working indexes the agent brings up to date now: all are ticked at
// first; "Update" hands the ticked ones' identifiers, in list order, to the caller.

#include "core/commontypes.h"

#include <QDialog>

#include <memory>

class QListWidget;

namespace Ui {
class IndicesForUpdateClass;
}

class UpdateIndicesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateIndicesDialog(QWidget *parent = nullptr);
    ~UpdateIndicesDialog() override;

    // Read after exec() gave 1; empty otherwise.
    const cmnt::IndexIdList &chosenIndices() const { return m_chosen; }
    QListWidget *list() const;

public slots:
    void updateButtonClicked(bool);
    void cancelButtonClicked(bool);

private:
    std::unique_ptr<Ui::IndicesForUpdateClass> ui;
    cmnt::IndexIdList m_chosen;
};
