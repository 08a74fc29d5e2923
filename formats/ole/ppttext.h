#pragma once
// Text of binary PowerPoint presentations: every text atom of the "PowerPoint Document"
// stream in stream order, each followed by a line break.

#include "formats/frame/formatnodes.h"
#include "vfs/sbstream.h"

class PptReader
{
public:
    explicit PptReader(const SBStreamHolder &stream) : m_stream(stream) {}
    // False on a short read or a failed seek; the text written so far stays.
    bool run(TextSink *sink, VFSNode *node);

private:
    bool writeChars(TextSink *sink, quint32 length);
    bool writeBytes(TextSink *sink, quint32 length);

    SBStreamHolder m_stream;
};

class PptTextProvider : public MultiSinkNodeTextProvider
{
public:
    explicit PptTextProvider(const SBStreamHolder &document) : m_document(document) {}
    // 0 whatever the reader finds.
    int writeText(TextSink *sink, VFSNode *node) override;

private:
    SBStreamHolder m_document;
};
