#pragma once
// The plug-in of binary Office and other compound documents: a compound file becomes a
// Word, Excel, PowerPoint or installer node, chosen by the streams it holds. Each node
// offers the document's text (empty item name) and its summary properties.

#include "formats/frame/formatnodes.h"
#include "formats/ole/olecompoundfile.h"

#include <memory>
#include <vector>

class OlePlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "msole"; }
    const char *displayName() const override { return "MS OLE2 Container"; }
    int interfaceVersion() const override { return 1; }
    int priority() const override { return 210; }
    VFSProvider *createProvider() override;
    QString mainExtensions() const override;
    QString officeExtensions() const override;
    QString extraExtensions() const override;
};

VFSPlugin *createOlePlugin();

class OleProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;
};

// What every node of this plug-in holds: the compound file and the streams it reads,
// with the text providers over them. The providers go first, then the streams, then
// the file, which must outlive every stream opened from it.
class OleNode : public VFSMultiSinkNode
{
public:
    ~OleNode() override;

protected:
    OleNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
            const OLECompoundFileHolder &file);
    // Registers the provider under the item name when its stream is there; else drops it.
    void offer(const QString &itemName, const SBStreamHolder &stream, MultiSinkNodeTextProvider *text);
    // The summary item, named "Summary Information".
    void offerSummary(const SBStreamHolder &summary);

    std::vector<SBStreamHolder> m_streams;

private:
    OLECompoundFileHolder m_file;
    std::vector<std::unique_ptr<MultiSinkNodeTextProvider>> m_providers;
};

class WordNode : public OleNode
{
public:
    WordNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
             const OLECompoundFileHolder &file, const SBStreamHolder &wordDocument,
             const SBStreamHolder &summary, const SBStreamHolder &table0, const SBStreamHolder &table1);
    const char *mimeType() override { return "application/msword"; }
};

class XlsNode : public OleNode
{
public:
    XlsNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
            const OLECompoundFileHolder &file, const SBStreamHolder &workbook, const SBStreamHolder &summary);
    const char *mimeType() override { return "application/vnd.ms-excel"; }
};

class PptNode : public OleNode
{
public:
    PptNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
            const OLECompoundFileHolder &file, const SBStreamHolder &document, const SBStreamHolder &summary);
    const char *mimeType() override { return "application/vnd.ms-powerpoint"; }
};

// Installer packages and other compound files known only by their summary: the
// properties are the item with the empty name.
class MsiNode : public OleNode
{
public:
    MsiNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
            const OLECompoundFileHolder &file, const SBStreamHolder &summary);
    const char *mimeType() override { return "application/vnd.ms-installer"; }
};
