#pragma once
// The crash-report dialog: lists the crash files named on the command line, then sends them
// with the user's comments and e-mail address, or saves them into a folder.

#include "faultmail/senderthread.h"

#include <QDialog>
#include <QSettings>
#include <QStringList>

#include <memory>

namespace Ui {
class faultmailClass;
}

class faultmail : public QDialog
{
    Q_OBJECT
public:
    // reportNames: bare crash-file names, looked up in the crash folder of the settings file.
    faultmail(const QStringList &reportNames, const QString &settingsPath, QWidget *parent = nullptr);
    ~faultmail() override;

    // The full paths of the listed report files.
    QStringList reportFiles() const { return m_reportFiles; }
    // From Send until the result of the transfer has been shown.
    bool isSending() const { return m_sending; }
    SenderThread &sender() { return m_sender; }

    // Reached from the sender thread through queued connections.
    void on_transfer();
    void on_finished();

public slots:
    void done(int r) override;
    void updateClientProgress(qint64 numBytes);
    void on_btnExit_clicked();
    void on_btnSave_clicked();
    void on_btnSend_clicked();

protected:
    // The folder to save into; empty when the user cancels.
    virtual QString chooseSaveFolder();

private:
    void setSending(bool sending);

    std::unique_ptr<Ui::faultmailClass> ui;
    QSettings m_settings;
    QStringList m_reportFiles;
    SenderThread m_sender;
    bool m_sending = false;
};
