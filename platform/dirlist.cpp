#include "platform/dirlist.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace plat {

namespace {

unsigned attributesOf(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return AttrDirectory;
    if (S_ISREG(st.st_mode))
        return 0;
    return AttrDevice;
}

std::atomic<ShareSource *> g_shares{nullptr};

// File systems that only show the kernel's state. Their files can block a reader for
// ever (/proc/kmsg) or repeat the machine endlessly; no user document lives there.
bool kernelInterface(unsigned long type)
{
    switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case BPF_FS_MAGIC:
    case NSFS_MAGIC:
    case HUGETLBFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// A sub-folder on another device is a mount point; tell whether a kernel interface is
// mounted there. Automounts are not triggered.
bool kernelMountPoint(int dirFd, const char *name, dev_t parentDevice)
{
    struct stat st
    {
    };
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0 || st.st_dev == parentDevice)
        return false;
    const int fd = ::openat(dirFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct statfs fs
    {
    };
    const bool kernel = ::fstatfs(fd, &fs) == 0 && kernelInterface(static_cast<unsigned long>(fs.f_type));
    ::close(fd);
    return kernel;
}

} // namespace

DirReader::~DirReader()
{
    close();
}

bool DirReader::open(const QString &path)
{
    return openNative(QFile::encodeName(path));
}

bool DirReader::openNative(const QByteArray &path)
{
    close();
    const QByteArray native = path.isEmpty() ? QByteArray(".") : path;
    // O_DIRECTORY refuses anything but a folder; the path itself may be a link (a mount
    // point or a folder the user named), only entries found inside are never followed.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    m_device = ::fstat(fd, &st) == 0 ? st.st_dev : 0;
    m_dir = ::fdopendir(fd);
    if (!m_dir) {
        ::close(fd);
        return false;
    }
    return true;
}

namespace {

unsigned char typeOf(const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return DT_LNK;
    if (S_ISDIR(st.st_mode))
        return DT_DIR;
    if (S_ISREG(st.st_mode))
        return DT_REG;
    return DT_CHR;
}

// The attributes of entry name of the folder open as dfd, of the given kind.
unsigned kindAttributes(int dfd, const char *name, unsigned char type, dev_t device)
{
    struct stat st
    {
    };
    switch (type) {
    case DT_DIR:
        return kernelMountPoint(dfd, name, device) ? AttrDirectory | AttrSystem : unsigned(AttrDirectory);
    case DT_REG:
        return 0;
    case DT_LNK:
        // The target's kind; a dangling link counts as a device (nothing to read).
        if (::fstatat(dfd, name, &st, 0) == 0)
            return AttrReparse | attributesOf(st);
        return AttrReparse | AttrDevice;
    default:
        return AttrDevice;
    }
}

} // namespace

bool DirReader::next(DirEntry *entry)
{
    if (!m_dir)
        return false;
    errno = 0;
    const struct dirent *d = ::readdir(m_dir);
    if (!d)
        return false;
    entry->nativeName = QByteArray(d->d_name);
    entry->name = QFile::decodeName(entry->nativeName);
    entry->attributes = d->d_name[0] == '.' ? unsigned(AttrHidden) : 0u;
    const int dfd = ::dirfd(m_dir);
    unsigned char type = d->d_type;
    if (type == DT_UNKNOWN) {
        struct stat st
        {
        };
        if (::fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            entry->attributes |= AttrDevice;
            return true;
        }
        type = typeOf(st);
    }
    entry->attributes |= kindAttributes(dfd, d->d_name, type, m_device);
    return true;
}

bool DirReader::lookupNative(const QByteArray &path, const QByteArray &name, DirEntry *entry)
{
    close();
    // No listing holds such a name.
    if (name.isEmpty() || name.contains('/') || name.contains('\0'))
        return false;
    if (!openNative(path))
        return false;
    const int dfd = ::dirfd(m_dir);
    struct stat st
    {
    };
    const bool found = ::fstatat(dfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (found) {
        entry->nativeName = name;
        entry->name = QFile::decodeName(name);
        entry->attributes = name.startsWith('.') ? unsigned(AttrHidden) : 0u;
        entry->attributes |= kindAttributes(dfd, name.constData(), typeOf(st), m_device);
    }
    close();
    return found;
}

void DirReader::close()
{
    if (m_dir) {
        ::closedir(m_dir);
        m_dir = nullptr;
    }
}

bool SystemShareSource::diskShares(const QString &, QStringList *shares)
{
    if (shares)
        shares->clear();
    return false;
}

bool listServerShares(const QString &server, QStringList *shares)
{
    if (ShareSource *s = g_shares.load())
        return s->diskShares(server, shares);
    static SystemShareSource system;
    return system.diskShares(server, shares);
}

void setShareSource(ShareSource *source)
{
    g_shares.store(source);
}

} // namespace plat
