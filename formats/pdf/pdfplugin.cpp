/*
 * Recognises a PDF by its first five bytes and gives its text as a single item. The provider makes
 * sure the stream can be read at any offset, then builds a node that opens the document at once.
 * In the node, m_state fixes the order of calls: nextItem() moves it from 1 to 2, and readText()
 * works only in 2 and moves it to 3, so the text is written once.
 */
#include "formats/pdf/pdfplugin.h"

#include "formats/frame/formatnodes.h"

#include <cstring>
#include <exception>
#include <new>

VFSProvider *PdfPlugin::createProvider()
{
    return new (std::nothrow) PdfProvider(this);
}

VFSPlugin *createPdfPlugin()
{
    return new (std::nothrow) PdfPlugin;
}

PdfProvider::PdfProvider(VFSPlugin *plugin) : VFSProvider(plugin)
{
    pdfengine::ensureConfiguration();
}

int PdfProvider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                           VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull() || !parent || !owner)
        return VFS_NOT_APPLICABLE;
    char head[5];
    const qint64 n = stream->read(head, sizeof head);
    if (n < 0)
        return VFS_READ_ERROR;
    if (n < 5 || std::memcmp(head, "%PDF-", 5) != 0)
        return VFS_NOT_APPLICABLE;
    // Takes back the five bytes read for the check, so the next reader starts at the header.
    if (!stream->seek(0, 0))
        return VFS_READ_ERROR;
    try {
        // The document reads at any offset: a stream that cannot tell its size is
        // first read whole (into memory, or a private file past the memory cap).
        SBStreamHolder source = stream;
        if (!source->isRandomAccess() || source->size() < 0) {
            source = readStreamToMemory(stream);
            if (source.isNull())
                return VFS_READ_ERROR;
        }
        *node = new PdfNode(this, parent, owner, source, name);
    } catch (const std::exception &) {
        *node = nullptr;
        stream->seek(0, 0);
        return VFS_NOT_APPLICABLE;
    }
    return VFS_OK;
}

// A document that fails to open still gives a node; isOk() is then false and readText() returns a
// read error.
PdfNode::PdfNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const SBStreamHolder &stream,
                 const char *name)
    : VFSNode(provider, parent, owner, name), m_document(pdfengine::open(stream))
{
}

PdfNode::~PdfNode() = default;

bool PdfNode::isOk() const
{
    return pdfengine::isOk(m_document.get());
}

bool PdfNode::needsPassword() const
{
    return pdfengine::needsPassword(m_document.get());
}

int PdfNode::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    if (m_state == 1) {
        m_state = 2;
        return VFS_ITEM_TEXT;
    }
    return VFS_ITEM_NONE;
}

int PdfNode::selectItem(int kind, const char *name)
{
    return selectItemByScan(this, kind, name);
}

int PdfNode::readText(TextSink *sink)
{
    if (m_state != 2 || !sink)
        return VFS_UNSUPPORTED;
    if (!isOk())
        return VFS_READ_ERROR;
    // A stop through mustAbort() only shortens the text: the item still ends with its separator
    // and counts as read.
    pdfengine::writeText(m_document.get(), sink, [this] { return mustAbort(); });
    m_state = 3;
    sink->separator();
    return VFS_OK;
}
