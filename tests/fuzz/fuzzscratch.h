#pragma once
// The folder of one fuzz process for the files its target writes and reads back: made
// on first use under the temporary folder, removed when the process ends.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <unistd.h>

inline QString fuzzScratchFolder(const char *target)
{
    static const QString dir = [target] {
        const QString d = QDir::tempPath() + QStringLiteral("/fuzz-%1-%2").arg(QLatin1String(target)).arg(getpid());
        static QString removed = d;
        std::atexit([] { QDir(removed).removeRecursively(); });
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

// Writes a file whole; false when it cannot be written.
inline bool fuzzWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A name not used before in this process: QSettings keeps what it read of a path.
inline QString fuzzFreshPath(const char *target, const char *suffix)
{
    static quint64 serial = 0;
    return fuzzScratchFolder(target) + QStringLiteral("/f%1").arg(++serial) + QLatin1String(suffix);
}

// The data and settings folders the programs look in, made ours.
inline void fuzzUseOwnDataFolder(const char *target)
{
    const QString data = fuzzScratchFolder(target) + QStringLiteral("/data");
    QDir().mkpath(data);
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", data.toLocal8Bit());
}
