/*
 * Builds plug-ins from a table of fixed order and gives each task a set of providers made from
 * them. Factories must be in the table before instance() first runs, because the registry reads
 * the table once, when it is built. Its constructor creates, initialises and then sorts the
 * plug-ins; buildProviders later asks the loaded ones for providers. Lookups by identifier are
 * binary searches and depend on that sorting, while the list of format providers only starts
 * sorted and is reordered by recognise.
 */
#include "vfs/vfsregistry.h"

#include "vfs/blacklistplugin.h"
#include "vfs/fileplugin.h"
#include "vfs/textplugin.h"

#include <QMutexLocker>

#include <memory>

// ---- the fixed order of the plug-ins ----

namespace {

struct FactorySlot
{
    const char *identifier;
    VFSPluginFactory factory;
};

// Registration order. The format plug-ins come after the built-in ones and before the
// mail stores; a plug-in whose library has not registered itself is simply absent.
FactorySlot *factorySlots()
{
    static FactorySlot table[] = {
        {"file", &createFilePlugin},
        {"unc", nullptr},
        {"unca", nullptr},
        {"wa", nullptr},
        {"blacklist", &createBlackListPlugin},
        {"text", &createTextPlugin},
        {"7zip", nullptr},
        {"rtf", nullptr},
        {"msole", nullptr},
        {"mp3", nullptr},
        {"exe", nullptr},
        {"pdf", nullptr},
        {"AVInfo", nullptr},
        {"Picinfo", nullptr},
        {"outlook", nullptr},
        {"outlookExpress", nullptr},
        {"WindowsMail", nullptr},
        {"lotusNotes", nullptr},
        {"Thunderbird", nullptr},
        {nullptr, nullptr},
    };
    return table;
}

QMutex &factoryMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<VFSPluginRegistry> &registryOwner()
{
    static std::unique_ptr<VFSPluginRegistry> owner;
    return owner;
}

} // namespace

// Overwrites the slot's factory, so registering an identifier twice keeps the later one and a null
// factory empties the slot. A registry that already exists does not change.
bool registerPluginFactory(const char *identifier, VFSPluginFactory factory)
{
    if (!identifier)
        return false;
    QMutexLocker lock(&factoryMutex());
    for (FactorySlot *slot = factorySlots(); slot->identifier; ++slot) {
        if (qstrcmp(slot->identifier, identifier) == 0) {
            slot->factory = factory;
            return true;
        }
    }
    return false;
}

QVector<VFSPluginFactory> registeredPluginFactories()
{
    QMutexLocker lock(&factoryMutex());
    QVector<VFSPluginFactory> out;
    for (const FactorySlot *slot = factorySlots(); slot->identifier; ++slot)
        out.append(slot->factory);
    return out;
}

QList<QByteArray> pluginRegistrationOrder()
{
    QList<QByteArray> out;
    for (const FactorySlot *slot = factorySlots(); slot->identifier; ++slot)
        out.append(slot->identifier);
    return out;
}

// ---- compare policies ----

int VFSCustomCompare::compare(const VFSPlugin *a, const VFSPlugin *b, std::intptr_t) const
{
    // qstrcmp accepts null and puts it before any string, so a null item sorts first and two nulls
    // are equal.
    return qstrcmp(a ? a->identifier() : nullptr, b ? b->identifier() : nullptr);
}

int VFSCustomCompare::compare(const VFSProvider *a, const VFSProvider *b, std::intptr_t) const
{
    return qstrcmp(a ? a->plugin()->identifier() : nullptr, b ? b->plugin()->identifier() : nullptr);
}

int VFSProvidersCompare::compare(const VFSProviders *a, const VFSProviders *b, std::intptr_t) const
{
    const int ka = a ? a->key() : -1;
    const int kb = b ? b->key() : -1;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

HSNode::~HSNode()
{
    delete node;
}

// ---- binary search over lists sorted by identifier ----

namespace {

// The list must ascend in qstrcmp order, which is byte order: "AVInfo" comes before "blacklist".
// In the list blacklist, file, text, a search for "unc" tests index 1, then index 2, ends with
// lower 3 above upper 2 and returns -1. An empty list starts with upper -1 and skips the loop.
template <class List, class IdOf> int findById(const List &list, const char *identifier, IdOf idOf)
{
    int lower = 0, upper = list.count() - 1;
    while (lower <= upper) {
        const int middle = (lower + upper) / 2;
        const int r = qstrcmp(identifier, idOf(list.at(middle)));
        if (r == 0)
            return middle;
        if (r < 0)
            upper = middle - 1;
        else
            lower = middle + 1;
    }
    return -1;
}

} // namespace

// ---- VFSProviders ----

VFSProviders::VFSProviders(VFSPluginRegistry *registry, int key, TaskState *state)
    : m_registry(registry), m_key(key), m_taskState(state)
{
    // A new set starts with this mask, not with the registry's last filter, so setIndexFilter has
    // to follow createProviders.
    m_indexFilter.setIncludeMasks(QStringList{QStringLiteral("*")});
}

VFSProviders::~VFSProviders()
{
    m_formatProviders.clear();
    m_providers.clear();
}

// Takes ownership of the provider, which replaces an earlier one with the same plug-in identifier.
// Appending breaks the order that providerForScheme relies on, so buildProviders sorts afterwards.
void VFSProviders::adopt(VFSProvider *provider)
{
    provider->setProviders(this);
    for (int i = 0; i < m_providers.count(); ++i) {
        if (qstrcmp(m_providers.at(i)->plugin()->identifier(), provider->plugin()->identifier()) == 0) {
            // The old provider must leave the format list before removeAt deletes it, or recognise
            // would call through a dangling pointer.
            for (int j = 0; j < m_formatProviders.count(); ++j) {
                if (m_formatProviders.at(j) == m_providers.at(i)) {
                    m_formatProviders.takeAt(j, true);
                    break;
                }
            }
            m_providers.removeAt(i, true);
            break;
        }
    }
    m_providers.append(provider);
    if (!provider->plugin()->isLocationPlugin())
        m_formatProviders.append(provider);
}

VFSProvider *VFSProviders::providerForScheme(const char *identifier) const
{
    if (!identifier)
        return nullptr;
    const int at =
        findById(m_providers, identifier, [](VFSProvider *p) { return p->plugin()->identifier(); });
    return at < 0 ? nullptr : m_providers.at(at);
}

VFSProvider *VFSProviders::providerForScheme(const vfs::VFSLocElement &element) const
{
    return providerForScheme(element.scheme.constData());
}

// Stops at the first answer other than VFS_NOT_APPLICABLE. An error from a provider therefore also
// ends the search and is returned as it is, with a null node.
int VFSProviders::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                            VFSNode **node)
{
    *node = nullptr;
    for (int index = 0;; ++index) {
        VFSProvider *provider;
        {
            // The lock covers only fetching the pointer. The provider is called without it because
            // QMutex is not recursive by default: a nested recognise on this set would block
            // itself.
            QMutexLocker lock(&m_orderMutex);
            if (index >= m_formatProviders.count())
                break;
            provider = m_formatProviders.at(index);
        }
        const int result = provider->recognise(stream, parent, owner, name, node);
        if (result != VFS_OK) {
            *node = nullptr;
            if (!stream.isNull())
                stream->seek(0, 0);
        }
        if (result == VFS_NOT_APPLICABLE)
            continue;
        // With seven formats, an answer from index 6 moves that provider to 0 and the former 0 to
        // 5 become 1 to 6. Answers from 0 to 5 leave the order alone.
        if (index >= 6) {
            // A format found far back in the order is asked first from now on.
            QMutexLocker lock(&m_orderMutex);
            // Another thread may have reordered the list since the pointer was fetched, so the
            // entry moves only if it is still at this index.
            if (m_formatProviders.at(index) == provider) {
                m_formatProviders.takeAt(index, true);
                m_formatProviders.insert(provider, 0);
            }
        }
        return result;
    }
    return VFS_NOT_APPLICABLE;
}

void VFSProviders::setIndexFilter(const FileFilterMask &mask)
{
    QMutexLocker lock(&m_filterMutex);
    m_indexFilter = mask;
}

QList<QByteArray> VFSProviders::recognitionOrder() const
{
    QMutexLocker lock(&m_orderMutex);
    QList<QByteArray> out;
    for (int i = 0; i < m_formatProviders.count(); ++i)
        out.append(m_formatProviders.at(i)->plugin()->identifier());
    return out;
}

// ---- VFSPluginRegistry ----

VFSPluginRegistry *VFSPluginRegistry::instance()
{
    std::unique_ptr<VFSPluginRegistry> &owner = registryOwner();
    if (!owner)
        owner.reset(new VFSPluginRegistry(registeredPluginFactories()));
    return owner.get();
}

void VFSPluginRegistry::destroyInstance()
{
    registryOwner().reset();
}

// ICU keeps its default data location: the working folder must not decide how text is
// decoded, so the registry leaves u_setDataDirectory alone.
VFSPluginRegistry::VFSPluginRegistry(const QVector<VFSPluginFactory> &factories)
{
    for (VFSPluginFactory factory : factories)
        addPlugin(factory);
    // Init calls follow registration order because the sort comes last; pluginById can be relied
    // on only after that sort.
    for (int i = 0; i < m_plugins.count(); ++i)
        m_plugins.at(i)->init();
    m_plugins.sort(1);
}

VFSPluginRegistry::~VFSPluginRegistry()
{
    // Providers refer to their plug-ins: the sets go first.
    m_providerSets.clear();
    m_plugins.clear();
}

void VFSPluginRegistry::addPlugin(VFSPluginFactory factory)
{
    if (!factory)
        return;
    VFSPlugin *plugin = factory();
    if (!plugin)
        return;
    const char *id = plugin->identifier();
    if (!id) {
        delete plugin;
        return;
    }
    // A linear scan, because the list is not sorted yet while the constructor is adding plug-ins.
    for (int i = 0; i < m_plugins.count(); ++i) {
        if (qstrcmp(m_plugins.at(i)->identifier(), id) == 0) {
            // The first registration of an identifier wins.
            delete plugin;
            return;
        }
    }
    m_plugins.append(plugin);
}

// Deletes the old set of the key before building the new one, so pointers to that set or its
// providers must be out of use by then.
VFSProviders *VFSPluginRegistry::createProviders(int key, TaskState *state)
{
    QMutexLocker lock(&m_setsMutex);
    for (int i = 0; i < m_providerSets.count(); ++i) {
        if (m_providerSets.at(i)->key() == key) {
            m_providerSets.removeAt(i, true);
            break;
        }
    }
    VFSProviders *set = buildProviders(key, state);
    m_providerSets.append(set);
    return set;
}

// The set is not recorded in m_providerSets, so the registry's setIndexFilter does not reach it;
// its filter has to be given to the set itself.
VFSProviders *VFSPluginRegistry::createSeparateProviders(int key, TaskState *state)
{
    QMutexLocker lock(&m_setsMutex);
    return buildProviders(key, state);
}

VFSProviders *VFSPluginRegistry::buildProviders(int key, TaskState *state)
{
    auto *set = new VFSProviders(this, key, state);
    for (int i = 0; i < m_plugins.count(); ++i) {
        VFSPlugin *plugin = m_plugins.at(i);
        if (!plugin->loaded)
            continue;
        VFSProvider *provider = plugin->createProvider();
        if (!provider)
            continue;
        set->adopt(provider);
    }
    // Needed for the binary search in providerForScheme. The second sort makes identifier order
    // the initial recognition order.
    set->m_providers.sort(1);
    set->m_formatProviders.sort(1);
    return set;
}

// The mask is recorded even when no set has the key. The filter lock is released before the sets
// lock is taken, so defaultFilter does not wait while sets are being built.
void VFSPluginRegistry::setIndexFilter(const FileFilterMask &mask, int key)
{
    {
        QMutexLocker lock(&m_filterMutex);
        m_defaultFilter = mask;
    }
    QMutexLocker lock(&m_setsMutex);
    for (int i = 0; i < m_providerSets.count(); ++i) {
        if (m_providerSets.at(i)->key() == key)
            m_providerSets.at(i)->setIndexFilter(mask);
    }
}

FileFilterMask VFSPluginRegistry::defaultFilter() const
{
    QMutexLocker lock(&m_filterMutex);
    return m_defaultFilter;
}

VFSPlugin *VFSPluginRegistry::pluginById(const char *identifier) const
{
    if (!identifier)
        return nullptr;
    const int at = findById(m_plugins, identifier, [](VFSPlugin *p) { return p->identifier(); });
    return at < 0 ? nullptr : m_plugins.at(at);
}

// The scheme of the first element selects the plug-in; an unknown scheme does nothing.
void VFSPluginRegistry::openLocation(const vfs::VFSLoc &location)
{
    if (location.isEmpty())
        return;
    if (VFSPlugin *plugin = pluginById(location.at(0).scheme.constData()))
        plugin->openLocation(location);
}
