#pragma once
// Bytes in a named character set to text, for mail headers, bodies and document properties.

#include <QByteArray>
#include <QString>

class CMimeHeader;

// Converts length bytes in charset (an ICU name or alias) to text. An empty set name, one
// ICU does not know, or a failed conversion falls back to the 8-bit codec for legacy text;
// bytes without a named set that form valid UTF-8 are read as UTF-8 first. Embedded zero
// bytes are data: UTF-16 and UTF-32 texts are not cut at them.
QString charsetToQString(const char *charset, const char *bytes, qint64 length);
// The same over a zero-terminated string.
QString charsetToQString(const char *charset, const char *bytes);
QString charsetToQString(const QByteArray &charset, const QByteArray &bytes);

// The named field of a parsed header as text (its encoded-word charset applied); empty when
// there is no such field.
QString fieldToQString(const CMimeHeader &header, const char *fieldName);

// The file name of a message part: the "name" parameter of Content-Type, else the
// "filename" parameter of Content-Disposition, each also in its RFC 2231 forms. Empty when
// the part names no file.
QString partFileName(const CMimeHeader &part);

// The 8-bit codec for text that names no encoding.
QString legacyToQString(const char *bytes, qint64 length);
