#pragma once
// The four interfaces through which everything indexable is reached: plug-ins
// (process-wide), providers (one per plug-in and task), nodes (one object of the
// virtual file system) and the task state through which nodes ask whether to stop.

#include "core/commontypes.h"
#include "core/vfsloc.h"
#include "vfs/sbstream.h"
#include "vfs/textsink.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

class FileFilterMask;
class VFSProviders;
class TextExtractor;

// Result codes of the virtual file system (0 is success).
enum VFSResult {
    VFS_OK = 0,
    VFS_NOT_APPLICABLE = 1, // not this plug-in's stream, no such item, nothing more
    VFS_READ_ERROR = 2,
    VFS_CANNOT_OPEN = 3,
    VFS_NOTHING_TO_EXTRACT = 5, // also "not supported" for the listing operations
    VFS_UNSUPPORTED = 257,      // invalid arguments, no current item, no such plug-in
    VFS_MISSING_COMPONENT = 258,
    VFS_WALK_ABORT = 259, // the walk's own
};

// Item kinds of VFSNode::nextItem and VFSNode::selectItem.
enum VFSItemKind {
    VFS_ITEM_NONE = 0,
    VFS_ITEM_CHILD = 1,
    VFS_ITEM_STREAM = 2,
    VFS_ITEM_TEXT = 3,
};

// Extension lists ("txt htm html", no dots) for building the file-type filters.
class IFilterDataProvider
{
public:
    virtual ~IFilterDataProvider();
    virtual QString mainExtensions() const { return QString(); }
    virtual QString imageExtensions() const { return QString(); }
    virtual QString audioExtensions() const { return QString(); }
    virtual QString videoExtensions() const { return QString(); }
    virtual QString officeExtensions() const { return QString(); }
    virtual QString extraExtensions() const { return QString(); }
};
Q_DECLARE_INTERFACE(IFilterDataProvider, "IFilterDataProvider")

class VFSProvider;

class VFSPlugin : public QObject, public IFilterDataProvider
{
    Q_OBJECT
    Q_INTERFACES(IFilterDataProvider)
public:
    VFSPlugin();
    ~VFSPlugin() override;

    // The plug-in's name in locations, index field names and the registry; unique.
    virtual const char *identifier() const = 0;
    virtual const char *displayName() const = 0;
    virtual int interfaceVersion() const = 0;
    virtual bool isLocationPlugin() const { return false; }
    virtual int priority() const { return 128; }
    virtual bool init();
    virtual VFSProvider *createProvider() = 0;
    // Shows a location's item in the plug-in's own application.
    virtual void openLocation(const vfs::VFSLoc &location);

    // Written by the thread that makes a provider, read by the browse model and the search.
    std::atomic<bool> loaded{false};

signals:
    // An object of the plug-in's store changed.
    void elementChanged(vfs::VFSLocCPtr location);
    void indexClearing(cmnt::IndexIdList ids);
    void indexingStarted();
    void indexingFinished();
};

// Stop, pause and time-out channel a task hands to its provider set. The task keeps
// the object as a member, so there is no virtual destructor.
class TaskState
{
public:
    virtual bool isStopped() { return false; }
    virtual void waitWhilePaused() {}
    virtual bool isTimedOut() { return false; }
    virtual bool isPaused() { return false; }
    virtual bool isRunning() { return true; }

protected:
    ~TaskState() = default;
};

// The state of one text extraction for the preview. Each extraction has its own
// stop flag, so a later extraction never clears a stop meant for an earlier one.
class ExtractTaskState final : public TaskState
{
public:
    explicit ExtractTaskState(TextExtractor *owner = nullptr) : owner(owner) {}
    bool isStopped() override { return m_stop.load(); }
    // May be called from any thread.
    void requestStop() { m_stop.store(true); }

    TextExtractor *owner;

private:
    std::atomic<bool> m_stop{false};
};

// The search program's browse task never stops its resolutions half way.
class BrowseTaskState final : public TaskState
{
public:
    explicit BrowseTaskState(int value = 0) : m_value(value) {}
    bool isStopped() override { return false; }

private:
    [[maybe_unused]] int m_value; // kept, read by nothing
};

class VFSNode;

// The per-task worker of a plug-in: opens roots (location plug-ins) or recognises
// streams (format plug-ins).
class VFSProvider
{
public:
    explicit VFSProvider(VFSPlugin *plugin);
    virtual ~VFSProvider();

    // Opens the root node for the id of a location's first element.
    virtual int openRoot(const char *id, VFSNode **root);
    // Decides whether the bytes from the stream's position are this plug-in's format.
    virtual int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                          VFSNode **node);

    VFSPlugin *plugin() const { return m_plugin; }
    VFSProviders *providers() const { return m_providers; }
    void setProviders(VFSProviders *set) { m_providers = set; }

    bool isStopRequested() const;
    void waitWhilePaused() const;
    bool isTimedOut() const;
    TaskState *taskState() const;

    // The index filter of the set; throws when no set has adopted the provider.
    const FileFilterMask &indexFilters() const;
    bool indexFilterAccepts(const QString &name) const;

private:
    VFSPlugin *m_plugin;
    VFSProviders *m_providers = nullptr;
};

// One object of the virtual file system: a folder, a file, a document, a mail item.
class VFSNode
{
public:
    VFSNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name);
    virtual ~VFSNode();
    VFSNode(const VFSNode &) = delete;
    VFSNode &operator=(const VFSNode &) = delete;

    virtual qint64 size();
    // Milliseconds since 1970-01-01 UTC.
    virtual qint64 mtime();
    virtual quint32 crc();
    virtual const char *mimeType();
    virtual const char *name();
    // 0 unchanged, 1 changed, 2 cannot tell.
    virtual int compareState(qint64 size, qint64 mtime, quint32 crc);
    // Advances to the next item and gives its kind (0: no more).
    virtual int nextItem(const char **name) = 0;
    virtual int selectItem(int kind, const char *name) = 0;
    virtual int rewindItems();
    virtual int listChildren(QVector<vfs::VFSTypedRef *> &children, int limit);
    virtual int listShortcuts(QList<vfs::VFSShortcut *> &shortcuts);
    virtual bool isContainer();
    virtual int openChild(VFSNode **child);
    virtual int openStream(SBStream_ **stream, qint64 *size);
    virtual int readText(TextSink *sink);
    virtual bool saveIteration();
    virtual bool restoreIteration();
    virtual bool restartIteration();

    bool isTimedOut() const;
    bool mustAbort() const;

    VFSProvider *provider;
    VFSNode *parent;
    VFSNode *owner;

private:
    char *m_name;
};
