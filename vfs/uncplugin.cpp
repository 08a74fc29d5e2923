/*
 * Presents mounted network shares as nodes of the virtual file system, by two routes. A provider's
 * openRoot makes a root node; the caller then picks an item with nextItem or selectItem and calls
 * openChild on it. One root leads from servers to an UncShareNode and on to a FileDirNode over the
 * mounted folder, while the other lists nothing and jumps from a selected UNC path to either node.
 * Both routes take a server's shares from UncShareNode::sharesOf. Position and state live in the
 * nodes, so openChild fails when no item is current.
 */
#include "vfs/uncplugin.h"

#include "platform/dirlist.h"
#include "platform/netshares.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char *const kFolderText = "Folder";

// A dotted IPv4 address at the start of a name: taken without a lookup.
bool startsWithAddress(const QString &name)
{
    static const QRegularExpression address(QStringLiteral("([0-9]{1,3}\\.){3}([0-9]{1,3})*"));
    return address.match(name, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption)
        .hasMatch();
}

// Names from a server or a mount table: only ones that name one folder.
bool usableShareName(const QString &name)
{
    return !name.isEmpty() && name.size() <= FsDirIterator::MaxShareName && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains('/') && !name.contains('\\') &&
           !name.contains(QChar(0));
}

// A server's list is held whole; a hostile one must not grow it without bound.
constexpr int MaxShares = 65536;

} // namespace

// ---- plug-ins and providers ----

VFSProvider *UncPlugin::createProvider()
{
    return new UncProvider(this);
}

VFSProvider *UncaPlugin::createProvider()
{
    return new UncaProvider(this);
}

VFSPlugin *createUncPlugin()
{
    return new UncPlugin;
}

VFSPlugin *createUncaPlugin()
{
    return new UncaPlugin;
}

int UncProvider::openRoot(const char *, VFSNode **root)
{
    *root = new UncServersNode(this);
    return VFS_OK;
}

int UncaProvider::openRoot(const char *, VFSNode **root)
{
    *root = new UncaServersNode(this);
    return VFS_OK;
}

// ---- UncServersNode ----

void UncServersNode::buildServerList()
{
    // The network context on Linux: the servers this machine has shares mounted from.
    m_servers = plat::mountedShareServers();
    m_position = 0;
}

// Reduces an entry to its upper-case server part: "srv/data" becomes "SRV". The search starts at
// index 1, so a slash in first place is kept.
QByteArray UncServersNode::shownName(const QString &server)
{
    QString name = server.toUpper();
    const int slash = name.indexOf('/', 1);
    if (slash > 0)
        name.truncate(slash);
    return name.toUtf8();
}

// The position stays on the returned server until the next call, because openChild needs it there.
// openChild advances it itself and sets Ready, so a server is stepped over once whether it was
// opened or not. A position of -1 means that the list has not been read yet.
int UncServersNode::nextItem(const char **name)
{
    m_current.clear();
    m_hasCurrent = false;
    *name = nullptr;
    if (m_state == Returned)
        ++m_position; // the server last returned was not opened
    else if (m_state != Ready)
        return VFS_ITEM_NONE;
    if (m_position < 0)
        buildServerList();
    if (m_position < m_servers.size()) {
        m_state = Returned;
        m_current = shownName(m_servers.at(m_position));
        m_hasCurrent = true;
        *name = m_current.constData();
        return VFS_ITEM_CHILD;
    }
    m_state = End;
    return VFS_ITEM_NONE;
}

int UncServersNode::selectItem(int kind, const char *name)
{
    m_current.clear();
    m_hasCurrent = false;
    if (kind != VFS_ITEM_CHILD || !name || !*name) {
        m_state = End;
        return VFS_NOT_APPLICABLE;
    }
    if (m_position < 0)
        buildServerList();
    if (m_servers.isEmpty()) {
        m_state = End;
        return VFS_NOT_APPLICABLE;
    }
    const QString wanted = QString::fromUtf8(name).toUpper();
    if (startsWithAddress(wanted)) {
        m_current = wanted.toUtf8();
        m_hasCurrent = true;
        // The address need not be in the list. Index 0 merely satisfies openChild's range check,
        // as the list is not empty here; the name that gets opened comes from m_current.
        m_position = 0;
        m_state = Returned;
        return VFS_OK;
    }
    // Server names ignore case, whatever case the network reports them in.
    for (; m_position < m_servers.size(); ++m_position) {
        if (m_servers.at(m_position).toUpper() == wanted) {
            m_current = wanted.toUtf8();
            m_hasCurrent = true;
            m_state = Returned;
            return VFS_OK;
        }
    }
    m_state = End;
    return VFS_NOT_APPLICABLE;
}

int UncServersNode::openChild(VFSNode **child)
{
    if (m_state != Returned || !m_hasCurrent || m_position < 0 || m_position >= m_servers.size()) {
        m_state = End;
        return VFS_UNSUPPORTED;
    }
    *child = new UncShareNode(provider, this, m_current.constData(), QString::fromUtf8(m_current));
    ++m_position;
    m_state = Ready;
    return VFS_OK;
}

// Lists from the current position on, including a server returned but not yet opened, and uses up
// the walk: a second call gives VFS_UNSUPPORTED. The entries are made with new and clear() frees
// none, so deleting them falls to the caller.
int UncServersNode::listChildren(QVector<vfs::VFSTypedRef *> &children, int)
{
    children.clear();
    m_current.clear();
    m_hasCurrent = false;
    const int was = m_state;
    m_state = End;
    if (was == End)
        return VFS_UNSUPPORTED;
    if (m_position < 0)
        buildServerList();
    if (m_servers.isEmpty())
        return VFS_NOT_APPLICABLE;
    for (; m_position < m_servers.size(); ++m_position)
        children.append(new vfs::VFSTypedRef{
            vfs::VFSLocElement(QByteArray(), shownName(m_servers.at(m_position)), QByteArray()),
            QByteArray("network/server")});
    return VFS_OK;
}

int UncServersNode::listShortcuts(QList<vfs::VFSShortcut *> &shortcuts)
{
    shortcuts.clear();
    return VFS_OK;
}

// ---- UncShareNode ----

// No local folder stands behind a server: the base never lists anything itself.
UncShareNode::UncShareNode(VFSProvider *provider, VFSNode *parent, const char *name, const QString &server)
    : FileDirNode(provider, parent, name, QFileInfo()), m_server(server)
{
}

// Merges both sources, mounted shares first, so their spelling wins when names differ only in
// case: mounted "Data" with listed "DATA" and "Docs" gives "Data", "Docs". Unusable names are
// dropped and do not count towards MaxShares.
QStringList UncShareNode::sharesOf(const QString &server)
{
    QStringList out;
    QStringList listed;
    plat::listServerShares(QLatin1String("//") + server, &listed);
    for (const QString &name : plat::mountedSharesOf(server) + listed) {
        if (out.size() >= MaxShares)
            break;
        if (usableShareName(name) && !out.contains(name, Qt::CaseInsensitive))
            out.append(name);
    }
    return out;
}

// Reads the shares once and keeps them, because m_position is an index into this list.
// restartIteration drops the flag to force a new reading.
void UncShareNode::loadShares()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_shares = sharesOf(m_server);
    m_position = 0;
}

int UncShareNode::nextItem(const char **name)
{
    m_current.clear();
    *name = nullptr;
    // A full walk runs from Ready through ChildCurrent for each share to TextCurrent and End; a
    // server without shares goes straight to the text item. TextLeft means that the shares are
    // skipped and the text is still due.
    switch (m_state) {
    case End:
        return VFS_ITEM_NONE;
    case TextLeft:
        m_state = TextCurrent;
        *name = kFolderText;
        return VFS_ITEM_TEXT;
    case TextCurrent:
        m_state = End;
        return VFS_ITEM_NONE;
    default:
        break;
    }
    loadShares();
    if (m_state == ChildCurrent)
        ++m_position; // the share last returned was not opened
    if (m_position < m_shares.size()) {
        m_state = ChildCurrent;
        m_current = m_shares.at(m_position).toUtf8();
        *name = m_current.constData();
        return VFS_ITEM_CHILD;
    }
    m_state = TextCurrent;
    *name = kFolderText;
    return VFS_ITEM_TEXT;
}

int UncShareNode::selectItem(int kind, const char *name)
{
    m_current.clear();
    // The text item can be selected in any state, even after End, while a child is refused once
    // the walk has ended.
    if (kind == VFS_ITEM_TEXT) {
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
    loadShares();
    // An empty or null name starts the loop at its end and so matches nothing.
    const QString wanted = name ? QString::fromUtf8(name) : QString();
    // Share names ignore case, as server names do.
    for (int i = wanted.isEmpty() ? m_shares.size() : 0; i < m_shares.size(); ++i) {
        if (m_shares.at(i).compare(wanted, Qt::CaseInsensitive) == 0) {
            m_position = i;
            m_current = m_shares.at(i).toUtf8();
            m_state = ChildCurrent;
            return VFS_OK;
        }
    }
    // A missing share does not end the walk: nextItem offers the text item next, without going
    // through the shares.
    m_state = TextLeft;
    return VFS_NOT_APPLICABLE;
}

int UncShareNode::openChild(VFSNode **child)
{
    if (m_state != ChildCurrent || m_position >= m_shares.size())
        return VFS_UNSUPPORTED;
    const QString local =
        plat::localPathOfUnc(QLatin1String("//") + m_server + '/' + m_shares.at(m_position));
    // A share that is not mounted has no folder here: its node lists nothing.
    *child = new FileDirNode(provider, this, m_current.constData(),
                             local.isEmpty() ? QFileInfo() : QFileInfo(local));
    m_current.clear();
    ++m_position;
    m_state = Ready;
    return VFS_OK;
}

// Gives the node's own name as its text, once. The state moves to End on success and on failure,
// so a repeat needs a new selectItem or a restart.
int UncShareNode::readText(TextSink *sink)
{
    if (m_state != TextCurrent) {
        m_state = End;
        return VFS_UNSUPPORTED;
    }
    const char *own = VFSNode::name();
    if (sink && own && *own) {
        sink->putUtf8(own, int(qstrlen(own)));
        sink->separator();
    }
    m_state = End;
    return VFS_OK;
}

// Reads the shares afresh instead of using m_shares, so a walk in progress keeps its position and
// state. A negative limit means no limit; 0 gives an empty list.
int UncShareNode::listChildren(QVector<vfs::VFSTypedRef *> &children, int limit)
{
    children.clear();
    for (const QString &share : sharesOf(m_server)) {
        if (limit >= 0 && children.size() >= limit)
            break;
        children.append(new vfs::VFSTypedRef{vfs::VFSLocElement(QByteArray(), share.toUtf8(), QByteArray()),
                                             QByteArray("network/share")});
    }
    return VFS_OK;
}

// Stores the walk's state, then starts again from the first share. There is one slot, so a nested
// save overwrites the earlier one.
bool UncShareNode::saveIteration()
{
    m_savedState = m_state;
    m_savedPosition = m_position;
    m_savedCurrent = m_current;
    return restartIteration();
}

bool UncShareNode::restartIteration()
{
    m_state = Ready;
    m_current.clear();
    m_loaded = false;
    loadShares();
    return true;
}

bool UncShareNode::restoreIteration()
{
    m_state = m_savedState;
    m_position = m_savedPosition;
    m_current = m_savedCurrent;
    m_savedCurrent.clear();
    return true;
}

// ---- UncaServersNode ----

int UncaServersNode::nextItem(const char **name)
{
    *name = nullptr;
    return VFS_ITEM_NONE;
}

// Resolves the path here and leaves the result for openChild: m_server for a server root,
// m_localPath for a deeper path. Both are cleared first, since openChild chooses by whether
// m_server is empty.
int UncaServersNode::selectItem(int, const char *name)
{
    QString text = QString::fromUtf8(name ? name : "");
    if (!text.startsWith(QLatin1String("\\\\")))
        text.prepend(QLatin1String("\\\\"));
    m_selected = text;
    m_basePath.clear();
    m_server.clear();
    m_localPath.clear();
    m_hasEntry = false;

    // "\\server\share\dir" with either separator after the two leading backslashes.
    QStringList parts = text.mid(2).replace('\\', '/').split('/');
    // One trailing separator is dropped, so "\\srv\" counts as a server root.
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    if (parts.isEmpty() || parts.first().isEmpty())
        return VFS_NOT_APPLICABLE;
    m_basePath = QLatin1String("\\\\") + parts.join('\\') + '\\';
    if (parts.size() == 1) {
        // A server root: opened when it has shares.
        m_server = parts.first();
        m_hasEntry = !UncShareNode::sharesOf(m_server).isEmpty();
    } else {
        m_localPath = plat::localPathOfUnc(text);
        const QFileInfo dir(m_localPath);
        // Execute permission on a folder is the right to enter it, which opening its files
        // requires.
        m_hasEntry = !m_localPath.isEmpty() && dir.isDir() && dir.isReadable() && dir.isExecutable();
    }
    return m_hasEntry ? VFS_OK : VFS_NOT_APPLICABLE;
}

int UncaServersNode::openChild(VFSNode **child)
{
    if (!m_hasEntry)
        return VFS_UNSUPPORTED;
    const QByteArray name = m_basePath.toUtf8();
    if (!m_server.isEmpty())
        *child = new UncShareNode(provider, this, name.constData(), m_server);
    else
        *child = new FileDirNode(provider, this, name.constData(), QFileInfo(m_localPath));
    // One selection allows one open; another needs a new selectItem.
    m_hasEntry = false;
    return VFS_OK;
}

int UncaServersNode::listChildren(QVector<vfs::VFSTypedRef *> &children, int)
{
    children.clear();
    return VFS_OK;
}

int UncaServersNode::listShortcuts(QList<vfs::VFSShortcut *> &shortcuts)
{
    shortcuts.clear();
    return VFS_OK;
}
