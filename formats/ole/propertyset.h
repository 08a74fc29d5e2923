#pragma once
// Summary information of compound documents: the property set of the stream
// "\005SummaryInformation", written as one "Name: value" line per known property.

#include "formats/frame/formatnodes.h"
#include "vfs/sbstream.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <cstdint>

struct PropertySetProperty
{
    uint32_t identifier = 0;
    uint32_t offset = 0; // from the section's start
    QVariant value;
};

struct PropertySetSection
{
    QByteArray formatId; // 16 bytes
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t count = 0;
    QList<PropertySetProperty> properties;
};

class PropertySetReader
{
public:
    // Reads the byte-order word at the stream's position.
    explicit PropertySetReader(const SBStreamHolder &stream);

    bool bigEndian() const { return m_bigEndian; }
    bool hasError() const { return m_error; }

    // Width 2, 4 or 8, in the set's byte order; missing bytes read as 0 and set the error.
    uint64_t readInt(int width);
    bool parse(QList<PropertySetSection> &sections);

    // The name of a property identifier, or null.
    static const char *propertyName(uint32_t identifier);
    // The line a property gives ("Title: Report\n"), or a null array for none.
    static QByteArray lineOf(const PropertySetProperty &property);

private:
    bool readBytes(char *buffer, qint64 n);
    bool seekTo(qint64 offset);
    // Bytes from the position to the end; a bound for counts read from the file.
    qint64 bytesLeft();
    QVariant readValue(uint32_t identifier, int codePage);

    SBStreamHolder m_stream;
    bool m_bigEndian = false;
    bool m_error = true;
};

class SummaryInfoTextProvider : public MultiSinkNodeTextProvider
{
public:
    explicit SummaryInfoTextProvider(const SBStreamHolder &summary) : m_summary(summary) {}
    // Always 0; the lines only when the whole set could be parsed.
    int writeText(TextSink *sink, VFSNode *node) override;

private:
    SBStreamHolder m_summary;
};

// 8-bit text of a property set in its code page: 65001 and every page without a decoder
// as UTF-8, the others through the code-page tables or the text codecs. Stops at the
// first zero byte.
QString decodePropertyText(const QByteArray &bytes, int codePage);
