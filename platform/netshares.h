#pragma once
// Network shares as Linux reaches them: through the folders where they are mounted.
// A cifs mount of "//server/share" or an nfs mount of "server:/export" stands for the
// share a UNC path "\\server\share" names. Servers are not browsed and shares that are
// not mounted are not listed here (see dirlist.h for the share source).

#include <QList>
#include <QString>
#include <QStringList>

namespace plat {

struct MountedShare
{
    QString server;       // as the mount source names it
    QString share;        // "docs"; "export/home" for a deeper nfs export or cifs sub-folder
    QString root;         // the mount point
    bool caseless = true; // SMB names ignore case; nfs export paths do not
};

// The network volumes of the current volume source whose source names a server and a
// share, in mount order.
QList<MountedShare> mountedShares();

// The servers of the mounted shares, each once (compared without case), in mount order.
QStringList mountedShareServers();

// The one-level shares of server that are mounted (server compared without case).
QStringList mountedSharesOf(const QString &server);

// The local folder a UNC path stands for ("\\server\share\dir", "//server/share/dir"):
// the mount root of the deepest mounted share it lies in, followed by the rest of the
// path. Empty when no share of it is mounted, when the server is empty, or when a part is
// "." or ".." (a UNC path never climbs out of its share).
QString localPathOfUnc(const QString &unc);

} // namespace plat
