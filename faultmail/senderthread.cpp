#include "faultmail/senderthread.h"

#include "faultmail/reportmessage.h"
#include "platform/settingscheck.h"

#include <QSettings>
#include <QTcpSocket>

SenderThread::SenderThread(const QString &settingsPath, QObject *parent)
    : QThread(parent), m_settingsPath(settingsPath)
{
}

SenderThread::~SenderThread()
{
    wait();
}

void SenderThread::run()
{
    m_success = false;
    // The dialog's settings object lives in its own thread; read the file through our own.
    QSettings settings(plat::checkedSettingsPath(m_settingsPath, plat::IniCodec::Utf8), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QString host = settings.value(QStringLiteral("CONNECTION_SETTINGS/host_name")).toString();
    const int port = settings.value(QStringLiteral("CONNECTION_SETTINGS/port"), 0).toInt();

    // Created here so that it belongs to this thread, the only one that uses it.
    QTcpSocket socket;
    bool connected = false;
    if (!host.isEmpty() && port > 0 && port <= 65535) {
        socket.connectToHost(host, quint16(port), QIODevice::ReadWrite);
        connected = socket.waitForConnected(m_waitMs);
    }
    if (!connected) {
        m_result = tr("Could not connect to server. Please try again later.");
        socket.abort();
        return;
    }

    emit transferS();
    const bool written = transfer(socket);

    // Whatever the socket still holds goes out before the close; only a completed close
    // after a full write counts as sent.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState && !socket.waitForDisconnected(m_waitMs)) {
        socket.abort();
        if (written)
            m_result = tr("Data transfer process was interrupted!");
        return;
    }
    if (written) {
        m_result = tr("The data was successfully sent!");
        m_success = true;
    }
}

bool SenderThread::transfer(QTcpSocket &socket)
{
    m_totalSize = 0;
    m_success = false;

    QByteArray message;
    QString failedPath;
    switch (fm::buildReportMessage(m_files, m_email, m_comments, &message, &failedPath)) {
    case fm::BuildResult::FileNotFound:
        m_result = tr("File not found: %1").arg(failedPath);
        return false;
    case fm::BuildResult::TooLarge:
        m_result = tr("The report files are too large to send.");
        return false;
    case fm::BuildResult::Ok:
        break;
    }
    m_totalSize = message.size();
    const char *data = message.constData();

    emit dataTransferProgress(0);
    if (!writeAll(socket, data, 8))
        return false;
    // About a hundred chunks, so that the dialog's bar runs from start to end.
    const qint64 chunk = (m_totalSize - 8) / 100;
    qint64 sent = 8;
    while (chunk != 0 && m_totalSize > sent + chunk) {
        if (!writeAll(socket, data + sent, chunk))
            return false;
        emit dataTransferProgress(sent);
        sent += chunk;
    }
    if (m_totalSize > sent && !writeAll(socket, data + sent, m_totalSize - sent))
        return false;
    return true;
}

// Hands the bytes to the socket and waits until its buffer is empty: a single wait may
// return after part of the buffer has gone out.
bool SenderThread::writeAll(QTcpSocket &socket, const char *data, qint64 size)
{
    if (socket.write(data, size) != size) {
        m_result = tr("Data transfer process was interrupted!");
        return false;
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(m_waitMs)) {
            m_result = tr("Data transfer process was interrupted!");
            return false;
        }
    }
    return true;
}
