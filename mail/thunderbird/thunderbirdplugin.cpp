/*
 * Registers Thunderbird as a location plug-in and hands out providers that expose its mail as
 * nodes. createProvider tests for "profiles.ini"; the provider then reads the store, and openRoot
 * wraps the one root folder in a new node for each call.
 */
#include "mail/thunderbird/thunderbirdplugin.h"

#include "mail/mailnodes.h"

#include <QFile>
#include <new>

bool ThunderbirdPlugin::init()
{
    loaded = true;
    return true;
}

VFSProvider *ThunderbirdPlugin::createProvider()
{
    const QString root = thunderbirdDataRoot();
    QFile ini(root + QLatin1String("/profiles.ini"));
    if (root.isEmpty() || !ini.open(QIODevice::ReadOnly)) {
        loaded = false;
        return nullptr;
    }
    ini.close();
    loaded = true;
    return new ThunderbirdProvider(this);
}

ThunderbirdProvider::ThunderbirdProvider(VFSPlugin *plugin)
    : VFSProvider(plugin),
      m_store(thunderbirdDataRoot(), [this]() { return providers() && isStopRequested(); })
{
}

ThunderbirdProvider::~ThunderbirdProvider()
{
    // The root folder points into m_store, so it is released here, before the members are
    // destroyed.
    mailRelease(m_rootFolder);
}

int ThunderbirdProvider::openRoot(const char *, VFSNode **root)
{
    if (!root)
        return VFS_NOT_APPLICABLE;
    // Made at the first call and kept.
    if (!m_rootFolder)
        m_rootFolder = new ThunderbirdFolder(&m_store.topLevel());
    *root = new ThFolderNode(this, nullptr, m_rootFolder, m_rootFolder->identifier(), false);
    return VFS_OK;
}

VFSPlugin *createThunderbirdPlugin()
{
    return new (std::nothrow) ThunderbirdPlugin;
}
