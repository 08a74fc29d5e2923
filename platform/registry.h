#pragma once
// The registry the system was written against, kept in INI files:
//   HKLM -> /etc/trovarex/registry.ini (written by the installer, read-only for users)
//   HKCU -> $XDG_CONFIG_HOME/trovarex/registry.ini
// A registry key "SOFTWARE\Trovarex" with value "InstallDir" is the INI key
// "SOFTWARE/Trovarex/InstallDir". Tests replace the backend to inject values.

#include <QMap>
#include <QMutex>
#include <QString>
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
};

// The INI-file backend; empty paths take the standard files.
class IniRegistry : public RegistryBackend
{
public:
    explicit IniRegistry(const QString &localMachineFile = QString(), const QString &currentUserFile = QString());
    QVariant value(Hive hive, const QString &key, const QString &name,
                   const QVariant &fallback = QVariant()) const override;
    bool setValue(Hive hive, const QString &key, const QString &name, const QVariant &value) override;
    bool remove(Hive hive, const QString &key, const QString &name) override;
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
