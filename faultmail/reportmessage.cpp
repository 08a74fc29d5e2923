/*
 * Packs the report files and the user's texts into one length-prefixed byte array. Each file is
 * opened, checked and read through a single descriptor, and its size is held against what is left
 * of the limit. The caller's message stays empty unless everything fitted.
 */
#include "faultmail/reportmessage.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fm {

namespace {

// The server expects empty texts as count 0; a null QString would go out as 0xFFFFFFFF.
QString nonNull(const QString &s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

enum class ReadResult { Ok, NotFound, TooLarge };

// Reads a regular file without following a link (a FIFO or device swapped in never blocks us).
ReadResult readReportFile(const QString &path, qint64 maxSize, QByteArray *data)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ReadResult::NotFound;
    struct stat st
    {
    };
    // Checking the open descriptor instead of the path ensures that the file tested is the file
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::NotFound;
    }
    if (st.st_size > maxSize) {
        ::close(fd);
        return ReadResult::TooLarge;
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ReadResult::NotFound;
    }
    *data = file.readAll();
    // The file may have grown since fstat.
    if (data->size() > maxSize)
        return ReadResult::TooLarge;
    // A null array would be streamed as length 0xFFFFFFFF instead of 0.
    if (data->isNull())
        *data = QByteArray("");
    return ReadResult::Ok;
}

} // namespace

BuildResult buildReportMessage(const QStringList &files, const QString &email, const QString &comments,
                               QByteArray *message, QString *failedPath, qint64 maxSize)
{
    message->clear();
    QByteArray buffer;
    QDataStream out(&buffer, QIODevice::WriteOnly);
    // The leading 0 holds the place of the total size, known only at the end.
    out << qint64(0) << qint8(0) << qint32(files.size());
    for (const QString &path : files) {
        QByteArray contents;
        switch (readReportFile(path, maxSize - buffer.size(), &contents)) {
        case ReadResult::NotFound:
            *failedPath = path;
            return BuildResult::FileNotFound;
        case ReadResult::TooLarge:
            return BuildResult::TooLarge;
        case ReadResult::Ok:
            break;
        }
        out << nonNull(QFileInfo(path).fileName()) << contents;
        if (buffer.size() > maxSize)
            return BuildResult::TooLarge;
    }
    out << nonNull(email) << nonNull(comments);
    if (out.status() != QDataStream::Ok || buffer.size() > maxSize)
        return BuildResult::TooLarge;
    // The total counts its own 8 bytes. Without files and texts it is 8 + 1 + 4 + 4 + 4 = 21.
    qToBigEndian<qint64>(buffer.size(), buffer.data());
    *message = buffer;
    return BuildResult::Ok;
}

} // namespace fm
