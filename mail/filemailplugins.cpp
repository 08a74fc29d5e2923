/*
 * Probes for the Windows Mail and Outlook Express stores and hands out providers for them. init
 * only marks a plug-in as loaded; the real test is createProvider, which returns null and clears
 * loaded when its store is missing. A provider's openRoot then wraps the store's top folder in a
 * new node.
 */
#include "mail/filemailplugins.h"

#include "mail/mailnodes.h"
#include "mail/stores/registrykey.h"

#include <memory>
#include <new>

bool WindowsMailPlugin::init()
{
    loaded = true;
    return true;
}

VFSProvider *WindowsMailPlugin::createProvider()
{
    loaded = false;
    RegistryKey key;
    if (!key.open(HKEY_CURRENT_USER_ROOT, QStringLiteral("Software\\Microsoft\\Windows Mail")))
        return nullptr;
    // The value itself is not used: the read is made so that wasRead can tell whether it
    // succeeded.
    key.readString(QStringLiteral("Store Root"));
    if (!key.wasRead())
        return nullptr;
    loaded = true;
    return new WindowsMailProvider(this);
}

WindowsMailProvider::~WindowsMailProvider()
{
    mailRelease(m_rootFolder);
}

int WindowsMailProvider::openRoot(const char *, VFSNode **root)
{
    if (!root)
        return VFS_NOT_APPLICABLE;
    *root = nullptr;
    if (!m_store.hasRoot())
        return VFS_NOT_APPLICABLE;
    // Made on the first call and shared by later root nodes; the destructor releases it.
    if (!m_rootFolder)
        m_rootFolder = new WindowsMailFolder(&m_store);
    *root = new WMFolderNode(this, nullptr, m_rootFolder, m_rootFolder->identifier(), false);
    return VFS_OK;
}

bool OutlookExpressPlugin::init()
{
    loaded = true;
    return true;
}

VFSProvider *OutlookExpressPlugin::createProvider()
{
    // Held by unique_ptr so that a failed probe frees the provider.
    std::unique_ptr<OutlookExpressProvider> provider(new OutlookExpressProvider(this));
    VFSNode *root = nullptr;
    if (provider->openRoot(nullptr, &root) != VFS_OK) {
        loaded = false;
        return nullptr;
    }
    delete root;
    loaded = true;
    return provider.release();
}

int OutlookExpressProvider::openRoot(const char *, VFSNode **root)
{
    if (!root)
        return VFS_NOT_APPLICABLE;
    *root = nullptr;
    if (!m_store.hasRoots())
        return VFS_NOT_APPLICABLE;
    auto *folder = new OutlookExpressFolder(&m_store);
    *root = new OEFolderNode(this, nullptr, folder, folder->identifier());
    return VFS_OK;
}

VFSPlugin *createWindowsMailPlugin()
{
    return new (std::nothrow) WindowsMailPlugin;
}

VFSPlugin *createOutlookExpressPlugin()
{
    return new (std::nothrow) OutlookExpressPlugin;
}
