/*
 * Lists folders on a background thread so that the asker does not wait. A request is queued as an
 * event; handling it resolves the location, lists the node, copies the child references into the
 * request's own item and sends that item back through the children signal. Requests still in the
 * queue can be dropped by owner, or by owner and node path. The single instance is created and
 * started on first use and lives until shutdown.
 */
#include "gui/browsetask.h"

#include "vfs/vfsplugin.h"
#include "vfs/vfsregistry.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_instanceLock;
BrowseTask *g_instance = nullptr;

[[maybe_unused]] const int kItemType = trx::registerType<BrowseTaskItemCPtr>("BrowseTaskItemCPtr");

} // namespace

BrowseTask *BrowseTask::instance()
{
    QMutexLocker lock(&g_instanceLock);
    if (!g_instance) {
        g_instance = new BrowseTask;
        g_instance->start();
    }
    return g_instance;
}

void BrowseTask::shutdown()
{
    // Creation and shutdown take the same lock, so two first callers cannot start two threads. The
    // pointer is reset, so a later instance() call starts a new one.
    QMutexLocker lock(&g_instanceLock);
    delete g_instance;
    g_instance = nullptr;
}

BrowseTask::BrowseTask() : m_state(new BrowseTaskState)
{
    m_providers = VFSPluginRegistry::instance()->createProviders(VFS_TASK_BROWSE, m_state);
}

BrowseTask::~BrowseTask()
{
    // Ends after the listing in hand; the queue is emptied by the base.
    finish();
    // The providers were created with this state and the listing in hand may still use it, so it
    // goes only after finish().
    delete m_state;
}

void BrowseTask::tryRun()
{
    loop(false);
}

void BrowseTask::threadStop(trdexcept::ThreadExcept *failed)
{
    if (failed != this)
        stop(true);
}

void BrowseTask::browseLocation(BrowseTaskItemCPtr item)
{
    post(new BrowseTaskEvents(BrowseChildren, item));
}

void BrowseTask::deleteFakeItems(void *owner, const cmnt::NodeIdList &path)
{
    // The owner's requests for the item and everything below it.
    removeIf([owner, &path](BrowseTaskEvents *e) {
        const BrowseTaskItem *item = e->item.get();
        // For the path A/B, requests for A/B and A/B/C go, while A and A/D stay. An empty path
        // matches all requests of the owner.
        if (!item || item->owner != owner || item->nodePath.size() < path.size())
            return false;
        for (int i = 0; i < path.size(); ++i) {
            if (!(item->nodePath.at(i) == path.at(i)))
                return false;
        }
        return true;
    });
}

void BrowseTask::deleteLocationsById(void *owner)
{
    removeIf([owner](BrowseTaskEvents *e) { return e->item && e->item->owner == owner; });
}

void BrowseTask::stopBrowsing()
{
    clear();
}

void BrowseTask::handle(BrowseTaskEvents *event)
{
    if (event->kind() != BrowseChildren)
        return;
    BrowseTaskItemCPtr item = event->item;
    if (!item)
        return;
    if (m_providers) {
        HSNode *root = nullptr;
        HSNode *leaf = nullptr;
        const int resolved = m_providers->resolve(item->location, &root, &leaf, nullptr);
        VFSNode *node = resolved == VFS_OK && leaf ? leaf->node : nullptr;
        if (node) {
            QVector<vfs::VFSTypedRef *> refs;
            const int listed = node->listChildren(refs, item->childLimit);
            item->children.clear();
            // VFS_NOTHING_TO_EXTRACT counts as success; another result leaves the list empty,
            // since it was cleared above.
            if (listed == VFS_OK || listed == VFS_NOTHING_TO_EXTRACT) {
                for (const vfs::VFSTypedRef *r : refs) {
                    if (r)
                        item->children.append(*r);
                }
            }
            // The item holds copies, so the listed references are freed here.
            qDeleteAll(refs);
        }
        // The node was reached through this chain, so the release waits until the listing is done.
        VFSProviders::releaseChain(leaf);
    }
    // Sent after a failed resolve or listing too, so that the asker gets its answer and can stop
    // waiting.
    emit children(item);
}
