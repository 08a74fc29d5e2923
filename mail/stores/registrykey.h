#pragma once
// A registry key opened for reading, for the mail stores that find their folders in the
// user's registry (kept by the platform's registry backend).

#include "platform/registry.h"

#include <QString>
#include <QStringList>

// Root keys and the access right the stores open keys with.
enum RegistryRoot { HKEY_CURRENT_USER_ROOT, HKEY_LOCAL_MACHINE_ROOT };
constexpr quint32 RegistryKeyRead = 0x20019;

class RegistryKey
{
public:
    RegistryKey() = default;
    // Opens subKey below root; true when the key exists.
    bool open(RegistryRoot root, const QString &subKey, quint32 access = RegistryKeyRead);
    // Opens subKey below this open key.
    bool open(const RegistryKey &parent, const QString &subKey, quint32 access = RegistryKeyRead);
    bool isOpen() const { return m_open; }
    void close() { m_open = false; }

    // A string value: a plain string as it is, a multi-string's first string, an
    // expandable string with its %VARIABLES% expanded from the environment. Empty for a
    // missing value or one of another kind; wasRead() tells which.
    QString readString(const QString &valueName);
    bool wasRead() const { return m_read; }

    // The name of the sub-key at index, or empty past the last.
    QString subKeyName(int index) const;

private:
    plat::Hive m_hive = plat::Hive::CurrentUser;
    QString m_path;
    bool m_open = false;
    bool m_read = false;
    mutable QStringList m_subKeys;
    mutable bool m_subKeysListed = false;
};
