#include "mail/stores/registrykey.h"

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

QString expandEnvironmentStrings(const QString &text)
{
    QString out;
    int at = 0;
    while (at < text.size()) {
        const int open = text.indexOf(QLatin1Char('%'), at);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            out += text.mid(at);
            break;
        }
        out += text.mid(at, open - at);
        const QString name = text.mid(open + 1, close - open - 1);
        const QByteArray value = name.isEmpty() ? QByteArray() : qgetenv(name.toLocal8Bit().constData());
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            out += QString::fromLocal8Bit(value);
            at = close + 1;
        } else {
            // Not a variable: the first "%" stays and the second may open one.
            out += QLatin1Char('%');
            at = open + 1;
            if (!name.isEmpty()) {
                out += name;
                at = close;
            }
        }
    }
    return out;
}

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
    if (text.startsWith(kDwordTag))
        return QString();
    if (text.startsWith(kExpandTag))
        text = expandEnvironmentStrings(text.mid(kExpandTag.size()));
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
    if (!m_subKeysListed) {
        m_subKeys = plat::registry()->childKeys(m_hive, m_path);
        m_subKeysListed = true;
    }
    return index < m_subKeys.size() ? m_subKeys.at(index) : QString();
}
