#pragma once
// The folder of one fuzz process for the files its target writes and reads back: made
// on first use under the temporary folder, removed when the process ends.

#include <QDir>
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
