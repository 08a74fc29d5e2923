#pragma once
// OpenDocument text documents, presentations and spreadsheets: the text of their
// "content.xml" (spreadsheets: a name and a content item per sheet).

#include "formats/ooxml/zippackage.h"
#include "vfs/vfsplugin.h"

#include <QList>
#include <QPair>
#include <QString>

namespace odf {

// Text documents and presentations: one unnamed text item.
class ODFTextDocument : public VFSNode
{
public:
    ODFTextDocument(const ooxml::ZipPackagePtr &package, bool presentation, VFSProvider *provider,
                    VFSNode *parent, VFSNode *owner, const char *name);

    int compareState(qint64, qint64, quint32) override { return m_state == 2 ? 0 : 2; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;
    int openStream(SBStream_ **stream, qint64 *size) override;

    QString text;

private:
    ooxml::ZipPackagePtr m_package;
    int m_state = 0; // 0 text pending, 1 text written, 2 finished
};

class ODFWriterDocument : public ODFTextDocument
{
public:
    ODFWriterDocument(const ooxml::ZipPackagePtr &package, VFSProvider *provider, VFSNode *parent,
                      VFSNode *owner, const char *name)
        : ODFTextDocument(package, false, provider, parent, owner, name)
    {
    }
    const char *mimeType() override { return "application/vnd.oasis.opendocument.text"; }
};

class ODFImpressDocument : public ODFTextDocument
{
public:
    ODFImpressDocument(const ooxml::ZipPackagePtr &package, VFSProvider *provider, VFSNode *parent,
                       VFSNode *owner, const char *name)
        : ODFTextDocument(package, true, provider, parent, owner, name)
    {
    }
    const char *mimeType() override { return "application/vnd.oasis.opendocument.presentation"; }
};

class ODFCalcDocument : public VFSNode
{
public:
    ODFCalcDocument(const ooxml::ZipPackagePtr &package, VFSProvider *provider, VFSNode *parent,
                    VFSNode *owner, const char *name);

    const char *mimeType() override { return "application/vnd.oasis.opendocument.spreadsheet"; }
    int compareState(qint64, qint64, quint32) override { return m_state == 2 ? 0 : 2; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;
    int openStream(SBStream_ **stream, qint64 *size) override;

    // The spreadsheet is built as a document tree, so its content part is bounded.
    static constexpr qint64 maxContentBytes = 25000000;

    QList<QPair<QString, QString>> fields;
    bool tooLarge() const { return m_state == 2; }

private:
    ooxml::ZipPackagePtr m_package;
    int m_state = 0; // 0 read, 2 content too large or failed
    QByteArray m_nameBytes;
    QString m_value;
    int m_cursor = 0;
};

} // namespace odf
