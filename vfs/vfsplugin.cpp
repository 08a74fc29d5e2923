/*
 * Supplies the defaults that plug-ins, providers and nodes inherit, and the route by which a node
 * learns that it should stop. Operations such as opening or listing, when a subclass leaves them
 * alone, return a failure code and reset their outputs. Stop and time-out questions pass from node
 * to provider to provider set to TaskState, and a gap in that chain counts as no request. The
 * index filter comes from the same set but has no such fallback.
 */
#include "vfs/vfsplugin.h"

#include "core/exceptions.h"
#include "core/filefiltermask.h"
#include "vfs/vfsregistry.h"

#include <QByteArray>

// ---- IFilterDataProvider / VFSPlugin ----

IFilterDataProvider::~IFilterDataProvider() = default;

VFSPlugin::VFSPlugin() = default;
VFSPlugin::~VFSPlugin() = default;

bool VFSPlugin::init()
{
    loaded = true;
    return true;
}

void VFSPlugin::openLocation(const vfs::VFSLoc &) {}

// ---- VFSProvider ----

VFSProvider::VFSProvider(VFSPlugin *plugin) : m_plugin(plugin) {}
VFSProvider::~VFSProvider() = default;

int VFSProvider::openRoot(const char *, VFSNode **root)
{
    // A null output pointer is tolerated; a given one is cleared so that the caller does not pick
    // up a stale node after the failure code.
    if (root)
        *root = nullptr;
    return VFS_UNSUPPORTED;
}

int VFSProvider::recognise(SBStreamHolder &, VFSNode *, VFSNode *, const char *, VFSNode **node)
{
    if (node)
        *node = nullptr;
    return VFS_UNSUPPORTED;
}

// Null until setProviders has supplied a set, so the callers below test the result before using
// it.
TaskState *VFSProvider::taskState() const
{
    return m_providers ? m_providers->taskState() : nullptr;
}

bool VFSProvider::isStopRequested() const
{
    TaskState *state = taskState();
    return state && state->isStopped();
}

void VFSProvider::waitWhilePaused() const
{
    if (TaskState *state = taskState())
        state->waitWhilePaused();
}

bool VFSProvider::isTimedOut() const
{
    TaskState *state = taskState();
    return state && state->isTimedOut();
}

const FileFilterMask &VFSProvider::indexFilters() const
{
    // A missing set is an error here: a reference must be returned, and there is no filter to
    // refer to.
    if (!m_providers)
        except::raiseKX(QStringLiteral("No defined providers list"),
                        QStringLiteral("VFSProvider::indexFilters"));
    return m_providers->indexFilter();
}

bool VFSProvider::indexFilterAccepts(const QString &name) const
{
    return indexFilters().matches(name);
}

// ---- VFSNode ----

VFSNode::VFSNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name)
    : provider(provider), parent(parent), owner(owner), m_name(name ? qstrdup(name) : nullptr)
{
}

VFSNode::~VFSNode()
{
    // Pairs with qstrdup in the constructor, which allocates with new[]; a null name needs no
    // test.
    delete[] m_name;
}

qint64 VFSNode::size()
{
    return 0;
}
qint64 VFSNode::mtime()
{
    return 0;
}
quint32 VFSNode::crc()
{
    return 0;
}
const char *VFSNode::mimeType()
{
    return nullptr;
}
const char *VFSNode::name()
{
    return m_name;
}
int VFSNode::compareState(qint64, qint64, quint32)
{
    return 2;
}
int VFSNode::rewindItems()
{
    return VFS_NOTHING_TO_EXTRACT;
}

int VFSNode::listChildren(QVector<vfs::VFSTypedRef *> &children, int)
{
    children.clear();
    return VFS_NOTHING_TO_EXTRACT;
}

int VFSNode::listShortcuts(QList<vfs::VFSShortcut *> &shortcuts)
{
    shortcuts.clear();
    return VFS_NOTHING_TO_EXTRACT;
}

bool VFSNode::isContainer()
{
    return false;
}

int VFSNode::openChild(VFSNode **child)
{
    if (child)
        *child = nullptr;
    return VFS_UNSUPPORTED;
}

int VFSNode::openStream(SBStream_ **stream, qint64 *size)
{
    if (stream)
        *stream = nullptr;
    // Unlike 0, -1 cannot be mistaken for the length of an empty stream.
    if (size)
        *size = -1;
    return VFS_UNSUPPORTED;
}

int VFSNode::readText(TextSink *)
{
    return VFS_UNSUPPORTED;
}
bool VFSNode::saveIteration()
{
    return false;
}
bool VFSNode::restoreIteration()
{
    return false;
}
bool VFSNode::restartIteration()
{
    return false;
}

bool VFSNode::isTimedOut() const
{
    return provider && provider->isTimedOut();
}

// A pause is no reason to abort, and a node without a provider is not told to abort either.
bool VFSNode::mustAbort() const
{
    return isTimedOut() || (provider && provider->isStopRequested());
}
