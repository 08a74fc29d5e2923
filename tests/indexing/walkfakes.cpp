/*
 * Serves scripted content to the walk through the ordinary plug-in interfaces. Tests build trees
 * of Spec and Item values and store them by id with setRoot(); TreeProvider looks the id up under
 * a mutex and wraps the spec in a node, which wraps its children in turn as they are opened.
 * Separate format plug-ins recognise a stream by its first bytes and answer with fixed texts. The
 * factories and the node-kind checks are registered during static initialisation, so a root can be
 * set and walked without further setup.
 */
#include "walkfakes.h"

#include "vfs/vfsregistry.h"
#include "vfs/walknodekinds.h"

#include <QMap>
#include <QMutex>

namespace walkfakes {

namespace {

// Held in a function, like roots() below, so that it is constructed on first use and does not
// depend on the order of static initialisation.
QMutex &rootsMutex()
{
    static QMutex m;
    return m;
}

// Call this only with rootsMutex() held, as tests store roots while a walk's thread may look them
// up.
QMap<QByteArray, SpecPtr> &roots()
{
    static QMap<QByteArray, SpecPtr> r;
    return r;
}

// A node with a cursor over its spec's items. nextItem() or selectItem() places the cursor, and
// readText(), openChild() and openStream() act on that item, refusing when there is none or its
// kind is different.
class ScriptNode : public VFSNode
{
public:
    ScriptNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const SpecPtr &spec)
        : VFSNode(provider, parent, owner, spec->name.constData()), spec(spec)
    {
    }
    qint64 size() override { return spec->size; }
    qint64 mtime() override { return spec->mtime; }
    // An empty type is reported as null, so a spec can also stand for a node without one.
    const char *mimeType() override { return spec->mime.isEmpty() ? nullptr : spec->mime.constData(); }
    bool isContainer() override { return spec->container; }
    int compareState(qint64 size, qint64 mtime, quint32) override
    {
        // 0 means unchanged and needs both values to match; the third argument plays no part.
        return size == spec->size && mtime == spec->mtime ? 0 : 1;
    }
    int nextItem(const char **name) override
    {
        *name = nullptr;
        // The cursor starts at -1, so the first call moves to item 0. At the end it stands past
        // the last item, which the range checks in the reading methods catch.
        if (++pos >= spec->items.size())
            return VFS_ITEM_NONE;
        *name = spec->items.at(pos).name.constData();
        return spec->items.at(pos).kind;
    }
    int selectItem(int kind, const char *name) override
    {
        for (int i = 0; i < spec->items.size(); ++i) {
            // A null name counts as empty, which is how stream() items are found, since they have
            // no name. The first match wins, and a failed search leaves the cursor where it was.
            if (spec->items.at(i).kind == kind && spec->items.at(i).name == QByteArray(name ? name : "")) {
                pos = i;
                return VFS_OK;
            }
        }
        return VFS_NOT_APPLICABLE;
    }
    int readText(TextSink *sink) override
    {
        if (pos < 0 || pos >= spec->items.size() || spec->items.at(pos).kind != VFS_ITEM_TEXT)
            return VFS_UNSUPPORTED;
        const QByteArray &t = spec->items.at(pos).text;
        sink->putUtf8(t.constData(), t.size());
        return VFS_OK;
    }
    // Defined further down because it needs makeNode(), which in turn needs the derived classes.
    int openChild(VFSNode **child) override;
    int openStream(SBStream_ **stream, qint64 *size) override
    {
        if (pos < 0 || pos >= spec->items.size() || spec->items.at(pos).kind != VFS_ITEM_STREAM)
            return VFS_UNSUPPORTED;
        const QByteArray &b = spec->items.at(pos).bytes;
        *stream = new SBMemoryStream_(b);
        if (size)
            *size = b.size();
        return VFS_OK;
    }

    // Shares ownership, so an open node keeps its script even when setRoot() replaces the tree
    // under that id.
    SpecPtr spec;
    int pos = -1;
};

// Adds no behaviour. The separate type is what the dynamic_cast checks in registerFakes() go by,
// and the same holds for MailAttachmentNode.
class MailItemNode : public ScriptNode
{
public:
    using ScriptNode::ScriptNode;
};

class MailAttachmentNode : public ScriptNode
{
public:
    using ScriptNode::ScriptNode;
};

VFSNode *makeNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const SpecPtr &spec)
{
    switch (spec->cls) {
    case Spec::MailItem:
        return new MailItemNode(provider, parent, owner, spec);
    case Spec::MailAttachment:
        return new MailAttachmentNode(provider, parent, owner, spec);
    default:
        return new ScriptNode(provider, parent, owner, spec);
    }
}

int ScriptNode::openChild(VFSNode **child)
{
    if (pos < 0 || pos >= spec->items.size() || spec->items.at(pos).kind != VFS_ITEM_CHILD)
        return VFS_UNSUPPORTED;
    *child = makeNode(provider, this, nullptr, spec->items.at(pos).child);
    return VFS_OK;
}

class TreeProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int openRoot(const char *id, VFSNode **root) override
    {
        QMutexLocker lock(&rootsMutex());
        // value() gives a null pointer for an unknown id, and that becomes "not applicable"
        // instead of an empty node.
        const SpecPtr spec = roots().value(QByteArray(id));
        if (!spec)
            return VFS_NOT_APPLICABLE;
        *root = makeNode(this, nullptr, nullptr, spec);
        return VFS_OK;
    }
};

class TreePlugin : public VFSPlugin
{
public:
    const char *identifier() const override { return "Thunderbird"; }
    const char *displayName() const override { return "thunderbird"; }
    int interfaceVersion() const override { return 1; }
    bool isLocationPlugin() const override { return true; }
    VFSProvider *createProvider() override { return new TreeProvider(this); }
};

// A format node: one text item with a fixed text.
class FormatNode : public VFSNode
{
public:
    FormatNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *text,
               const char *name = "content")
        : VFSNode(provider, parent, owner, name), text(text)
    {
    }
    const char *mimeType() override { return "application/x-fake"; }
    int nextItem(const char **name) override
    {
        *name = nullptr;
        // Offers its single item on the first call and the end on each later one.
        return done++ == 0 ? VFS_ITEM_TEXT : VFS_ITEM_NONE;
    }
    int selectItem(int, const char *) override { return VFS_NOT_APPLICABLE; }
    int readText(TextSink *sink) override
    {
        sink->putUtf8(text, int(qstrlen(text)));
        return VFS_OK;
    }
    // Just the pointer is kept, so the text must outlive the node; the callers here pass string
    // literals.
    const char *text;
    int done = 0;
};

class ArchiveNode : public FormatNode
{
public:
    using FormatNode::FormatNode;
};

// An archive of one member, "inner.tar" (heavy by its name), with a text of its own.
class PackNode : public ArchiveNode
{
public:
    using ArchiveNode::ArchiveNode;
    int nextItem(const char **name) override
    {
        *name = "inner.tar";
        return done++ == 0 ? VFS_ITEM_CHILD : VFS_ITEM_NONE;
    }
    int openChild(VFSNode **child) override
    {
        *child = new FormatNode(provider, this, nullptr, "packed words", "inner.tar");
        return VFS_OK;
    }
};

class FormatProvider : public VFSProvider
{
public:
    FormatProvider(VFSPlugin *plugin, const QByteArray &magic, bool archive)
        : VFSProvider(plugin), magic(magic), archive(archive)
    {
    }
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *,
                  VFSNode **node) override
    {
        QByteArray head(magic.size(), '\0');
        // Reads as many bytes as the magic has; a shorter stream is refused. "PACK" can be
        // compared with the same bytes because it is as long as the archive magic "ARC1", four
        // bytes. It is tested first, since it differs from the provider's own magic and would be
        // turned away below.
        if (stream->read(head.data(), head.size()) != head.size())
            return VFS_NOT_APPLICABLE;
        if (archive && head == "PACK") {
            *node = new PackNode(this, parent, owner, "");
            return VFS_OK;
        }
        if (head != magic)
            return VFS_NOT_APPLICABLE;
        if (archive)
            *node = new ArchiveNode(this, parent, owner, "archived words");
        else
            *node = new FormatNode(this, parent, owner, "document words");
        return VFS_OK;
    }
    QByteArray magic;
    bool archive;
};

class FormatPlugin : public VFSPlugin
{
public:
    FormatPlugin(const char *id, const QByteArray &magic, bool archive)
        : id(id), magic(magic), archive(archive)
    {
    }
    const char *identifier() const override { return id; }
    const char *displayName() const override { return id; }
    int interfaceVersion() const override { return 1; }
    VFSProvider *createProvider() override { return new FormatProvider(this, magic, archive); }
    const char *id;
    QByteArray magic;
    bool archive;
};

bool registerFakes()
{
    registerPluginFactory("Thunderbird", []() -> VFSPlugin * { return new TreePlugin; });
    registerPluginFactory("pdf", []() -> VFSPlugin * { return new FormatPlugin("pdf", "%FAKEPDF", false); });
    registerPluginFactory("7zip", []() -> VFSPlugin * { return new FormatPlugin("7zip", "ARC1", true); });
    walkkinds::install(walkkinds::MailItem,
                       [](VFSNode *n) { return dynamic_cast<MailItemNode *>(n) != nullptr; });
    walkkinds::install(walkkinds::MailAttachment,
                       [](VFSNode *n) { return dynamic_cast<MailAttachmentNode *>(n) != nullptr; });
    // PackNode derives from ArchiveNode, so this check covers it too, while a plain FormatNode is
    // left out.
    walkkinds::install(walkkinds::WholeStreamReader,
                       [](VFSNode *n) { return dynamic_cast<ArchiveNode *>(n) != nullptr; });
    return true;
}

// The initialiser is what runs the registration; the value just gives registered() something to
// return.
const bool kRegistered = registerFakes();

} // namespace

bool registered()
{
    return kRegistered;
}

// Replaces an earlier root of the same id, so tests can reuse ids.
void setRoot(const QByteArray &id, const SpecPtr &root)
{
    QMutexLocker lock(&rootsMutex());
    roots()[id] = root;
}

SpecPtr makeSpec(const QByteArray &name, const QList<Item> &items, bool container)
{
    // Type, sizes, times and class keep the defaults of Spec; callers may change them through the
    // returned pointer before the walk.
    SpecPtr s(new Spec);
    s->name = name;
    s->items = items;
    s->container = container;
    return s;
}

Item text(const QByteArray &name, const QByteArray &value)
{
    Item i;
    i.kind = VFS_ITEM_TEXT;
    i.name = name;
    i.text = value;
    return i;
}

Item child(const SpecPtr &spec)
{
    Item i;
    i.kind = VFS_ITEM_CHILD;
    // The name is copied now, so renaming the spec later would leave the item under its old name.
    i.name = spec->name;
    i.child = spec;
    return i;
}

Item stream(const QByteArray &bytes)
{
    Item i;
    i.kind = VFS_ITEM_STREAM;
    i.bytes = bytes;
    return i;
}

} // namespace walkfakes
