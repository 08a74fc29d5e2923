/*
 * Serves the text of an OpenDocument package as items that a caller walks through. The
 * constructors do all the reading: they look up "content.xml", parse it and keep the result in
 * text or fields, so the item methods work on stored strings. A caller moves to an item with
 * nextItem and writes it with readText. An exception during parsing does not leave the
 * constructor; it sets m_state to 2, which compareState reports as 0.
 */
#include "formats/odf/odfnodes.h"

#include "formats/ooxml/officetext.h"
#include "platform/codec.h"
#include "vfs/textsink.h"

namespace odf {

namespace {

// The separator follows an empty text as well, so an item without text is still closed.
void writeUtf8(TextSink *sink, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty())
        sink->putUtf8(bytes.constData(), bytes.size());
    sink->separator();
}

int noStream(SBStream_ **stream, qint64 *size)
{
    if (stream)
        *stream = nullptr;
    if (size)
        *size = -1;
    return VFS_NOT_APPLICABLE;
}

// Index of "content.xml" among the entries, or -1.
int contentEntry(ooxml::ZipPackage *package, int from)
{
    // A null package gives -1, so the loop does not run. The comparison ignores case
    // ("Content.XML" matches), and a caller passes the last hit plus one to go on searching.
    const int count = package ? package->count() : -1;
    for (int i = from; i < count; ++i) {
        if (qstricmp(package->path(i).constData(), "content.xml") == 0)
            return i;
    }
    return -1;
}

} // namespace

ODFTextDocument::ODFTextDocument(const ooxml::ZipPackagePtr &package, bool presentation,
                                 VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name)
    : VFSNode(provider, parent, owner, name), m_package(package)
{
    try {
        for (int i = contentEntry(m_package.get(), 0); i >= 0; i = contentEntry(m_package.get(), i + 1)) {
            const SBStreamHolder stream = m_package->open(i);
            if (stream.isNull())
                break;
            QByteArray bytes;
            ooxml::readWhole(stream, ooxml::maxEntryBytes, bytes);
            // Each further matching entry replaces the text, so the last one that could be opened
            // counts.
            text.clear();
            if (!bytes.isEmpty())
                text = ooxml::odfStreamText(bytes, presentation);
        }
    } catch (...) {
        m_state = 2;
    }
}

int ODFTextDocument::nextItem(const char **name)
{
    if (m_state == 0) {
        if (name)
            *name = "";
        return VFS_ITEM_TEXT;
    }
    m_state = 2;
    return VFS_ITEM_NONE;
}

int ODFTextDocument::selectItem(int kind, const char *name)
{
    if (kind != VFS_ITEM_TEXT || (name && *name))
        return VFS_NOT_APPLICABLE;
    m_state = 0;
    return VFS_OK;
}

int ODFTextDocument::readText(TextSink *sink)
{
    if (m_state == 0) {
        writeUtf8(sink, text);
        m_state = 1;
        return VFS_OK;
    }
    // A second read of the same item adds a separator but not the text again.
    if (m_state == 1) {
        sink->separator();
        return VFS_OK;
    }
    return VFS_NOT_APPLICABLE;
}

int ODFTextDocument::openStream(SBStream_ **stream, qint64 *size)
{
    return noStream(stream, size);
}

ODFCalcDocument::ODFCalcDocument(const ooxml::ZipPackagePtr &package, VFSProvider *provider, VFSNode *parent,
                                 VFSNode *owner, const char *name)
    : VFSNode(provider, parent, owner, name), m_package(package)
{
    try {
        for (int i = contentEntry(m_package.get(), 0); i >= 0; i = contentEntry(m_package.get(), i + 1)) {
            // The declared size is checked before opening, so an oversized part costs no reading.
            // Fields of earlier entries are kept.
            if (m_package->size(i) > maxContentBytes) {
                m_state = 2;
                break;
            }
            const SBStreamHolder stream = m_package->open(i);
            if (stream.isNull())
                break;
            QByteArray bytes;
            // The declared size may be wrong; what is read is bounded as well.
            bool tooLarge = false;
            if (!ooxml::readWhole(stream, maxContentBytes, bytes, &tooLarge) && tooLarge) {
                m_state = 2;
                break;
            }
            // Unlike the text document, the fields of several matching entries are appended.
            fields += ooxml::odfSpreadsheetFields(bytes);
            m_state = 0;
        }
    } catch (...) {
        m_state = 2;
    }
    m_cursor = 0;
}

int ODFCalcDocument::nextItem(const char **name)
{
    if (!name || m_cursor >= fields.size())
        return VFS_ITEM_NONE;
    const QPair<QString, QString> &field = fields.at(m_cursor++);
    // The name handed out points into m_nameBytes, so it holds only until the next call that
    // returns an item.
    m_nameBytes = plat::toCString(field.first);
    m_value = field.second;
    *name = m_nameBytes.constData();
    return VFS_ITEM_TEXT;
}

int ODFCalcDocument::selectItem(int, const char *name)
{
    // A match only places the cursor; nextItem must follow to load the value for readText. Without
    // a match the walk starts again at the first field.
    m_cursor = 0;
    const QString wanted = QString::fromUtf8(name ? name : "");
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).first == wanted) {
            m_cursor = i;
            return VFS_OK;
        }
    }
    return VFS_NOT_APPLICABLE;
}

int ODFCalcDocument::readText(TextSink *sink)
{
    writeUtf8(sink, m_value);
    m_value.clear();
    return VFS_OK;
}

int ODFCalcDocument::openStream(SBStream_ **stream, qint64 *size)
{
    return noStream(stream, size);
}

} // namespace odf
