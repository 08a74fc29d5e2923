/*
 * Backs plug-in tests with fakes that need no real files. A provider opens a node over an
 * in-memory tree filled by memAddFile(), and callers walk down it by selecting an item and then
 * opening it. Scripted providers count each request and answer from the script stored under their
 * identifier, except "7zip", which parses a small archive format into nodes. The tree, scripts,
 * counters and logs are function-local statics, so they last for the whole process and carry over
 * between tests unless a test resets them.
 */
#include "vfsfakes.h"

namespace fakes {

QStringList &deletedNodes()
{
    static QStringList names;
    return names;
}

TracedNode::~TracedNode()
{
    // The VFSNode part is still alive in this destructor, so name() can be read. A null name is
    // logged as an empty string, which keeps one record per deletion.
    deletedNodes().append(QString::fromUtf8(name() ? name() : ""));
}

int TracedNode::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    return VFS_ITEM_NONE;
}

MemEntry &memRoot()
{
    // The root must be marked as a folder, or MemNode::selectItem() would refuse to look for
    // children in it.
    static MemEntry root = [] {
        MemEntry r;
        r.folder = true;
        return r;
    }();
    return root;
}

// Walks from the root and creates missing entries on the way. For {"a", "b.txt"} it makes "a" a
// folder and gives "b.txt" the bytes. An existing file gets its bytes replaced, and an empty path
// changes nothing.
void memAddFile(const QList<QByteArray> &path, const QByteArray &bytes)
{
    MemEntry *at = &memRoot();
    for (int i = 0; i < path.size(); ++i) {
        // operator[] inserts a null pointer for a new name, which the next lines fill through the
        // reference.
        QSharedPointer<MemEntry> &child = at->children[path[i]];
        if (!child)
            child.reset(new MemEntry);
        if (i + 1 < path.size())
            child->folder = true;
        else
            child->bytes = bytes;
        at = child.data();
    }
}

int MemNode::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    return VFS_ITEM_NONE;
}

int MemNode::selectItem(int kind, const char *name)
{
    // Dropping the old selection first means that a refused request leaves nothing to open.
    m_kind = 0;
    if (kind == VFS_ITEM_CHILD) {
        if (!m_entry->folder)
            return VFS_UNSUPPORTED;
        if (!m_entry->children.contains(QByteArray(name)))
            return VFS_NOT_APPLICABLE;
        m_current = name;
        m_kind = kind;
        return VFS_OK;
    }
    if (kind == VFS_ITEM_STREAM) {
        // A file has one unnamed stream, so a folder or a non-empty name is refused.
        if (m_entry->folder || (name && *name))
            return VFS_NOT_APPLICABLE;
        m_kind = kind;
        return VFS_OK;
    }
    return VFS_NOT_APPLICABLE;
}

int MemNode::openChild(VFSNode **child)
{
    if (m_kind != VFS_ITEM_CHILD)
        return VFS_UNSUPPORTED;
    // A selection is good for one open; the next needs a new selectItem(). The child shares the
    // tree's entry and does not copy it.
    m_kind = 0;
    *child = new MemNode(provider, this, m_current.constData(), m_entry->children.value(m_current));
    return VFS_OK;
}

namespace {

// Forward-only, as file content coming out of an unpacker would be.
class ForwardOnly : public SBStream_
{
public:
    explicit ForwardOnly(const QByteArray &b) : m_b(b) {}
    qint64 read(char *buffer, qint64 length) override
    {
        // Clips the request to what is left: with 10 bytes, a read of 4 at position 8 returns 2,
        // and the next returns 0 as the end mark.
        const qint64 n = qMin<qint64>(length, m_b.size() - m_pos);
        memcpy(buffer, m_b.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 size() override { return m_b.size(); }

private:
    // Holds its own reference to the bytes, so the stream stays readable after its node is
    // deleted.
    QByteArray m_b;
    qint64 m_pos = 0;
};

class MemProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int openRoot(const char *id, VFSNode **root) override
    {
        // Only a null or empty id opens the root. The shared pointer below gets a deleter that
        // does nothing, because memRoot() is a static object that no node may delete.
        if (id && *id)
            return VFS_NOT_APPLICABLE;
        *root = new MemNode(this, nullptr, "root", QSharedPointer<MemEntry>(&memRoot(), [](MemEntry *) {}));
        return VFS_OK;
    }
};

class ScriptedProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    ~ScriptedProvider() override { ++providersDeleted(); }
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override
    {
        const QByteArray id = plugin()->identifier();
        // Counted before any answer is chosen, so refusals and archive requests count too.
        ++askCount()[id];
        if (id == "7zip")
            return recogniseArchive(this, stream, parent, owner, name, node);
        // An identifier without a script yields an empty function, which is answered below as not
        // applicable.
        const Script script = scripts().value(id);
        // Reading moves the stream; the set must rewind it for the next provider.
        char skip[3];
        stream->read(skip, 3);
        const int r = script ? script(stream) : VFS_NOT_APPLICABLE;
        // Any other answer leaves *node untouched.
        if (r == VFS_OK)
            *node = new TracedNode(this, parent, owner, name);
        return r;
    }
};

} // namespace

int MemNode::openStream(SBStream_ **stream, qint64 *size)
{
    if (m_kind != VFS_ITEM_STREAM)
        return VFS_UNSUPPORTED;
    // Uses up the selection, as openChild() does. Folders cannot get here, since selectItem()
    // refuses them a stream.
    m_kind = 0;
    *stream = new ForwardOnly(m_entry->bytes);
    if (size)
        *size = m_entry->bytes.size();
    return VFS_OK;
}

QStringList &openedLocations()
{
    static QStringList opened;
    return opened;
}

void MemPlugin::openLocation(const vfs::VFSLoc &location)
{
    openedLocations().append(location.toEscapedText());
}

VFSProvider *MemPlugin::createProvider()
{
    return new MemProvider(this);
}

ScriptedPlugin::~ScriptedPlugin()
{
    ++pluginsDeleted();
}

bool ScriptedPlugin::init()
{
    // Fails before the base class initialises anything; a test sets the flag beforehand.
    if (failInit)
        return false;
    return VFSPlugin::init();
}

VFSProvider *ScriptedPlugin::createProvider()
{
    return new ScriptedProvider(this);
}

QMap<QByteArray, Script> &scripts()
{
    static QMap<QByteArray, Script> m;
    return m;
}

QMap<QByteArray, int> &askCount()
{
    static QMap<QByteArray, int> m;
    return m;
}

int &pluginsDeleted()
{
    static int n = 0;
    return n;
}

int &providersDeleted()
{
    static int n = 0;
    return n;
}

ArchiveNode::ArchiveNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                         const QByteArray &bytes)
    : TracedNode(provider, parent, owner, name)
{
    // Skips the 4-byte "ARC1" mark. "ARC1a=1;b=x=y;" gives a → "1" and b → "x=y", as only the
    // first '=' separates. The empty piece after the last ';' and records without a name are
    // dropped, and a repeated name keeps its last content.
    for (const QByteArray &record : bytes.mid(4).split(';')) {
        const int eq = record.indexOf('=');
        if (eq > 0)
            m_entries.insert(record.left(eq), record.mid(eq + 1));
    }
}

int ArchiveNode::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    return VFS_ITEM_NONE;
}

int ArchiveNode::selectItem(int kind, const char *name)
{
    if (kind != VFS_ITEM_CHILD || !m_entries.contains(QByteArray(name)))
        return VFS_NOT_APPLICABLE;
    m_current = name;
    return VFS_OK;
}

int ArchiveNode::openChild(VFSNode **child)
{
    // Entry names are never empty, because the constructor drops such records, so an empty
    // m_current can stand for "nothing selected".
    if (m_current.isEmpty())
        return VFS_UNSUPPORTED;
    *child = new ArchiveEntry(provider, this, owner, m_current, m_entries.value(m_current));
    m_current.clear();
    return VFS_OK;
}

int ArchiveEntry::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    return VFS_ITEM_NONE;
}

// Text is only confirmed, for no name or the entry's own name, and changes no state. A stream is
// accepted unnamed or as "binary" and is remembered for openStream().
int ArchiveEntry::selectItem(int kind, const char *name)
{
    const QByteArray n(name ? name : "");
    if (kind == VFS_ITEM_TEXT)
        return n.isEmpty() || n == m_name ? VFS_OK : VFS_NOT_APPLICABLE;
    if (kind == VFS_ITEM_STREAM) {
        if (!n.isEmpty() && n != "binary")
            return VFS_NOT_APPLICABLE;
        m_kind = kind;
        return VFS_OK;
    }
    return VFS_NOT_APPLICABLE;
}

// The selection is kept here, so repeated calls each give a new stream that starts at the first
// byte.
int ArchiveEntry::openStream(SBStream_ **stream, qint64 *size)
{
    if (m_kind != VFS_ITEM_STREAM)
        return VFS_UNSUPPORTED;
    *stream = new ForwardOnly(m_bytes);
    if (size)
        *size = m_bytes.size();
    return VFS_OK;
}

int recogniseArchive(VFSProvider *provider, SBStreamHolder &stream, VFSNode *parent, VFSNode *owner,
                     const char *name, VFSNode **node)
{
    QByteArray all;
    char buffer[256];
    qint64 n;
    // Reads until nothing more comes, since one read may return only part of the data. The stream
    // is used up even when the mark then turns out to be absent.
    while ((n = stream->read(buffer, sizeof buffer)) > 0)
        all.append(buffer, int(n));
    if (!all.startsWith("ARC1"))
        return VFS_NOT_APPLICABLE;
    *node = new ArchiveNode(provider, parent, owner, name, all);
    return VFS_OK;
}

namespace {

// "file" must stay first, because factory<0>() creates the MemPlugin. ScriptedPlugin keeps the
// bare pointer, which is valid because these are string literals.
const char *const kIds[] = {
    "file",        "unc",        "unca",       "wa",  "blacklist", "text",    "7zip",    "rtf",
    "msole",       "mp3",        "exe",        "pdf", "AVInfo",    "Picinfo", "outlook", "outlookExpress",
    "WindowsMail", "lotusNotes", "Thunderbird"};

bool isLocationId(const QByteArray &id)
{
    static const QList<QByteArray> locations = {
        "file", "unc", "unca", "wa", "outlook", "outlookExpress", "WindowsMail", "lotusNotes", "Thunderbird"};
    return locations.contains(id);
}

// Each index makes a separate function, so a plain function pointer can stand for one identifier
// without carrying data.
template <int I> VFSPlugin *factory()
{
    if (I == 0)
        return new MemPlugin;
    return new ScriptedPlugin(kIds[I], isLocationId(kIds[I]));
}

// The comma fold runs from left to right, so factories are registered in the order of kIds. Both
// branches are cast to void to give the conditional one type.
template <int... I> void registerEach(std::integer_sequence<int, I...>)
{
    ((kIds[I] == QByteArray("blacklist") || kIds[I] == QByteArray("text")
          ? void()
          : void(registerPluginFactory(kIds[I], &factory<I>))),
     ...);
}

} // namespace

void registerAllFakes()
{
    // The number must equal the count of entries in kIds; an identifier added there needs it
    // raised.
    registerEach(std::make_integer_sequence<int, 19>{});
}

} // namespace fakes
