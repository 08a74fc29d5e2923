/*
 * Connects the reader base to the plug-in interface and makes the providers that open its folder
 * tree. Signals run both ways: indexing events go down to the base, and changed locations come up
 * and are sent on with the plug-in's element in front. A new provider loads the structure if
 * needed and is handed out only after a trial openRoot() succeeds. One mutex serialises the
 * loading, the provider count and the opening of roots.
 */
#include "mail/lotus/lotusplugin.h"

#include "mail/lotus/lotusbase.h"
#include "mail/lotus/lotusmodel.h"

#include <QMutex>

#include <new>

namespace lotus {

namespace {

// Not recursive, and held during loadStructure(): nothing called from there may come back to
// openRoot() or createdCount() on the same thread.
QMutex g_providerMutex;
int g_providerCount = 0;

} // namespace

LotusNotesPlugin::LotusNotesPlugin() : base_(std::make_unique<LotusNotesBase>())
{
    connect(base_.get(), &LotusNotesBase::elementChanged, this, &LotusNotesPlugin::changedLocation,
            Qt::DirectConnection);
    // A direct connection runs the slot before the emit returns, so the base has dealt with the
    // event when the sender goes on. Queued, indexing could begin before the base heard of it.
    connect(this, &VFSPlugin::indexClearing, base_.get(), &LotusNotesBase::clearAllItems,
            Qt::DirectConnection);
    connect(this, &VFSPlugin::indexingStarted, base_.get(), &LotusNotesBase::indexingStarted,
            Qt::DirectConnection);
    connect(this, &VFSPlugin::indexingFinished, base_.get(), &LotusNotesBase::indexingFinished,
            Qt::DirectConnection);
}

LotusNotesPlugin::~LotusNotesPlugin() = default;

bool LotusNotesPlugin::init()
{
    loaded = true;
    return true;
}

VFSProvider *LotusNotesPlugin::createProvider()
{
    LotusNotesProvider *provider = nullptr;
    try {
        provider = new LotusNotesProvider(this);
    } catch (...) {
        return nullptr;
    }
    // The trial root shows whether the structure has a root folder at all; without one, the
    // provider is deleted and the plug-in marked as not loaded.
    VFSNode *probe = nullptr;
    if (provider->openRoot(nullptr, &probe) != VFS_OK) {
        delete provider;
        loaded = false;
        return nullptr;
    }
    delete probe;
    loaded = true;
    return provider;
}

void LotusNotesPlugin::openLocation(const vfs::VFSLoc &location)
{
    try {
        base_->openLocation(location);
    } catch (const std::exception &) {
        // A Notes failure while reading the link: the item is simply not shown.
    }
}

void LotusNotesPlugin::changedLocation(vfs::VFSLocCPtr location)
{
    vfs::VFSLoc *full = new vfs::VFSLoc;
    // A location of three elements leaves with four, this one first; a null location leaves with
    // this one alone.
    full->append(vfs::VFSLocElement(QByteArray("lotusNotes"), QByteArray(), QByteArray()));
    if (location)
        for (const vfs::VFSLocElement &e : location->elements())
            full->append(e);
    emit elementChanged(vfs::VFSLocCPtr(full));
}

LotusNotesProvider::LotusNotesProvider(LotusNotesPlugin *plugin) : VFSProvider(plugin), base_(plugin->base())
{
    QMutexLocker lock(&g_providerMutex);
    // The count rises before the load, so a provider whose load throws is counted too. Later
    // providers load again only while the structure is still not loaded.
    if (++g_providerCount == 1 || !base_->structureLoaded())
        base_->loadStructure();
}

LotusNotesProvider::~LotusNotesProvider() = default;

int LotusNotesProvider::createdCount()
{
    QMutexLocker lock(&g_providerMutex);
    return g_providerCount;
}

int LotusNotesProvider::openRoot(const char *, VFSNode **root)
{
    QMutexLocker lock(&g_providerMutex);
    if (!root || base_->rootFolders().empty())
        return VFS_NOT_APPLICABLE;
    *root = nullptr;
    // The stop test is this provider's own task, never that of the provider which
    // happened to load the structure and may be gone.
    auto *folder = new LotusNotesFolder(base_, [this] { return isStopRequested(); });
    *root = new LotusFolderNode(this, nullptr, folder, folder->identifier());
    return VFS_OK;
}

VFSPlugin *createLotusNotesPlugin()
{
    try {
        return new LotusNotesPlugin;
    } catch (...) {
        return nullptr;
    }
}

} // namespace lotus
