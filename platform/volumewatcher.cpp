/*
 * Keeps a snapshot of the mounted volumes and signals the differences when the mount table
 * changes. start() takes the snapshot and launches a thread that sleeps in poll() on the table and
 * an eventfd; a table change leads to rescan(), a write to the eventfd ends the thread. m_scanLock
 * orders whole rescans, while m_lock is held briefly around m_known.
 */
#include "platform/volumewatcher.h"

#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plat {

namespace {

// Compares all five fields, so a remount with another serial counts as a different volume.
bool sameVolume(const Volume &a, const Volume &b)
{
    return a.root == b.root && a.device == b.device && a.fsType == b.fsType && a.serial == b.serial &&
           a.kind == b.kind;
}

bool contains(const QList<Volume> &list, const Volume &v)
{
    for (const Volume &x : list)
        if (sameVolume(x, v))
            return true;
    return false;
}

const int kVolumeType = qRegisterMetaType<plat::Volume>("plat::Volume");

} // namespace

VolumeWatcher::VolumeWatcher(QObject *parent) : QObject(parent)
{
    (void)kVolumeType;
}

VolumeWatcher::~VolumeWatcher()
{
    stop();
}

bool VolumeWatcher::start()
{
    stop();
    {
        QMutexLocker scan(&m_scanLock);
        QMutexLocker lock(&m_lock);
        m_known = listVolumes();
    }
    const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (table < 0)
        return false;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        ::close(table);
        return false;
    }
    m_thread = std::thread([this, table] { watch(table); });
    return true;
}

void VolumeWatcher::stop()
{
    if (m_thread.joinable()) {
        const quint64 one = 1;
        // The eventfd keeps its count, so the thread sees the wake-up even if it has not reached
        // poll() yet. Must not run on the watching thread, which cannot join itself.
        while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
}

void VolumeWatcher::watch(int tableFd)
{
    for (;;) {
        pollfd fds[2] = {{tableFd, POLLPRI, 0}, {m_wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Tested first, so a stop wins over a pending table change.
        if (fds[1].revents)
            break;
        // The kernel raises POLLPRI (with POLLERR) once per change of the mount table.
        if (fds[0].revents & (POLLPRI | POLLERR))
            rescan();
        else if (fds[0].revents & POLLNVAL)
            break;
    }
    ::close(tableFd);
}

void VolumeWatcher::rescan()
{
    // Held while announcing, so two rescans never interleave; receivers may still ask
    // knownVolumes().
    QMutexLocker scan(&m_scanLock);
    const QList<Volume> now = listVolumes();
    QList<Volume> gone, added;
    {
        QMutexLocker lock(&m_lock);
        for (const Volume &v : m_known)
            if (!contains(now, v))
                gone.append(v);
        for (const Volume &v : now)
            if (!contains(m_known, v))
                added.append(v);
        m_known = now;
    }
    // m_lock is released by now, but m_scanLock is not: a directly connected receiver must not
    // call rescan() or start().
    for (const Volume &v : gone)
        emit volumeRemoved(v);
    for (const Volume &v : added)
        emit volumeArrived(v);
}

QList<Volume> VolumeWatcher::knownVolumes() const
{
    QMutexLocker lock(&m_lock);
    return m_known;
}

} // namespace plat
