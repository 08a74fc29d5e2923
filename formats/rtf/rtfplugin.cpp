/*
 * Recognises RTF streams by their first bytes and offers each as a node whose text RtfParser
 * writes to the sink. nextItem or selectItem makes the text item current by setting state 1.
 * readText works only in that state and moves on to 2, so one of them has to be called first.
 */
#include "formats/rtf/rtfplugin.h"

#include "formats/rtf/rtfparser.h"

#include <cstring>
#include <new>

VFSProvider *RtftPlugin::createProvider()
{
    return new (std::nothrow) RtftProvider(this);
}

VFSPlugin *createRtfPlugin()
{
    return new (std::nothrow) RtftPlugin;
}

int RtftProvider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                            VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull() || !parent || !owner)
        return VFS_NOT_APPLICABLE;
    char head[8];
    const qint64 n = stream->read(head, sizeof head);
    if (n < 0)
        return VFS_READ_ERROR;
    if (n < 6 || std::memcmp(head, "{\\rtf", 5) != 0)
        return VFS_NOT_APPLICABLE;
    // The probe moved the stream, and the parser starts at the current position, so go back to the
    // signature.
    if (!stream->seek(0, 0))
        return VFS_READ_ERROR;
    *node = new (std::nothrow) RtftNode(this, parent, owner, stream, name);
    return VFS_OK;
}

RtftNode::RtftNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const SBStreamHolder &stream,
                   const char *name)
    : VFSNode(provider, parent, owner, name), m_stream(stream)
{
}

int RtftNode::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    if (m_state == 0) {
        m_state = 1;
        return VFS_ITEM_TEXT;
    }
    return VFS_ITEM_NONE;
}

int RtftNode::selectItem(int kind, const char *name)
{
    if (kind == VFS_ITEM_TEXT) {
        if (m_state != 0) {
            m_state = 2;
            return VFS_UNSUPPORTED;
        }
        if (name && *name) {
            m_state = 2;
            return VFS_NOT_APPLICABLE;
        }
    }
    m_state = 1;
    return VFS_OK;
}

int RtftNode::readText(TextSink *sink)
{
    // The parser reads the stream once, from where recognition left it.
    if (m_state != 1 || !sink) {
        m_state = 2;
        return VFS_UNSUPPORTED;
    }
    m_state = 2;
    RTFOutputTextSinkStream out(sink);
    RtfParser parser(m_stream, &out);
    // Only a failed read counts as an error. Cut-short input, a bad parameter or unbalanced groups
    // still give VFS_OK, as the text decoded up to there is already in the sink.
    return parser.run(this) == RtfParser::ReadError ? VFS_READ_ERROR : VFS_OK;
}
