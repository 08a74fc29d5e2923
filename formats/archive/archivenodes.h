#pragma once
// Archive and entry nodes, and the three objects through which the archive library and
// our streams meet: an input stream over a stream holder, the open callback that finds
// further volumes in the archive's folder, and the stream whose content is one entry
// extracted into memory.

#include "formats/archive/archivebackend.h"
#include "vfs/vfsregistry.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace archivelimits {
// One entry is extracted into memory up to this many bytes.
constexpr qint64 kEntryBytes = 200000000;
// Everything extracted below one archive on disk, nested archives included.
constexpr qint64 kTotalBytes = 1024LL * 1024 * 1024;
// Archives inside archives are opened this deep (the outermost is 1).
constexpr int kMaxDepth = 8;
// Where the handler looks for the start of an archive.
constexpr quint64 kMaxStartPosition = 4194304;
} // namespace archivelimits

// The bytes extracted so far below one outermost archive.
struct ExtractBudget
{
    std::atomic<qint64> used{0};
};
using ExtractBudgetPtr = std::shared_ptr<ExtractBudget>;

class SBStreamInStreamAdapter_ final : public IInStream, public IStreamGetSize
{
public:
    SBStreamInStreamAdapter_(const SBStreamHolder &stream, const QString &name);

    HRESULT QueryInterface(const sz::Guid &iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT Read(void *data, std::uint32_t size, std::uint32_t *processed) override;
    HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition) override;
    HRESULT GetSize(std::uint64_t *size) override;

    const QString &name() const { return m_name; }

private:
    ~SBStreamInStreamAdapter_();

    std::atomic<std::uint32_t> m_refs{0};
    SBStreamHolder m_stream;
    QString m_name;
};

class COpenVolumeCallback_ final : public IArchiveOpenVolumeCallback, public IArchiveOpenCallback
{
public:
    // folder: where further volumes are looked up by name; may be null.
    COpenVolumeCallback_(ArchiveBackendPtr backend, SBStreamInStreamAdapter_ *first, VFSNode *folder);

    HRESULT QueryInterface(const sz::Guid &iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT SetTotal(const std::uint64_t *files, const std::uint64_t *bytes) override;
    HRESULT SetCompleted(const std::uint64_t *files, const std::uint64_t *bytes) override;
    HRESULT GetProperty(PROPID propId, sz::PropVariant *value) override;
    HRESULT GetStream(const wchar_t *name, IInStream **stream) override;

    IArchiveOpenCallback *openCallback() { return this; }

private:
    ~COpenVolumeCallback_();
    bool savesIteration() const;

    std::atomic<std::uint32_t> m_refs{0};
    ArchiveBackendPtr m_backend;
    SBStreamInStreamAdapter_ *m_first;
    VFSNode *m_folder;
    std::uint64_t m_volumeSize = 0;
};

// One entry extracted into memory when made; deleted as a stream by its holder. The
// library's references never delete it.
class SBStreamConvertor_ final : public SBStream_, public IArchiveExtractCallback, public ISequentialOutStream
{
public:
    SBStreamConvertor_(ArchiveBackendPtr backend, IInArchive *handler, quint32 index,
                       ExtractBudgetPtr budget);
    ~SBStreamConvertor_() override;

    // False when the library reported a failure: the content is not the entry's.
    bool extracted() const { return m_extracted; }

    bool isRandomAccess() override;
    qint64 read(char *buffer, qint64 length) override;
    bool seek(qint64 offset, int whence) override;
    bool atEnd() override;
    qint64 pos() override;
    qint64 size() override;
    void close() override {}

    HRESULT QueryInterface(const sz::Guid &iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT SetTotal(std::uint64_t total) override;
    HRESULT SetCompleted(const std::uint64_t *completed) override;
    HRESULT GetStream(std::uint32_t index, ISequentialOutStream **stream, std::int32_t askMode) override;
    HRESULT PrepareOperation(std::int32_t askMode) override;
    HRESULT SetOperationResult(std::int32_t result) override;
    HRESULT Write(const void *data, std::uint32_t size, std::uint32_t *processed) override;

private:
    std::atomic<std::uint32_t> m_refs{1};
    QByteArray m_buffer;
    quint32 m_index;
    SBStreamHolder m_content;
    ExtractBudgetPtr m_budget;
    std::int32_t m_operationResult = 0;
    bool m_capped = false;
    bool m_extracted = false;
};

class C7ZipArchiveNode : public VFSNode
{
public:
    // Opens the archive at once; failedToOpen() tells whether the library refused it.
    C7ZipArchiveNode(ArchiveBackendPtr backend, const SBStreamHolder &stream, VFSProvider *provider,
                     VFSNode *parent, VFSNode *owner, const char *name, const sz::Guid &classId,
                     const char *mimeType, ExtractBudgetPtr budget, int depth);
    ~C7ZipArchiveNode() override;

    bool failedToOpen() const { return m_openFailed; }
    int depth() const { return m_depth; }
    const ExtractBudgetPtr &budget() const { return m_budget; }
    quint32 entryCount() const { return m_count; }

    const char *mimeType() override { return m_mimeType; }
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int openChild(VFSNode **child) override;
    int readText(TextSink *sink) override;
    bool saveIteration() override;
    bool restoreIteration() override;
    bool restartIteration() override;

private:
    struct Iteration
    {
        int state = 0;
        quint32 index = 0;
        QString path;
        QString comment;
        QByteArray nameBytes;
        qint64 size = 0;
        qint64 time = 0;
        quint32 crc = 0;
    };
    // The path of entry i, with the name of a single nameless entry made from the archive's.
    QString entryPath(quint32 index);
    void makeCurrent(quint32 index);

    Iteration m_it;
    Iteration m_saved;
    ArchiveBackendPtr m_backend;
    ComRef<SBStreamInStreamAdapter_> m_adapter;
    ComRef<IInArchive> m_handler;
    ComRef<COpenVolumeCallback_> m_volumes;
    quint32 m_count = 0;
    const char *m_mimeType;
    ExtractBudgetPtr m_budget;
    int m_depth;
    bool m_openFailed = false;
};

class C7ZipEntryNode : public VFSArchiveEntryNode
{
public:
    enum State { Initial = 0, PathSelected = 1, PathWritten = 2, ContentSelected = 3, ContentOpened = 4 };

    C7ZipEntryNode(ArchiveBackendPtr backend, VFSProvider *provider, VFSNode *parent, const char *name,
                   quint32 index, IInArchive *handler, const QString &path, qint64 size, qint64 time,
                   quint32 crc, int state, ExtractBudgetPtr budget);

    qint64 size() override { return m_size; }
    qint64 mtime() override { return m_time; }
    quint32 crc() override { return m_crc; }
    int compareState(qint64 size, qint64 mtime, quint32 crc) override;
    int nextItem(const char **name) override;
    int selectItem(int kind, const char *name) override;
    int readText(TextSink *sink) override;
    // 2 when the library cannot extract the entry: no content is better than a wrong one.
    int openStream(SBStream_ **stream, qint64 *size) override;

    const QString &path() const { return m_path; }

private:
    ArchiveBackendPtr m_backend;
    int m_state;
    quint32 m_index;
    QString m_path;
    qint64 m_size;
    qint64 m_time;
    quint32 m_crc;
    ComRef<IInArchive> m_handler;
    ExtractBudgetPtr m_budget;
};

// The name of the one nameless entry of a compressed single file, from the archive's
// parent name and MIME type ("report.txt.gz" -> "report.txt", "a.tgz" -> "a.tar").
QString singleEntryName(const QString &parentName, const char *mimeType);
