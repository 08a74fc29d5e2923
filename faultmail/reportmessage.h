#pragma once
// The one message that carries a crash report to the report server, in Qt's data-stream
// encoding (big-endian): qint64 total size (its own 8 bytes included), qint8 0, qint32 N,
// N x (QString bare file name, QByteArray contents), QString e-mail, QString comments.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fm {

// Far above any crash file; keeps the message clear of QByteArray's limit.
constexpr qint64 kMaxMessageSize = qint64(1) << 30;

enum class BuildResult { Ok, FileNotFound, TooLarge };

// Builds the whole message in memory. On FileNotFound, *failedPath is the path that could
// not be opened; nothing of the message is usable then.
BuildResult buildReportMessage(const QStringList &files, const QString &email, const QString &comments,
                               QByteArray *message, QString *failedPath, qint64 maxSize = kMaxMessageSize);

} // namespace fm
