#pragma once
// Document properties of office zip packages: the core part (who made and changed the
// document, and when) and the application part become one "Summary Information" item.
// Also the XML helpers the package readers share.

#include "formats/ooxml/zippackage.h"

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QPair>
#include <QString>

namespace ooxml {

// The character set named in the XML declaration at the start of the bytes, "UTF-8"
// when there is none.
QString xmlDeclaredEncoding(const QByteArray &bytes);

// Decodes bytes from a character set; an unknown name falls back to the C-string codec.
QString decodeCharset(const QString &charset, const QByteArray &bytes);

// The bytes up to the first zero, decoded from the character set the XML declaration
// names; empty when there are none.
QString decodePart(const QByteArray &bytes);

// Parses a part (up to its first zero byte) with namespace processing; the text is
// decoded from the declared character set first. A document type declaration is
// refused, so no entity of the part is ever expanded. False when it cannot be parsed.
bool parseXml(const QByteArray &bytes, QDomDocument &doc);

// The elements of the document with this local name (any namespace), in document order;
// at most limit of them.
QList<QDomElement> elementsByLocalName(const QDomDocument &doc, const QString &localName, int limit = -1);
// The first element of the document with this local name, in document order.
QDomElement firstByLocalName(const QDomDocument &doc, const QString &localName);

// Parts above this size are not parsed into a document.
constexpr qint64 maxPartBytes = 20000000;

class OpenXMLFormat
{
public:
    // Reads the part when the path names the core or the application properties.
    bool handlePart(ZipPackage *package, int index, const QByteArray &path);
    // The entry's content, or false (missing, empty, too large).
    static bool readPart(ZipPackage *package, int index, QByteArray &bytes);
    // The entry's content parsed, or false (missing, empty, too large, not well-formed).
    static bool parsePart(ZipPackage *package, int index, QDomDocument &doc);

    void readCoreProperties(const QDomDocument &doc);
    void readAppProperties(const QDomDocument &doc);

    // 3 with the next pair, 0 when none is left.
    int nextProperty(QByteArray *name, QString *value);
    // 3 with the value of the first pair of that name (any case), else 0.
    int findProperty(const char *name, QString *value) const;

    QList<QPair<QString, QString>> properties;
    int propertyCursor = 0;

private:
    void merge(const QString &text);
};

} // namespace ooxml
