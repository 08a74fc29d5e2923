#pragma once
// Office Open XML word-processing documents, presentations and workbooks: their text
// as items, then the package properties as "Summary Information", under the MIME types
// of the binary formats so that both generations of a format are found alike.

#include "formats/ooxml/openxmlformat.h"
#include "formats/ooxml/xlsxworkbook.h"
#include "vfs/vfsplugin.h"

#include <memory>

namespace ooxml {

class ZippedWordDocumentNode : public VFSNode, public OpenXMLFormat
{
public:
    // Reads the whole package at once.
    ZippedWordDocumentNode(const ZipPackagePtr &package, VFSProvider *provider, VFSNode *parent,
                           VFSNode *owner, const char *name);

    const char *mimeType() override { return "application/msword"; }
    int compareState(qint64, qint64, quint32) override { return m_state == 2 ? 0 : 2; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;
    int openStream(SBStream_ **stream, qint64 *size) override;

    QString mainText;

private:
    ZipPackagePtr m_package;
    QByteArray m_nameBytes;
    QString m_value;
    int m_state = 0; // 0 main text pending, 1 properties, 2 finished
};

class ZippedPowerPointDocumentNode : public VFSNode, public OpenXMLFormat
{
public:
    ZippedPowerPointDocumentNode(const ZipPackagePtr &package, VFSProvider *provider, VFSNode *parent,
                                 VFSNode *owner, const char *name);
    ~ZippedPowerPointDocumentNode() override;

    const char *mimeType() override { return "application/vnd.ms-powerpoint"; }
    quint32 crc() override;
    int compareState(qint64 size, qint64 mtime, quint32 crc) override;
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;
    int openStream(SBStream_ **stream, qint64 *size) override;

private:
    void dropSlide();

    ZipPackagePtr m_package;
    QByteArray m_nameBytes;
    QString m_value;
    VFSNode *m_textNode = nullptr;
    int m_cursor = 0;
    int m_count = 0;
    qint64 m_slideNumber = 1;
    char m_slideName[24] = {0};
};

class ZippedExcelDocumentNode : public VFSNode, public OpenXMLFormat
{
public:
    ZippedExcelDocumentNode(const ZipPackagePtr &package, VFSProvider *provider, VFSNode *parent,
                            VFSNode *owner, const char *name);

    const char *mimeType() override { return "application/vnd.ms-excel"; }
    int compareState(qint64, qint64, quint32) override { return 0; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;
    int openStream(SBStream_ **, qint64 *) override { return VFS_NOT_APPLICABLE; }

    XlsxWorkbook workbook;

private:
    // The whole workbook is read once, before the first item.
    void ensurePrepared();
    void prepare();

    ZipPackagePtr m_package;
    QByteArray m_nameBytes;
    QString m_currentSheet;
    QString m_text;
    bool m_prepared = false;
    bool m_nameHandedOut = false;
    qint64 m_sheetCounter = 0;
};

} // namespace ooxml
