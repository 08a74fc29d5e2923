#pragma once
// The blacklist plug-in: keeps files that look like text but are not worth indexing
// (fonts, printer descriptions, scripts) away from the text and format readers, and
// gives PostScript and MNG files a MIME type without text.

#include "vfs/vfsplugin.h"

class BlackListPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "blacklist"; }
    const char *displayName() const override { return "Black List"; }
    int interfaceVersion() const override { return 1; }
    int priority() const override { return 1; }
    VFSProvider *createProvider() override;
};

VFSPlugin *createBlackListPlugin();

class BlackListProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;
};

// A node that only carries a MIME type.
class BlackListNode : public VFSNode
{
public:
    BlackListNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                  const char *mimeType)
        : VFSNode(provider, parent, owner, name), m_mimeType(mimeType)
    {
    }
    const char *mimeType() override { return m_mimeType; }
    int nextItem(const char **name) override;
    int selectItem(int, const char *) override { return VFS_UNSUPPORTED; }

private:
    const char *m_mimeType;
};

// One signature: bytes at an offset of a stream; a null MIME type means "nothing to
// extract". The table ends with a null signature.
struct BlackListSignature
{
    int offset;
    int length; // 0: the signature's string length
    const char *signature;
    const char *mimeType;
};

const BlackListSignature *blackListSignatures();
