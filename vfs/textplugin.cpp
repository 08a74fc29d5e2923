/*
 * Judges from the first block of a stream whether it is text, and later delivers that text decoded
 * to a sink. recognise settles encoding and mark-up once and stores them in a TextNode together
 * with the rewound stream. readText then picks the reader for the encoding and, for HTML or XML,
 * puts an XMLFilterSink in front of the caller's sink. m_state ties the calls together: 0 is
 * untouched, 1 means the item may be read, and 2 means it was read or a call was refused.
 */
#include "vfs/textplugin.h"

#include <QTextCodec>
#include <QTextDecoder>

#include <memory>

VFSProvider *TextPlugin::createProvider()
{
    return new TextProvider(this);
}

QString TextPlugin::mainExtensions() const
{
    return QStringLiteral("txt");
}

QString TextPlugin::extraExtensions() const
{
    return QStringLiteral(
        "text rtt php pas mht log java ini html htm hpp h inc c cpp cs asp asc ans acp amc hlp");
}

VFSPlugin *createTextPlugin()
{
    return new TextPlugin;
}

int TextProvider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                            VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull() || !parent || !owner)
        return VFS_UNSUPPORTED;
    unsigned char sample[TextNode::blockSize];
    const qint64 n = stream->read(reinterpret_cast<char *>(sample), sizeof sample);
    if (n < 0)
        return VFS_READ_ERROR;
    // An empty stream is not an error, but there is nothing to judge, so it is not taken as text.
    if (n == 0)
        return VFS_NOT_APPLICABLE;
    int code = TextNotText;
    detectTextEncoding(sample, unsigned(n), &code);
    if (code == TextNotText)
        return VFS_NOT_APPLICABLE;
    const int markup = detectMarkup(sample, unsigned(n), code);
    // The readers start wherever the stream stands and treat the first bytes specially, so the
    // sample must be given back before the node is made.
    stream->seek(0, 0);
    // A caching stream may now drop what it keeps once it is read past it.
    stream->cacheHint();
    *node = new TextNode(this, parent, owner, stream, code, markup, name);
    return VFS_OK;
}

TextNode::TextNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const SBStreamHolder &stream,
                   int encoding, int markup, const char *name)
    : VFSNode(provider, parent, owner, name), encoding(encoding), markup(markup), m_stream(stream)
{
}

const char *TextNode::mimeType()
{
    if (markup == MarkupHtml)
        return "text/html";
    if (markup == MarkupXml)
        return "application/xml";
    return "text/plain";
}

int TextNode::nextItem(const char **name)
{
    if (name)
        *name = nullptr;
    if (m_state == 0) {
        m_state = 1;
        return VFS_ITEM_TEXT;
    }
    return VFS_ITEM_NONE;
}

int TextNode::selectItem(int kind, const char *name)
{
    if (kind == VFS_ITEM_TEXT) {
        // The text can be selected only while it is untouched; once handed out or read, a further
        // selection is refused.
        if (m_state == 1 || m_state == 2) {
            m_state = 2;
            return VFS_UNSUPPORTED;
        }
        if (name && *name) {
            // The node has no named texts.
            m_state = 2;
            return VFS_NOT_APPLICABLE;
        }
        m_state = 1;
        return VFS_OK;
    }
    // Children and streams: the following open answers 257.
    m_state = 1;
    return VFS_OK;
}

int TextNode::readText(TextSink *sink)
{
    if (m_state != 1) {
        m_state = 2;
        return VFS_UNSUPPORTED;
    }
    // Set before any reading, so a failed read uses the item up as well.
    m_state = 2;
    if (!sink || m_stream.isNull())
        return VFS_UNSUPPORTED;
    std::unique_ptr<XMLFilterSink> filter;
    TextSink *out = sink;
    if (markup != MarkupNone) {
        filter.reset(new XMLFilterSink(sink));
        out = filter.get();
    }
    // The result is kept instead of returned from the cases, so that finish also runs after a read
    // error and text held back by the filter is not lost.
    int rc;
    switch (encoding) {
    case Text7Bit:
    case TextUtf8:
    case TextUtf8Bom:
        rc = readUtf8(out, sink);
        break;
    case TextUtf16LE:
    case TextUtf16BE:
        rc = readUtf16(out);
        break;
    case TextLocal8Bit:
        rc = readLocal(out);
        break;
    default:
        return VFS_MISSING_COMPONENT;
    }
    // A "<" left open at the end was text.
    if (filter)
        filter->finish();
    return rc;
}

int TextNode::readUtf8(TextSink *sink, TextSink *given)
{
    char buffer[blockSize];
    // The first three bytes are read apart to drop a byte-order mark; anything else is passed on
    // as text. A character may be cut here: for 61 E2 82 AC the sink gets 61 E2 82, remembers one
    // missing byte, and AC from the next block completes U+20AC.
    const qint64 head = m_stream->read(buffer, 3);
    if (head < 0)
        return VFS_READ_ERROR;
    // Files of one or two bytes are text too.
    if (head > 0 && !(head == 3 && QByteArray(buffer, 3) == "\xEF\xBB\xBF"))
        sink->putUtf8(buffer, int(head));
    if (head < 3)
        return VFS_OK;
    // A timeout still ends in VFS_OK, so the text so far counts; TextExtractor then asks
    // isTimedOut and adds its notice.
    while (!isTimedOut()) {
        const qint64 n = m_stream->read(buffer, sizeof buffer);
        if (n < 0)
            return VFS_READ_ERROR;
        if (n == 0)
            break;
        sink->putUtf8(buffer, int(n));
        // The mark-up filter never reports a full sink; the sink behind it does.
        if (sink->full || given->full || m_stream->atEnd())
            break;
    }
    return VFS_OK;
}

int TextNode::readUtf16(TextSink *sink)
{
    char buffer[blockSize];
    // These two bytes are not passed on. The byte order comes from the encoding found by
    // recognise, not from them.
    if (m_stream->read(buffer, 2) < 2)
        return VFS_READ_ERROR;
    if (m_stream->atEnd())
        return VFS_OK;
    while (!isTimedOut()) {
        const qint64 n = m_stream->read(buffer, sizeof buffer);
        if (n < 0)
            return VFS_READ_ERROR;
        if (n == 0)
            break;
        // A full block gives 8192 / 2 = 4096 units. If the last one is a high surrogate, the sink
        // keeps it until the next block brings its partner.
        const int units = int(n / 2);
        ushort u[blockSize / 2];
        // A char buffer need not be aligned for ushort, so the units are copied and not read
        // through a cast pointer.
        memcpy(u, buffer, size_t(units) * 2);
        if (encoding == TextUtf16LE)
            sink->putUtf16(u, units);
        else
            sink->putUtf16BE(u, units);
        if (m_stream->atEnd())
            break;
    }
    return VFS_OK;
}

int TextNode::readLocal(TextSink *sink)
{
    // One decoder for the whole text joins characters split between blocks.
    std::unique_ptr<QTextDecoder> decoder(localCodePage()->makeDecoder());
    char buffer[blockSize];
    while (!m_stream->atEnd() && !isTimedOut()) {
        const qint64 n = m_stream->read(buffer, sizeof buffer);
        if (n < 0)
            return VFS_READ_ERROR;
        if (n == 0)
            break;
        const QString text = decoder->toUnicode(buffer, int(n));
        sink->putUtf16(text.utf16(), text.size());
    }
    return VFS_OK;
}
