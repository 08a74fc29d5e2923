#pragma once
// Small plug-ins for the registry and resolution tests: an in-memory folder tree as a
// location plug-in, format plug-ins with scripted answers, and a tiny archive format.

#include "vfs/vfsregistry.h"

#include <QByteArray>
#include <QMap>
#include <QSharedPointer>
#include <QStringList>

#include <functional>

namespace fakes {

// Names of deleted nodes, in deletion order.
QStringList &deletedNodes();

// A node that records its deletion.
class TracedNode : public VFSNode
{
public:
    using VFSNode::VFSNode;
    ~TracedNode() override;
    int nextItem(const char **name) override;
    int selectItem(int, const char *) override { return VFS_UNSUPPORTED; }
};

// The tree behind the "file" plug-in: folders hold entries, files hold bytes.
struct MemEntry
{
    QByteArray bytes;
    QMap<QByteArray, QSharedPointer<MemEntry>> children;
    bool folder = false;
};
MemEntry &memRoot();
void memAddFile(const QList<QByteArray> &path, const QByteArray &bytes);

class MemNode : public TracedNode
{
public:
    MemNode(VFSProvider *provider, VFSNode *parent, const char *name, QSharedPointer<MemEntry> entry)
        : TracedNode(provider, parent, nullptr, name), m_entry(entry)
    {
    }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int openChild(VFSNode **child) override;
    int openStream(SBStream_ **stream, qint64 *size) override;

private:
    QSharedPointer<MemEntry> m_entry;
    QByteArray m_current;
    int m_kind = 0;
};

class MemPlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "file"; }
    const char *displayName() const override { return "Local File System"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    VFSProvider *createProvider() override;
    void openLocation(const vfs::VFSLoc &location) override;
};

// The locations handed to the "file" fake's openLocation, in order.
QStringList &openedLocations();

// A format plug-in whose recognition answers from a script.
using Script = std::function<int(SBStreamHolder &)>;

class ScriptedPlugin : public VFSPlugin
{
public:
    ScriptedPlugin(const char *id, bool location = false) : m_id(id), m_location(location) {}
    ~ScriptedPlugin() override;
    const char *identifier() const override { return m_id; }
    const char *displayName() const override { return m_id; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return m_location; }
    bool init() override;
    VFSProvider *createProvider() override;

    bool failInit = false;

private:
    const char *m_id;
    bool m_location;
};

// Per identifier: the script its providers run, and how often they were asked.
QMap<QByteArray, Script> &scripts();
QMap<QByteArray, int> &askCount();
int &pluginsDeleted();
int &providersDeleted();

// "ARC1" followed by "name=content;" records: one "7zip" archive node whose children
// are archive entries.
class ArchiveNode : public TracedNode
{
public:
    ArchiveNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                const QByteArray &bytes);
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int openChild(VFSNode **child) override;

private:
    QMap<QByteArray, QByteArray> m_entries;
    QByteArray m_current;
};

class ArchiveEntry : public VFSArchiveEntryNode
{
public:
    ArchiveEntry(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const QByteArray &name,
                 const QByteArray &bytes)
        : VFSArchiveEntryNode(provider, parent, owner, name.constData()), m_name(name), m_bytes(bytes)
    {
    }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int openStream(SBStream_ **stream, qint64 *size) override;

private:
    QByteArray m_name;
    QByteArray m_bytes;
    int m_kind = 0;
};

// Recognises "ARC1" archives into ArchiveNode; the script of "7zip" uses it.
int recogniseArchive(VFSProvider *provider, SBStreamHolder &stream, VFSNode *parent, VFSNode *owner,
                     const char *name, VFSNode **node);

// Factories for every identifier of the fixed order: "file" is MemPlugin, the rest are
// scripted; "blacklist" and "text" stay the real ones.
void registerAllFakes();

} // namespace fakes
