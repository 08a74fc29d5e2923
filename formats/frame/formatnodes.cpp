/*
 * Gives format nodes a forward-only loop over named text items, and gives readers that need a path
 * a file to open. Both node classes keep a list and a cursor that starts at -1; nextItem moves the
 * cursor, selectItem calls nextItem until an item matches, and readText writes the item at the
 * cursor. So nextItem or selectItem has to succeed before readText has anything to write.
 * StreamLocalFile stands apart: it settles on a path once, in its constructor, and shares a
 * temporary copy among its own copies.
 */
#include "formats/frame/formatnodes.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstdlib>
#include <cstring>

MultiSinkNodeTextProvider::~MultiSinkNodeTextProvider() = default;

namespace {

// Hands out the UTF-8 name of the item at the cursor, or ends the iteration.
template <class List> int advance(const List &list, int &cursor, char *&current, const char **name)
{
    // The name handed out last is freed here, so a caller may use it only until the next call.
    std::free(current);
    current = nullptr;
    // The cursor stops at count, so further calls keep ending: with two items it goes -1, 0, 1, 2,
    // 2.
    if (cursor < list.count())
        ++cursor;
    if (cursor >= list.count()) {
        if (name)
            *name = nullptr;
        return VFS_ITEM_NONE;
    }
    current = strdup(list.at(cursor).first.toUtf8().constData());
    if (name)
        *name = current;
    return VFS_ITEM_TEXT;
}

// A null name matches only null, not an empty name.
bool sameName(const char *a, const char *b)
{
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

} // namespace

// The scan begins after the current item, so repeated calls reach later items of the same name.
// The name asked for must not be the pointer that nextItem of the nodes below gave, because the
// first step frees it.
int selectItemByScan(VFSNode *node, int kind, const char *name)
{
    for (;;) {
        const char *itemName = nullptr;
        const int itemKind = node->nextItem(&itemName);
        if (itemKind == VFS_ITEM_NONE)
            return VFS_NOT_APPLICABLE;
        if (itemKind == kind && sameName(itemName, name))
            return VFS_OK;
    }
}

// ---- VFSFieldCollectionNode ----

VFSFieldCollectionNode::VFSFieldCollectionNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner,
                                               const char *name)
    : VFSNode(provider, parent, owner, name)
{
}

VFSFieldCollectionNode::~VFSFieldCollectionNode()
{
    std::free(m_current);
}

void VFSFieldCollectionNode::addField(const QString &fieldName, const QString &value, bool keepEmpty)
{
    if (fieldName.isEmpty() || (value.isEmpty() && !keepEmpty))
        return;
    m_fields.append(qMakePair(fieldName, value));
}

int VFSFieldCollectionNode::nextItem(const char **name)
{
    return advance(m_fields, m_cursor, m_current, name);
}

int VFSFieldCollectionNode::selectItem(int kind, const char *name)
{
    return selectItemByScan(this, kind, name);
}

int VFSFieldCollectionNode::readText(TextSink *sink)
{
    if (!sink || m_cursor < 0 || m_cursor >= m_fields.count())
        return VFS_UNSUPPORTED;
    QByteArray bytes = m_fields.at(m_cursor).second.toUtf8();
    int n = bytes.size();
    while (n > 0 && bytes.at(n - 1) == '\0')
        --n;
    // A zero count would end the item early: the sink reads it as a separator.
    if (n > 0)
        sink->putUtf8(bytes.constData(), n);
    sink->separator();
    return VFS_OK;
}

// ---- VFSMultiSinkNode ----

VFSMultiSinkNode::VFSMultiSinkNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name)
    : VFSNode(provider, parent, owner, name)
{
}

VFSMultiSinkNode::~VFSMultiSinkNode()
{
    std::free(m_current);
}

void VFSMultiSinkNode::addTextProvider(const QString &itemName, MultiSinkNodeTextProvider *provider)
{
    m_providers.append(qMakePair(itemName, provider));
}

int VFSMultiSinkNode::nextItem(const char **name)
{
    return advance(m_providers, m_cursor, m_current, name);
}

int VFSMultiSinkNode::selectItem(int kind, const char *name)
{
    return selectItemByScan(this, kind, name);
}

int VFSMultiSinkNode::readText(TextSink *sink)
{
    if (!sink || m_cursor < 0 || m_cursor >= m_providers.count())
        return VFS_UNSUPPORTED;
    if (MultiSinkNodeTextProvider *provider = m_providers.at(m_cursor).second)
        provider->writeText(sink, this);
    sink->separator();
    return VFS_OK;
}

// ---- StreamLocalFile ----

StreamLocalFile::StreamLocalFile(SBStreamHolder &stream)
{
    if (stream.isNull())
        return;
    const QString own = stream->name();
    if (!own.isEmpty()) {
        m_path = own;
        return;
    }
    // QTemporaryFile makes the file with mode 0600 and removes it when deleted.
    QSharedPointer<QTemporaryFile> copy(
        new QTemporaryFile(QDir::tempPath() + QStringLiteral("/kx_temp.XXXXXX")));
    if (!copy->open())
        return;
    // Failing here leaves m_path empty and drops the only reference, which removes the partial
    // file.
    if (!stream->copyToFd(copy->handle()))
        return;
    m_path = copy->fileName();
    // Closing keeps the file on disk; it goes when the last reference to the object does.
    copy->close();
    m_copy = copy;
}

StreamLocalFile::~StreamLocalFile() = default;
