/*
 * Turns mounted cifs and nfs volumes into records of server, share and mount point, and uses them
 * to map a UNC path to a local folder. The public functions all go through mountedShares(), which
 * asks for the volume list anew on every call, so two calls may see different mounts.
 * parseSource() joins the share parts with single slashes, and localPathOfUnc() relies on that
 * when it compares part by part.
 */
#include "platform/netshares.h"

#include "platform/volumes.h"

namespace plat {

namespace {

bool smbType(const QString &fsType)
{
    return fsType == QLatin1String("cifs") || fsType == QLatin1String("smb3") ||
           fsType == QLatin1String("smbfs");
}

bool nfsType(const QString &fsType)
{
    return fsType == QLatin1String("nfs") || fsType == QLatin1String("nfs4");
}

// "//server/share/sub" (cifs) or "server:/export/path", "[fe80::1]:/export" (nfs).
bool parseSource(const Volume &v, MountedShare *out)
{
    QString server, path;
    if (smbType(v.fsType)) {
        QString source = v.device;
        source.replace('\\', '/');
        if (!source.startsWith(QLatin1String("//")))
            return false;
        // The search starts behind the leading slashes: "//nas/docs/sub" has its slash at 5,
        // giving server "nas" and share "docs/sub".
        const int slash = source.indexOf('/', 2);
        if (slash < 0)
            return false;
        server = source.mid(2, slash - 2);
        path = source.mid(slash);
        out->caseless = true;
    } else if (nfsType(v.fsType)) {
        int colon;
        if (v.device.startsWith('[')) {
            // An IPv6 address has colons of its own, so the separator is the one after the
            // bracket: in "[fe80::1]:/export" close is 8 and colon is 9.
            const int close = v.device.indexOf(QLatin1String("]:"));
            if (close < 0)
                return false;
            server = v.device.mid(1, close - 1);
            colon = close + 1;
        } else {
            colon = v.device.indexOf(':');
            if (colon < 0)
                return false;
            server = v.device.left(colon);
        }
        path = v.device.mid(colon + 1);
        out->caseless = false;
    } else {
        return false;
    }
    // Empty parts are dropped, so "nas:/" yields no share and is refused below.
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    if (server.isEmpty() || parts.isEmpty())
        return false;
    out->server = server;
    out->share = parts.join('/');
    out->root = v.root;
    return true;
}

bool sameServer(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<MountedShare> mountedShares()
{
    QList<MountedShare> out;
    for (const Volume &v : listVolumes()) {
        MountedShare s;
        if (v.kind == VolumeKind::Network && parseSource(v, &s))
            out.append(s);
    }
    return out;
}

QStringList mountedShareServers()
{
    QStringList out;
    for (const MountedShare &s : mountedShares()) {
        // The first spelling of a server name is the one kept.
        bool known = false;
        for (const QString &k : qAsConst(out))
            known = known || sameServer(k, s.server);
        if (!known)
            out.append(s.server);
    }
    return out;
}

QStringList mountedSharesOf(const QString &server)
{
    QStringList out;
    for (const MountedShare &s : mountedShares())
        if (sameServer(s.server, server) && !s.share.contains('/') &&
            !out.contains(s.share, Qt::CaseInsensitive))
            out.append(s.share);
    return out;
}

QString localPathOfUnc(const QString &unc)
{
    QString text = unc;
    text.replace('\\', '/');
    if (!text.startsWith(QLatin1String("//")))
        return {};
    QStringList parts = text.mid(2).split('/');
    // One trailing separator names the same folder.
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    if (parts.isEmpty() || parts.first().isEmpty())
        return {};
    const QString server = parts.takeFirst();
    // "//nas/docs//" still has an empty part here and is refused.
    for (const QString &p : qAsConst(parts))
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return {};

    // Points into shares, so that list must stay alive and unchanged until best->root has been
    // read.
    const MountedShare *best = nullptr;
    int bestDepth = 0;
    const QList<MountedShare> shares = mountedShares();
    for (const MountedShare &s : shares) {
        if (!sameServer(s.server, server))
            continue;
        const QStringList shareParts = s.share.split('/');
        // Skipping shares longer than the path keeps parts.at(i) in range. At equal depth the
        // earlier mount wins. For "//nas/docs/a/b" a mount of "docs/a" beats one of "docs".
        if (shareParts.size() > parts.size() || shareParts.size() <= bestDepth)
            continue;
        const Qt::CaseSensitivity cs = s.caseless ? Qt::CaseInsensitive : Qt::CaseSensitive;
        bool match = true;
        for (int i = 0; match && i < shareParts.size(); ++i)
            match = shareParts.at(i).compare(parts.at(i), cs) == 0;
        if (match) {
            best = &s;
            bestDepth = shareParts.size();
        }
    }
    if (!best)
        return {};
    QString local = best->root;
    // With "docs/a" mounted at /mnt/a, only "b" is left to add, giving /mnt/a/b. The result is not
    // checked on disk.
    for (int i = bestDepth; i < parts.size(); ++i) {
        if (!local.endsWith('/'))
            local += '/';
        local += parts.at(i);
    }
    return local;
}

} // namespace plat
