#include "platform/runtimedir.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// mkdir 0700 if missing, then insist on a private, non-link folder of ours.
QString ensurePrivate(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateDir(path) ? path : QString();
}

} // namespace

bool isPrivateDir(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString runtimeDir()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty()) {
        const QString r = ensurePrivate(QFile::decodeName(xdg) + QStringLiteral("/trovarex"));
        if (!r.isEmpty())
            return r;
    }
    return ensurePrivate(QStringLiteral("/tmp/trovarex-%1").arg(::getuid()));
}

QString runtimeSubdir(const QString &name)
{
    const QString r = runtimeDir();
    if (r.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")
        || name == QLatin1String("."))
        return {};
    return ensurePrivate(r + QLatin1Char('/') + name);
}

} // namespace plat
