#pragma once
// Helpers of the crash-report sender tests: a capturing report server on 127.0.0.1 and
// bounded waits that keep the event loop turning.

#include "tests/common/testutil.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUuid>

#include <functional>

namespace fmtest {

// Turns the event loop until pred holds; gives up after a generous bound so a fault
// fails the test instead of hanging it.
using testutil::waitUntil;

// Listens on 127.0.0.1 at a free port and keeps what each connection sent until it closed.
// With abortAfter set, it drops a connection once it has received that many bytes; with
// stall, it stops reading after the first kilobyte and keeps the connection open.
class CaptureServer : public QObject
{
public:
    explicit CaptureServer(qint64 abortAfter = -1, bool stall = false) : m_abortAfter(abortAfter)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this, stall] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                const int index = m_data.size();
                m_data.append(QByteArray());
                m_closed.append(false);
                if (stall) {
                    s->setReadBufferSize(1024);
                    continue;
                }
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, index] {
                    if (m_closed[index])
                        return;
                    m_data[index] += s->readAll();
                    if (m_abortAfter >= 0 && m_data[index].size() >= m_abortAfter) {
                        m_closed[index] = true;
                        s->abort();
                    }
                });
                QObject::connect(s, &QTcpSocket::disconnected, this, [this, s, index] {
                    if (s->isOpen() && !m_closed[index])
                        m_data[index] += s->readAll();
                    m_closed[index] = true;
                    s->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_data.size(); }
    bool allClosed() const { return !m_closed.contains(false); }
    QByteArray data(int i = 0) const { return m_data.value(i); }

private:
    QTcpServer m_server;
    qint64 m_abortAfter;
    QList<QByteArray> m_data;
    QList<bool> m_closed;
};

// A port on 127.0.0.1 that nothing listens on.
inline quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// A fresh crash-file name as the crash handler makes it.
inline QString crashName(const QString &guid, const char *ext)
{
    return guid + QLatin1String(ext);
}
inline QString newGuid()
{
    return QUuid::createUuid().toString().toUpper();
}

// The report message read back with Qt's data stream.
struct Report
{
    qint64 total = -1;
    qint8 format = -1;
    qint32 count = -1;
    QStringList names;
    QList<QByteArray> contents;
    QString email;
    QString comments;
    bool emailNull = true;
    bool commentsNull = true;
    bool complete = false; // parsed without running short and nothing left over
};

inline Report parseReport(const QByteArray &bytes)
{
    Report r;
    QDataStream in(bytes);
    in >> r.total >> r.format >> r.count;
    for (qint32 i = 0; i < r.count && in.status() == QDataStream::Ok && i < 1000; ++i) {
        QString name;
        QByteArray data;
        in >> name >> data;
        r.names << name;
        r.contents << data;
    }
    in >> r.email >> r.comments;
    r.emailNull = r.email.isNull();
    r.commentsNull = r.comments.isNull();
    r.complete = in.status() == QDataStream::Ok && in.atEnd();
    return r;
}

} // namespace fmtest
