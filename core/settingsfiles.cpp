/*
 * Builds folder paths and hands out settings objects. The folder helpers ask the platform layer
 * for a path, unify its slashes and add a final separator on request; the data folder is built on
 * top of them. Each process-wide accessor has its own static holder, whose path is worked out only
 * when the first call creates the object, and later calls get a copy of that holder. Index
 * settings are instead created anew on each call.
 */
#include "core/settingsfiles.h"

#include "platform/paths.h"
#include "platform/registry.h"

#include <QFileInfo>
#include <QMutex>

namespace {

// One accessor's state: its own lock and holder, made on first use.
struct SharedSettings
{
    QMutex mutex;
    SettingsPtr holder;

    template <class PathFn> SettingsPtr get(PathFn path)
    {
        QMutexLocker lock(&mutex);
        // The lock covers the test and the creation together, so two threads arriving first cannot
        // make two objects for the same file.
        if (holder.isNull())
            holder = SettingsPtr(new SettingsFile(path()));
        return holder;
    }
};

QString dataFile(const char *name)
{
    return pathAppendSeparator(dataDirPath(), QLatin1Char('/')) + QLatin1String(name);
}

} // namespace

QString pathAppendSeparator(const QString &text, QChar separator)
{
    // Empty text stays empty: adding "/" would turn a missing folder into the root folder.
    if (text.isEmpty() || text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\')))
        return text;
    return text + separator;
}

bool specialFolderPath(int csidl, QString &out, bool withSeparator)
{
    // Cleared before the lookup, so that a failure does not leave the caller's old text in place.
    out.clear();
    QString path = plat::specialFolder(csidl);
    if (path.isEmpty())
        return false;
    if (withSeparator)
        path = pathAppendSeparator(path, QLatin1Char('/'));
    // Runs after the separator step, so a path that came with a final "\" has it turned into "/"
    // here: "a\b\" gives "a/b/", not "a/b//".
    out = path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return true;
}

QString localAppDataPath(bool withSeparator)
{
    QString out;
    localAppDataPath(out, withSeparator);
    return out;
}

bool localAppDataPath(QString &out, bool withSeparator)
{
    return specialFolderPath(plat::LocalAppData, out, withSeparator);
}

bool appDataPath(QString &out, bool withSeparator)
{
    return specialFolderPath(plat::AppData, out, withSeparator);
}

bool desktopPath(QString &out, bool withSeparator)
{
    return specialFolderPath(plat::Desktop, out, withSeparator);
}

bool personalPath(QString &out, bool withSeparator)
{
    return specialFolderPath(plat::Personal, out, withSeparator);
}

bool windowsPath(QString &out, bool withSeparator)
{
    return specialFolderPath(plat::Windows, out, withSeparator);
}

QString dataDirPath()
{
    // Filled once; the lock makes a first call from a worker thread harmless too.
    static QMutex mutex;
    static QString cached;
    QMutexLocker lock(&mutex);
    if (cached.isEmpty())
        cached = localAppDataPath(true) + QStringLiteral("Trovarex");
    return cached;
}

QString installDirPath()
{
    QString dir = plat::registry()
                      ->value(plat::Hive::LocalMachine, QStringLiteral("SOFTWARE\\Trovarex"),
                              QStringLiteral("InstallDir"))
                      .toString();
    // A value that is present but empty is treated like a missing one.
    if (dir.isEmpty())
        dir = plat::programDir();
    return pathAppendSeparator(dir, QLatin1Char('/'));
}

SettingsPtr userSettings()
{
    static SharedSettings shared;
    return shared.get([] { return dataFile("user.ini"); });
}

SettingsPtr defFiltersSettings()
{
    static SharedSettings shared;
    return shared.get([] { return dataFile("DefFilters.ini"); });
}

SettingsPtr configSettings()
{
    // Beside the program rather than in the working folder: this file names the update
    // source, so whoever controls the working folder must not be able to supply it.
    static SharedSettings shared;
    return shared.get(
        [] { return pathAppendSeparator(plat::programDir()) + QStringLiteral("config/config.ini"); });
}

SettingsPtr indexSettingsFile(const QString &path)
{
    // Must be taken before the version is written, because the sync below can create the file.
    const bool existed = QFileInfo::exists(path);
    SettingsPtr settings(new SettingsFile(path));
    if (!existed) {
        settings->setValue(QStringLiteral("INDEX_VERSION/version"), 1);
        settings->sync();
    }
    return settings;
}

QString indexDirFromDataFile(const QString &settingsPath)
{
    QString dir = settingsPath;
    // Four characters are the length of ".dat", and just one such suffix goes: "a.dat.dat" becomes
    // "a.dat.index".
    if (dir.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
        dir.chop(4);
    return dir + QStringLiteral(".index");
}
