/*
 * Presents an archive handler as a ZipPackage: the entry count is fixed at construction, entry
 * details are asked from the handler on each call, and content is opened through a temporary entry
 * node. The package holds its own references to volumes and handler, so a document node sharing it
 * can read parts later. The factories build one package per document node and pass it on by shared
 * pointer.
 */
#include "formats/ooxml/archivepackage.h"

#include "formats/archive/archiveplugin.h"
#include "formats/odf/odfnodes.h"
#include "formats/ooxml/ooxmlnodes.h"

namespace ooxml {

namespace {

// Adds the reference that the returned holder keeps, leaving the caller's own untouched; null
// gives an empty holder.
template <class T> ComRef<T> share(T *object)
{
    if (object)
        object->AddRef();
    return ComRef<T>(object);
}

template <class Node>
VFSNode *make(COpenVolumeCallback_ *volumes, IInArchive *handler, const ArchiveBackendPtr &backend,
              VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name)
{
    auto package = std::make_shared<ArchivePackage>(volumes, handler, backend, provider, parent);
    return new Node(package, provider, parent, owner, name);
}

} // namespace

ArchivePackage::ArchivePackage(COpenVolumeCallback_ *volumes, IInArchive *handler,
                               const ArchiveBackendPtr &backend, VFSProvider *provider, VFSNode *parent)
    : m_volumes(share(volumes)), m_handler(share(handler)), m_backend(backend), m_provider(provider),
      m_parent(parent), m_budget(std::make_shared<ExtractBudget>())
{
    std::uint32_t n = 0;
    // Without a handler, or when the call fails, m_count stays -1 and open() rejects every index.
    // Large counts are cut: 3000000 items give 1000000.
    if (m_handler && m_handler->GetNumberOfItems(&n) == sz::kOk)
        m_count = int(qMin<std::uint32_t>(n, 1000000));
}

int ArchivePackage::count()
{
    return m_count;
}

QByteArray ArchivePackage::path(int index)
{
    return archivelib::itemPath(*m_backend, m_handler.get(), quint32(index)).toUtf8();
}

qint64 ArchivePackage::size(int index)
{
    return archivelib::itemNumber(*m_backend, m_handler.get(), quint32(index), archivelib::kpidSize);
}

qint64 ArchivePackage::mtime(int index)
{
    const qint64 t =
        archivelib::itemNumber(*m_backend, m_handler.get(), quint32(index), archivelib::kpidMTime);
    // -1 means no time and becomes 0; other values are scaled, so 5 gives 5000.
    return t == -1 ? 0 : t * 1000;
}

quint32 ArchivePackage::crc(int index)
{
    return quint32(archivelib::itemNumber(*m_backend, m_handler.get(), quint32(index), archivelib::kpidCRC));
}

SBStreamHolder ArchivePackage::open(int index)
{
    if (index < 0 || index >= m_count)
        return SBStreamHolder();
    const qint64 entrySize = size(index);
    // A negative size is passed as 0. Entries opened here share the one m_budget made by the
    // constructor.
    C7ZipEntryNode entry(m_backend, m_provider, m_parent, nullptr, quint32(index), m_handler.get(),
                         QString::fromUtf8(path(index)), entrySize < 0 ? 0 : entrySize, mtime(index),
                         crc(index), C7ZipEntryNode::ContentSelected, m_budget);
    SBStream_ *raw = nullptr;
    if (entry.openStream(&raw, nullptr) != VFS_OK || !raw)
        return SBStreamHolder();
    return SBStreamHolder(raw);
}

// A node type fits make() only if its constructor takes package, provider, parent, owner and name
// in that order.
void registerOfficePackages()
{
    archivedocs::install(archivedocs::Word, &make<ZippedWordDocumentNode>);
    archivedocs::install(archivedocs::Excel, &make<ZippedExcelDocumentNode>);
    archivedocs::install(archivedocs::PowerPoint, &make<ZippedPowerPointDocumentNode>);
    archivedocs::install(archivedocs::OdfText, &make<odf::ODFWriterDocument>);
    archivedocs::install(archivedocs::OdfSpreadsheet, &make<odf::ODFCalcDocument>);
    archivedocs::install(archivedocs::OdfPresentation, &make<odf::ODFImpressDocument>);
}

} // namespace ooxml
