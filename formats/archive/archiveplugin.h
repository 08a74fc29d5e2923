#pragma once
// The archive plug-in "7zip": recognises the streams of the library's archive formats
// by signature or by name and makes archive nodes of them; zip packages of office
// documents become the document nodes that their readers install.

#include "formats/archive/archivenodes.h"
#include "vfs/vfsplugin.h"

class C7ZipPlugin : public VFSPlugin
{
    Q_OBJECT
public:
    // The library at path is loaded by init().
    explicit C7ZipPlugin(const QByteArray &libraryPath = archivelib::kDefaultPath);
    ~C7ZipPlugin() override;

    const char *identifier() const override { return "7zip"; }
    const char *displayName() const override { return "7-Zip Archive Plugin"; }
    int interfaceVersion() const override { return 1; }
    // Without the library the plug-in stays unloaded and gets no providers.
    bool init() override;
    VFSProvider *createProvider() override;
    QString mainExtensions() const override { return QStringLiteral("zip"); }
    QString extraExtensions() const override
    {
        return QStringLiteral("iso jar gz rar tar lzh arj gzip bzip2 z 7z chm cab msi wim");
    }

    const ArchiveBackendPtr &backend() const { return m_backend; }
    // Why init() failed, for the journal.
    const QString &loadError() const { return m_loadError; }

private:
    QByteArray m_path;
    ArchiveBackendPtr m_backend;
    QString m_loadError;
};

VFSPlugin *create7ZipPlugin();

class C7ZipProvider : public VFSProvider
{
public:
    using VFSProvider::VFSProvider;
    // 0 and a node; 1 not an archive (or nested too deep); 2 a read error, or an archive
    // whose format matched but which the library cannot open.
    int recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                  VFSNode **node) override;

private:
    // A document node for an office package, an archive node, or null with *failed set
    // when the library cannot open the stream.
    VFSNode *probeArchive(const ArchiveBackendPtr &backend, SBStreamHolder &stream, VFSNode *parent,
                          VFSNode *owner, const char *name, const ArchiveFormat &format,
                          const ExtractBudgetPtr &budget, int depth, bool *failed);
};

// Zip packages of office documents: their readers install a factory per kind. The
// factory takes its own references to the handler and the volume callback.
namespace archivedocs {

enum Kind { Word = 0, Excel, PowerPoint, OdfText, OdfSpreadsheet, OdfPresentation, KindCount };

using Factory = VFSNode *(*)(COpenVolumeCallback_ *volumes, IInArchive *handler,
                             const ArchiveBackendPtr &backend, VFSProvider *provider, VFSNode *parent,
                             VFSNode *owner, const char *name);

// Null removes the factory; a package of a kind without one is walked as an archive.
void install(Kind kind, Factory factory);

} // namespace archivedocs
