#pragma once
// The data folder, the installation folder and the process-wide settings files.
//   data folder:  <XDG data home>/Trovarex
//   user.ini, DefFilters.ini: in the data folder
//   config/config.ini: in the program's own folder
// Every index has its own settings file ("*.dat") with its index directory beside it.

#include "core/cptr.h"
#include "platform/settingscheck.h"

#include <QRecursiveMutex>
#include <QSettings>
#include <QString>

// An INI settings object with the lock that its sharers take around group and array
// work: one object is shared by every thread that asks for it. The file is checked
// before Qt reads it, here and again before each sync (which rereads a changed file).
class SettingsFile : public QSettings
{
public:
    explicit SettingsFile(const QString &path)
        : QSettings(plat::checkedSettingsPath(path), QSettings::IniFormat)
    {
    }
    QRecursiveMutex &mutex() const { return mutex_; }
    void sync()
    {
        if (!plat::checkedSettingsPath(fileName()).isEmpty())
            QSettings::sync();
    }

private:
    mutable QRecursiveMutex mutex_;
};

// The holder of a settings object; copies share the object.
using SettingsPtr = trx::SharedHolder<SettingsFile>;

// The local application-data folder followed by "Trovarex"; the relative "Trovarex"
// when there is no such folder.
QString dataDirPath();
// "InstallDir" of HKLM "SOFTWARE\Trovarex" with a final "/"; the program's own folder
// when the value is missing.
QString installDirPath();

SettingsPtr userSettings();
SettingsPtr defFiltersSettings();
SettingsPtr configSettings();

// A new settings object on path; a file that did not exist gets
// "INDEX_VERSION/version" = 1 at once.
SettingsPtr indexSettingsFile(const QString &path);
// "x.dat" (any case) -> "x.index"; any other path gets ".index" appended.
QString indexDirFromDataFile(const QString &settingsPath);

// text + separator, unless text is empty or already ends with "/" or "\".
QString pathAppendSeparator(const QString &text, QChar separator = QLatin1Char('/'));

// The folder for a Windows shell folder number, with "/" separators and, on request,
// a final "/". False and an empty output when there is no such folder.
bool specialFolderPath(int csidl, QString &out, bool withSeparator);

QString localAppDataPath(bool withSeparator = true);
bool localAppDataPath(QString &out, bool withSeparator = true);
bool appDataPath(QString &out, bool withSeparator = true);
bool desktopPath(QString &out, bool withSeparator = true);
bool personalPath(QString &out, bool withSeparator = true);
// Linux has no Windows folder: always false.
bool windowsPath(QString &out, bool withSeparator = true);
