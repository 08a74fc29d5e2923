#pragma once
// The file-type dialog of the index wizard: a built-in filter, a filter saved earlier
// under a name, all available files, or masks ticked in a list. It reports the chosen
// filter and the user's named filters to the wizard by signal and writes no file.

#include "core/filefiltermask.h"
#include "core/settingsfiles.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidgetItem;

namespace Ui {
class KXFileTypesWizardClass;
}

class KXFileTypesWizard : public QDialog
{
    Q_OBJECT
public:
    // settingsPath: the index's settings file, or empty for a new index.
    KXFileTypesWizard(QWidget *parent, const QString &settingsPath);
    ~KXFileTypesWizard() override;

    // Emits result_mask for the current filter and data_for_save with its identifier and
    // the user's filters, so the wizard knows them without the dialog being opened.
    void reportCurrent();

    // For tests and the wizard's label: the state the dialog shows.
    const QList<FileFilterMask> &filters() const { return m_filters; }
    int builtInCount() const { return m_builtIn; }
    QString currentFilterId() const { return m_currentId; }
    // The masks whose box is ticked, in list order.
    QStringList checkedMasks() const;

signals:
    void result_mask(FileFilterMask mask);
    void data_for_save(QString id, QList<FileFilterMask> filters);

public slots:
    void selectAll_clicked(bool);
    void deselectAll_clicked(bool);
    void save_clicked(bool);
    void maskChanged(const QString &name);
    void item_clicked(QTreeWidgetItem *item, int column);
    void cancel_clicked(bool);
    void ok_clicked(bool);
    void chkAllFiles_onStateChanged(int state);

private:
    void setAllChecked(bool on);
    // The masks of the choice, or false after telling the user the list is empty.
    bool collectMasks(QStringList &masks);
    // Entry n of the combo stands for the n-th listed filter of kind other than 0.
    int filterOfEntry(int entry) const;
    int entryOfFilter(int filter) const;

    Ui::KXFileTypesWizardClass *ui;
    QList<QTreeWidgetItem *> m_items;
    QList<FileFilterMask> m_filters;
    int m_builtIn = 0;
    SettingsPtr m_settings;
    QString m_currentId;
};
