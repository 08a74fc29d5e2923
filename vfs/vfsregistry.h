#pragma once
// The process-wide plug-in registry, the provider set of each task, and the chains of
// nodes that locations resolve into.

#include "core/filefiltermask.h"
#include "core/lists.h"
#include "core/vfsloc.h"
#include "vfs/vfsplugin.h"

#include <QMutex>
#include <QVector>

#include <cstdint>

// Makes one plug-in; null when it cannot be made.
using VFSPluginFactory = VFSPlugin *(*)();

// Plug-ins of higher libraries (document formats, mail stores) join the registry's
// fixed order through this table: each library or program registers its factories
// before the registry is first used. An identifier outside the fixed order is refused.
bool registerPluginFactory(const char *identifier, VFSPluginFactory factory);
// The factories of the fixed order, null where nothing is registered.
QVector<VFSPluginFactory> registeredPluginFactories();
// The identifiers of the fixed order.
QList<QByteArray> pluginRegistrationOrder();

// Orders plug-ins, and providers by their plug-in, by identifier bytes.
struct VFSCustomCompare
{
    int compare(const VFSPlugin *a, const VFSPlugin *b, std::intptr_t) const;
    int compare(const VFSProvider *a, const VFSProvider *b, std::intptr_t) const;
};

class VFSProviders;

struct VFSProvidersCompare
{
    int compare(const VFSProviders *a, const VFSProviders *b, std::intptr_t) const;
};

// Plug-ins, providers and provider sets are never default-made or copied by a list.
template <class T> struct VFSOwnedItem
{
    static T *create() { return nullptr; }
    static T *copy(const T *) { return nullptr; }
    static void destroy(T *item) { delete item; }
};

// Archive entries: a content hop below one goes through the entry's text item, and
// its stream is the one named "binary".
class VFSArchiveEntryNode : public VFSNode
{
public:
    using VFSNode::VFSNode;
};

// One link of a resolved location chain; owns its node.
class HSNode
{
public:
    HSNode(HSNode *parent, const vfs::VFSLoc &location, VFSNode *node)
        : parent(parent), location(location), node(node)
    {
    }
    virtual ~HSNode();
    HSNode(const HSNode &) = delete;
    HSNode &operator=(const HSNode &) = delete;

    HSNode *parent;
    vfs::VFSLoc location;
    VFSNode *node;
};

class VFSPluginRegistry;

// Task keys of the provider sets.
enum VFSTaskKey {
    VFS_TASK_BROWSE = 0,
    VFS_TASK_EXTRACT = 1,
    VFS_TASK_FOREGROUND = 2,
    VFS_TASK_BACKGROUND = 3,
    VFS_TASK_DIRECT_SEARCH = 4,
};

// The providers of one task: one per loaded plug-in, the task's index filter, and the
// format providers in the order they are asked to recognise a stream.
class VFSProviders
{
public:
    VFSProviders(VFSPluginRegistry *registry, int key, TaskState *state);
    ~VFSProviders();
    VFSProviders(const VFSProviders &) = delete;
    VFSProviders &operator=(const VFSProviders &) = delete;

    int key() const { return m_key; }
    TaskState *taskState() const { return m_taskState; }
    VFSPluginRegistry *registry() const { return m_registry; }

    // The provider of the plug-in an element names, or null.
    VFSProvider *providerForScheme(const vfs::VFSLocElement &element) const;
    VFSProvider *providerForScheme(const char *identifier) const;

    // Asks the format providers in turn; the stream is rewound after every answer
    // other than 0. The holder must hold a stream.
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name, VFSNode **node);

    // Opens the node of every prefix of the location. The caller owns the chain, also
    // on failure, and frees it with releaseChain.
    int resolve(const vfs::VFSLoc &location, HSNode **root, HSNode **leaf, int *failedElement);
    static void releaseChain(HSNode *leaf);
    // One step of a resolution: opens the node the element names below current, as a
    // child or, for an element that begins a content hop, by recognising the named stream.
    int openElement(VFSNode *current, const vfs::VFSLocElement &element, VFSNode **next);

    // Read by the providers without a lock; replaced under the filter mutex.
    const FileFilterMask &indexFilter() const { return m_indexFilter; }
    void setIndexFilter(const FileFilterMask &mask);

    int providerCount() const { return m_providers.count(); }
    VFSProvider *providerAt(int i) const { return m_providers.at(i); }
    // The plug-in identifiers of the format providers in recognition order.
    QList<QByteArray> recognitionOrder() const;

private:
    friend class VFSPluginRegistry;
    void adopt(VFSProvider *provider);

    VFSPluginRegistry *m_registry;
    int m_key;
    TaskState *m_taskState;
    lst::List<VFSProvider, VFSCustomCompare, VFSOwnedItem<VFSProvider>> m_providers{true};
    lst::List<VFSProvider, VFSCustomCompare, VFSOwnedItem<VFSProvider>> m_formatProviders{false};
    mutable QMutex m_orderMutex;
    FileFilterMask m_indexFilter;
    QMutex m_filterMutex;
};

class VFSPluginRegistry
{
public:
    // Created on first use, without a lock: the first call must come before other
    // threads use the registry.
    static VFSPluginRegistry *instance();
    // Deletes the process-wide registry (at the end of the program).
    static void destroyInstance();

    // Registers the plug-ins of the factories in order, initialises them and sorts them.
    explicit VFSPluginRegistry(const QVector<VFSPluginFactory> &factories);
    ~VFSPluginRegistry();
    VFSPluginRegistry(const VFSPluginRegistry &) = delete;
    VFSPluginRegistry &operator=(const VFSPluginRegistry &) = delete;

    // Replaces the set of the key (deleting the old one) by a new one.
    VFSProviders *createProviders(int key, TaskState *state);
    // A set of the key that the caller owns and deletes before the registry goes; the
    // registry's own set of the key stays. For tasks that list on several threads.
    VFSProviders *createSeparateProviders(int key, TaskState *state);
    // The filter an indexing task is about to walk with, for the set of its key.
    void setIndexFilter(const FileFilterMask &mask, int key);
    // The last filter given to setIndexFilter (shown by the progress window).
    FileFilterMask defaultFilter() const;

    VFSPlugin *pluginById(const char *identifier) const;
    void openLocation(const vfs::VFSLoc &location);

    int pluginCount() const { return m_plugins.count(); }
    VFSPlugin *pluginAt(int i) const { return m_plugins.at(i); }

private:
    void addPlugin(VFSPluginFactory factory);
    // A new set with a provider of every loaded plug-in; called under the sets mutex.
    VFSProviders *buildProviders(int key, TaskState *state);

    lst::List<VFSPlugin, VFSCustomCompare, VFSOwnedItem<VFSPlugin>> m_plugins{true};
    lst::List<VFSProviders, VFSProvidersCompare, VFSOwnedItem<VFSProviders>> m_providerSets{true};
    QMutex m_setsMutex;
    FileFilterMask m_defaultFilter;
    mutable QMutex m_filterMutex;
};
