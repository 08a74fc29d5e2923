/*
 * Fixes where a run keeps its files and supplies the measurements and text forms the benchmarks
 * print. The path helpers only build names, while usePrivateState creates folders and changes the
 * process environment.
 */
#include "bench/benchutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>

#include <cstdlib>
#include <sys/resource.h>

namespace bench {

QString settingsFileIn(const QString &indexDir)
{
    return QDir(indexDir).filePath(QStringLiteral("bench.dat"));
}

QString luceneDirIn(const QString &indexDir)
{
    // The index folder sits beside its settings file under the same name.
    return QDir(indexDir).filePath(QStringLiteral("bench.index"));
}

bool usePrivateState(const QString &indexDir)
{
    const QString state = QDir(indexDir).filePath(QStringLiteral("state"));
    // Qt's standard paths on Linux follow these variables, so changing them redirects its data,
    // configuration and cache locations.
    const struct
    {
        const char *var;
        const char *sub;
    } dirs[] = {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}};
    for (const auto &d : dirs) {
        const QString path = QDir(state).filePath(QLatin1String(d.sub));
        // mkpath also succeeds for a folder that exists. On failure, variables already set stay
        // changed, so the caller should give up.
        if (!QDir().mkpath(path))
            return false;
        ::setenv(d.var, QFile::encodeName(path).constData(), 1);
    }
    return true;
}

qint64 folderBytes(const QString &path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

qint64 peakResidentKiB()
{
    struct rusage usage = {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    // Linux reports ru_maxrss in KiB, so no conversion is needed.
    return qint64(usage.ru_maxrss);
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', 2) + QStringLiteral(" MB");
}

QString resultLine(const QList<QPair<QString, QString>> &fields)
{
    // Keys go in unencoded and must hold no blank or equals sign. The pair query and "a b=c" gives
    // RESULT query=a%20b%3Dc.
    QString line = QStringLiteral("RESULT");
    for (const auto &f : fields)
        line += QLatin1Char(' ') + f.first + QLatin1Char('=') +
                QString::fromLatin1(QUrl::toPercentEncoding(f.second));
    return line;
}

} // namespace bench
