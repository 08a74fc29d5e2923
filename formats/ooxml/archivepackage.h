#pragma once
// Office packages opened by the archive plug-in: a ZipPackage over the library's
// handler, and the factories that make the document nodes of each package kind.

#include "formats/archive/archivenodes.h"
#include "formats/ooxml/zippackage.h"

namespace ooxml {

class ArchivePackage : public ZipPackage
{
public:
    // Takes its own references to the volume callback and the handler.
    ArchivePackage(COpenVolumeCallback_ *volumes, IInArchive *handler, const ArchiveBackendPtr &backend,
                   VFSProvider *provider, VFSNode *parent);

    int count() override;
    QByteArray path(int index) override;
    qint64 size(int index) override;
    qint64 mtime(int index) override;
    quint32 crc(int index) override;
    SBStreamHolder open(int index) override;

private:
    ComRef<COpenVolumeCallback_> m_volumes;
    ComRef<IInArchive> m_handler;
    ArchiveBackendPtr m_backend;
    VFSProvider *m_provider;
    VFSNode *m_parent;
    ExtractBudgetPtr m_budget;
    int m_count = -1;
};

// Installs the Word, Excel, PowerPoint and OpenDocument node factories with the archive
// plug-in.
void registerOfficePackages();

} // namespace ooxml
