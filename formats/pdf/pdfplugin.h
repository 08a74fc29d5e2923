#pragma once
// The PDF plug-in: streams that start with "%PDF-" become one node whose single text
// item is the text of all pages.

#include "formats/pdf/pdfengine.h"
#include "vfs/vfsplugin.h"

class PdfPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    const char *identifier() const override { return "pdf"; }
    const char *displayName() const override { return "Pdf Document"; }
    int interfaceVersion() const override { return 1; }
    int priority() const override { return 200; }
    VFSProvider *createProvider() override;
    QString mainExtensions() const override { return QStringLiteral("pdf"); }
};

VFSPlugin *createPdfPlugin();

class PdfProvider : public VFSProvider
{
public:
    explicit PdfProvider(VFSPlugin *plugin);
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;
};

class PdfNode : public VFSNode
{
public:
    PdfNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const SBStreamHolder &stream,
            const char *name);
    ~PdfNode() override;

    const char *mimeType() override { return "application/pdf"; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    // 2 when the document did not open (damaged, or it needs a password).
    int readText(TextSink *sink) override;

    bool isOk() const;
    bool needsPassword() const;

private:
    pdfengine::DocumentPtr m_document;
    int m_state = 1; // 1 the text item waits, 2 it is current, 3 written
};
