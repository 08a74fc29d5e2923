/*
 * Holds an flock() lock through an open descriptor, which doubles as the locked state. The lock
 * file stays on disk after unlock(), so its presence alone says nothing.
 */
#include "platform/filelock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

namespace {

int openLockFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

bool FileLock::tryLock(const QString &path)
{
    if (fd_ >= 0) {
        if (path == path_)
            return true;
        // One object holds one lock: the old one is given up even if the new path then cannot be
        // locked.
        unlock();
    }
    const int fd = openLockFile(path);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

void FileLock::unlock()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool FileLock::isHeld(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A shared request fails against an exclusive holder, even one in this process, since each
    // open() counts separately.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace plat
