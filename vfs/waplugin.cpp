/*
 * Presents the user's desktop and documents folders as children of one root node. The node keeps a
 * cursor, m_position, over a folder list that it builds on first need and then keeps. nextItem or
 * selectItem puts a path into m_current, and openChild turns that path into a folder node, so one
 * of them must come first.
 */
#include "vfs/waplugin.h"

#include "core/settingsfiles.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char kPersonalText[] = "Personal documents";

QString withoutTrailingSeparator(QString path)
{
    // The size check keeps a lone "/" intact.
    if (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\')))
        path.chop(1);
    return path;
}

QString lastPart(const QString &path)
{
    // Splitting "/home/u/Desktop" gives "Desktop" as the last part; a path that ends in a
    // separator gives an empty string.
    static const QRegularExpression separators(QStringLiteral("\\/|\\\\"));
    return path.split(separators).last();
}

} // namespace

VFSProvider *WaPlugin::createProvider()
{
    return new WaProvider(this);
}

VFSPlugin *createWaPlugin()
{
    return new WaPlugin;
}

int WaProvider::openRoot(const char *, VFSNode **root)
{
    *root = new WaPersonalNode(this);
    return VFS_OK;
}

// ---- WaPersonalNode ----

QStringList WaPersonalNode::personalFolders()
{
    QStringList out;
    QString path;
    // Qt names a default folder even when the user has none; only real folders count.
    if (desktopPath(path, false) && QFileInfo(path).isDir())
        out.append(path);
    if (personalPath(path, false) && QFileInfo(path).isDir())
        out.append(path);
    return out;
}

void WaPersonalNode::buildFolderList()
{
    m_folders = personalFolders();
    m_position = 0;
}

int WaPersonalNode::nextItem(const char **name)
{
    m_current.clear();
    *name = nullptr;
    if (m_position < 0)
        buildFolderList();
    // Steps past a folder that was returned but not opened. openChild advances the cursor itself
    // and clears the flag, so with two folders the cursor goes 0, 1, 2 either way. At 2 the text
    // item is given once, then VFS_ITEM_NONE.
    if (m_returned)
        ++m_position;
    m_returned = false;
    if (m_position < m_folders.size()) {
        m_current = withoutTrailingSeparator(m_folders.at(m_position)).toUtf8();
        m_returned = true;
        *name = m_current.constData();
        return VFS_ITEM_CHILD;
    }
    if (!m_textGiven) {
        m_textGiven = true;
        return VFS_ITEM_TEXT;
    }
    return VFS_ITEM_NONE;
}

int WaPersonalNode::readText(TextSink *sink)
{
    if (sink) {
        sink->putUtf8(kPersonalText, int(sizeof kPersonalText - 1));
        sink->separator();
    }
    return VFS_OK;
}

int WaPersonalNode::openChild(VFSNode **child)
{
    if (m_current.isEmpty())
        return VFS_UNSUPPORTED;
    *child = new WaFolderNode(provider, this, m_current.constData(), QFileInfo(QString::fromUtf8(m_current)));
    // Clearing the path makes a second openChild without a new selection return VFS_UNSUPPORTED.
    m_current.clear();
    ++m_position;
    m_returned = false;
    return VFS_OK;
}

int WaPersonalNode::selectItem(int kind, const char *name)
{
    m_current.clear();
    m_returned = false;
    if (kind != VFS_ITEM_CHILD || !name || !*name)
        return VFS_NOT_APPLICABLE;
    if (m_position < 0)
        buildFolderList();
    if (m_folders.isEmpty())
        return VFS_NOT_APPLICABLE;
    QString wanted = QString::fromUtf8(name);
    wanted.replace('\\', '/');
    // A full path that matches none of the folders is still accepted and leaves the cursor at 0. A
    // bare name such as "desktop" has to match a last component, ignoring case.
    m_position = 0;
    if (wanted.startsWith('/')) {
        wanted = withoutTrailingSeparator(wanted);
        for (int i = 0; i < m_folders.size(); ++i)
            if (withoutTrailingSeparator(m_folders.at(i)) == wanted)
                m_position = i;
        m_current = wanted.toUtf8();
        return VFS_OK;
    }
    for (int i = 0; i < m_folders.size(); ++i) {
        if (lastPart(m_folders.at(i)).compare(wanted, Qt::CaseInsensitive) == 0) {
            m_position = i;
            m_current = withoutTrailingSeparator(m_folders.at(i)).toUtf8();
            return VFS_OK;
        }
    }
    return VFS_NOT_APPLICABLE;
}

int WaPersonalNode::listChildren(QVector<vfs::VFSTypedRef *> &children, int)
{
    // Drops the pointers without deleting what they point to; the entries added below are new
    // objects left to the caller.
    children.clear();
    m_current.clear();
    m_returned = false;
    if (m_position < 0)
        buildFolderList();
    if (m_folders.isEmpty())
        return VFS_NOT_APPLICABLE;
    // Starts at the shared cursor and leaves it at the end, so a second call returns an empty list
    // with VFS_OK.
    for (; m_position < m_folders.size(); ++m_position) {
        const QString path = withoutTrailingSeparator(m_folders.at(m_position));
        children.append(
            new vfs::VFSTypedRef{vfs::VFSLocElement(QByteArray(), path.toUtf8(), lastPart(path).toUtf8()),
                                 "winalias/aliasfolder"});
    }
    return VFS_OK;
}

int WaPersonalNode::listShortcuts(QList<vfs::VFSShortcut *> &shortcuts)
{
    shortcuts.clear();
    return VFS_OK;
}

// ---- WaFolderNode ----

bool WaFolderNode::acceptEntry(const QString &path)
{
    // Only the last character counts: "share$" is refused, "a$b" is accepted.
    return !path.endsWith('$');
}
