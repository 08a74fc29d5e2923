#pragma once
// The "Add network location" dialog: network shares ticked in the network tree, or one
// share typed as an address, handed back as share-alias locations (scheme "unca").

#include "core/vfsloc.h"

#include <QString>

class QWidget;

// True when the user pressed OK; then result holds the ticked shares, or has the typed
// share appended. Cancel or closing leaves result untouched and returns false.
bool browseNetworkNeighborhood(QWidget *parent, vfs::VFSLocQList &result);

namespace netlocation {

// A typed address as a share text: blanks trimmed, one final separator, a leading
// "unca" or "unc" and every leading separator dropped ("\\srv\share\" -> "srv\share").
QString cleanAddress(const QString &typed);
// What OK makes of the dialog's state: the ticked locations replace result, each with
// the alias scheme on its first element; with nothing ticked the cleaned address is
// appended as "unca" + share. An address that cleans to nothing adds nothing.
void applyChoice(const vfs::VFSLocQList &checked, const QString &typed, vfs::VFSLocQList &result);

} // namespace netlocation
