#pragma once
// The Rich Text Format plug-in: streams that open with "{\rtf" become one node with
// one unnamed text item.

#include "vfs/vfsplugin.h"

class RtftPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "rtf"; }
    const char *displayName() const override { return "RichText Parser"; }
    int interfaceVersion() const override { return 1; }
    int priority() const override { return 200; }
    VFSProvider *createProvider() override;
    QString mainExtensions() const override { return QStringLiteral("rtf"); }
    QString officeExtensions() const override { return QStringLiteral("rtf"); }
};

VFSPlugin *createRtfPlugin();

class RtftProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;
};

class RtftNode : public VFSNode
{
public:
    RtftNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const SBStreamHolder &stream,
             const char *name);

    const char *mimeType() override { return "text/rtf"; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    // Result 2 on a read error, else 0; writes no separator of its own.
    int readText(TextSink *sink) override;

private:
    SBStreamHolder m_stream;
    int m_state = 0; // 0 not started, 1 the text item is current, 2 done
};
