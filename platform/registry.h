#pragma once
// The registry the system was written against, kept in INI files:
//   HKLM -> /etc/trovarex/registry.ini (written by the installer, read-only for users)
//   HKCU -> $XDG_CONFIG_HOME/trovarex/registry.ini
// A registry key "SOFTWARE\Trovarex" with value "InstallDir" is the INI key
// "SOFTWARE/Trovarex/InstallDir". Tests replace the backend to inject values.
// A key exists when a value lies in it or below it. Value kinds: a string list is a
// multi-string, a text starting with "REG_EXPAND_SZ:" an expandable string, one starting
// with "REG_DWORD:" a number; any other text is a plain string.

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace plat {

enum class Hive { LocalMachine, CurrentUser };

class RegistryBackend
{
public:
    virtual ~RegistryBackend() = default;
    virtual QVariant value(Hive hive, const QString &key, const QString &name,
                           const QVariant &fallback = QVariant()) const = 0;
    virtual bool setValue(Hive hive, const QString &key, const QString &name, const QVariant &value) = 0;
    virtual bool remove(Hive hive, const QString &key, const QString &name) = 0;
    // The names of the keys directly below key, sorted; empty when there are none.
    virtual QStringList childKeys(Hive hive, const QString &key) const;
    virtual bool keyExists(Hive hive, const QString &key) const;
};

// The INI-file backend; empty paths take the standard files.
class IniRegistry : public RegistryBackend
{
public:
    explicit IniRegistry(const QString &localMachineFile = QString(),
                         const QString &currentUserFile = QString());
    QVariant value(Hive hive, const QString &key, const QString &name,
                   const QVariant &fallback = QVariant()) const override;
    bool setValue(Hive hive, const QString &key, const QString &name, const QVariant &value) override;
    bool remove(Hive hive, const QString &key, const QString &name) override;
    QStringList childKeys(Hive hive, const QString &key) const override;
    bool keyExists(Hive hive, const QString &key) const override;
    QString file(Hive hive) const;

private:
    QString lm_;
    QString cu_;
};

// An in-memory backend for tests.
class MemoryRegistry : public RegistryBackend
{
public:
    QVariant value(Hive hive, const QString &key, const QString &name,
                   const QVariant &fallback = QVariant()) const override;
    bool setValue(Hive hive, const QString &key, const QString &name, const QVariant &value) override;
    bool remove(Hive hive, const QString &key, const QString &name) override;
    QStringList childKeys(Hive hive, const QString &key) const override;
    bool keyExists(Hive hive, const QString &key) const override;

private:
    mutable QMutex mutex_;
    QMap<QString, QVariant> values_;
};

// The standard files of the two hives.
QString registryFile(Hive hive);

// The process-wide backend (IniRegistry on the standard files until replaced).
std::shared_ptr<RegistryBackend> registry();
// Replaces the process-wide backend; null restores the standard one.
void setRegistry(std::shared_ptr<RegistryBackend> backend);

// "SOFTWARE\Trovarex" + "InstallDir" -> "SOFTWARE/Trovarex/InstallDir".
QString registryIniKey(const QString &key, const QString &name);

} // namespace plat
