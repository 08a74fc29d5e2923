#pragma once
// The update dialog: fetches the signed description of the newest release, compares its
// version with ours, downloads the installer, checks it against the signed size and
// SHA-256 and, on Install, hands it to the start-up code, which runs it after the event
// loop. The description is "update.ini" with its detached Ed25519 signature beside it
// (the same address with ".sig" appended, base64).

#include "gui/update/updatecheck.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QFrame;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

class QKXOnlineUpdate : public QDialog
{
    Q_OBJECT
public:
    QKXOnlineUpdate(bool silent, bool *checkStarted, QWidget *parent = nullptr);
    ~QKXOnlineUpdate() override;

    int state() const { return m_state; }
    QString errorText() const;
    QPushButton *installButton() const { return m_btnInstall; }
    QPushButton *startUpdateButton() const { return m_btnStartUpdate; }

    // The folder "update" of the data folder.
    static QString updateFolder();

public slots:
    bool taskCheckForUpdate();
    void btnLater_clicked(bool checked = false);
    void btnStartUpdate_clicked(bool checked = false);
    void btnCancel_clicked(bool checked = false);
    void btnInstall_clicked(bool checked = false);
    void timerTimeout_timeout();

private:
    enum Request { None, Description, Signature, Installer };
    void setState(int state);
    void showError(const QString &text);
    void get(const QUrl &url, Request kind);
    // Received bytes go to the file or, up to a cap, to the description or signature.
    void keep(Request kind, const QByteArray &bytes);
    void requestFinished();
    void descriptionEnded();
    void installerEnded();
    void http_data(qint64 done, qint64 total);
    // The verified description's fields; false when it is not signed by our key.
    bool readDescription();

    QTimer m_timer;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    Request m_request = None;
    QFile m_file;
    QByteArray m_description;
    QByteArray m_signature;
    bool m_silent = false;
    bool m_alive = false;
    int m_state = 0;
    int m_timeoutInfo = 30000;
    int m_timeoutUpdate = 600000;
    int m_instBase = 0;
    int m_availBase = 0;

    UpdateVersion m_offered;
    qint64 m_offeredSize = -1;
    // Installer bytes written so far; set once more than the signed size arrived.
    qint64 m_received = 0;
    bool m_tooLarge = false;
    QByteArray m_offeredSha256;
    QUrl m_installerUrl;

    QLabel *m_logo = nullptr;
    QFrame *m_checkPanel = nullptr;
    QFrame *m_downloadPanel = nullptr;
    QFrame *m_errorPanel = nullptr;
    QLabel *m_lblInstVer = nullptr;
    QLabel *m_lblAvalVer = nullptr;
    QLabel *m_lblStatus = nullptr;
    QPushButton *m_btnCheck = nullptr;
    QProgressBar *m_pbCheck = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_labelError = nullptr;
    QLabel *m_labelManual = nullptr;
    QPushButton *m_btnLater = nullptr;
    QPushButton *m_btnStartUpdate = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QPushButton *m_btnInstall = nullptr;
};
