/*
 * Turns an Office package into a sequence of named text items: nextItem() chooses an item and
 * gives its name, then readText() writes its text and a separator. The Word node reads its parts
 * in the constructor, the Excel node on first use, and the PowerPoint node while it advances from
 * slide to slide. Parts not recognised as document content go to handlePart(). Once the document's
 * text is through, nextProperty() supplies further items, with 3 as its result when there is one.
 */
#include "formats/ooxml/ooxmlnodes.h"

#include "formats/ooxml/officetext.h"
#include "vfs/textdetect.h"
#include "vfs/textplugin.h"
#include "vfs/textsink.h"

#include <cstdio>

namespace ooxml {

namespace {

void writeUtf8(TextSink *sink, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty())
        sink->putUtf8(bytes.constData(), bytes.size());
    sink->separator();
}

bool pathIs(const QByteArray &path, const char *wanted)
{
    return qstricmp(backslashPath(path).constData(), wanted) == 0;
}

} // namespace

// Runs through the package at once, so handlePart() has seen the other parts before properties are
// asked for. If the main part occurs twice, the later one wins.
ZippedWordDocumentNode::ZippedWordDocumentNode(const ZipPackagePtr &package, VFSProvider *provider,
                                               VFSNode *parent, VFSNode *owner, const char *name)
    : VFSNode(provider, parent, owner, name), m_package(package)
{
    try {
        const int count = m_package ? m_package->count() : -1;
        for (int i = 0; i < count; ++i) {
            const QByteArray path = m_package->path(i);
            if (pathIs(path, "word\\document.xml")) {
                const SBStreamHolder stream = m_package->open(i);
                QByteArray bytes;
                if (stream.isNull())
                    break;
                readWhole(stream, maxEntryBytes, bytes);
                mainText.clear();
                if (!bytes.isEmpty())
                    mainText = wordDocumentText(bytes);
            } else {
                handlePart(m_package.get(), i, path);
            }
        }
    } catch (...) {
        // The exception stays inside the constructor, so the node still exists; state 2 makes
        // nextItem() report no items.
        m_state = 2;
    }
}

// State 0 is the main text under an empty name, 1 the properties, 2 the end. readText() leaves
// state 0, not this method, so asking again before reading gives the main text again. A property
// name points into m_nameBytes and holds only until the next call.
int ZippedWordDocumentNode::nextItem(const char **name)
{
    m_nameBytes.clear();
    switch (m_state) {
    case 0:
        if (name)
            *name = "";
        return VFS_ITEM_TEXT;
    case 1:
        if (nextProperty(&m_nameBytes, &m_value) == 3) {
            if (name)
                *name = m_nameBytes.constData();
            return VFS_ITEM_TEXT;
        }
        m_state = 2;
        return VFS_ITEM_NONE;
    default:
        return VFS_ITEM_NONE;
    }
}

// An empty name selects the main text, any other a property. The state changes only once the
// property is found, so a failed call does not move the position.
int ZippedWordDocumentNode::selectItem(int kind, const char *name)
{
    if (kind != VFS_ITEM_TEXT)
        return VFS_NOT_APPLICABLE;
    if (!name || !*name) {
        m_state = 0;
        return VFS_OK;
    }
    if (findProperty(name, &m_value) != 3)
        return VFS_NOT_APPLICABLE;
    m_nameBytes = name;
    m_state = 1;
    return VFS_OK;
}

int ZippedWordDocumentNode::readText(TextSink *sink)
{
    if (m_state == 0) {
        writeUtf8(sink, mainText);
        m_state = 1;
        return VFS_OK;
    }
    if (m_state == 1) {
        writeUtf8(sink, m_value);
        m_value.clear();
        return VFS_OK;
    }
    return VFS_NOT_APPLICABLE;
}

int ZippedWordDocumentNode::openStream(SBStream_ **stream, qint64 *size)
{
    if (stream)
        *stream = nullptr;
    if (size)
        *size = -1;
    return VFS_NOT_APPLICABLE;
}

ZippedPowerPointDocumentNode::ZippedPowerPointDocumentNode(const ZipPackagePtr &package,
                                                           VFSProvider *provider, VFSNode *parent,
                                                           VFSNode *owner, const char *name)
    : VFSNode(provider, parent, owner, name), m_package(package)
{
    // A count of -1 becomes 0, which sends nextItem() straight to the properties.
    m_count = m_package ? qMax(0, m_package->count()) : 0;
}

ZippedPowerPointDocumentNode::~ZippedPowerPointDocumentNode()
{
    delete m_textNode;
}

// The pointer is reset because the destructor deletes it too, and because nextItem() takes a
// non-null one as the slide in progress.
void ZippedPowerPointDocumentNode::dropSlide()
{
    delete m_textNode;
    m_textNode = nullptr;
    m_slideName[0] = 0;
}

quint32 ZippedPowerPointDocumentNode::crc()
{
    return m_textNode ? m_textNode->crc() : 0;
}

int ZippedPowerPointDocumentNode::compareState(qint64 size, qint64 mtime, quint32 crc)
{
    return m_textNode ? m_textNode->compareState(size, mtime, crc) : 0;
}

// Asks the current slide's text node for another item first. When that has none left, m_cursor
// moves on through the package, passing other parts to handlePart(), until a slide gets a new text
// node. The cursor stays on a slide as long as its node exists. Properties come last, when the
// parts have been passed.
int ZippedPowerPointDocumentNode::nextItem(const char **name)
{
    if (!name)
        return VFS_ITEM_NONE;
    // readText() takes a non-empty m_nameBytes as the sign of a property item, so it has to be
    // empty while slides are delivered.
    m_nameBytes.clear();
    for (;;) {
        if (m_textNode) {
            const char *ignored = nullptr;
            const int kind = m_textNode->nextItem(&ignored);
            *name = m_slideName;
            if (kind != VFS_ITEM_NONE)
                return kind;
            dropSlide();
            ++m_cursor;
        }
        if (m_cursor >= m_count)
            break;
        const QByteArray path = backslashPath(m_package->path(m_cursor));
        // ppt/slides/slide3.xml matches; ppt/slides/_rels/slide3.xml.rels does not, because _rels
        // stands between the two names.
        if (!path.toLower().contains("ppt\\slides\\slide")) {
            handlePart(m_package.get(), m_cursor, path);
            ++m_cursor;
            continue;
        }
        // Numbers run in package order, whatever number the file name carries.
        std::snprintf(m_slideName, sizeof m_slideName, "Slide %lld", static_cast<long long>(m_slideNumber));
        ++m_slideNumber;
        QByteArray bytes;
        const SBStreamHolder stream = m_package->open(m_cursor);
        if (stream.isNull() || !readWhole(stream, maxEntryBytes, bytes)) {
            m_slideName[0] = 0;
            return VFS_ITEM_NONE;
        }
        int code = 1;
        detectTextEncoding(reinterpret_cast<const unsigned char *>(bytes.constData()), unsigned(bytes.size()),
                           &code);
        if (code == 0) {
            // Not text: the slide keeps its number but gives no item.
            m_slideName[0] = 0;
            ++m_cursor;
            continue;
        }
        // The loop goes round once more, and the branch at its top fetches this node's first item.
        m_textNode = new TextNode(provider, parent, owner, SBStreamHolder(new SBMemoryStream_(bytes)), code,
                                  2, nullptr);
    }
    if (nextProperty(&m_nameBytes, &m_value) == 3) {
        *name = m_nameBytes.constData();
        return VFS_ITEM_TEXT;
    }
    return VFS_ITEM_NONE;
}

int ZippedPowerPointDocumentNode::selectItem(int kind, const char *name)
{
    return m_textNode ? m_textNode->selectItem(kind, name) : VFS_NOT_APPLICABLE;
}

int ZippedPowerPointDocumentNode::readText(TextSink *sink)
{
    if (!m_nameBytes.isEmpty()) {
        writeUtf8(sink, m_value);
        m_value.clear();
        return VFS_OK;
    }
    return m_textNode ? m_textNode->readText(sink) : VFS_NOT_APPLICABLE;
}

int ZippedPowerPointDocumentNode::openStream(SBStream_ **stream, qint64 *size)
{
    if (m_textNode)
        return m_textNode->openStream(stream, size);
    if (stream)
        *stream = nullptr;
    return VFS_NOT_APPLICABLE;
}

ZippedExcelDocumentNode::ZippedExcelDocumentNode(const ZipPackagePtr &package, VFSProvider *provider,
                                                 VFSNode *parent, VFSNode *owner, const char *name)
    : VFSNode(provider, parent, owner, name), m_package(package)
{
}

// Feeds the parts to the workbook in package order, so a sheet may arrive before the shared
// strings; its content is only asked for in nextItem(), after this pass. A part that cannot be
// read or decodes to nothing is skipped.
void ZippedExcelDocumentNode::prepare()
{
    const int count = m_package ? m_package->count() : 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray path = m_package->path(i);
        const QByteArray key = backslashPath(path).toUpper();
        enum { Strings, Workbook, Rels, Sheet, Styles, Other } what = Other;
        if (key == "XL\\SHAREDSTRINGS.XML")
            what = Strings;
        else if (key == "XL\\WORKBOOK.XML")
            what = Workbook;
        else if (key == "XL\\_RELS\\WORKBOOK.XML.RELS")
            what = Rels;
        else if (key.contains("XL\\WORKSHEETS\\SHEET"))
            what = Sheet;
        else if (key.contains("XL\\STYLES.XML"))
            what = Styles;
        if (what == Other) {
            handlePart(m_package.get(), i, path);
            continue;
        }
        QByteArray bytes;
        if (!readPart(m_package.get(), i, bytes))
            continue;
        const QString xml = decodePart(bytes);
        // Frees the raw bytes before parsing, so they are not held beside the decoded text.
        bytes.clear();
        if (xml.isEmpty())
            continue;
        switch (what) {
        case Strings:
            workbook.readSharedStrings(xml);
            break;
        case Workbook:
            workbook.readWorkbook(xml);
            break;
        case Rels:
            workbook.readRelationships(xml);
            break;
        case Sheet:
            workbook.readWorksheet(QString::fromUtf8(path), xml);
            break;
        case Styles:
            workbook.readStyles(xml);
            break;
        case Other:
            break;
        }
    }
}

// Gives two items per sheet, name then content, and properties once the queue is empty. The first
// sheet gives Sheet_1_Name and Sheet_1_Content, the second Sheet_2_Name and Sheet_2_Content.
int ZippedExcelDocumentNode::nextItem(const char **name)
{
    if (!name)
        return VFS_ITEM_NONE;
    if (!m_prepared) {
        ensurePrepared();
        m_nameHandedOut = false;
        m_sheetCounter = 0;
    }
    // Has to be tested before the queue: the last sheet has already been taken from it while its
    // content is still due.
    if (m_nameHandedOut) {
        m_nameBytes = QStringLiteral("%1_%2_%3")
                          .arg(QStringLiteral("Sheet"))
                          .arg(m_sheetCounter)
                          .arg(QStringLiteral("Content"))
                          .toUtf8();
        m_text = workbook.sheetContent(m_currentSheet);
        m_nameHandedOut = false;
        *name = m_nameBytes.constData();
        return VFS_ITEM_TEXT;
    }
    if (workbook.sheetQueue.isEmpty()) {
        if (nextProperty(&m_nameBytes, &m_text) != 3)
            return VFS_ITEM_NONE;
        *name = m_nameBytes.constData();
        return VFS_ITEM_TEXT;
    }
    ++m_sheetCounter;
    m_currentSheet = workbook.sheetQueue.takeFirst();
    m_nameBytes = QStringLiteral("%1_%2_%3")
                      .arg(QStringLiteral("Sheet"))
                      .arg(m_sheetCounter)
                      .arg(QStringLiteral("Name"))
                      .toUtf8();
    m_text = workbook.sheetMap.value(m_currentSheet).name;
    m_nameHandedOut = true;
    *name = m_nameBytes.constData();
    return VFS_ITEM_TEXT;
}

void ZippedExcelDocumentNode::ensurePrepared()
{
    if (m_prepared)
        return;
    // Set before the work, so a failure is not repeated on later calls; what was read up to the
    // exception stays in the workbook.
    m_prepared = true;
    try {
        prepare();
    } catch (...) {
    }
}

// The sheet map is filled by prepare(), so a selection made before the first nextItem() has to
// trigger it here. A null name is looked up as an empty key.
int ZippedExcelDocumentNode::selectItem(int, const char *name)
{
    ensurePrepared();
    const QString key = QString::fromUtf8(name ? name : "");
    if (!workbook.sheetMap.contains(key))
        return VFS_NOT_APPLICABLE;
    m_currentSheet = key;
    return VFS_OK;
}

// Writes what nextItem() stored in m_text and empties it, so a second call adds only a separator.
int ZippedExcelDocumentNode::readText(TextSink *sink)
{
    writeUtf8(sink, m_text);
    m_text.clear();
    return VFS_OK;
}

} // namespace ooxml
