#pragma once
// The worker that connects to the report server and sends the crash report as one message.

#include <QString>
#include <QStringList>
#include <QThread>

class QTcpSocket;

class SenderThread : public QThread
{
    Q_OBJECT
public:
    // The connection settings are read from settingsPath at every start.
    explicit SenderThread(const QString &settingsPath, QObject *parent = nullptr);
    ~SenderThread() override;

    // Inputs: set before start.
    QStringList &fileList() { return m_files; }
    void setComments(const QString &comments) { m_comments = comments; }
    void setEmail(const QString &email) { m_email = email; }
    // The waits for the connection, for written data and for the close; 30 s by default.
    void setWaitMs(int ms) { m_waitMs = ms; }

    // Outputs: read after finished().
    QString resultText() const { return m_result; }
    bool isSuccess() const { return m_success; }
    qint64 totalSize() const { return m_totalSize; }

signals:
    void dataTransferProgress(qint64 numBytes);
    void transferS();

protected:
    void run() override;

private:
    bool transfer(QTcpSocket &socket);
    bool writeAll(QTcpSocket &socket, const char *data, qint64 size);

    QString m_settingsPath;
    qint64 m_totalSize = 0;
    QStringList m_files;
    QString m_comments = QLatin1String("");
    QString m_email = QLatin1String("");
    QString m_result = QLatin1String("");
    bool m_success = false;
    int m_waitMs = 30000;
};
