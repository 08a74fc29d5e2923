/*
 * Turns a location into a chain of open nodes by opening a root with a location plug-in and then
 * stepping from node to node. Each step first selects an item on the current node and then opens
 * it, so the open call depends on the selection made just before. Content hops end in recognise,
 * which picks the format provider by the bytes, not by the element's scheme.
 */
#include "vfs/vfsregistry.h"

int VFSProviders::resolve(const vfs::VFSLoc &location, HSNode **root, HSNode **leaf, int *failedElement)
{
    *root = nullptr;
    *leaf = nullptr;
    if (failedElement)
        *failedElement = 0;

    if (location.isEmpty() || location.at(0).scheme.isEmpty())
        return VFS_UNSUPPORTED;
    VFSProvider *rootProvider = providerForScheme(location.at(0));
    if (!rootProvider || !rootProvider->plugin() || !rootProvider->plugin()->isLocationPlugin())
        return VFS_UNSUPPORTED;

    VFSNode *node = nullptr;
    int r = rootProvider->openRoot(location.at(0).id.constData(), &node);
    if (r != VFS_OK)
        return r;
    if (!node)
        return VFS_UNSUPPORTED;
    vfs::VFSLoc prefix;
    location.copyPrefix(prefix, 1);
    *root = *leaf = new HSNode(nullptr, prefix, node);

    for (int i = 1; i < location.count(); ++i) {
        // A stop between elements also returns VFS_OK, with the leaf at the last node opened, so
        // the code alone does not prove the chain complete.
        if (m_taskState && m_taskState->isStopped())
            return VFS_OK;
        // With three elements, a failure at index 2 leaves two nodes in the chain and 2 here.
        // Success leaves 2 as well, so the value has meaning only with an error code.
        if (failedElement)
            *failedElement = i;
        VFSNode *next = nullptr;
        r = openElement((*leaf)->node, location.at(i), &next);
        if (r != VFS_OK)
            return r;
        if (!next)
            return VFS_UNSUPPORTED;
        location.copyPrefix(prefix, i + 1);
        *leaf = new HSNode(*leaf, prefix, next);
    }
    return VFS_OK;
}

int VFSProviders::openElement(VFSNode *current, const vfs::VFSLocElement &element, VFSNode **next)
{
    *next = nullptr;
    int r;
    if (element.scheme.isEmpty()) {
        r = current->selectItem(VFS_ITEM_CHILD, element.id.constData());
        if (r != VFS_OK)
            return r;
        return current->openChild(next);
    }
    // Content hop: recognise the bytes of the named stream item. An archive entry names
    // the entry by its text item and hands its bytes out as "binary".
    QByteArray streamName = element.id;
    if (dynamic_cast<VFSArchiveEntryNode *>(current)) {
        r = current->selectItem(VFS_ITEM_TEXT, element.id.constData());
        if (r != VFS_OK)
            return r;
        streamName = "binary";
    }
    r = current->selectItem(VFS_ITEM_STREAM, streamName.constData());
    if (r != VFS_OK)
        return r;
    SBStream_ *raw = nullptr;
    r = current->openStream(&raw, nullptr);
    // On failure the output is not ours to touch.
    if (r != VFS_OK)
        return r;
    SBStreamHolder holder(raw);
    if (holder.isNull())
        return VFS_UNSUPPORTED;
    // recognise seeks back to the start after a refusal, so the stream has to be seekable by then.
    makeRandomAccess(holder);
    if (holder.isNull())
        return VFS_READ_ERROR;
    return recognise(holder, current, current->owner ? current->owner : current, element.id.constData(),
                     next);
}

void VFSProviders::releaseChain(HSNode *leaf)
{
    while (leaf) {
        // Read before the delete, which destroys the link.
        HSNode *parent = leaf->parent;
        delete leaf;
        leaf = parent;
    }
}
