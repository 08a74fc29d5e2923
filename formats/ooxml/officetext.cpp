/*
 * Pulls readable text out of document XML in two ways. Word documents, ODF texts and presentations
 * are streamed token by token, with a flag, switched by start tags, that decides whether character
 * data counts. Spreadsheets are loaded as a DOM instead and walked from table to row to cell to
 * paragraph, with separators added on the way. Element names are compared with their usual prefix
 * but without regard to case, so a streamed part using other prefixes yields no text.
 */
#include "formats/ooxml/officetext.h"

#include "formats/ooxml/openxmlformat.h"

#include <QXmlStreamReader>

namespace ooxml {

namespace {

// Keeps zero bytes behind the XML away from the parser: abc followed by two zero bytes gives abc.
QByteArray upToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero >= 0 ? bytes.left(zero) : bytes;
}

bool is(const QStringRef &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

QString wordDocumentText(const QByteArray &bytes)
{
    QXmlStreamReader reader(upToZero(bytes));
    // With this off an undeclared prefix is no error, and is() can compare names such as w:t
    // literally.
    reader.setNamespaceProcessing(false);
    QString out;
    bool inText = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // A document type stands before the root element, so such a part gives an empty text. A
        // syntax error ends the loop through atEnd() and keeps what was collected.
        if (token == QXmlStreamReader::DTD)
            break;
        if (token == QXmlStreamReader::StartElement) {
            // Each start tag first switches the flag off, which skips the field instruction in
            // w:instrText. A paragraph with ab, a tab and c gives a line feed and then "ab c".
            inText = false;
            const QStringRef name = reader.qualifiedName();
            if (is(name, "w:t"))
                inText = true;
            else if (is(name, "w:p"))
                out += QLatin1Char('\n');
            else if (is(name, "w:tab") || is(name, "w:br") || is(name, "w:cr"))
                out += QLatin1Char(' '); // else the words on both sides are glued
            else if (is(name, "w:fldChar") &&
                     reader.attributes()
                             .value(QLatin1String("w:fldCharType"))
                             .compare(QLatin1String("separate"), Qt::CaseInsensitive) == 0)
                out += QLatin1Char(' ');
        } else if (token == QXmlStreamReader::Characters && inText) {
            out += reader.text();
        }
    }
    return out;
}

// Paragraphs a and b give " a b" for a text document; for a presentation each gives a line feed,
// its letter and a blank.
QString odfStreamText(const QByteArray &bytes, bool presentation)
{
    QXmlStreamReader reader(upToZero(bytes));
    reader.setNamespaceProcessing(false);
    QString out;
    bool inText = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            break;
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = reader.qualifiedName();
            if (is(name, "text:s") || is(name, "text:tab") || is(name, "text:line-break")) {
                // A blank, and the text after it in the same paragraph counts (these
                // elements only stand inside paragraphs).
                out += QLatin1Char(' ');
                inText = true;
                continue;
            }
            // End tags leave the flag alone, so text behind a closed span still counts as part of
            // the paragraph.
            inText = false;
            if (is(name, "text:span")) {
                inText = true;
            } else if (is(name, "text:p") || is(name, "text:h")) {
                out += QLatin1Char(presentation ? '\n' : ' ');
                inText = true;
            }
        } else if (token == QXmlStreamReader::Characters && inText) {
            out += reader.text();
            if (presentation)
                out += QLatin1Char(' ');
        }
    }
    return out;
}

namespace {

bool isNamed(const QDomNode &node, const char *wanted)
{
    return node.nodeName().compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

// All text of a paragraph, spans included; space, tab and line-break elements are blanks.
void paragraphText(const QDomNode &node, QString &out, int depth)
{
    // Bounds the recursion on deeply nested input; the paragraph is level 0, and elements below
    // level 64 lose their text.
    if (depth > 64)
        return;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() || child.isCDATASection())
            out += child.nodeValue();
        else if (isNamed(child, "text:s") || isNamed(child, "text:tab") || isNamed(child, "text:line-break"))
            out += QLatin1Char(' ');
        else if (child.isElement())
            paragraphText(child, out, depth + 1);
    }
}

QString rowText(const QDomNode &row)
{
    QString out;
    for (QDomNode cell = row.firstChild(); !cell.isNull(); cell = cell.nextSibling()) {
        if (!isNamed(cell, "table:table-cell"))
            continue;
        for (QDomNode p = cell.firstChild(); !p.isNull(); p = p.nextSibling()) {
            if (isNamed(p, "text:p"))
                paragraphText(p, out, 0);
        }
        // Added behind an empty cell too: a, empty and b give a, two blanks, b and a blank.
        out += QLatin1Char(' ');
    }
    return out;
}

// Rows of the table or of its row groups (header rows among them), each with its line.
void tableRows(const QDomNode &parent, QString &content, int depth)
{
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (isNamed(child, "table:table-row"))
            content += rowText(child);
        else if (depth < 16 &&
                 (isNamed(child, "table:table-header-rows") || isNamed(child, "table:table-row-group") ||
                  isNamed(child, "table:table-rows")))
            tableRows(child, content, depth + 1);
        // Added behind every child, row or not: a column definition leaves an empty line, and a
        // row group adds one after its rows.
        content += QLatin1Char('\n');
    }
}

} // namespace

QList<QPair<QString, QString>> odfSpreadsheetFields(const QByteArray &bytes)
{
    QList<QPair<QString, QString>> fields;
    QDomDocument doc;
    if (!parseXml(bytes, doc))
        return fields;
    const QList<QDomElement> tables = elementsByLocalName(doc, QStringLiteral("table"));
    for (const QDomElement &table : tables) {
        QString name;
        const QDomNamedNodeMap attrs = table.attributes();
        for (int a = 0; a < attrs.size(); ++a) {
            // The prefix does not matter here, but localName() is only filled in a tree parsed
            // with namespace processing. Without such an attribute the sheet is still listed,
            // under an empty name.
            if (attrs.item(a).localName() == QLatin1String("name")) {
                name = attrs.item(a).nodeValue();
                break;
            }
        }
        QString content;
        tableRows(table, content, 0);
        fields.append(qMakePair(QStringLiteral("Spreadsheet name"), name));
        fields.append(qMakePair(QStringLiteral("Spreadsheet content"), content));
    }
    return fields;
}

} // namespace ooxml
