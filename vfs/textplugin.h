#pragma once
// The plain-text plug-in: recognises streams whose first 8 KiB look like text,
// whatever the file name, and delivers their text with HTML and XML mark-up removed.

#include "vfs/textdetect.h"
#include "vfs/vfsplugin.h"

class TextPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "text"; }
    const char *displayName() const override { return "Text Parser"; }
    int interfaceVersion() const override { return 1; }
    int priority() const override { return 255; }
    VFSProvider *createProvider() override;
    QString mainExtensions() const override;
    QString extraExtensions() const override;
};

VFSPlugin *createTextPlugin();

class TextProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;
};

// One unnamed text item read from a stream in its detected encoding.
class TextNode : public VFSNode
{
public:
    TextNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const SBStreamHolder &stream,
             int encoding, int markup, const char *name);

    const char *mimeType() override;
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;

    int encoding;
    int markup;

    static constexpr int blockSize = 8192;

private:
    int readUtf8(TextSink *sink, TextSink *given);
    int readUtf16(TextSink *sink);
    int readLocal(TextSink *sink);

    SBStreamHolder m_stream;
    int m_state = 0;
};
