/*
 * Keeps values addressed by hive, key and name behind one replaceable, process-wide backend. Both
 * backends flatten key and name into one slash-separated path through registryIniKey. IniRegistry
 * opens the hive's file anew in each call and has it checked before QSettings reads it, while
 * MemoryRegistry puts a hive tag in front of the path and keeps both hives in one sorted map.
 * g_mutex guards just the backend pointer; MemoryRegistry has a mutex of its own for its map.
 */
#include "platform/registry.h"

#include "platform/settingscheck.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace plat {

namespace {

QMutex g_mutex;
std::shared_ptr<RegistryBackend> g_backend;

QString hiveTag(Hive hive)
{
    return hive == Hive::LocalMachine ? QStringLiteral("HKLM/") : QStringLiteral("HKCU/");
}

} // namespace

// Drops separators at both ends of the key, so "\SOFTWARE\Trovarex\" and "SOFTWARE/Trovarex" name
// the same place. With an empty name the result ends in a slash, which the childKeys and keyExists
// methods build on.
QString registryIniKey(const QString &key, const QString &name)
{
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (k.endsWith(QLatin1Char('/')))
        k.chop(1);
    while (k.startsWith(QLatin1Char('/')))
        k.remove(0, 1);
    return k.isEmpty() ? name : k + QLatin1Char('/') + name;
}

QString registryFile(Hive hive)
{
    if (hive == Hive::LocalMachine)
        return QStringLiteral("/etc/trovarex/registry.ini");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/trovarex/registry.ini");
}

IniRegistry::IniRegistry(const QString &localMachineFile, const QString &currentUserFile)
    : lm_(localMachineFile), cu_(currentUserFile)
{
}

QString IniRegistry::file(Hive hive) const
{
    const QString &given = hive == Hive::LocalMachine ? lm_ : cu_;
    return given.isEmpty() ? registryFile(hive) : given;
}

QVariant IniRegistry::value(Hive hive, const QString &key, const QString &name,
                            const QVariant &fallback) const
{
    const QString path = file(hive);
    if (!QFileInfo::exists(path))
        return fallback;
    QSettings ini(checkedSettingsPath(path), QSettings::IniFormat);
    return ini.value(registryIniKey(key, name), fallback);
}

bool IniRegistry::setValue(Hive hive, const QString &key, const QString &name, const QVariant &value)
{
    QSettings ini(checkedSettingsPath(file(hive)), QSettings::IniFormat);
    ini.setValue(registryIniKey(key, name), value);
    // Writes now, so that status() covers the write; otherwise it would happen after the result
    // was taken.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool IniRegistry::remove(Hive hive, const QString &key, const QString &name)
{
    QSettings ini(checkedSettingsPath(file(hive)), QSettings::IniFormat);
    ini.remove(registryIniKey(key, name));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QStringList RegistryBackend::childKeys(Hive, const QString &) const
{
    return {};
}

bool RegistryBackend::keyExists(Hive, const QString &) const
{
    return false;
}

QStringList IniRegistry::childKeys(Hive hive, const QString &key) const
{
    const QString path = file(hive);
    if (!QFileInfo::exists(path))
        return {};
    QSettings ini(checkedSettingsPath(path), QSettings::IniFormat);
    QString group = registryIniKey(key, QString());
    // Takes off the slash left by the empty name. The root key gives an empty string, where chop
    // does nothing and no group is entered.
    group.chop(1);
    if (!group.isEmpty())
        ini.beginGroup(group);
    QStringList keys = ini.childGroups();
    keys.sort();
    return keys;
}

bool IniRegistry::keyExists(Hive hive, const QString &key) const
{
    const QString path = file(hive);
    if (!QFileInfo::exists(path))
        return false;
    QSettings ini(checkedSettingsPath(path), QSettings::IniFormat);
    QString group = registryIniKey(key, QString());
    group.chop(1);
    // The root counts as present as soon as the file exists, even with no values in it.
    if (group.isEmpty())
        return true;
    ini.beginGroup(group);
    // allKeys also lists entries of deeper groups, so a key holding nothing but sub-keys exists
    // too.
    return !ini.allKeys().isEmpty();
}

namespace {

// The "a/b/" prefix under which the values of a key and its sub-keys are stored.
QString memoryPrefix(Hive hive, const QString &key)
{
    return hiveTag(hive) + registryIniKey(key, QString());
}

} // namespace

QStringList MemoryRegistry::childKeys(Hive hive, const QString &key) const
{
    QMutexLocker lock(&mutex_);
    const QString prefix = memoryPrefix(hive, key);
    QStringList keys;
    // The map is sorted, so all entries sharing the prefix lie together from lowerBound on.
    for (auto it = values_.lowerBound(prefix); it != values_.end() && it.key().startsWith(prefix); ++it) {
        // With prefix "HKCU/a/", the entry "HKCU/a/b/x" has its next slash at 8 and gives "b";
        // "HKCU/a/v" has none, being a value of the key itself.
        const int slash = it.key().indexOf(QLatin1Char('/'), prefix.size());
        if (slash < 0)
            continue;
        const QString child = it.key().mid(prefix.size(), slash - prefix.size());
        if (keys.isEmpty() || keys.last() != child)
            keys.append(child);
    }
    keys.removeDuplicates();
    // Map order compares the slash as well: "b-c/x" comes before "b/x", though "b" sorts before
    // "b-c".
    keys.sort();
    return keys;
}

bool MemoryRegistry::keyExists(Hive hive, const QString &key) const
{
    QMutexLocker lock(&mutex_);
    const QString prefix = memoryPrefix(hive, key);
    auto it = values_.lowerBound(prefix);
    return it != values_.end() && it.key().startsWith(prefix);
}

QVariant MemoryRegistry::value(Hive hive, const QString &key, const QString &name,
                               const QVariant &fallback) const
{
    QMutexLocker lock(&mutex_);
    return values_.value(hiveTag(hive) + registryIniKey(key, name), fallback);
}

bool MemoryRegistry::setValue(Hive hive, const QString &key, const QString &name, const QVariant &value)
{
    QMutexLocker lock(&mutex_);
    values_.insert(hiveTag(hive) + registryIniKey(key, name), value);
    return true;
}

bool MemoryRegistry::remove(Hive hive, const QString &key, const QString &name)
{
    QMutexLocker lock(&mutex_);
    values_.remove(hiveTag(hive) + registryIniKey(key, name));
    return true;
}

// The caller shares ownership, so a backend replaced meanwhile lives on until its last user lets
// go.
std::shared_ptr<RegistryBackend> registry()
{
    QMutexLocker lock(&g_mutex);
    if (!g_backend)
        g_backend = std::make_shared<IniRegistry>();
    return g_backend;
}

void setRegistry(std::shared_ptr<RegistryBackend> backend)
{
    QMutexLocker lock(&g_mutex);
    // The old backend may be destroyed here with the lock held, so its destructor must not call
    // registry().
    g_backend = std::move(backend);
}

} // namespace plat
