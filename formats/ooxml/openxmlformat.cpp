/*
 * Turns XML parts of a zip package into DOM documents and gathers their document properties into
 * text that can be listed or looked up. Bytes are cut at the first zero, decoded by the declared
 * character set, checked for a document type declaration and only then parsed. handlePart
 * recognises the two property parts by path, and their lines collect in the shared properties
 * list. nextProperty walks that list with propertyCursor, while findProperty searches it without
 * moving the cursor.
 */
#include "formats/ooxml/openxmlformat.h"

#include "platform/codec.h"

#include <QRegularExpression>
#include <QTextCodec>
#include <QXmlStreamReader>

namespace ooxml {

QString xmlDeclaredEncoding(const QByteArray &bytes)
{
    // Only the declaration itself, which must open the part (after a byte-order mark).
    int start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // Even one blank before the declaration makes this test fail, and the part then counts as
    // UTF-8.
    if (bytes.mid(start, 5) != "<?xml")
        return QStringLiteral("UTF-8");
    const int end = bytes.indexOf("?>", start);
    if (end < 0)
        return QStringLiteral("UTF-8");
    // Skips the five characters of "<?xml" and stops before "?>". For <?xml version="1.0"?> end is
    // 19, so 14 characters from position 5 are kept.
    const QString decl = QString::fromLatin1(bytes.mid(start + 5, end - start - 5));
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*((\"([^\"]*)\")|('([^']*)'))"));
    const QRegularExpressionMatch m = re.match(decl);
    if (!m.hasMatch())
        return QStringLiteral("UTF-8");
    // Group 3 holds a double-quoted name and group 5 a single-quoted one; a group that took no
    // part in the match starts at -1.
    return m.capturedStart(3) >= 0 ? m.captured(3) : m.captured(5);
}

QString decodeCharset(const QString &charset, const QByteArray &bytes)
{
    QTextCodec *codec = QTextCodec::codecForName(charset.toLatin1());
    if (!codec)
        return plat::fromCString(bytes);
    return codec->toUnicode(bytes);
}

QString decodePart(const QByteArray &raw)
{
    const int zero = raw.indexOf('\0');
    const QByteArray bytes = zero >= 0 ? raw.left(zero) : raw;
    if (bytes.isEmpty())
        return QString();
    return decodeCharset(xmlDeclaredEncoding(bytes), bytes);
}

bool parseXml(const QByteArray &raw, QDomDocument &doc)
{
    // Cleared first, so a refused or empty part does not leave the caller with an earlier
    // document.
    doc.clear();
    const QString text = decodePart(raw);
    if (text.isEmpty())
        return false;
    // A document type declaration can only stand before the root element.
    QXmlStreamReader probe(text);
    // Stops at the root's start tag, so only the prolog is read twice. A malformed prolog also
    // ends the loop, and setContent then decides the result.
    while (!probe.atEnd()) {
        const QXmlStreamReader::TokenType token = probe.readNext();
        if (token == QXmlStreamReader::DTD)
            return false;
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Invalid)
            break;
    }
    return doc.setContent(text, true);
}

QList<QDomElement> elementsByLocalName(const QDomDocument &doc, const QString &localName, int limit)
{
    QList<QDomElement> found;
    // Walks the tree without recursion, so a deeply nested part costs no stack.
    const QDomElement root = doc.documentElement();
    QDomNode node = root;
    while (!node.isNull()) {
        if (node.isElement()) {
            const QString name = node.localName().isEmpty() ? node.nodeName() : node.localName();
            if (name == localName) {
                found.append(node.toElement());
                if (limit >= 0 && found.size() >= limit)
                    break;
            }
        }
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        // Climbs until some ancestor has a next sibling. With root a holding b and d, and b
        // holding c, the order is a, b, c, d; after d the climb reaches the root and the walk
        // ends.
        while (!node.isNull() && node != root && node.nextSibling().isNull())
            node = node.parentNode();
        if (node.isNull() || node == root)
            break;
        node = node.nextSibling();
    }
    return found;
}

QDomElement firstByLocalName(const QDomDocument &doc, const QString &localName)
{
    const QList<QDomElement> found = elementsByLocalName(doc, localName, 1);
    return found.isEmpty() ? QDomElement() : found.first();
}

// True means the path was one of the two property parts, even if it could not be parsed and added
// nothing.
bool OpenXMLFormat::handlePart(ZipPackage *package, int index, const QByteArray &path)
{
    if (!package)
        return false;
    const QByteArray key = backslashPath(path).toUpper();
    const bool core = key == "DOCPROPS\\CORE.XML";
    if (!core && key != "DOCPROPS\\APP.XML")
        return false;
    QDomDocument doc;
    if (parsePart(package, index, doc)) {
        if (core)
            readCoreProperties(doc);
        else
            readAppProperties(doc);
    }
    return true;
}

bool OpenXMLFormat::readPart(ZipPackage *package, int index, QByteArray &bytes)
{
    bytes.clear();
    // The declared size is the archive's word; what was read decides.
    return readWhole(package->open(index), maxPartBytes - 1, bytes) && !bytes.isEmpty();
}

bool OpenXMLFormat::parsePart(ZipPackage *package, int index, QDomDocument &doc)
{
    QByteArray bytes;
    return readPart(package, index, bytes) && parseXml(bytes, doc);
}

// Each table row pairs a local name with a line pattern. A missing element still yields its line
// with an empty value, and only the first child node of an element is read.
static QString propertyLines(const QDomDocument &doc, const char *const (*table)[2], int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const QDomElement e = firstByLocalName(doc, QLatin1String(table[i][0]));
        const QString value = e.isNull() ? QString() : e.firstChild().nodeValue();
        text += QString::fromLatin1(table[i][1]).arg(value);
    }
    return text;
}

void OpenXMLFormat::readCoreProperties(const QDomDocument &doc)
{
    static const char *const table[][2] = {{"creator", "Creator: %1\n"},
                                           {"lastModifiedBy", "Last Modified By: %1\n"},
                                           {"created", "Created: %1\n"},
                                           {"modified", "Modified: %1\n"}};
    // The count must match the table's rows, since propertyLines receives only a pointer.
    merge(propertyLines(doc, table, 4));
}

void OpenXMLFormat::readAppProperties(const QDomDocument &doc)
{
    static const char *const table[][2] = {{"Application", "Application: %1\n"},
                                           {"AppVersion", "Application Version: %1\n"}};
    merge(propertyLines(doc, table, 2));
}

void OpenXMLFormat::merge(const QString &text)
{
    // The second property part extends the entry made by the first, so the lines stand in the
    // order the parts were handled.
    if (properties.size() == 1)
        properties.first().second += text;
    else
        properties.append(qMakePair(QStringLiteral("Summary Information"), text));
}

int OpenXMLFormat::nextProperty(QByteArray *name, QString *value)
{
    // A null pointer returns before the cursor moves, so no pair is skipped.
    if (!name || !value || propertyCursor >= properties.size())
        return 0;
    const QPair<QString, QString> &pair = properties.at(propertyCursor++);
    *name = pair.first.toUtf8();
    *value = pair.second;
    return 3;
}

int OpenXMLFormat::findProperty(const char *name, QString *value) const
{
    if (!value || !name)
        return 0;
    const QString wanted = QString::fromUtf8(name);
    for (const auto &pair : properties) {
        if (pair.first.compare(wanted, Qt::CaseInsensitive) == 0) {
            *value = pair.second;
            return 3;
        }
    }
    return 0;
}

} // namespace ooxml
