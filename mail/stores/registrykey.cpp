/*
 * Reads keys and string values through the platform's registry backend, naming a key by hive and
 * slash-separated path instead of a handle. Opening stores that location and checks that it
 * exists, which is why a child key needs no more than its parent's path. Values are looked up
 * again at each read, while sub-key names are fetched once per open and kept.
 */
#include "mail/stores/registrykey.h"

#include "platform/environment.h"

namespace {

const QString kExpandTag = QStringLiteral("REG_EXPAND_SZ:");
const QString kDwordTag = QStringLiteral("REG_DWORD:");

QString joinKey(const QString &parent, const QString &child)
{
    QString c = child;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (parent.isEmpty())
        return c;
    return parent + QLatin1Char('/') + c;
}

} // namespace

bool RegistryKey::open(RegistryRoot root, const QString &subKey, quint32)
{
    m_hive = root == HKEY_LOCAL_MACHINE_ROOT ? plat::Hive::LocalMachine : plat::Hive::CurrentUser;
    m_path = joinKey(QString(), subKey);
    m_subKeysListed = false;
    m_open = plat::registry()->keyExists(m_hive, m_path);
    return m_open;
}

bool RegistryKey::open(const RegistryKey &parent, const QString &subKey, quint32)
{
    // Cleared before the parent is tested, so a failed open leaves this key closed. It also means
    // a key cannot be opened from itself.
    m_open = false;
    if (!parent.m_open)
        return false;
    m_hive = parent.m_hive;
    m_path = joinKey(parent.m_path, subKey);
    m_subKeysListed = false;
    m_open = plat::registry()->keyExists(m_hive, m_path);
    return m_open;
}

QString RegistryKey::readString(const QString &valueName)
{
    // Reset at each call, so wasRead() speaks of the latest read only. An empty string that was
    // found sets it again, which tells it from a missing value.
    m_read = false;
    if (!m_open)
        return QString();
    const QVariant v = plat::registry()->value(m_hive, m_path, valueName);
    if (!v.isValid())
        return QString();
    if (v.type() == QVariant::StringList) {
        const QStringList list = v.toStringList();
        m_read = true;
        return list.isEmpty() ? QString() : list.first();
    }
    if (v.type() != QVariant::String && v.type() != QVariant::ByteArray)
        return QString(); // numbers and other kinds are not strings
    QString text = v.toString();
    // The backend can deliver a typed value as text with its kind in front; a number in that form
    // is still not a string.
    if (text.startsWith(kDwordTag))
        return QString();
    if (text.startsWith(kExpandTag)) {
        text = plat::expandEnvironment(text.mid(kExpandTag.size()));
        if (text.isEmpty())
            return QString(); // a failed expansion is no value
    }
    // A string ends at its first zero character.
    const int zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    m_read = true;
    return text;
}

QString RegistryKey::subKeyName(int index) const
{
    if (!m_open || index < 0)
        return QString();
    // Keeping one snapshot holds the indexes steady while a caller counts up from 0.
    if (!m_subKeysListed) {
        m_subKeys = plat::registry()->childKeys(m_hive, m_path);
        m_subKeysListed = true;
    }
    return index < m_subKeys.size() ? m_subKeys.at(index) : QString();
}
