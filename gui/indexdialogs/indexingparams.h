#pragma once
// The heavy-file settings of one index: the files whose indexing took too long (each to
// be indexed again or skipped), the time limit in minutes, what becomes of new heavy
// files and whether the user is warned about them. On OK a running agent is told what
// changed; without the agent, or when it cannot be reached, the whole list goes into the
// index's settings file, where the agent reads it at its next start.

#include "core/commontypes.h"
#include "core/heavyfiles.h"

#include <QDialog>
#include <QIntValidator>
#include <QString>

#include <memory>

class QListWidgetItem;

namespace Ui {
class IndexingParams;
}

// The shared window title of every parameters dialog: the main window's menu text with
// its accelerator marks ("&") removed.
void setIndexingParamsTitle(const QString &menuText);
QString indexingParamsTitle();

// Clicking a watched label toggles the check box that is this filter's parent.
class MouseFilterClick : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class IndexingParams : public QDialog
{
    Q_OBJECT
public:
    IndexingParams(const QString &settingsPath, const cmnt::IndexId &id, QWidget *parent = nullptr,
                   Qt::WindowFlags flags = Qt::WindowFlags());
    ~IndexingParams() override;

    Ui::IndexingParams &form() { return *ui; }
    const HeavyFiles &heavyFiles() const { return m_heavyFiles; }
    bool isCleared() const { return m_cleared; }

    // The heavy-files-changed payload: the byte form of the entries whose state differs
    // from the loaded one, with the three settings, then the marker 19 after Clear or -1.
    static QByteArray changePayload(const HeavyFiles &files, bool cleared);

public slots:
    void btnDeselectAll_onClicked();
    void btnSelectAll_onClicked();
    void btnClear_onClicked();
    void btnOk_onClicked();
    void btnCancel_onClicked();
    void leIndexingTimeLimit_onEditingFinished();
    void btnSetDefault_onClicked();
    void lstHeavyFiles_onItemChanged(QListWidgetItem *row);
    void checkBox_onStateChanged(int state);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void restoreGeometry();
    void loadList();
    void setAllStates(int state);

    std::unique_ptr<Ui::IndexingParams> ui;
    QIntValidator m_validator;
    HeavyFiles m_heavyFiles;
    bool m_cleared = false;
    QString m_settingsPath;
    cmnt::IndexId m_id;
};
