#pragma once
// The folder tree over a location model: it follows the indexing state of folders, the
// drives that come and go, and shows only indexed folders when asked.

#include "core/vfsloc.h"

#include <QTreeView>

class FolderStateStorage;
class VFSBrowseFilter;
class VFSBrowseItem;
class VFSBrowseModel;

class QKXTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit QKXTreeView(QWidget *parent = nullptr);

    // Shows the model through its own filter; the view owns the filter, not the model.
    void setBrowseModel(VFSBrowseModel *model);
    VFSBrowseModel *browseModel() const { return m_model; }
    VFSBrowseFilter *filter() const { return m_filter; }
    // Connects the storage's folder states (when given) and the drive relay.
    void connectSignals(QObject *folderStateStorage);
    // Checks every top-level item whose indexing state is 1 or 2.
    void checkIndexedRoots();

signals:
    // A new model, and with it a new selection model, is in place.
    void browseModelChanged();

public slots:
    void getIndexingState(const vfs::VFSLoc &location, int state);
    void storageCleared();
    void addLocation(const vfs::VFSLoc &location);
    void deleteLocation(const vfs::VFSLoc &location);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void relayout();

    VFSBrowseModel *m_model = nullptr;
    VFSBrowseFilter *m_filter = nullptr;
};
