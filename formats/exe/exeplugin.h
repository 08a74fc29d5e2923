#pragma once
// The executable plug-in: program files on disk whose version resource can be read
// become one node with one unnamed text item, the versions and the string tables.

#include "vfs/vfsplugin.h"

class ExePlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "exe"; }
    const char *displayName() const override { return "File version info"; }
    int interfaceVersion() const override { return 1; }
    VFSProvider *createProvider() override;
    QString extraExtensions() const override { return QStringLiteral("exe"); }
};

VFSPlugin *createExePlugin();

// The display name of a Windows language identifier; empty when none is known.
QString languageDisplayName(quint16 languageId);

class ExeProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    // Only streams of files on disk: the version resource is read through the path.
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;
};

class ExeNode : public VFSNode
{
public:
    ExeNode(const SBStreamHolder &stream, VFSProvider *provider, VFSNode *parent, VFSNode *owner,
            const char *name, quint32 versionSize);

    const char *mimeType() override { return "application/octet-stream"; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    // 1 when the version information cannot be read.
    int readText(TextSink *sink) override;

private:
    int m_state = 0; // 0 the text item is waiting, 1 current, 2 done
    SBStreamHolder m_stream;
    quint32 m_versionSize;
};
