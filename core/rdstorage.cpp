/*
 * Keeps a locked list of drive roots with their serials and announces changes by signal. Adding
 * updates the list and then signals, while removing signals first and erases afterwards, so a
 * directly connected receiver can look the drive up in both cases. The signals go out with m_lock
 * released, because it is not recursive and a lookup from such a receiver would block on it.
 */
#include "core/rdstorage.h"

#include <QMutexLocker>

#include <algorithm>

RdStorage &RdStorage::instance()
{
    static RdStorage registry;
    return registry;
}

void RdStorage::addDrive(const QString &root, quint32 serial)
{
    {
        QMutexLocker lock(&m_lock);
        auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.root == root; });
        if (it == m_entries.end())
            m_entries.append({root, serial});
        else if (it->serial == serial)
            return;
        else
            it->serial = serial;
    }
    // Outside the lock: a direct receiver may ask the registry again.
    emit driveAdded(root, serial);
}

void RdStorage::removeDrive(const QString &root)
{
    if (root.isEmpty())
        return;
    const auto byRoot = [&](const Entry &e) { return e.root == root; };
    quint32 serial = 0;
    {
        QMutexLocker lock(&m_lock);
        auto it = std::find_if(m_entries.begin(), m_entries.end(), byRoot);
        if (it == m_entries.end())
            return;
        serial = it->serial;
    }
    // Receivers still find the drive while they hear of its removal.
    emit driveRemoved(root, serial);
    QMutexLocker lock(&m_lock);
    // Searched again, because the list may have changed while the lock was free, which would leave
    // the first iterator invalid or the entry already gone.
    auto it = std::find_if(m_entries.begin(), m_entries.end(), byRoot);
    if (it != m_entries.end())
        m_entries.erase(it);
}

QString RdStorage::letterOfSerial(quint32 serial) const
{
    QMutexLocker lock(&m_lock);
    for (const Entry &e : m_entries)
        if (e.serial == serial)
            return e.root;
    return QString();
}

quint32 RdStorage::serialOfLetter(const QString &root) const
{
    QMutexLocker lock(&m_lock);
    for (const Entry &e : m_entries)
        if (e.root == root)
            return e.serial;
    return 0;
}
