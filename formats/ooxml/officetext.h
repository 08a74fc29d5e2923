#pragma once
// Text of the XML parts of office packages, read in one streaming pass. A part that is
// not well-formed gives the text read up to the error; a document type declaration
// ends the reading.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ooxml {

// "word/document.xml": each paragraph on a new line, runs joined, a field's result after
// a blank, its instruction left out; tabs and breaks are blanks.
QString wordDocumentText(const QByteArray &bytes);

// "content.xml" of a text document (each paragraph and heading after a blank) or a
// presentation (after a line feed, and a blank after each piece of text).
QString odfStreamText(const QByteArray &bytes, bool presentation);

// "content.xml" of a spreadsheet: ("Spreadsheet name", name) and ("Spreadsheet
// content", cells) per sheet; nothing when it cannot be parsed.
QList<QPair<QString, QString>> odfSpreadsheetFields(const QByteArray &bytes);

} // namespace ooxml
