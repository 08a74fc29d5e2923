#include "indexing/foldernotify.h"

#include "core/sysutils.h"
#include "platform/paths.h"

#include <QFile>

#include <sys/stat.h>

namespace fnotif {

bool registerNotifyTypes()
{
    trx::registerType<NotifyInfo>("fnotif::NotifyInfo");
    trx::registerType<NotifyInfoCPtr>("fnotif::NotifyInfoCPtr");
    return true;
}

QString normalizeRoot(const QString &path)
{
    QString longName;
    if (path.isEmpty() || !longPathName(path, longName))
        return QString();
    if (!longName.endsWith(QLatin1Char('/')) && !longName.endsWith(QLatin1Char('\\')))
        longName += QLatin1Char('/');
    longName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return longName;
}

namespace {

// 2 for a folder, 1 for a file (a link to a file included), 0 for anything else or
// an item that is gone. Links to folders are never walked, so they count as 0.
quint32 kindOf(const QString &path)
{
    const QByteArray local = plat::encodePath(path);
    struct stat st;
    if (::lstat(local.constData(), &st) != 0)
        return NotifyInfo::Unknown;
    if (S_ISDIR(st.st_mode))
        return NotifyInfo::Folder;
    if (S_ISREG(st.st_mode))
        return NotifyInfo::File;
    if (S_ISLNK(st.st_mode) && ::stat(local.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return NotifyInfo::File;
    return NotifyInfo::Unknown;
}

void setPathAndKind(NotifyInfo &info, const QString &path)
{
    info.kind = kindOf(path);
    info.path = path;
    if (info.kind == NotifyInfo::Folder && !info.path.endsWith(QLatin1Char('/')))
        info.path += QLatin1Char('/');
}

} // namespace

FolderNotify::FolderNotify() = default;

FolderNotify::~FolderNotify()
{
    stop();
}

bool FolderNotify::setPath(const QString &path, quint32 filter)
{
    if (isRunning())
        return false;
    struct stat st;
    if (path.isEmpty() || ::stat(plat::encodePath(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const QString root = normalizeRoot(path);
    if (root.isEmpty())
        return false;
    m_root = root;
    m_filter = filter;
    m_stop = false;
    return true;
}

bool FolderNotify::isPath(const QString &path) const
{
    const QString root = normalizeRoot(path);
    // Local file names are case-sensitive on Linux.
    return !root.isEmpty() && root == m_root;
}

void FolderNotify::stop()
{
    m_stop = true;
    m_watch.wake();
    if (isRunning() && QThread::currentThread() != this)
        wait();
}

void FolderNotify::tryRun()
{
    // The stop flag is cleared by setPath, never here: a stop that came between start()
    // and this point must hold.
    bool lost = false;
    while (!m_stop) {
        if (!m_watch.open(m_root)) {
            m_watch.sleep(kRetryMs);
            continue;
        }
        if (lost) {
            // Back after a loss (a medium mounted again): what is below is unknown.
            lost = false;
            reportRoot();
        }
        bool reopen = false;
        while (!m_stop && !reopen) {
            QList<plat::DirChange> changes;
            const plat::DirWatch::Result result = m_watch.read(changes);
            if (m_stop)
                break;
            switch (result) {
            case plat::DirWatch::Changes:
                decode(changes);
                break;
            case plat::DirWatch::Overflow:
                // What happened below the root is unknown: look at all of it again.
                reportRoot();
                break;
            case plat::DirWatch::Woken:
            case plat::DirWatch::TimedOut:
                break;
            case plat::DirWatch::RootLost:
            case plat::DirWatch::Failed:
                m_watch.close();
                m_watch.sleep(kRetryMs);
                reopen = true;
                lost = true;
                break;
            }
        }
    }
    m_watch.close();
}

void FolderNotify::decode(const QList<plat::DirChange> &changes)
{
    const bool sizesAndTimes = m_filter & (8u | 16u);
    NotifyInfo info;
    for (const plat::DirChange &change : changes) {
        if (m_stop)
            return;
        info = NotifyInfo();
        info.action = change.action;
        switch (change.action) {
        case plat::DirChange::Added:
            setPathAndKind(info, change.path);
            break;
        case plat::DirChange::Removed:
            info.path = change.path; // gone: its kind is not asked for
            break;
        case plat::DirChange::Modified:
            if (!sizesAndTimes)
                continue;
            setPathAndKind(info, change.path);
            break;
        case plat::DirChange::Renamed:
            info.oldPath = change.oldPath;
            setPathAndKind(info, change.path);
            break;
        default:
            continue;
        }
        emitCopy(info);
    }
}

void FolderNotify::reportRoot()
{
    NotifyInfo info;
    info.action = NotifyInfo::Added;
    info.kind = NotifyInfo::Folder;
    info.path = m_root;
    emitCopy(info);
}

void FolderNotify::emitCopy(const NotifyInfo &info)
{
    emit notify(NotifyInfoCPtr(new NotifyInfo(info)));
}

} // namespace fnotif
