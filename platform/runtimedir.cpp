#include "platform/runtimedir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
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

// The user's cache folder ($XDG_CACHE_HOME, else ~/.cache); only the user can write it.
QString userCacheDir()
{
    const QString xdg = QFile::decodeName(qgetenv("XDG_CACHE_HOME"));
    if (xdg.startsWith(QLatin1Char('/')))
        return xdg;
    QString home = QFile::decodeName(qgetenv("HOME"));
    if (!home.startsWith(QLatin1Char('/'))) {
        const passwd *pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir ? QFile::decodeName(pw->pw_dir) : QString();
    }
    return home.startsWith(QLatin1Char('/')) ? home + QStringLiteral("/.cache") : QString();
}

// The folder for shared temporary files ($TMPDIR, else /tmp).
QString tempBase()
{
    const QString t = QFile::decodeName(qgetenv("TMPDIR"));
    return t.startsWith(QLatin1Char('/')) ? QDir::cleanPath(t) : QStringLiteral("/tmp");
}

// The note of the fallback folder; its folder is made only when create is set.
QString rememberedNote(bool create)
{
    const QString cache = userCacheDir();
    if (cache.isEmpty() || (create && !QDir().mkpath(cache)))
        return {};
    const QString folder = cache + QStringLiteral("/trovarex");
    const QString own = create ? ensurePrivate(folder) : (isPrivateDir(folder) ? folder : QString());
    return own.isEmpty() ? QString() : own + QStringLiteral("/runtime-folder");
}

// The folder a note names, when it is still a private folder of ours.
QString readNote(int fd)
{
    char buf[4096];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    const QString known = n > 0 ? QFile::decodeName(QByteArray(buf, int(n))) : QString();
    return known.startsWith(QLatin1Char('/')) && isPrivateDir(known) ? known : QString();
}

// When /tmp/trovarex-<uid> is not ours (another user can make it first), a folder with
// a name nobody can guess, made by mkdtemp. Its name is kept in the user's own cache
// folder, so every program of the user finds the same one for as long as it lasts; once
// made it is preferred, so the programs stay together even when the other folder goes.
// Without create, only a folder already noted is given.
QString rememberedFallback(bool create)
{
    static QMutex mutex;
    static QString cached;
    QMutexLocker lock(&mutex);
    if (!cached.isEmpty() && isPrivateDir(cached))
        return cached;
    cached.clear();
    const QString note = rememberedNote(create);
    if (note.isEmpty())
        return {};
    const QByteArray native = QFile::encodeName(note);
    const int fd =
        ::open(native.constData(), (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {};
    struct stat st
    {
    };
    // The user's programs may start together: one of them makes the folder.
    if ((create && ::flock(fd, LOCK_EX) != 0) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::getuid()) {
        ::close(fd);
        return {};
    }
    cached = readNote(fd);
    if (cached.isEmpty() && create) {
        QByteArray pattern =
            QFile::encodeName(tempBase() + QStringLiteral("/trovarex-%1-XXXXXX").arg(::getuid()));
        if (::mkdtemp(pattern.data())) {
            const bool written =
                ::ftruncate(fd, 0) == 0 &&
                ::pwrite(fd, pattern.constData(), size_t(pattern.size()), 0) == pattern.size();
            const QString made = QFile::decodeName(pattern);
            if (written && isPrivateDir(made))
                cached = made;
            else
                ::rmdir(pattern.constData());
        }
    }
    ::close(fd);
    return cached;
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
    const QString noted = rememberedFallback(false);
    if (!noted.isEmpty())
        return noted;
    const QString usual = ensurePrivate(tempBase() + QStringLiteral("/trovarex-%1").arg(::getuid()));
    return usual.isEmpty() ? rememberedFallback(true) : usual;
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
