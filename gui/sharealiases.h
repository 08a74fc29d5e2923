#pragma once
// The network-share shortcuts of the folder tree ("network/share/alias" items): each
// location with the indexes that claim it, the user's own claim being the null
// identifier. Removing one claim keeps the item while another index still claims it.

#include "core/commontypes.h"
#include "core/vfsloc.h"

#include <QList>
#include <QMutex>

class QSettings;

class ShareAliases
{
public:
    struct Item
    {
        vfs::VFSLoc location;
        QList<cmnt::IndexId> ids;
    };

    // Adds the identifier to the item of each location, making the item when there is none.
    void addShareAliasLocations(const vfs::VFSLocQList &locations, const cmnt::IndexId &id);
    // Takes the identifier off the item at row; true when no claim is left and the item
    // went with it. An unknown row or identifier changes nothing.
    bool removeShareAlias(int row, const cmnt::IndexId &id);
    // The locations of every item the identifier claims.
    vfs::VFSLocQList shareAliasLocations(const cmnt::IndexId &id) const;
    // The user may delete the item: it exists and carries the user's claim.
    bool isUserAlias(int row) const;

    int count() const;
    Item at(int row) const;

    // The user's own shortcuts, under "NETWORK_SHARE_ALIAS/locs1" of user.ini.
    void saveUserAliases(QSettings &settings) const;
    void loadUserAliases(QSettings &settings);

private:
    int find(const vfs::VFSLoc &location) const;

    mutable QMutex m_lock;
    QList<Item> m_items;
};
