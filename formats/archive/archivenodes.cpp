/*
 * Opens an archive through the 7-Zip library and presents it as a node whose children are the
 * entries. The archive node wraps the source stream for the library, opens it in its constructor,
 * then walks the comment and the entries with a small state machine. Each child holds its own
 * reference to the handler and extracts its content only when its stream is opened; the stream
 * object collects the library's writes in a buffer and then serves reads from it. Both node kinds
 * need an order: pick an item with nextItem or selectItem, then read or open it. Entries share the
 * archive's byte budget.
 */
#include "formats/archive/archivenodes.h"

#include <cstring>
#include <new>

namespace {

// Adds a reference before ComRef adopts the pointer, because ComRef does not count on adoption.
// The adapter and the volume callback start at count 0, so this brings them to 1, and the last
// release takes them to 0 and deletes them.
template <class T> ComRef<T> share(T *object)
{
    if (object)
        object->AddRef();
    return ComRef<T>(object);
}

// The name under which an entry offers its path as a text item; nextItem hands it out and
// selectItem accepts it back.
const char *const kPathItem = "filename";

} // namespace

// ---- SBStreamInStreamAdapter_

SBStreamInStreamAdapter_::SBStreamInStreamAdapter_(const SBStreamHolder &stream, const QString &name)
    : m_stream(stream), m_name(name)
{
}

SBStreamInStreamAdapter_::~SBStreamInStreamAdapter_() = default;

HRESULT SBStreamInStreamAdapter_::QueryInterface(const sz::Guid &iid, void **out)
{
    if (!out)
        return sz::kNoInterface;
    // Each interface is a separate base with its own address inside the object, so the cast must
    // name the base asked for before the pointer becomes void. IUnknown is answered with one fixed
    // base, which keeps the object's identity the same on every query.
    if (iid == sz::IID_IUnknown || iid == sz::IID_IInStream)
        *out = static_cast<IInStream *>(this);
    else if (iid == sz::IID_IStreamGetSize)
        *out = static_cast<IStreamGetSize *>(this);
    else {
        *out = nullptr;
        return sz::kNoInterface;
    }
    AddRef();
    return sz::kOk;
}

std::uint32_t SBStreamInStreamAdapter_::AddRef()
{
    return ++m_refs;
}

std::uint32_t SBStreamInStreamAdapter_::Release()
{
    // The count is kept in a local because no member may be touched once the object has deleted
    // itself.
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT SBStreamInStreamAdapter_::Read(void *data, std::uint32_t size, std::uint32_t *processed)
{
    // Cleared first, so a failed read reports 0 bytes. A short read is still a success, and
    // success with 0 bytes is how the library sees the end of the stream.
    if (processed)
        *processed = 0;
    if (m_stream.isNull())
        return sz::kFail;
    const qint64 n = m_stream->read(static_cast<char *>(data), size);
    // A read error is not a byte count.
    if (n < 0)
        return sz::kFail;
    if (processed)
        *processed = std::uint32_t(qMin<qint64>(n, size));
    return sz::kOk;
}

HRESULT SBStreamInStreamAdapter_::Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t *newPosition)
{
    // The origin goes on unchanged as the stream's whence, so both sides must number start,
    // current and end as 0, 1 and 2.
    if (m_stream.isNull() || origin > 2 || !m_stream->seek(offset, int(origin)))
        return sz::kFalse;
    if (newPosition)
        *newPosition = std::uint64_t(m_stream->pos());
    return sz::kOk;
}

HRESULT SBStreamInStreamAdapter_::GetSize(std::uint64_t *size)
{
    if (!size)
        return sz::kFail;
    // A missing stream counts as size -1. Negative sizes must fail here, since -1 cast to unsigned
    // would read as 18446744073709551615 bytes.
    const qint64 n = m_stream.isNull() ? -1 : m_stream->size();
    if (n < 0)
        return sz::kFail;
    *size = std::uint64_t(n);
    return sz::kOk;
}

// ---- COpenVolumeCallback_

COpenVolumeCallback_::COpenVolumeCallback_(ArchiveBackendPtr backend, SBStreamInStreamAdapter_ *first,
                                           VFSNode *folder)
    : m_backend(std::move(backend)), m_first(first), m_folder(folder)
{
    // m_first is a plain pointer, so its reference is taken by hand here and given back in the
    // destructor; it must not be null.
    m_first->AddRef();
    std::uint64_t size = 0;
    m_volumeSize = m_first->GetSize(&size) == sz::kOk ? size : 0;
    // GetStream moves the folder's current item while it looks for volumes, so the position is
    // saved now and put back when the callback is destroyed. The folder is not owned and must
    // outlive this object.
    if (savesIteration())
        m_folder->saveIteration();
}

COpenVolumeCallback_::~COpenVolumeCallback_()
{
    if (savesIteration())
        m_folder->restoreIteration();
    m_first->Release();
}

// The constructor and destructor both ask this, so the answer must not change in between, or a
// save would go without its restore. False without a folder or when the folder is itself a ZIP
// archive.
bool COpenVolumeCallback_::savesIteration() const
{
    if (!m_folder)
        return false;
    const char *mime = m_folder->mimeType();
    return !mime || qstricmp(mime, "application/zip") != 0;
}

HRESULT COpenVolumeCallback_::QueryInterface(const sz::Guid &iid, void **out)
{
    if (!out)
        return sz::kNoInterface;
    if (iid == sz::IID_IUnknown || iid == sz::IID_IArchiveOpenVolumeCallback)
        *out = static_cast<IArchiveOpenVolumeCallback *>(this);
    else if (iid == sz::IID_IArchiveOpenCallback)
        *out = static_cast<IArchiveOpenCallback *>(this);
    else {
        *out = nullptr;
        return sz::kNoInterface;
    }
    AddRef();
    return sz::kOk;
}

std::uint32_t COpenVolumeCallback_::AddRef()
{
    return ++m_refs;
}

std::uint32_t COpenVolumeCallback_::Release()
{
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT COpenVolumeCallback_::SetTotal(const std::uint64_t *, const std::uint64_t *)
{
    return sz::kOk;
}

HRESULT COpenVolumeCallback_::SetCompleted(const std::uint64_t *, const std::uint64_t *)
{
    return sz::kOk;
}

// Tells the library the first volume's name and the size of the volume opened last. Other
// properties succeed with an empty variant.
HRESULT COpenVolumeCallback_::GetProperty(PROPID propId, sz::PropVariant *value)
{
    if (!value)
        return sz::kFail;
    *value = sz::PropVariant{};
    if (propId == archivelib::kVolumeName) {
        const std::wstring name = m_first->name().toStdWString();
        // The library frees this string with the variant, so it must come from its allocator. The
        // type is set only after the allocation succeeded, so on failure the variant stays empty.
        value->bstrVal = m_backend->allocString(name.c_str());
        if (!value->bstrVal)
            return sz::kOutOfMemory;
        value->vt = sz::VT_BSTR;
    } else if (propId == archivelib::kVolumeSize) {
        value->vt = sz::VT_UI8;
        value->uhVal = m_volumeSize;
    }
    return sz::kOk;
}

// Finds a further volume by name in the archive's folder, for example "a.7z.002" beside
// "a.7z.001", and returns it as a new input stream. A volume that is not there or cannot be opened
// gives kFalse; kFail is kept for a null out pointer.
HRESULT COpenVolumeCallback_::GetStream(const wchar_t *name, IInStream **stream)
{
    if (!stream)
        return sz::kFail;
    *stream = nullptr;
    if (!m_folder || !name)
        return sz::kFalse;
    const QString volume = QString::fromWCharArray(name);
    // The library computes the name; only a plain name beside the first volume is looked up.
    if (volume.isEmpty() || volume == QLatin1String(".") || volume == QLatin1String("..") ||
        volume.contains(QLatin1Char('/')) || volume.contains(QLatin1Char('\\')) || volume.contains(QChar(0)))
        return sz::kFalse;
    const QByteArray utf8 = volume.toUtf8();
    if (m_folder->selectItem(VFS_ITEM_CHILD, utf8.constData()) != VFS_OK)
        return sz::kFalse;
    VFSNode *child = nullptr;
    if (m_folder->openChild(&child) != VFS_OK || !child) {
        delete child;
        return sz::kFalse;
    }
    // The child node is deleted when this method returns, so the stream opened from it must stay
    // usable without it.
    std::unique_ptr<VFSNode> owned(child);
    if (child->selectItem(VFS_ITEM_STREAM, nullptr) != VFS_OK)
        return sz::kFalse;
    SBStream_ *raw = nullptr;
    if (child->openStream(&raw, nullptr) != VFS_OK || !raw) {
        delete raw;
        return sz::kFalse;
    }
    SBStreamHolder holder(raw);
    auto *adapter = new (std::nothrow) SBStreamInStreamAdapter_(holder, volume);
    if (!adapter)
        return sz::kOutOfMemory;
    // The new adapter starts at count 0; this reference belongs to the library, which releases it.
    adapter->AddRef();
    std::uint64_t size = 0;
    // From here on GetProperty reports the size of this volume instead of the previous one.
    m_volumeSize = adapter->GetSize(&size) == sz::kOk ? size : 0;
    *stream = adapter;
    return sz::kOk;
}

// ---- SBStreamConvertor_

SBStreamConvertor_::SBStreamConvertor_(ArchiveBackendPtr, IInArchive *handler, quint32 index,
                                       ExtractBudgetPtr budget)
    : m_index(index), m_budget(std::move(budget))
{
    const std::uint32_t indices[1] = {index};
    // The library calls GetStream, Write and SetOperationResult on this object before Extract
    // returns, while the constructor still runs. That works because the bases and members are
    // already initialised, and the count of 1 covers the library's own AddRef and Release pairs.
    const HRESULT r = handler->Extract(indices, 1, 0, static_cast<IArchiveExtractCallback *>(this));
    // Stopped at the size limit: the bytes that fitted are the entry's first bytes.
    m_extracted = m_capped || (r == sz::kOk && m_operationResult == 0);
    // Made only now because the buffer is complete only after Extract; reads, seeks and size all
    // go to this stream.
    m_content = SBStreamHolder(new SBMemoryStream_(m_buffer));
}

SBStreamConvertor_::~SBStreamConvertor_() = default;

bool SBStreamConvertor_::isRandomAccess()
{
    return m_content.isNull() ? false : m_content->isRandomAccess();
}
qint64 SBStreamConvertor_::read(char *buffer, qint64 length)
{
    return m_content.isNull() ? -1 : m_content->read(buffer, length);
}
bool SBStreamConvertor_::seek(qint64 offset, int whence)
{
    return m_content.isNull() ? false : m_content->seek(offset, whence);
}
bool SBStreamConvertor_::atEnd()
{
    return m_content.isNull() ? true : m_content->atEnd();
}
qint64 SBStreamConvertor_::pos()
{
    return m_content.isNull() ? 0 : m_content->pos();
}
qint64 SBStreamConvertor_::size()
{
    return m_content.isNull() ? 0 : m_content->size();
}

HRESULT SBStreamConvertor_::QueryInterface(const sz::Guid &iid, void **out)
{
    if (!out)
        return sz::kNoInterface;
    if (iid == sz::IID_IUnknown || iid == sz::IID_IArchiveExtractCallback)
        *out = static_cast<IArchiveExtractCallback *>(this);
    else if (iid == sz::IID_ISequentialOutStream)
        *out = static_cast<ISequentialOutStream *>(this);
    else {
        *out = nullptr;
        return sz::kNoInterface;
    }
    AddRef();
    return sz::kOk;
}

std::uint32_t SBStreamConvertor_::AddRef()
{
    return ++m_refs;
}

std::uint32_t SBStreamConvertor_::Release()
{
    // Our own reference keeps the count above 0; the holder deletes the object.
    return --m_refs;
}

HRESULT SBStreamConvertor_::SetTotal(std::uint64_t)
{
    return sz::kOk;
}
HRESULT SBStreamConvertor_::SetCompleted(const std::uint64_t *)
{
    return sz::kOk;
}

HRESULT SBStreamConvertor_::GetStream(std::uint32_t, ISequentialOutStream **stream, std::int32_t askMode)
{
    if (!stream)
        return sz::kFail;
    *stream = nullptr;
    // For ask mode 2 the library gets success with a null stream, so nothing is written.
    if (askMode == 2)
        return sz::kOk;
    *stream = static_cast<ISequentialOutStream *>(this);
    AddRef();
    return sz::kOk;
}

HRESULT SBStreamConvertor_::PrepareOperation(std::int32_t)
{
    return sz::kOk;
}

HRESULT SBStreamConvertor_::SetOperationResult(std::int32_t result)
{
    // Kept for the constructor: Extract can return kOk while the entry itself failed, and only
    // this value shows it.
    m_operationResult = result;
    return sz::kOk;
}

HRESULT SBStreamConvertor_::Write(const void *data, std::uint32_t size, std::uint32_t *processed)
{
    if (processed)
        *processed = 0;
    // A chunk that would cross the limit is dropped whole. With 199990000 bytes held, a chunk of
    // 65536 would make 200055536, over 200000000, so the content ends at 199990000. The failure
    // code stops the library, and m_capped tells the constructor that the stop was deliberate.
    if (qint64(m_buffer.size()) + size > archivelimits::kEntryBytes) {
        m_capped = true;
        return sz::kFail;
    }
    // fetch_add returns the old count, so adding size gives the new total even when several
    // extractions run at once. Passing this limit does not set m_capped, so it is not accepted as
    // a shortened entry. Without a budget only the entry limit applies.
    if (m_budget && m_budget->used.fetch_add(size) + qint64(size) > archivelimits::kTotalBytes)
        return sz::kFail;
    // The entry limit checked above keeps size within the range of int.
    m_buffer.append(static_cast<const char *>(data), int(size));
    if (processed)
        *processed = size;
    return sz::kOk;
}

// ---- single entries of compressed files

QString singleEntryName(const QString &parentName, const char *mimeType)
{
    // Each rule cuts a number of characters off the end and appends a replacement: "a.tbz2" loses
    // 5 and gains ".tar", giving "a.tar". The cut must equal the suffix length. A MIME type may
    // have several rules; the first whose suffix also fits wins.
    static const struct
    {
        const char *mime;
        const char *suffix;
        int cut;
        const char *append;
    } rules[] = {
        {"application/x-bzip", ".bz2", 4, ""}, {"application/x-bzip", ".tbz2", 5, ".tar"},
        {"application/x-gzip", ".gz", 3, ""},  {"application/x-gzip", ".tgz", 4, ".tar"},
        {"application/x-tar", ".tar", 4, ""},  {"application/x-compressed", ".Z", 2, ""},
    };
    if (!mimeType)
        return parentName;
    for (const auto &rule : rules) {
        if (qstrcmp(mimeType, rule.mime) == 0 &&
            parentName.endsWith(QLatin1String(rule.suffix), Qt::CaseInsensitive))
            return parentName.left(parentName.size() - rule.cut) + QLatin1String(rule.append);
    }
    // Without a fitting rule the entry simply carries the parent's name.
    return parentName;
}

// ---- C7ZipArchiveNode

C7ZipArchiveNode::C7ZipArchiveNode(ArchiveBackendPtr backend, const SBStreamHolder &stream,
                                   VFSProvider *provider, VFSNode *parent, VFSNode *owner, const char *name,
                                   const sz::Guid &classId, const char *mimeType, ExtractBudgetPtr budget,
                                   int depth)
    : VFSNode(provider, parent, owner, name), m_backend(std::move(backend)), m_mimeType(mimeType),
      m_budget(std::move(budget)), m_depth(depth)
{
    // The library derives the names of further volumes from this name, and the volume callback
    // looks for them in the owner's parent.
    const QString streamName = owner && owner->name() ? QString::fromUtf8(owner->name()) : QString();
    m_adapter = share(new SBStreamInStreamAdapter_(stream, streamName));
    try {
        m_handler = ComRef<IInArchive>(m_backend->createHandler(classId));
        if (!m_handler) {
            m_openFailed = true;
        } else {
            // Made before Open, because Open already asks it for names and volumes.
            m_volumes =
                share(new COpenVolumeCallback_(m_backend, m_adapter.get(), owner ? owner->parent : nullptr));
            const std::uint64_t maxStart = archivelimits::kMaxStartPosition;
            if (m_handler->Open(m_adapter.get(), &maxStart, m_volumes->openCallback()) != sz::kOk ||
                m_handler->GetNumberOfItems(&m_count) != sz::kOk)
                m_openFailed = true;
        }
    } catch (...) {
        // An exception while making or opening the handler counts as a refusal. The node is still
        // constructed, so the caller has to ask failedToOpen().
        m_openFailed = true;
    }
    // State 5 is the end of the iteration; with no entries either, nothing later asks a failed
    // handler for items.
    if (m_openFailed) {
        m_it.state = 5;
        m_count = 0;
    }
}

// Members are destroyed in reverse order of declaration, which would drop m_volumes before
// m_handler, so both are reset by hand.
C7ZipArchiveNode::~C7ZipArchiveNode()
{
    // The handler goes before the volumes it may still read.
    m_handler.reset();
    m_volumes.reset();
}

QString C7ZipArchiveNode::entryPath(quint32 index)
{
    QString path = archivelib::itemPath(*m_backend, m_handler.get(), index);
    // Compressed single files may store no name. Only a lone entry gets one made up, so the path
    // is not invented for archives with several entries.
    if (path.isEmpty() && index == 0 && m_count == 1) {
        const QString parentName = parent && parent->name() ? QString::fromUtf8(parent->name()) : QString();
        path = singleEntryName(parentName, m_mimeType);
    }
    return path;
}

// Copies the entry's properties into the iteration, where openChild picks them up. nameBytes also
// backs the name pointer given out by nextItem, which is valid only until the next entry becomes
// current.
void C7ZipArchiveNode::makeCurrent(quint32 index)
{
    m_it.path = entryPath(index);
    m_it.nameBytes = m_it.path.toUtf8();
    const qint64 size = archivelib::itemNumber(*m_backend, m_handler.get(), index, archivelib::kpidSize);
    m_it.size = size < 0 ? 0 : size;
    const qint64 time = archivelib::itemNumber(*m_backend, m_handler.get(), index, archivelib::kpidMTime);
    // Seconds become milliseconds: 1700000000 gives 1700000000000. An unknown time becomes 0,
    // which makes the entry node take the time of what holds it.
    m_it.time = time == -1 ? 0 : time * 1000;
    m_it.crc = quint32(archivelib::itemNumber(*m_backend, m_handler.get(), index, archivelib::kpidCRC));
}

// States: 0 start, 1 comment picked, 2 comment read, 3 entry picked, 4 entry opened, 5 end. From 1
// or 3 this returns VFS_ITEM_NONE, so the caller must call readText or openChild before moving on.
// An empty comment leaves state 0 and falls through to the entries.
int C7ZipArchiveNode::nextItem(const char **name)
{
    if (m_it.state == 0 && m_handler) {
        m_it.comment = archivelib::archiveComment(*m_backend, m_handler.get());
        if (!m_it.comment.isEmpty()) {
            m_it.state = 1;
            return VFS_ITEM_TEXT;
        }
    }
    if (m_it.state == 0 || m_it.state == 2 || m_it.state == 4) {
        if (m_it.index < m_count) {
            m_it.state = 3;
            makeCurrent(m_it.index);
            if (name)
                *name = m_it.nameBytes.constData();
            return VFS_ITEM_CHILD;
        }
        m_it.state = 5;
    }
    return VFS_ITEM_NONE;
}

int C7ZipArchiveNode::selectItem(int kind, const char *name)
{
    if (kind == VFS_ITEM_STREAM)
        return VFS_NOT_APPLICABLE;
    if (!m_handler || m_openFailed)
        return VFS_NOT_APPLICABLE;
    if (kind == VFS_ITEM_TEXT) {
        m_it.comment = archivelib::archiveComment(*m_backend, m_handler.get());
        if (m_it.comment.isEmpty())
            return VFS_NOT_APPLICABLE;
        m_it.state = 1;
        return VFS_OK;
    }
    // Compares exact UTF-8 bytes, case included, against the same paths that nextItem gives out,
    // made-up names too. Of duplicate names the first is found.
    const QByteArray wanted(name ? name : "");
    for (quint32 i = 0; i < m_count; ++i) {
        if (entryPath(i).toUtf8() == wanted) {
            makeCurrent(i);
            m_it.index = i;
            m_it.state = 3;
            return VFS_OK;
        }
    }
    return VFS_NOT_APPLICABLE;
}

int C7ZipArchiveNode::openChild(VFSNode **child)
{
    if (child)
        *child = nullptr;
    if (m_it.state != 3 || !child)
        return VFS_UNSUPPORTED;
    *child = new (std::nothrow)
        C7ZipEntryNode(m_backend, provider, this, m_it.nameBytes.constData(), m_it.index, m_handler.get(),
                       m_it.path, m_it.size, m_it.time, m_it.crc, C7ZipEntryNode::Initial, m_budget);
    // Moves past the opened entry, so after selectItem the iteration goes on with the entry that
    // follows the selected one.
    ++m_it.index;
    m_it.state = 4;
    return VFS_OK;
}

int C7ZipArchiveNode::readText(TextSink *sink)
{
    if (m_it.state != 1 || !sink)
        return VFS_NOT_APPLICABLE;
    const QByteArray text = m_it.comment.toUtf8();
    sink->putUtf8(text.constData(), text.size());
    sink->separator();
    m_it.state = 2;
    return VFS_OK;
}

// There is one slot, so a second save before a restore replaces the first. Saving also restarts
// the iteration.
bool C7ZipArchiveNode::saveIteration()
{
    m_saved = m_it;
    restartIteration();
    return true;
}

bool C7ZipArchiveNode::restoreIteration()
{
    m_it = m_saved;
    return true;
}

bool C7ZipArchiveNode::restartIteration()
{
    // A failed archive goes back to the end, not the start, so nextItem keeps returning nothing.
    m_it.state = m_openFailed ? 5 : 0;
    m_it.index = 0;
    return true;
}

// ---- C7ZipEntryNode

C7ZipEntryNode::C7ZipEntryNode(ArchiveBackendPtr backend, VFSProvider *provider, VFSNode *parent,
                               const char *name, quint32 index, IInArchive *handler, const QString &path,
                               qint64 size, qint64 time, quint32 crc, int state, ExtractBudgetPtr budget)
    : VFSArchiveEntryNode(provider, parent, nullptr, name), m_backend(std::move(backend)), m_state(state),
      m_index(index), m_path(path), m_size(size), m_time(time), m_crc(crc), m_handler(share(handler)),
      m_budget(std::move(budget))
{
    // An entry without a time takes the time of what holds it.
    for (VFSNode *up = parent; m_time == 0 && up; up = up->parent)
        m_time = up->mtime();
}

// Returns 0 only when time, size and checksum all match, otherwise 2. The time compared may be the
// one inherited from a holder.
int C7ZipEntryNode::compareState(qint64 size, qint64 mtime, quint32 crc)
{
    if (mtime != m_time)
        return 2;
    return size == m_size && crc == m_crc ? 0 : 2;
}

// Offers the path as text first and the content second. The content follows only after readText
// has moved the state to PathWritten; asking again without reading ends the iteration.
int C7ZipEntryNode::nextItem(const char **name)
{
    if (m_state == Initial) {
        m_state = PathSelected;
        if (name)
            *name = kPathItem;
        return VFS_ITEM_TEXT;
    }
    if (m_state == PathWritten) {
        m_state = ContentSelected;
        if (name)
            *name = nullptr;
        return VFS_ITEM_STREAM;
    }
    return VFS_ITEM_NONE;
}

// Jumps straight to the path or the content from any state, so content can be opened without
// reading the path, or opened again. A null or empty name matches either kind.
int C7ZipEntryNode::selectItem(int kind, const char *name)
{
    if (kind == VFS_ITEM_TEXT && (!name || !*name || qstrcmp(name, kPathItem) == 0)) {
        m_state = PathSelected;
        return VFS_OK;
    }
    if (kind == VFS_ITEM_STREAM && (!name || !*name || qstrcmp(name, "binary") == 0)) {
        m_state = ContentSelected;
        return VFS_OK;
    }
    return VFS_NOT_APPLICABLE;
}

int C7ZipEntryNode::readText(TextSink *sink)
{
    if (m_state != PathSelected || !sink)
        return VFS_UNSUPPORTED;
    const QByteArray text = m_path.toUtf8();
    sink->putUtf8(text.constData(), text.size());
    sink->separator();
    m_state = PathWritten;
    return VFS_OK;
}

int C7ZipEntryNode::openStream(SBStream_ **stream, qint64 *size)
{
    if (stream)
        *stream = nullptr;
    if (size)
        *size = -1;
    if (m_state != ContentSelected || !stream || !m_handler)
        return VFS_UNSUPPORTED;
    // The whole entry is unpacked into memory right here, so this call bears the full cost and the
    // later reads only copy.
    auto *content = new (std::nothrow) SBStreamConvertor_(m_backend, m_handler.get(), m_index, m_budget);
    if (!content)
        return VFS_READ_ERROR;
    if (!content->extracted()) {
        delete content;
        return VFS_READ_ERROR;
    }
    // Changed only on success; after a failed extraction the content stays selected and can be
    // tried again.
    m_state = ContentOpened;
    if (size)
        *size = content->size();
    *stream = content;
    return VFS_OK;
}
