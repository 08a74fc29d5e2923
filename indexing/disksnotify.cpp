/*
 * Watches folder trees and reports which indexed locations a file change touches. appendProtocol()
 * and the exclude methods fill two filter lists, and addWatch() starts one FolderNotify per
 * separate tree. A watcher's report is posted to this object's queue; handle() then has accept()
 * test it against the lists and emits change() with the matching index entries. The lists and
 * watchers are filled from other threads than the one that filters, so m_mutex guards them.
 * clear() empties all of it, after which the lists have to be filled again.
 */
#include "indexing/disksnotify.h"

#include "core/settingsfiles.h"
#include "core/sysutils.h"
#include "platform/netshares.h"
#include "platform/paths.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <unistd.h>

namespace fnotif {

namespace {

// The schemes that appendProtocol() treats as network shares, searched word by word with
// hasWord().
const char *const kShareSchemes = "unc, unca";

bool isHiddenName(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

// Also false for a path that no longer exists, which is how accept() drops items deleted before
// their event is handled.
bool readable(const QString &path)
{
    return ::access(plat::encodePath(path).constData(), R_OK) == 0;
}

QString withoutTrailingSlash(const QString &path)
{
    // The root "/" keeps its slash, as it would otherwise become an empty path.
    return path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
}

// The watched location followed by one element per component of rest.
vfs::VFSLoc changedLocation(const vfs::VFSLoc &watched, const QString &rest)
{
    vfs::VFSLoc loc = watched;
    // With rest "docs/a.txt" two elements are added, "docs" and "a.txt". Empty parts are skipped,
    // so the trailing slash of a folder adds none, and an empty rest gives the watched location
    // itself.
    for (const QString &piece : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        loc.append(vfs::VFSLocElement(QByteArray(), plat::encodePath(piece)));
    return loc;
}

} // namespace

DisksNotify::DisksNotify() = default;

DisksNotify::~DisksNotify()
{
    // The loop ends before the watchers and lists go, because accept() reads them.
    finish();
    stopWatchers();
    QMutexLocker lock(&m_mutex);
    m_protocol.clear();
    m_exclude.clear();
}

void DisksNotify::tryRun()
{
    loop(false);
    clear();
}

void DisksNotify::handle(trd::BaseEvents<DisksNotifyEvent> *event)
{
    if (event->kind() != NotifyInfoEventKind)
        return;
    const NotifyInfoCPtr &info = static_cast<NotifyInfoEvent *>(event)->info();
    // Tested when the event is handled, not when it is posted, so changes still queued when the
    // watcher is switched off are dropped too.
    if (!m_enabled || info.isNull())
        return;
    NotifyInfo accepted;
    // accept() has released m_mutex by now, so a listener may call back into this object.
    if (accept(*info, accepted))
        emit change(NotifyInfoCPtr(new NotifyInfo(accepted)));
}

void DisksNotify::notifyInfo(const NotifyInfoCPtr &info)
{
    // Called in a FolderNotify thread. Filtering touches the file system, so it is left to this
    // object's thread and the watcher can go on reading events.
    post(new NotifyInfoEvent(info));
}

void DisksNotify::clear()
{
    {
        // The block ends before stopWatchers(), which takes the same mutex.
        QMutexLocker lock(&m_mutex);
        m_protocol.clear();
        m_exclude.clear();
    }
    stopWatchers();
}

void DisksNotify::stopWatchers()
{
    QMutexLocker lock(&m_mutex);
    for (FolderNotify *watcher : qAsConst(m_watchers)) {
        watcher->stop();
        delete watcher;
    }
    // m_watchers and m_roots are parallel lists, where the same position means the same watcher,
    // so they are emptied together.
    m_watchers.clear();
    m_roots.clear();
}

// Merges by normalized path: two indexes on one folder share an item with two entries. An unusable
// path is ignored.
void DisksNotify::addFilterEntry(const QString &path, const cmnt::IndexId &index, const vfs::VFSLoc &location,
                                 FilterList &list, bool soft)
{
    const QString key = normalizeRoot(path);
    if (key.isEmpty())
        return;
    ProtocolEntry entry;
    entry.index = index;
    entry.watched = location;
    QMutexLocker lock(&m_mutex);
    // Has to be asked before list[key], which creates a missing item.
    const bool added = !list.contains(key);
    FilterItem &item = list[key];
    item.path = key;
    // A folder excluded both ways stays excluded.
    item.soft = soft && (added || item.soft);
    if (!item.entries.contains(entry))
        item.entries.append(entry);
}

void DisksNotify::appendExcludeFilter(const QString &path, const cmnt::IndexId &index)
{
    addFilterEntry(path, index, vfs::VFSLoc(), m_exclude);
}

void DisksNotify::appendSoftExcludeFilter(const QString &path, const cmnt::IndexId &index)
{
    addFilterEntry(path, index, vfs::VFSLoc(), m_exclude, true);
}

// Each accepted path gets a watch and a filter entry. The entry keeps the location in its own
// scheme, so reported changes use the form in which the index knows the folder.
void DisksNotify::appendProtocol(const vfs::VFSLoc &location, const cmnt::IndexId &index)
{
    if (location.isEmpty())
        return;
    const QByteArray scheme = location.at(0).scheme;
    // Only folders of this machine can be watched: a path that is not absolute (an
    // absent removable medium) watches nothing.
    auto watchPath = [&](const QString &path, const vfs::VFSLoc &loc) {
        if (!path.startsWith(QLatin1Char('/')))
            return;
        addWatch(path);
        addFilterEntry(path, index, loc, m_protocol);
    };

    if (scheme == "file") {
        watchPath(plat::decodePath(location.toFilePath()), location);
    } else if (scheme == "wa" && location.count() == 1) {
        // This scheme alone stands for two folders, desktop and personal. Each gets a location of
        // its own, so a change can be told apart by folder.
        QString folders[2];
        desktopPath(folders[0], false);
        personalPath(folders[1], false);
        for (const QString &folder : folders) {
            if (folder.isEmpty())
                continue;
            vfs::VFSLoc loc(QStringLiteral("wa"), QString());
            loc.appendElement(QString(), folder);
            watchPath(folder, loc);
        }
    } else if (scheme == "wa") {
        watchPath(plat::decodePath(location.toFilePath()), location);
    } else if (hasWord(QString::fromLatin1(scheme), QLatin1String(kShareSchemes))) {
        // Shares are reached through their mount points. A location naming a server
        // alone watches every mounted share of it; a deeper one watches its own folder.
        if (location.count() < 2)
            return;
        const QString server = QString::fromUtf8(location.at(1).id);
        static const QRegularExpression byName(QStringLiteral("^(//([a-z]|[A-Z]|[0-9]|-)*)$"));
        static const QRegularExpression byAddress(QStringLiteral("^//([0-9]{1,3}\\.){3}([0-9]{1,3})$"));
        const QString serverPart = QStringLiteral("//") + server;
        // True for a server alone, written as a name of letters, digits and hyphens or as four
        // groups of digits. With server "nas" and mounted shares "a" and "b", the loop watches the
        // mount points of //nas/a and //nas/b.
        if (location.count() == 2 &&
            (byName.match(serverPart).hasMatch() || byAddress.match(serverPart).hasMatch())) {
            for (const QString &share : plat::mountedSharesOf(server)) {
                const QString unc = serverPart + QLatin1Char('/') + share;
                vfs::VFSLoc loc;
                loc.setPath(QString::fromLatin1(scheme), unc);
                watchPath(plat::localPathOfUnc(unc), loc);
            }
        } else {
            watchPath(plat::localPathOfUnc(QString::fromUtf8(location.toFilePath())), location);
        }
    }
}

// The filter entry is made by the caller even when no watch is added here, because a root further
// up may already deliver the events.
void DisksNotify::addWatch(const QString &path)
{
    const QString root = normalizeRoot(path);
    if (root.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    // One watcher sees its whole tree, so roots never nest: a root inside a watched one
    // adds nothing, and one around watched roots replaces their watchers.
    for (const QString &watched : qAsConst(m_roots))
        if (root.startsWith(watched))
            return;
    auto *watcher = new FolderNotify;
    // Tried before any old watcher is removed, so a failure leaves the nested roots watched as
    // before.
    if (!watcher->setPath(root, FolderNotify::kDefaultFilter)) {
        delete watcher;
        return;
    }
    // Goes backwards because removing an item shifts those after it. With roots /a/b/ and /c/ and
    // a new root /a/, position 1 stays and position 0 is removed from both lists.
    for (int i = m_watchers.size() - 1; i >= 0; --i) {
        if (m_roots.at(i).startsWith(root)) {
            m_watchers.at(i)->stop();
            delete m_watchers.takeAt(i);
            m_roots.removeAt(i);
        }
    }
    // Connected before the start, so the first events are not lost.
    connect(watcher, &FolderNotify::notify, this, &DisksNotify::notifyInfo, Qt::DirectConnection);
    watcher->start(QThread::InheritPriority);
    m_watchers.append(watcher);
    m_roots.append(watcher->root());
}

// The caller holds m_mutex. The slash added to the path lets a root match itself as well as what
// lies in it; the result is empty when no root holds the path.
QString DisksNotify::rootOf(const QString &path) const
{
    QString best;
    for (const QString &root : m_roots)
        if ((path + QLatin1Char('/')).startsWith(root) && root.size() > best.size())
            best = root;
    return best;
}

// Cheap tests come first, then exclusions, then matching. The value of out counts only when the
// result is true.
bool DisksNotify::accept(const NotifyInfo &info, NotifyInfo &out) const
{
    const QString &path = info.path;
    if (path.isEmpty())
        return false;
    const QString item = withoutTrailingSlash(path);
    // Hidden or unreadable items are never indexed; a removed item is no longer there.
    if (isHiddenName(item.mid(item.lastIndexOf(QLatin1Char('/')) + 1)) || !readable(item))
        return false;
    if (info.kind == NotifyInfo::Folder && info.action == NotifyInfo::Modified)
        return false;

    QMutexLocker lock(&m_mutex);
    // The folders between the item and the root of its watcher.
    const QString root = withoutTrailingSlash(rootOf(item));
    QString folder = item.left(item.lastIndexOf(QLatin1Char('/')));
    // For /home/u/docs/a.txt under the root /home/u, only /home/u/docs is tested. The root and the
    // folders above it are not, so a location that itself lies in a hidden folder can still be
    // watched.
    while (folder.size() > root.size() && folder.startsWith(root)) {
        if (isHiddenName(folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1)) || !readable(folder))
            return false;
        folder.truncate(folder.lastIndexOf(QLatin1Char('/')));
    }

    // Soft exclusions that hold the item: only locations inside them hear of it.
    QStringList softHolders;
    for (const FilterItem &excluded : m_exclude) {
        // Filter paths end with a slash, so the second comparison catches the excluded folder
        // itself when it is reported without one.
        if (!path.startsWith(excluded.path) && path + QLatin1Char('/') != excluded.path)
            continue;
        // A single hard exclusion settles the matter, whatever soft ones also apply.
        if (!excluded.soft)
            return false;
        softHolders.append(excluded.path);
    }
    const auto insideHolders = [&softHolders](const QString &watchedPath) {
        // The watched path must lie strictly below each holder. With holder /tmp/, a watched
        // /tmp/work/ passes, while / and /tmp/ itself do not. Without holders every location
        // passes.
        for (const QString &holder : softHolders)
            if (watchedPath.size() <= holder.size() || !watchedPath.startsWith(holder))
                return false;
        return true;
    };

    // Every watched location that holds the item hears of it, each index once per
    // changed location. A folder that appeared whole (made, moved in, or the root of a
    // watcher that lost changes) also holds the watched locations below it.
    const bool wholeFolder = info.kind == NotifyInfo::Folder &&
                             (info.action == NotifyInfo::Added || info.action == NotifyInfo::Renamed);
    const QString folderPath = item + QLatin1Char('/');
    out = info;
    out.entries.clear();
    QSet<QString> seen;
    for (const FilterItem &watched : m_protocol) {
        QString rest;
        // A watched /home/u/ and the path /home/u/docs/a.txt leave the rest "docs/a.txt". In the
        // second case the watched folder itself, or one above it, appeared, so the rest is empty
        // and the whole watched location counts as changed.
        if (path.startsWith(watched.path))
            rest = path.mid(watched.path.size());
        else if (folderPath == watched.path || (wholeFolder && watched.path.startsWith(folderPath)))
            rest.clear();
        else
            continue;
        if (!insideHolders(watched.path))
            continue;
        for (const ProtocolEntry &entry : watched.entries) {
            ProtocolEntry matched = entry;
            matched.changed = changedLocation(entry.watched, rest);
            // The index is part of the key, so two indexes that hold the same file are both told.
            const QString key = entry.index.toString() + matched.changed.key();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out.entries.append(matched);
        }
    }
    // Without an entry no index is concerned, and handle() emits nothing.
    return !out.entries.isEmpty();
}

QStringList DisksNotify::watchedRoots() const
{
    // The list is copied under the lock, so the caller can go through it while watches are added
    // or removed.
    QMutexLocker lock(&m_mutex);
    return m_roots;
}

QList<FilterItem> DisksNotify::protocolItems() const
{
    QMutexLocker lock(&m_mutex);
    return m_protocol.values();
}

QList<FilterItem> DisksNotify::excludeItems() const
{
    QMutexLocker lock(&m_mutex);
    return m_exclude.values();
}

} // namespace fnotif
