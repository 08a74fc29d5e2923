/*
 * Keeps a list of locations, each with the identifiers that claim it, and stores the claims of the
 * null identifier through QSettings. One mutex guards the list. Saving and loading reach the list
 * through the other public methods, which take the mutex, and must not hold it themselves.
 */
#include "gui/sharealiases.h"

#include "indexing/indexdata.h"

#include <QSettings>

namespace {
const QString kGroup = QStringLiteral("network/share/alias");
} // namespace

// The caller must hold m_lock. It is not taken here because QMutex is not recursive by default and
// a second lock would deadlock.
int ShareAliases::find(const vfs::VFSLoc &location) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).location == location)
            return i;
    return -1;
}

void ShareAliases::addShareAliasLocations(const vfs::VFSLocQList &locations, const cmnt::IndexId &id)
{
    QMutexLocker lock(&m_lock);
    for (const vfs::VFSLoc &location : locations) {
        const int row = find(location);
        if (row < 0) {
            m_items.append(Item{location, {id}});
        } else if (!m_items[row].ids.contains(id)) {
            m_items[row].ids.append(id);
        }
    }
}

bool ShareAliases::removeShareAlias(int row, const cmnt::IndexId &id)
{
    QMutexLocker lock(&m_lock);
    if (row < 0 || row >= m_items.size() || !m_items[row].ids.removeAll(id))
        return false;
    // False although the claim was removed: with claims A and B, removing A keeps the row;
    // removing B then deletes it, and later rows move up by one.
    if (!m_items[row].ids.isEmpty())
        return false;
    m_items.removeAt(row);
    return true;
}

vfs::VFSLocQList ShareAliases::shareAliasLocations(const cmnt::IndexId &id) const
{
    QMutexLocker lock(&m_lock);
    vfs::VFSLocQList out;
    for (const Item &item : m_items)
        if (item.ids.contains(id))
            out.append(item.location);
    return out;
}

bool ShareAliases::isUserAlias(int row) const
{
    QMutexLocker lock(&m_lock);
    return row >= 0 && row < m_items.size() && m_items.at(row).ids.contains(cmnt::IndexId());
}

int ShareAliases::count() const
{
    QMutexLocker lock(&m_lock);
    return m_items.size();
}

ShareAliases::Item ShareAliases::at(int row) const
{
    QMutexLocker lock(&m_lock);
    // A row out of range gives a default Item; the list may have shrunk since the caller asked for
    // count().
    return m_items.value(row);
}

void ShareAliases::saveUserAliases(QSettings &settings) const
{
    IndexDataBase::saveLocations(1, settings, kGroup, shareAliasLocations(cmnt::IndexId()));
    settings.sync();
}

void ShareAliases::loadUserAliases(QSettings &settings)
{
    vfs::VFSLocQList locations;
    IndexDataBase::loadLocations(1, settings, kGroup, locations);
    // Loaded locations are merged into the list: items already there stay, and no claim is entered
    // twice.
    addShareAliasLocations(locations, cmnt::IndexId());
}
