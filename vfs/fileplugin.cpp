/*
 * Serves the local file system as a tree of nodes, walked with nextItem() or selectItem() and then
 * openChild(), openStream() or readText(). The provider makes the root node, which turns plat's
 * volumes into drives; a drive opens as a folder node, and folders open further folders or files.
 * Picking an item sets the node's m_state, and the open and read calls check it, so the order of
 * calls matters. A folder reads its entries through an FsDirIterator and closes with its own name
 * as text; a file gives its stream first, then its name.
 */
#include "vfs/fileplugin.h"

#include "core/rdstorage.h"
#include "platform/volumes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

namespace filefs {

const char *const kFolderMime = "inode/directory";
const char *const kRemovableFolderMime = "inode/removable-directory";

namespace {

// Strips trailing slashes but keeps a lone one: "/mnt/usb//" becomes "/mnt/usb", while "/" stays
// because the loop stops at one character.
QString trimmedRoot(const QString &name)
{
    QString n = name;
    while (n.size() > 1 && n.endsWith('/'))
        n.chop(1);
    return n;
}

bool isRootName(const QString &name)
{
    return name.isEmpty() || name == QLatin1String("/");
}

} // namespace

QString driveNameOfRoot(const QString &root)
{
    return isRootName(root) ? QStringLiteral("") : trimmedRoot(root);
}

QString drivePath(const QString &name)
{
    // Handled apart, since adding a slash to the trimmed "/" would give "//".
    if (isRootName(name))
        return QStringLiteral("/");
    return trimmedRoot(name) + '/';
}

QList<QString> driveNames()
{
    // The root file system is entered by hand, so it is there and first whatever listVolumes()
    // reports.
    QList<QString> out{QStringLiteral("")};
    for (const plat::Volume &v : plat::listVolumes()) {
        // Fixed volumes other than the root are folders of the root file system.
        if (isRootName(v.root) || v.kind == plat::VolumeKind::Fixed)
            continue;
        if (!out.contains(v.root))
            out.append(v.root);
    }
    return out;
}

DriveType driveType(const QString &name)
{
    if (isRootName(name))
        return Fixed;
    const QString root = trimmedRoot(name);
    for (const plat::Volume &v : plat::listVolumes()) {
        // The first volume with this root decides the type.
        if (v.root != root)
            continue;
        switch (v.kind) {
        case plat::VolumeKind::Removable:
            return Removable;
        case plat::VolumeKind::CdRom:
            return CdRom;
        case plat::VolumeKind::Network:
            return Remote;
        case plat::VolumeKind::Fixed:
            // Agrees with driveNames(), which leaves fixed volumes out: such a name counts as no
            // drive.
            return NoDrive;
        }
    }
    return NoDrive;
}

DriveElement driveElement(const QString &name)
{
    DriveElement d;
    const QString drive = driveNameOfRoot(name);
    switch (driveType(drive)) {
    case Removable:
    case CdRom: {
        const quint32 serial = RdStorage::instance().serialOfLetter(drive);
        // Without a serial d.type stays null, so isNull() is true and the root's listChildren()
        // drops the drive.
        if (serial == 0)
            break;
        // The serial takes the place that the name has for other drives, and the mount root goes
        // last. FileRootNode::selectItem() accepts either text.
        d.element = vfs::VFSLocElement(QByteArray(), QByteArray::number(serial), drive.toUtf8());
        d.type = "media/removable-disk";
        break;
    }
    case Fixed:
        d.element = vfs::VFSLocElement(QByteArray(), drive.toUtf8(), QByteArray());
        d.type = "media/hdd";
        break;
    case Remote:
        d.element = vfs::VFSLocElement(QByteArray(), drive.toUtf8(), QByteArray());
        d.type = "media/networkdrive";
        break;
    case NoDrive:
        break;
    }
    return d;
}

} // namespace filefs

using namespace filefs;

namespace {

const char *const kFolderText = "Folder";
const char *const kFileText = "File";

// A plain QFile stream over a descriptor opened by the name's bytes. The descriptor is
// closed here, not inside Qt, whose calls the thread sanitizer does not follow: a number
// opened here and closed unseen looked taken by another thread when it was reused.
class LocalFileStream : public QFileSBStream_
{
public:
    explicit LocalFileStream(const QString &path) : QFileSBStream_(new QFile(path), path) {}
    // Runs before the base class is destroyed, while file() can still be used.
    ~LocalFileStream() override { closeDescriptor(); }
    // Takes the descriptor over.
    bool openDescriptor(int fd)
    {
        // On failure m_fd stays -1, so the descriptor remains the caller's to close.
        if (!file().open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return false;
        m_fd = fd;
        return true;
    }
    void close() override
    {
        QFileSBStream_::close();
        closeDescriptor();
    }

private:
    void closeDescriptor()
    {
        if (m_fd < 0)
            return;
        // The QFile lets go first, so it does not stay open on a number the system may hand out
        // again.
        file().close();
        ::close(m_fd);
        // With -1 here, close() followed by the destructor closes the number once.
        m_fd = -1;
    }

    int m_fd = -1;
};

// A name may be any bytes: each stray byte shows as U+FFFD and the rest stays readable
// (the sink's own decoder would take the byte after a broken sequence with it).
void putName(TextSink *sink, const char *name)
{
    const QString shown = QString::fromUtf8(name);
    sink->putUtf16(shown.utf16(), shown.size());
}

// The path bytes of a QFileInfo; empty for an empty one.
QByteArray nativeOf(const QFileInfo &info)
{
    return info.filePath().isEmpty() ? QByteArray() : QFile::encodeName(info.absoluteFilePath());
}

} // namespace

// ---- FilePlugin / FileProvider ----

FilePlugin::FilePlugin() : m_agent(new FileAgent) {}

FilePlugin::~FilePlugin() = default;

VFSProvider *FilePlugin::createProvider()
{
    return new FileProvider(this);
}

VFSPlugin *createFilePlugin()
{
    return new FilePlugin;
}

int FileProvider::openRoot(const char *id, VFSNode **root)
{
    if (id && *id && qstrcmp(id, "localhost") != 0)
        return VFS_NOT_APPLICABLE;
    *root = new FileRootNode(this);
    return VFS_OK;
}

// ---- FileRootNode ----

void FileRootNode::refreshDrives()
{
    // Both lists are rebuilt together: m_removable repeats those drives of m_drives that can also
    // be selected by serial.
    m_drives.clear();
    m_removable.clear();
    for (const QString &name : driveNames()) {
        switch (driveType(name)) {
        case Removable:
        case CdRom: {
            // A medium the registry does not know cannot be named by its serial.
            const quint32 serial = RdStorage::instance().serialOfLetter(name);
            if (serial == 0)
                break;
            m_drives.append(name);
            m_removable.append({name, serial});
            break;
        }
        case Fixed:
        case Remote:
            m_drives.append(name);
            break;
        case NoDrive:
            break;
        }
    }
    // A position of 0 or more marks the lists as read. The methods below refresh while it is
    // negative, so they keep working on the drives seen first.
    m_position = 0;
}

int FileRootNode::nextItem(const char **name)
{
    m_current.clear();
    m_hasCurrent = false;
    *name = nullptr;
    // The position stays on a returned drive until openChild() steps past it; a drive that was not
    // opened is stepped over here.
    if (m_state == Returned)
        ++m_position; // the item last returned was not opened
    else if (m_state != Ready)
        return VFS_ITEM_NONE;
    if (m_position < 0)
        refreshDrives();
    if (m_position < m_drives.size()) {
        m_state = Returned;
        m_current = m_drives.at(m_position).toUtf8();
        // The root file system's name is the empty text, so an empty m_current does not show that
        // nothing is current. This flag does.
        m_hasCurrent = true;
        *name = m_current.constData();
        return VFS_ITEM_CHILD;
    }
    m_state = End;
    return VFS_ITEM_NONE;
}

int FileRootNode::selectItem(int kind, const char *name)
{
    m_current.clear();
    m_hasCurrent = false;
    // The root file system is named by the empty text; every other drive by a path.
    if (kind != VFS_ITEM_CHILD || !name) {
        m_state = End;
        return VFS_NOT_APPLICABLE;
    }
    if (m_position < 0)
        refreshDrives();
    if (m_drives.isEmpty()) {
        m_state = End;
        return VFS_NOT_APPLICABLE;
    }
    const QString wanted = QString::fromUtf8(name);
    // Mount roots are file paths: compared exactly.
    const QString path = drivePath(wanted);
    // Searches from the current position on, not from the start. Both sides go through
    // drivePath(), so "/mnt/nas" matches "/mnt/nas/", and "" matches as "/".
    for (; m_position < m_drives.size(); ++m_position) {
        if (drivePath(m_drives.at(m_position)) == path) {
            m_current = driveNameOfRoot(wanted).toUtf8();
            m_hasCurrent = true;
            m_state = Returned;
            return VFS_OK;
        }
    }
    // No path matched, so the text may be a serial in decimal: "1234" finds the drive with serial
    // 1234, and its mount root becomes the current name.
    for (const RemovableDrive &r : qAsConst(m_removable)) {
        if (QByteArray::number(r.serial) == name) {
            m_current = r.name.toUtf8();
            m_hasCurrent = true;
            // The path search ran the position to the end of m_drives, which openChild() would
            // refuse. It is put back in range; openChild() takes the drive itself from m_current.
            m_position = 0;
            m_state = Returned;
            return VFS_OK;
        }
    }
    m_state = End;
    return VFS_NOT_APPLICABLE;
}

int FileRootNode::openChild(VFSNode **child)
{
    if (m_state != Returned || !m_hasCurrent || m_position < 0 || m_position >= m_drives.size()) {
        m_state = End;
        return VFS_UNSUPPORTED;
    }
    const QString name = QString::fromUtf8(m_current);
    const QFileInfo info(drivePath(name));
    switch (driveType(name)) {
    case Removable:
    case CdRom:
        *child = new FileDirNodeRemove(provider, this, m_current.constData(), info);
        break;
    case Fixed:
    case Remote:
        *child = new FileDirNode(provider, this, m_current.constData(), info);
        break;
    // State and position are left alone on this path, so the following nextItem() steps over the
    // drive.
    case NoDrive:
        // Gone since it was listed.
        return VFS_NOT_APPLICABLE;
    }
    // The step is taken here, and Ready keeps nextItem() from taking it a second time.
    ++m_position;
    m_state = Ready;
    return VFS_OK;
}

int FileRootNode::listChildren(QVector<vfs::VFSTypedRef *> &children, int)
{
    children.clear();
    m_current.clear();
    m_hasCurrent = false;
    const int was = m_state;
    // Listing uses the node up: whatever happens below, a later nextItem() or listChildren() finds
    // End.
    m_state = End;
    if (was == End)
        return VFS_UNSUPPORTED;
    if (m_position < 0)
        refreshDrives();
    if (m_drives.isEmpty())
        return VFS_NOT_APPLICABLE;
    // Starts at the current position: drives already opened are left out, while one returned but
    // not opened is still included.
    for (; m_position < m_drives.size(); ++m_position) {
        const DriveElement d = driveElement(m_drives.at(m_position));
        if (!d.isNull())
            children.append(new vfs::VFSTypedRef{d.element, QByteArray(d.type)});
    }
    return VFS_OK;
}

int FileRootNode::listShortcuts(QList<vfs::VFSShortcut *> &shortcuts)
{
    shortcuts.clear();
    return VFS_OK;
}

// ---- FileDirNode ----

FileDirNode::FileDirNode(VFSProvider *provider, VFSNode *parent, const char *name, const QFileInfo &info,
                         const QByteArray &native)
    : VFSNode(provider, parent, nullptr, name), m_info(info),
      m_native(native.isEmpty() ? nativeOf(info) : native)
{
}

FileDirNode::~FileDirNode() = default;

bool FileDirNode::readable() const
{
    struct stat st
    {
    };
    // stat() follows links, so a link that leads to a folder counts. Reading the names needs R_OK
    // and reaching the entries needs X_OK, hence both.
    return !m_native.isEmpty() && ::stat(m_native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(m_native.constData(), R_OK | X_OK) == 0;
}

bool FileDirNode::abortListing(void *node)
{
    // The iterators of this class get the node itself as user data, which makes the cast valid.
    return static_cast<FileDirNode *>(node)->mustAbort();
}

qint64 FileDirNode::mtime()
{
    // A drive's root folder has no time of its own.
    struct stat st
    {
    };
    // The root node has no parent, so a drive's root folder fails parent->parent and stays at 0.
    // Otherwise the time is kept in milliseconds, 5 s as 5000; after a failed stat() the value is
    // still 0 and the next call tries again.
    if (m_mtime == 0 && parent && parent->parent && !m_native.isEmpty() &&
        ::stat(m_native.constData(), &st) == 0 && st.st_mtime > 0)
        m_mtime = qint64(st.st_mtime) * 1000;
    return m_mtime;
}

int FileDirNode::openListing()
{
    if (!readable())
        return VFS_CANNOT_OPEN;
    const FileFilterMask &mask = provider->indexFilters();
    // The constructor already fetches the first entry, so abortListing() may run before this
    // statement is done.
    m_lister.reset(new FsDirIterator(FsDirIterator::Native, m_native, false, mask.includeList(),
                                     mask.excludeList(), {FsDirIterator::SkipHiddenFolders}, this,
                                     &FileDirNode::abortListing));
    m_currentPath.clear();
    m_currentNative.clear();
    m_onlyListing = false;
    return VFS_OK;
}

void FileDirNode::listAll()
{
    // Where the whole listing would stand after the look-up: on the entry found, or at
    // its end with the last entry read.
    const QByteArray found = m_onlyMatch;
    m_onlyMatch.clear();
    if (openListing() != VFS_OK) {
        // openListing() leaves the old lister in place when the folder cannot be read. Dropping it
        // makes the callers' loops find no entry.
        m_lister.reset();
        return;
    }
    while (m_lister->next()) {
        m_currentPath = m_lister->currentPath();
        m_currentNative = m_lister->currentNativePath();
        if (!found.isEmpty() && m_lister->currentNativeName() == found)
            break;
    }
}

bool FileDirNode::acceptEntry(const QString &path)
{
    // Folders pass whatever the filter says, so that files below them can be reached. Without a
    // current entry there is no type to judge by, and the name passes too.
    if (!m_lister || m_lister->currentName().isEmpty() || m_lister->isCurrentFolder())
        return true;
    return provider->indexFilterAccepts(path);
}

int FileDirNode::nextItem(const char **name)
{
    m_current.clear();
    *name = nullptr;
    if (m_state == End)
        return VFS_ITEM_NONE;
    // Left by a failed selectItem(): the remaining entries are skipped and the folder's text is
    // all that is still to come.
    if (m_state == TextLeft) {
        m_state = TextCurrent;
        *name = kFolderText;
        return VFS_ITEM_TEXT;
    }
    if (!m_listingOpened) {
        m_listingOpened = true;
        if (openListing() != VFS_OK) {
            m_state = End;
            return VFS_ITEM_NONE;
        }
    } else if (m_onlyListing) {
        listAll();
    }
    bool found = false;
    // The lister has already tried the masks on the bare names. acceptEntry() then judges the full
    // path, and a subclass may override it.
    while (m_lister && m_lister->next()) {
        m_currentPath = m_lister->currentPath();
        m_currentNative = m_lister->currentNativePath();
        if (acceptEntry(m_currentPath)) {
            found = true;
            break;
        }
    }
    // The lister is used up, was aborted or does not exist. The folder's text comes last, and
    // readText() then sets End.
    if (!found) {
        m_currentPath.clear();
        m_currentNative.clear();
        m_state = TextCurrent;
        *name = kFolderText;
        return VFS_ITEM_TEXT;
    }
    m_state = ChildCurrent;
    // m_current owns the bytes that the returned name points to, so the pointer holds until a
    // later call changes m_current.
    m_current = m_lister->currentNativeName();
    *name = m_current.constData();
    return VFS_ITEM_CHILD;
}

int FileDirNode::selectItem(int kind, const char *name)
{
    m_current.clear();
    if (kind == VFS_ITEM_TEXT) {
        // The text item is known by the name nextItem() gives it; another name, or null, ends the
        // node.
        const bool folderText = name && qstrcmp(name, kFolderText) == 0;
        m_state = folderText ? TextCurrent : End;
        return folderText ? VFS_OK : VFS_NOT_APPLICABLE;
    }
    if (kind != VFS_ITEM_CHILD) {
        m_state = End;
        return VFS_NOT_APPLICABLE;
    }
    if (m_state == End)
        return VFS_UNSUPPORTED;
    // Names are compared as their bytes; the masks see them as text.
    const QByteArray wantedNative(name ? name : "");
    const QString wanted = QString::fromUtf8(wantedNative);
    // A refused name sets TextLeft and not End, so nextItem() can still offer the folder's text.
    if (wanted.isEmpty() || !acceptEntry(wanted)) {
        m_state = TextLeft;
        return VFS_NOT_APPLICABLE;
    }
    if (!m_listingOpened) {
        m_listingOpened = true;
        // The test is for the exact type, because a subclass may override openListing() and the
        // short look-up would bypass it. FileDirNodeRemove therefore takes the full listing as
        // well.
        if (typeid(*this) == typeid(FileDirNode)) {
            // A location's path names one entry: look it up instead of reading the folder
            // (thousands of entries, each one typed) up to it.
            if (!readable()) {
                m_state = End;
                return VFS_CANNOT_OPEN;
            }
            const FileFilterMask &mask = provider->indexFilters();
            m_lister.reset(new FsDirIterator(FsDirIterator::Only, m_native, wantedNative, false,
                                             mask.includeList(), mask.excludeList(),
                                             {FsDirIterator::SkipHiddenFolders}, this, &FileDirNode::abortListing));
            m_currentPath.clear();
            m_currentNative.clear();
            m_onlyListing = true;
            // Stays empty if the look-up fails. listAll() then reads to the end of the folder,
            // where a full search without a match would have stopped.
            m_onlyMatch.clear();
        } else if (openListing() != VFS_OK) {
            m_state = End;
            return VFS_CANNOT_OPEN;
        }
        // Nothing was fetched: the name is missing, passed over or masked out, the folder has no
        // acceptable entry, or the listing was aborted.
        if (!m_lister->isValid()) {
            m_state = TextLeft;
            return VFS_NOT_APPLICABLE;
        }
    } else if (m_onlyListing) {
        listAll();
    }
    // Linux names are case-sensitive: the entry must match exactly.
    bool match = !m_currentPath.isEmpty() && m_lister && m_lister->currentNativeName() == wantedNative;
    while (!match && m_lister && m_lister->next()) {
        m_currentPath = m_lister->currentPath();
        m_currentNative = m_lister->currentNativePath();
        match = m_lister->currentNativeName() == wantedNative && acceptEntry(m_currentPath);
    }
    if (!match) {
        m_state = TextLeft;
        return VFS_NOT_APPLICABLE;
    }
    m_current = m_lister->currentNativeName();
    // listAll() needs this name to find the same place in the full listing.
    if (m_onlyListing)
        m_onlyMatch = m_current;
    m_state = ChildCurrent;
    return VFS_OK;
}

// Decides the type of the sub-folders that openChild() makes. Below a FileDirNodeRemove they are
// plain FileDirNode objects again.
FileDirNode *FileDirNode::makeFolderNode(const char *name, const QFileInfo &info, const QByteArray &native)
{
    return new FileDirNode(provider, this, name, info, native);
}

int FileDirNode::openChild(VFSNode **child)
{
    if (m_state != ChildCurrent)
        return VFS_UNSUPPORTED;
    const QFileInfo info(m_currentPath);
    // A link to a folder is never opened as one, even if it replaced the folder since.
    struct stat st
    {
    };
    // lstat() looks at a link itself, where stat() would look through it. An entry that has
    // vanished also fails the test and becomes a file node, whose openStream() reports the failure
    // if it is still gone.
    if (::lstat(m_currentNative.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        *child = makeFolderNode(m_current.constData(), info, m_currentNative);
    else
        *child = new FileFileNode(provider, this, m_current.constData(), info, m_currentNative);
    m_current.clear();
    // The lister still stands on this entry, so nextItem() goes on with the one after it, and a
    // second openChild() is refused.
    m_state = Ready;
    return VFS_OK;
}

int FileDirNode::openStream(SBStream_ **stream, qint64 *size)
{
    return VFSNode::openStream(stream, size);
}

int FileDirNode::readText(TextSink *sink)
{
    if (m_state != TextCurrent) {
        m_state = End;
        return VFS_UNSUPPORTED;
    }
    const char *own = VFSNode::name();
    if (sink && own && *own) {
        putName(sink, own);
        sink->separator();
    }
    m_state = End;
    return VFS_OK;
}

int FileDirNode::listChildren(QVector<vfs::VFSTypedRef *> &children, int limit)
{
    if (!readable())
        return VFS_OK;
    children.clear();
    // A separate iterator leaves the position of m_lister alone. It takes folders without masks,
    // and limit caps how many are accepted; a negative limit means no cap.
    FsDirIterator folders(FsDirIterator::Native, m_native, true, QStringList(), QStringList(),
                          {FsDirIterator::SkipHiddenFolders}, this, &FileDirNode::abortListing, limit);
    while (folders.next() && !provider->isStopRequested())
        children.append(new vfs::VFSTypedRef{
            vfs::VFSLocElement(QByteArray(), folders.currentNativeName(), QByteArray()), mimeType()});
    return VFS_OK;
}

int FileDirNode::listShortcuts(QList<vfs::VFSShortcut *> &shortcuts)
{
    shortcuts.clear();
    return VFS_NOTHING_TO_EXTRACT;
}

// Remembers the place and starts the folder afresh; restoreIteration() goes back. There is one set
// of saved fields, so a second save overwrites the first.
bool FileDirNode::saveIteration()
{
    m_savedState = m_state;
    m_savedName = m_current;
    m_savedPath = m_currentPath;
    m_savedNative = m_currentNative;
    return restartIteration();
}

bool FileDirNode::restartIteration()
{
    m_state = Ready;
    m_current.clear();
    openListing();
    // Keeps nextItem() and selectItem() from opening the folder again, and selectItem() from using
    // its single-entry look-up.
    m_listingOpened = true;
    return true;
}

bool FileDirNode::restoreIteration()
{
    m_state = m_savedState;
    m_current = m_savedName;
    m_savedName.clear();
    openListing();
    m_listingOpened = true;
    // Set after openListing(), which clears both fields.
    m_currentPath = m_savedPath;
    m_currentNative = m_savedNative;
    // The path is compared before next() is called, so the loop stops on the saved entry and not
    // behind it. If that entry is gone, the lister runs to its end.
    if (!m_savedNative.isEmpty())
        while (m_lister && m_lister->currentNativePath() != m_savedNative && m_lister->next()) {
        }
    return true;
}

// ---- FileFileNode ----

FileFileNode::FileFileNode(VFSProvider *provider, VFSNode *parent, const char *name, const QFileInfo &info,
                           const QByteArray &native)
    : VFSNode(provider, parent, nullptr, name), m_info(info),
      m_native(native.isEmpty() ? nativeOf(info) : native)
{
}

bool FileFileNode::statFile()
{
    // Asked once per node, so size(), mtime() and compareState() share one snapshot even if the
    // file changes meanwhile. For a link the target's values count.
    if (!m_statDone) {
        m_statDone = true;
        struct stat st
        {
        };
        if (!m_native.isEmpty() && ::stat(m_native.constData(), &st) == 0) {
            m_size = st.st_size;
            m_mtime = qint64(st.st_mtime) * 1000;
        } else {
            // The time -1 marks the failure and makes the return below false; a file whose time is
            // 0 still counts as read.
            m_size = 0;
            m_mtime = -1;
        }
    }
    return m_mtime >= 0;
}

qint64 FileFileNode::size()
{
    statFile();
    return m_size;
}

qint64 FileFileNode::mtime()
{
    statFile();
    return m_mtime;
}

const char *FileFileNode::mimeType()
{
    if (m_mime.isEmpty()) {
        QMimeDatabase db;
        // Goes by the name alone, without opening the file. The first usable type in the
        // database's order wins.
        for (const QMimeType &t : db.mimeTypesForFileName(m_info.fileName())) {
            // Only a file's own content type; never a folder's.
            if (t.isValid() && !t.name().startsWith(QLatin1String("inode/"))) {
                m_mime = t.name().toUtf8();
                break;
            }
        }
        if (m_mime.isEmpty())
            m_mime = "application/octet-stream";
    }
    return m_mime.constData();
}

int FileFileNode::compareState(qint64 size, qint64 mtime, quint32)
{
    return size == this->size() && mtime == this->mtime() ? 0 : 1;
}

int FileFileNode::nextItem(const char **name)
{
    *name = nullptr;
    // The usual run is BeforeStream, StreamCurrent, Opened, TextCurrent, End. openStream() makes
    // the step to Opened and readText() the one to End; if the stream is not opened, no text item
    // follows.
    switch (m_state) {
    case BeforeStream:
    case TextCurrent:
        m_state = StreamCurrent;
        return VFS_ITEM_STREAM;
    case Opened:
        m_state = TextCurrent;
        *name = kFileText;
        return VFS_ITEM_TEXT;
    default:
        return VFS_ITEM_NONE;
    }
}

int FileFileNode::selectItem(int kind, const char *name)
{
    if (kind == VFS_ITEM_TEXT) {
        m_state = Opened;
        return VFS_OK;
    }
    if (kind == VFS_ITEM_STREAM && (!name || !*name)) {
        m_state = StreamCurrent;
        return VFS_OK;
    }
    m_state = End;
    return VFS_NOT_APPLICABLE;
}

int FileFileNode::listChildren(QVector<vfs::VFSTypedRef *> &children, int)
{
    children.clear();
    return VFS_NOTHING_TO_EXTRACT;
}

int FileFileNode::listShortcuts(QList<vfs::VFSShortcut *> &shortcuts)
{
    shortcuts.clear();
    return VFS_NOTHING_TO_EXTRACT;
}

int FileFileNode::openChild(VFSNode **child)
{
    return VFSNode::openChild(child);
}

int FileFileNode::openStream(SBStream_ **stream, qint64 *size)
{
    *stream = nullptr;
    // A second call without picking the stream again ends up here, as the first one left the state
    // at Opened.
    if (m_state != StreamCurrent) {
        m_state = End;
        return VFS_UNSUPPORTED;
    }
    // The text item follows whatever happens here.
    m_state = Opened;
    // Opened by the name's own bytes: a name that is no UTF-8 has no QString form.
    // FIFOs, sockets and devices would block or never end: not files to read. The
    // descriptor is checked too, in case the name was replaced after the first look.
    struct stat st
    {
    };
    if (m_native.isEmpty() || (::stat(m_native.constData(), &st) == 0 && !S_ISREG(st.st_mode)))
        return VFS_CANNOT_OPEN;
    // O_NONBLOCK keeps open() from waiting for a writer should the name now be a FIFO. O_NOCTTY
    // keeps a terminal from becoming the controlling one, and O_CLOEXEC closes the descriptor when
    // another program is executed.
    const int fd = ::open(m_native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return VFS_CANNOT_OPEN;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return VFS_CANNOT_OPEN;
    }
    // Non-blocking mode was wanted for the open alone; the stream reads from an ordinary blocking
    // descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The data comes through fd, so a decoded path that differs from the real bytes does not
    // change which file is read.
    auto *s = new LocalFileStream(QFile::decodeName(m_native));
    // The stream has not taken fd after a failure, so it is closed here and deleting s does not
    // close it again.
    if (!s->openDescriptor(fd)) {
        ::close(fd);
        delete s;
        return VFS_READ_ERROR;
    }
    // Taken from the open descriptor, so it fits the file being read even where size() holds an
    // older snapshot.
    if (size)
        *size = st.st_size;
    *stream = s;
    return VFS_OK;
}

int FileFileNode::readText(TextSink *sink)
{
    if (m_state != TextCurrent) {
        m_state = End;
        return VFS_UNSUPPORTED;
    }
    const char *own = VFSNode::name();
    if (sink && own && *own)
        putName(sink, own);
    m_state = End;
    return VFS_OK;
}
