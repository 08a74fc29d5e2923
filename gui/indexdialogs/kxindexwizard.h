#pragma once
// The index wizard: four pages that choose an index's settings file, the locations it
// covers (a check tree with mail stores, the network and share aliases) and its file
// types. "Run index" creates the index in the pool (or moves an edited one) and writes
// the locations, the index's own share aliases and the filters into its settings file;
// nothing is written before that. The caller tells the agent (gui/indexdialogs/indexwizardrun.h).

#include "core/commontypes.h"
#include "core/filefiltermask.h"
#include "core/vfsloc.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QString>

class KXFileTypesWizard;
class VFSBrowseModel;

namespace Ui {
class KXIndexWizardClass;
}

class KXIndexWizard : public QDialog
{
    Q_OBJECT
public:
    // A null id creates a new index; any other edits that index. locations receives the
    // chosen locations on Finish (not owned; may be null).
    KXIndexWizard(const cmnt::IndexId &id, vfs::VFSLocQList *locations, QWidget *parent = nullptr);
    ~KXIndexWizard() override;

    // After exec() returned 1: the created or edited index.
    cmnt::IndexId indexId() const { return m_indexId; }
    bool isCreating() const { return m_creating; }

    // "index.dat" in the folder, else the first free "index1.dat", "index2.dat", ...
    static QString proposeSettingsPath(const QString &dataDir);
    // A name from the save dialog: ".dat" added when it has no dot at all, "dat" when its
    // first dot is its last character; anything else as it is.
    static QString completeFileName(const QString &chosen);

    // For tests and screenshots.
    VFSBrowseModel *locationModel() const { return m_model; }
    KXFileTypesWizard *fileTypesDialog() const { return m_types; }
    QString savedFilterName() const { return m_savedFilterName; }
    const QList<FileFilterMask> &savedFilterList() const { return m_savedFilterList; }

signals:
    // For the home panel's slot of the same name; nothing emits it.
    void setindexpath_signal(QString path);

public slots:
    void filemask(FileFilterMask mask);
    void data_for_save_slot(QString id, QList<FileFilterMask> filters);
    void on_btnFinish_clicked();
    void on_btnNext_clicked();
    void on_btnBack_clicked();
    void on_btnCancel_clicked();
    void on_stackWidget_currentChanged(int page);
    void on_btnAddNetLocation_clicked();
    void on_btnDelNetLocation_clicked();
    void on_treeView_currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void onActivateTree(const QModelIndex &index);
    void showTypesWizard(bool);
    void showBrowseWindow(bool);
    void lePathChanged(const QString &text);

private:
    void buildLocationTree(QObject *folderStates, const vfs::VFSLocQList &checked,
                           const vfs::VFSLocQList &ownAliases);
    void updateDeleteButton(const QModelIndex &viewIndex);
    QModelIndex sourceIndex(const QModelIndex &viewIndex) const;
    bool hasCheckedLocations() const;

    Ui::KXIndexWizardClass *ui;
    bool m_creating;
    cmnt::IndexId m_indexId;
    vfs::VFSLocQList *m_locations;
    VFSBrowseModel *m_model = nullptr;
    QString m_savedFilterName;
    QList<FileFilterMask> m_savedFilterList;
    KXFileTypesWizard *m_types = nullptr;
};
