// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/oleplugin.h"

#include "formats/ole/ppttext.h"
#include "formats/ole/propertyset.h"
#include "formats/ole/wordtext.h"
#include "formats/ole/xlstext.h"

#include <new>

namespace {

// Turns a compound file into a node that offers its text. recognise loads the file, probes it for
// known stream names and hands the opened streams to the node for the first name found. Each node
// constructor passes its streams to offer, which keeps them and registers a text provider over
// each usable one. The node holds the shared file pointer as well, because the stream objects
// point back into the file for their sector chains. A file known only by its summary is the last
// case tried, so any document stream takes precedence.
const QString kSummaryItem = QStringLiteral("Summary Information");

QString summaryStreamName()
{
    // The control character U+0005 is part of the stream's name, and findEntry compares names
    // exactly.
    return QString(QChar(0x0005)) + QStringLiteral("SummaryInformation");
}

SBStreamHolder openNamed(OLECompoundFile &file, const char *name)
{
    // A missing name is not reported separately; callers have only the returned holder to test.
    return file.openEntry(file.findEntry(name));
}

} // namespace

VFSProvider *OlePlugin::createProvider()
{
    return new (std::nothrow) OleProvider(this);
}

QString OlePlugin::mainExtensions() const
{
    return QStringLiteral("doc docx ppt pptx xls xlsx pps ppsx");
}

QString OlePlugin::officeExtensions() const
{
    return QStringLiteral("doc docx ppt xls xlsx dot dotm docm ppts obd pps");
}

QString OlePlugin::extraExtensions() const
{
    return QStringLiteral("xml sdw xsl wpf wpd wp sxw sxi sxc fml odt ods odp dif csv");
}

VFSPlugin *createOlePlugin()
{
    return new (std::nothrow) OlePlugin;
}

int OleProvider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                           VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull())
        return VFS_NOT_APPLICABLE;
    // The constructor does all the reading and checking, so the two tests below only look at its
    // results.
    OLECompoundFileHolder file = std::make_shared<OLECompoundFile>(stream);
    // Without the signature the file is not this provider's format. With it but with failed
    // checks, the format is known and yields nothing.
    if (!file->isCompoundFile())
        return VFS_NOT_APPLICABLE;
    if (!file->isValid())
        return VFS_NOTHING_TO_EXTRACT;
    // Opened before the kind is known because every node takes it. It may hold no stream, in which
    // case offer registers no summary item.
    const SBStreamHolder summary = file->openEntry(file->findEntry(summaryStreamName()));

    // The order of the tests decides for files with several document streams: one with both
    // "WordDocument" and "Workbook" becomes a Word node.
    if (const OLEDirEntry *word = file->findEntry("WordDocument")) {
        *node = new (std::nothrow) WordNode(this, parent, owner, name, file, file->openEntry(word), summary,
                                            openNamed(*file, "0Table"), openNamed(*file, "1Table"));
        return VFS_OK;
    }
    // The workbook stream goes by either of two names; "Book" is tried only when "Workbook" is
    // absent.
    const OLEDirEntry *book = file->findEntry("Workbook");
    if (!book)
        book = file->findEntry("Book");
    if (book) {
        *node = new (std::nothrow) XlsNode(this, parent, owner, name, file, file->openEntry(book), summary);
        return VFS_OK;
    }
    if (const OLEDirEntry *ppt = file->findEntry("PowerPoint Document")) {
        *node = new (std::nothrow) PptNode(this, parent, owner, name, file, file->openEntry(ppt), summary);
        return VFS_OK;
    }
    // With no document stream, the summary is the only text left to offer.
    if (summary.isNull())
        return VFS_NOTHING_TO_EXTRACT;
    *node = new (std::nothrow) MsiNode(this, parent, owner, name, file, summary);
    return VFS_OK;
}

OleNode::OleNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                 const OLECompoundFileHolder &file)
    : VFSMultiSinkNode(provider, parent, owner, name), m_file(file)
{
}

OleNode::~OleNode()
{
    // Left to the compiler, members would go in reverse order of declaration: providers, then the
    // file, then m_streams of the protected part. Clearing by hand puts the streams before the
    // file.
    m_providers.clear();
    m_streams.clear();
    m_file.reset();
}

void OleNode::offer(const QString &itemName, const SBStreamHolder &stream, MultiSinkNodeTextProvider *text)
{
    // Takes ownership at once, so the early return below frees a provider that is not registered.
    std::unique_ptr<MultiSinkNodeTextProvider> owned(text);
    m_streams.push_back(stream);
    if (stream.isNull() || !owned)
        return;
    // The node gets a bare pointer while m_providers keeps ownership, so the provider stays in
    // place until the destructor.
    addTextProvider(itemName, owned.get());
    m_providers.push_back(std::move(owned));
}

void OleNode::offerSummary(const SBStreamHolder &summary)
{
    offer(kSummaryItem, summary, new (std::nothrow) SummaryInfoTextProvider(summary));
}

WordNode::WordNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                   const OLECompoundFileHolder &file, const SBStreamHolder &wordDocument,
                   const SBStreamHolder &summary, const SBStreamHolder &table0, const SBStreamHolder &table1)
    : OleNode(provider, parent, owner, name, file)
{
    // The table streams have no item of their own. They are kept here so that the destructor
    // releases them before the file.
    m_streams.push_back(table0);
    m_streams.push_back(table1);
    offer(QString(), wordDocument, new (std::nothrow) WordTextProvider(wordDocument, table0, table1));
    offerSummary(summary);
}

XlsNode::XlsNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                 const OLECompoundFileHolder &file, const SBStreamHolder &workbook,
                 const SBStreamHolder &summary)
    : OleNode(provider, parent, owner, name, file)
{
    offer(QString(), workbook, new (std::nothrow) XlsTextProvider(workbook));
    offerSummary(summary);
}

PptNode::PptNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                 const OLECompoundFileHolder &file, const SBStreamHolder &document,
                 const SBStreamHolder &summary)
    : OleNode(provider, parent, owner, name, file)
{
    offer(QString(), document, new (std::nothrow) PptTextProvider(document));
    offerSummary(summary);
}

MsiNode::MsiNode(VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                 const OLECompoundFileHolder &file, const SBStreamHolder &summary)
    : OleNode(provider, parent, owner, name, file)
{
    // Here the summary takes the empty item name, so offerSummary is not called; it would list the
    // same text twice.
    offer(QString(), summary, new (std::nothrow) SummaryInfoTextProvider(summary));
}
