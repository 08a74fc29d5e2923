/*
 * Turns inotify events from a folder tree into a list of changes with full paths. open() watches
 * the root and scans below it. read() then polls the inotify queue together with an eventfd that
 * wake() writes to, and drain() decodes the queued events, calling addTree(), dropTree() and
 * renameTree() so that m_paths keeps matching the tree. A move-out is parked in m_pending, which
 * outlives one drain() call, because its move-in may come with a later read. close() ends only the
 * inotify side; the wake descriptor lives as long as the object.
 */
#include "platform/dirwatch.h"
#include "platform/paths.h"

#include <QtGlobal>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// The last three flags shape the watch itself: a path that is no folder is refused, a link is not
// followed, and files already unlinked from the folder stop sending events.
constexpr uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                 IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                 IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// How long a move-out waits for its move-in before it counts as a removal.
constexpr int kRenamePairMs = 20;

bool isHidden(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

// The root "/" already ends in a separator: "/" and "etc" give "/etc", not "//etc".
QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString baseName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The separator is part of the compared prefix, so "/a/bc" is not below "/a/b" while "/a/b/c" is.
// A folder counts as below itself.
bool isBelow(const QString &path, const QString &folder)
{
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace

DirWatch::DirWatch()
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

DirWatch::~DirWatch()
{
    close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool DirWatch::open(const QString &root)
{
    close();
    QString path = root;
    // Event paths are built from this string, so trailing separators go first: "/a//" becomes
    // "/a". The size test keeps "/" itself.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    struct stat st;
    if (path.isEmpty() || ::stat(plat::encodePath(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_root = path;
    m_rootWd = addOne(path);
    if (m_rootWd < 0) {
        close();
        return false;
    }
    // The null list means that the root has its watch already and that entries present at the
    // start are not reported as changes.
    addTree(path, nullptr);
    return true;
}

void DirWatch::close()
{
    if (m_fd >= 0)
        ::close(m_fd); // drops every watch
    m_fd = -1;
    m_rootWd = -1;
    m_paths.clear();
    m_hasPending = false;
}

int DirWatch::addOne(const QString &path)
{
    // The kernel gives the same number for a folder that is already watched, so a second call only
    // replaces the stored path.
    const int wd = ::inotify_add_watch(m_fd, plat::encodePath(path).constData(), kFolderMask);
    if (wd < 0) {
        // ENOSPC is the user's watch limit. It would fail again for each further folder, so one
        // object warns once; other failures, such as a folder that vanished meanwhile, stay
        // silent.
        if (errno == ENOSPC && !m_limitWarned) {
            m_limitWarned = true;
            qWarning("Folder watch limit reached; %s and other folders are not watched", qPrintable(path));
        }
        return -1;
    }
    m_paths.insert(wd, path);
    return wd;
}

bool DirWatch::addTree(const QString &top, QList<DirChange> *found)
{
    // Iterative, so a deep tree cannot exhaust the stack; the top already has its watch
    // when found is null (the root), else it gets one here.
    if (found && addOne(top) < 0)
        return false;
    // Each folder on this list has its watch before it is listed. Were the order reversed, an
    // entry made between the listing and the watch would be seen by neither.
    QList<QString> pending{top};
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        DIR *dir = ::opendir(plat::encodePath(folder).constData());
        if (!dir)
            continue;
        while (dirent *entry = ::readdir(dir)) {
            if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, ".."))
                continue;
            const QString name = plat::decodePath(entry->d_name);
            const QString path = joinPath(folder, name);
            struct stat st;
            // lstat() describes a link itself, so a link to a folder is not taken for a folder and
            // the walk cannot loop through it.
            if (::lstat(plat::encodePath(path).constData(), &st) != 0)
                continue;
            const bool isDir = S_ISDIR(st.st_mode);
            if (found) {
                DirChange change;
                change.action = DirChange::Added;
                change.path = path;
                change.isDir = isDir;
                found->append(change);
            }
            // A hidden folder is reported like other entries but not entered. A folder whose watch
            // failed is not entered either, so its contents go unreported.
            if (isDir && !isHidden(name) && addOne(path) >= 0)
                pending.append(path);
        }
        ::closedir(dir);
    }
    return true;
}

void DirWatch::dropTree(const QString &path)
{
    for (auto it = m_paths.begin(); it != m_paths.end();) {
        // The root's watch stays whatever the path, since drain() recognises the loss of the root
        // by m_rootWd.
        if (it.key() != m_rootWd && isBelow(it.value(), path)) {
            ::inotify_rm_watch(m_fd, it.key());
            it = m_paths.erase(it);
        } else {
            ++it;
        }
    }
}

// A watch follows the folder and not its name, so after a move only the stored paths are out of
// date. Moving "/a/b" to "/a/x" turns "/a/b/c" into "/a/x" plus "/c".
void DirWatch::renameTree(const QString &from, const QString &to)
{
    for (auto it = m_paths.begin(); it != m_paths.end(); ++it) {
        if (it.key() != m_rootWd && isBelow(it.value(), from))
            it.value() = to + it.value().mid(from.size());
    }
}

bool DirWatch::drain(QList<DirChange> &out, bool *overflow, bool *rootLost)
{
    // The alignment is what allows the cast to inotify_event below. A read returns whole events,
    // many at a time if they fit.
    alignas(inotify_event) char buffer[65536];
    // Gives up on the parked move-out: the entry left the watched tree, so it becomes a removal. A
    // moved folder keeps its watches, which would go on reporting under the old path unless
    // dropped here.
    auto flushPending = [&] {
        if (!m_hasPending)
            return;
        m_hasPending = false;
        if (m_pending.isDir)
            dropTree(m_pending.path);
        out.append(m_pending);
    };
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The descriptor does not block, so EAGAIN is the normal end: the queue is empty.
            // Another error makes the result false.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        if (n == 0)
            return true;
        ssize_t offset = 0;
        while (offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n) {
            const auto *ev = reinterpret_cast<const inotify_event *>(buffer + offset);
            const ssize_t next = offset + static_cast<ssize_t>(sizeof(inotify_event)) + ev->len;
            if (next > n)
                break;
            offset = next;
            // An overflow event belongs to no watch, so it must be handled before the lookup by
            // wd.
            if (ev->mask & IN_Q_OVERFLOW) {
                *overflow = true;
                continue;
            }
            // Only the root's own loss matters here. For a folder further down the event from its
            // parent tells the same story, and its self events carry no name and are skipped
            // below.
            if (ev->wd == m_rootWd &&
                (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))) {
                *rootLost = true;
                continue;
            }
            // The kernel sends this last for a watch that has ended. Forgetting the number now
            // keeps watchCount() right; after dropTree() the entry is already gone and nothing
            // happens.
            if (ev->mask & IN_IGNORED) {
                m_paths.remove(ev->wd);
                continue;
            }
            const auto folder = m_paths.constFind(ev->wd);
            if (folder == m_paths.constEnd() || ev->len == 0)
                continue; // a stale watch, or an event about the folder itself
            // The kernel pads the name with zero bytes up to ev->len, so the name ends at the
            // first of them.
            const QString name = plat::decodePath(QByteArray(ev->name, int(strnlen(ev->name, ev->len))));
            const QString path = joinPath(folder.value(), name);
            const bool isDir = ev->mask & IN_ISDIR;

            // Anything but the matching move-in settles the parked move-out first, which keeps the
            // changes in the order they happened. It also means that a move-out still parked at
            // the IN_MOVED_TO branch is known to have the same cookie.
            if (m_hasPending && !((ev->mask & IN_MOVED_TO) && ev->cookie == m_pendingCookie))
                flushPending();

            DirChange change;
            change.path = path;
            change.isDir = isDir;
            if (ev->mask & IN_CREATE) {
                change.action = DirChange::Added;
                out.append(change);
                if (isDir && !isHidden(name))
                    addTree(path, &out);
            } else if (ev->mask & IN_DELETE) {
                change.action = DirChange::Removed;
                out.append(change);
            } else if (ev->mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
                if (isDir)
                    continue;
                // A write and its close in one read are one modification.
                if (!out.isEmpty() && out.last().action == DirChange::Modified && out.last().path == path)
                    continue;
                change.action = DirChange::Modified;
                out.append(change);
            } else if (ev->mask & IN_MOVED_FROM) {
                // Stored as a removal from the start, so it can be appended unchanged if no
                // move-in follows.
                m_pending = change;
                m_pending.action = DirChange::Removed;
                m_pendingCookie = ev->cookie;
                m_hasPending = true;
            } else if (ev->mask & IN_MOVED_TO) {
                if (m_hasPending) {
                    m_hasPending = false;
                    change.action = DirChange::Renamed;
                    change.oldPath = m_pending.path;
                    out.append(change);
                    if (isDir) {
                        // Hidden folders have no watches, so a rename can change whether the tree
                        // needs them. "data" to "info" only corrects paths, "data" to ".data"
                        // drops the watches, and ".data" to "data" adds them and reports the
                        // contents as added.
                        const bool wasWatched = !isHidden(baseName(m_pending.path));
                        if (wasWatched && !isHidden(name))
                            renameTree(m_pending.path, path);
                        else if (wasWatched)
                            dropTree(m_pending.path);
                        else if (!isHidden(name))
                            addTree(path, &out);
                    }
                } else {
                    // No move-out was parked, so the entry came from outside the watched folders
                    // and is new to the caller.
                    change.action = DirChange::Added;
                    out.append(change);
                    if (isDir && !isHidden(name))
                        addTree(path, &out);
                }
            }
        }
    }
}

DirWatch::Result DirWatch::read(QList<DirChange> &out, int timeoutMs)
{
    if (m_fd < 0)
        return Failed;
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    int ready;
    do {
        ready = ::poll(fds, m_wakeFd >= 0 ? 2 : 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return Failed;
    // A wake wins over changes that are ready at the same time; those stay in the kernel's queue
    // for the next read().
    if (m_wakeFd >= 0 && (fds[1].revents & POLLIN)) {
        clearWake();
        return Woken;
    }
    if (ready == 0)
        return TimedOut;

    bool overflow = false;
    bool rootLost = false;
    bool ok = drain(out, &overflow, &rootLost);
    // The move-in of a rename may not be queued yet: give it a moment.
    if (ok && m_hasPending && !overflow && !rootLost) {
        pollfd more{m_fd, POLLIN, 0};
        if (::poll(&more, 1, kRenamePairMs) > 0)
            ok = drain(out, &overflow, &rootLost);
        // Still unpaired after the wait, so the entry has left the tree for good as far as the
        // caller can tell.
        if (m_hasPending) {
            m_hasPending = false;
            if (m_pending.isDir)
                dropTree(m_pending.path);
            out.append(m_pending);
        }
    }
    // Tested before the overflow, because without a root there is nothing to watch anew.
    if (rootLost) {
        close();
        return RootLost;
    }
    if (overflow) {
        // Folders made while events were lost have no watch yet: start over.
        const QString root = m_root;
        // open() closes the old descriptor first, so the old watches and events still queued go
        // with it.
        if (!open(root))
            return RootLost;
        return Overflow;
    }
    return ok ? Changes : Failed;
}

bool DirWatch::sleep(int timeoutMs)
{
    if (m_wakeFd < 0) {
        ::usleep(static_cast<useconds_t>(qMax(0, timeoutMs)) * 1000);
        return false;
    }
    pollfd fd{m_wakeFd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&fd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        clearWake();
        return true;
    }
    return false;
}

void DirWatch::wake()
{
    if (m_wakeFd >= 0) {
        // The eventfd adds this to its counter and stays readable until the counter is read, so a
        // wake sent before the wait begins is not lost.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
}

void DirWatch::clearWake()
{
    if (m_wakeFd >= 0) {
        uint64_t value;
        // One read sets the counter back to zero, so several wake() calls in a row end one wait.
        // With nothing to take back, the read fails at once instead of blocking.
        [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &value, sizeof value);
    }
}

} // namespace plat
