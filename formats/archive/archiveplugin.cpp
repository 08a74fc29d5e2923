/*
 * Turns a stream into a node when its name or first bytes match one of the formats that the loaded
 * library reports. recognise() reads the header, works out nesting depth and budget, then walks
 * the formats in the backend's order; the first match settles the result and later formats are not
 * tried. A match by name builds the archive node directly, while a match by signature goes through
 * probeArchive(), which looks for an office package first and falls back to an archive node.
 * init() has to succeed beforehand, because without a backend recognise() declines every stream.
 */
#include "formats/archive/archiveplugin.h"

#include <atomic>
#include <new>

namespace archivedocs {

namespace {
// Static storage starts out null, so a kind counts as having no factory until install() stores
// one. Being atomic, a slot can be replaced while a probe on another thread reads it.
std::atomic<Factory> g_factories[KindCount];
}

void install(Kind kind, Factory factory)
{
    // The kind indexes the table directly, so values outside it, KindCount included, are ignored.
    if (kind >= 0 && kind < KindCount)
        g_factories[kind].store(factory);
}

static Factory factory(Kind kind)
{
    // There is no range check here: callers first make sure that the kind is not KindCount.
    return g_factories[kind].load();
}

} // namespace archivedocs

// ---- C7ZipPlugin

C7ZipPlugin::C7ZipPlugin(const QByteArray &libraryPath) : m_path(libraryPath) {}

C7ZipPlugin::~C7ZipPlugin() = default;

bool C7ZipPlugin::init()
{
    m_backend = archivelib::load(m_path, &m_loadError);
    loaded = m_backend != nullptr;
    return loaded;
}

VFSProvider *C7ZipPlugin::createProvider()
{
    return new (std::nothrow) C7ZipProvider(this);
}

VFSPlugin *create7ZipPlugin()
{
    return new (std::nothrow) C7ZipPlugin;
}

// ---- recognition

namespace {

// A signature is found only if it ends within this many bytes: two bytes at offset 39998 end at
// 40000 and can match, at 39999 they cannot.
constexpr int kHeaderBytes = 40000;

bool nameEndsWith(const QString &name, const char *suffix)
{
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

bool isFormat(const ArchiveFormat &format, const char *name)
{
    return format.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A stream from inside an archive: volumes of a split are never joined there.
bool insideArchive(VFSNode *parent)
{
    // The walk starts at parent itself and compares plug-in identifiers, so any node made by this
    // plug-in counts, not just an archive node.
    for (VFSNode *up = parent; up; up = up->parent) {
        if (up->provider && up->provider->plugin() &&
            qstrcmp(up->provider->plugin()->identifier(), "7zip") == 0)
            return true;
    }
    return false;
}

// Formats without a signature are recognised by name only, never by content.
bool signatureMatches(const ArchiveFormat &format, const QByteArray &header)
{
    for (const QByteArray &signature : format.signatures) {
        // An empty signature would equal an empty slice of the header and so match any stream.
        if (signature.isEmpty())
            continue;
        // The end is computed in 64 bits and tested first, so an offset past the header never
        // reaches the cast to int. Bytes cut off by a short stream simply mean no match.
        if (qint64(format.signatureOffset) + signature.size() <= header.size() &&
            header.mid(int(format.signatureOffset), signature.size()) == signature)
            return true;
    }
    return false;
}

// The value picks the route in recognise(): only ByContent leads to the probe for office packages.
enum class Match { No, ByName, ByContent };

Match matchFormat(const ArchiveFormat &format, const QString &parentName, const QByteArray &header,
                  VFSNode *parent)
{
    if (isFormat(format, "Split")) {
        const QByteArray raw = parentName.toUtf8();
        // Five bytes leave at least one in front of the suffix: "a.001" passes, a bare ".001" does
        // not.
        if (raw.size() >= 5 && raw.endsWith(".001") && !insideArchive(parent))
            return Match::ByName;
        return Match::No;
    }
    // Only the name counts here, even if the format lists signatures, so gzip data under another
    // name falls through to the remaining formats.
    if (isFormat(format, "GZip"))
        return nameEndsWith(parentName, ".gz") || nameEndsWith(parentName, ".tgz") ? Match::ByName
                                                                                   : Match::No;
    // Both signature and name are required, yet the result is ByName, so the archive is opened
    // without a probe.
    if (isFormat(format, "BZip2"))
        return signatureMatches(format, header) &&
                       (nameEndsWith(parentName, ".bz2") || nameEndsWith(parentName, ".tbz2"))
                   ? Match::ByName
                   : Match::No;
    if (isFormat(format, "Tar"))
        return nameEndsWith(parentName, ".tar") ? Match::ByName : Match::No;
    return signatureMatches(format, header) ? Match::ByContent : Match::No;
}

class ArchiveNodeOf
{
public:
    // The nearest archive node above a stream, which the new one nests in.
    static C7ZipArchiveNode *enclosing(VFSNode *parent)
    {
        for (VFSNode *up = parent; up; up = up->parent) {
            if (auto *archive = dynamic_cast<C7ZipArchiveNode *>(up))
                return archive;
        }
        return nullptr;
    }
};

bool rewind(SBStreamHolder &stream)
{
    // Reading the header or probing moves the position, and whoever takes the stream next expects
    // it at the start.
    if (!stream->seek(0, 0))
        return false;
    stream->cacheHint();
    return true;
}

} // namespace

int C7ZipProvider::recognise(SBStreamHolder &stream, VFSNode *parent, VFSNode *owner, const char *name,
                             VFSNode **node)
{
    *node = nullptr;
    if (stream.isNull() || !parent || !owner)
        return VFS_NOT_APPLICABLE;
    // The cast holds because createProvider() passes a C7ZipPlugin as the owner of the provider.
    auto *plugin = static_cast<C7ZipPlugin *>(this->plugin());
    const ArchiveBackendPtr backend = plugin ? plugin->backend() : nullptr;
    if (!backend)
        return VFS_NOT_APPLICABLE;

    // The buffer is left unfilled and later cut to the bytes read, so signature tests never see
    // garbage. An empty stream gives an empty header, which can still match by name.
    QByteArray header(kHeaderBytes, Qt::Uninitialized);
    const qint64 n = stream->read(header.data(), header.size());
    if (n < 0)
        return VFS_READ_ERROR;
    header.resize(int(n));

    C7ZipArchiveNode *outer = ArchiveNodeOf::enclosing(parent);
    // An archive outside any other has depth 1, one directly inside it depth 2; a depth equal to
    // kMaxDepth is still accepted.
    const int depth = outer ? outer->depth() + 1 : 1;
    if (depth > archivelimits::kMaxDepth)
        return VFS_NOT_APPLICABLE;
    // Nested archives share the budget of the outermost one, so nesting does not earn a fresh
    // allowance.
    const ExtractBudgetPtr budget = outer ? outer->budget() : std::make_shared<ExtractBudget>();

    const QString parentName = parent->name() ? QString::fromUtf8(parent->name()) : QString();
    for (const ArchiveFormat &format : backend->formats()) {
        const Match match = matchFormat(format, parentName, header, parent);
        if (match == Match::No)
            continue;
        if (!rewind(stream))
            return VFS_READ_ERROR;
        if (match == Match::ByName) {
            auto *archive = new (std::nothrow) C7ZipArchiveNode(
                backend, stream, this, parent, owner, name, format.classId, format.mimeType, budget, depth);
            // The name matched but the library refused the data. The node is deleted here, and the
            // caller gets a read error instead of a try at the next format.
            if (archive && archive->failedToOpen()) {
                delete archive;
                return VFS_READ_ERROR;
            }
            *node = archive;
            return VFS_OK;
        }
        bool failed = false;
        VFSNode *found = probeArchive(backend, stream, parent, owner, name, format, budget, depth, &failed);
        if (found) {
            *node = found;
            return VFS_OK;
        }
        // A null node has two meanings: failed is set when the archive could not be opened or
        // counted, while a missing handler, a failed rewind, an exception or a factory returning
        // null leave it false.
        return failed ? VFS_READ_ERROR : VFS_NOT_APPLICABLE;
    }
    return VFS_NOT_APPLICABLE;
}

VFSNode *C7ZipProvider::probeArchive(const ArchiveBackendPtr &backend, SBStreamHolder &stream,
                                     VFSNode *parent, VFSNode *owner, const char *name,
                                     const ArchiveFormat &format, const ExtractBudgetPtr &budget, int depth,
                                     bool *failed)
{
    *failed = false;
    // Anything thrown below ends as null with *failed still false, which recognise() reports as
    // not applicable.
    try {
        const QString streamName = owner->name() ? QString::fromUtf8(owner->name()) : QString();
        auto *adapter = new SBStreamInStreamAdapter_(stream, streamName);
        adapter->AddRef();
        ComRef<SBStreamInStreamAdapter_> adapterRef(adapter);
        ComRef<IInArchive> handler(backend->createHandler(format.classId));
        if (!handler)
            return nullptr;
        auto *volumes = new COpenVolumeCallback_(backend, adapter, owner->parent);
        volumes->AddRef();
        ComRef<COpenVolumeCallback_> volumesRef(volumes);

        const std::uint64_t maxStart = archivelimits::kMaxStartPosition;
        std::uint32_t count = 0;
        // Only kOk passes; kFalse counts as a refusal just like the negative codes.
        if (handler->Open(adapter, &maxStart, volumes->openCallback()) != sz::kOk ||
            handler->GetNumberOfItems(&count) != sz::kOk) {
            *failed = true;
            return nullptr;
        }

        using archivedocs::Kind;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Lower case and forward slashes make "Word\Document.xml" compare equal to
            // "word/document.xml".
            QString path = archivelib::itemPath(*backend, handler.get(), i).toLower();
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            Kind kind = archivedocs::KindCount;
            if (path == QLatin1String("word/document.xml"))
                kind = archivedocs::Word;
            else if (path == QLatin1String("xl/workbook.xml"))
                kind = archivedocs::Excel;
            else if (path == QLatin1String("ppt/presentation.xml"))
                kind = archivedocs::PowerPoint;
            if (kind != archivedocs::KindCount) {
                // The first entry that names a kind with a factory decides. Without a factory the
                // search goes on, and the package may end up as a plain archive.
                if (archivedocs::Factory make = archivedocs::factory(kind))
                    return make(volumes, handler.get(), backend, this, parent, owner, name);
                continue;
            }
            if (path != QLatin1String("mimetype"))
                continue;

            const qint64 size = archivelib::itemNumber(*backend, handler.get(), i, archivelib::kpidSize);
            const qint64 time = archivelib::itemNumber(*backend, handler.get(), i, archivelib::kpidMTime);
            const quint32 crc =
                quint32(archivelib::itemNumber(*backend, handler.get(), i, archivelib::kpidCRC));
            // A temporary entry, used only to read this item through the shared budget. A negative
            // size becomes 0, a time of -1 becomes 0, and other times are multiplied by 1000. The
            // content stream is declared later, so it is released before the entry.
            C7ZipEntryNode entry(backend, this, parent, nullptr, i, handler.get(),
                                 archivelib::itemPath(*backend, handler.get(), i), size < 0 ? 0 : size,
                                 time == -1 ? 0 : time * 1000, crc, C7ZipEntryNode::ContentSelected, budget);
            SBStream_ *raw = nullptr;
            if (entry.openStream(&raw, nullptr) != VFS_OK || !raw)
                continue;
            SBStreamHolder content(raw);
            // A package type is one short line; more is not a package type.
            QByteArray bytes(256, Qt::Uninitialized);
            // A failed read gives an empty type, which matches no kind and lets the loop continue.
            const qint64 got = content->read(bytes.data(), bytes.size());
            bytes.resize(got > 0 ? int(got) : 0);
            const int zero = bytes.indexOf('\0');
            if (zero >= 0)
                bytes.truncate(zero);
            const QString type = QString::fromLatin1(bytes);
            Kind odf = archivedocs::KindCount;
            // The whole text has to match apart from case, so a trailing line break or an ending
            // such as "-template" leaves the kind unset.
            if (type.compare(QLatin1String("application/vnd.oasis.opendocument.text"), Qt::CaseInsensitive) ==
                0)
                odf = archivedocs::OdfText;
            else if (type.compare(QLatin1String("application/vnd.oasis.opendocument.spreadsheet"),
                                  Qt::CaseInsensitive) == 0)
                odf = archivedocs::OdfSpreadsheet;
            else if (type.compare(QLatin1String("application/vnd.oasis.opendocument.presentation"),
                                  Qt::CaseInsensitive) == 0)
                odf = archivedocs::OdfPresentation;
            if (odf != archivedocs::KindCount) {
                if (archivedocs::Factory make = archivedocs::factory(odf))
                    return make(volumes, handler.get(), backend, this, parent, owner, name);
            }
        }
        // The probe's handler and callback are let go before the archive node takes over the same
        // stream.
        handler.reset();
        volumesRef.reset();
        if (!rewind(stream))
            return nullptr;
        // This plain new throws on lack of memory and lands in the catch, so the pointer needs no
        // null test.
        auto *archive = new C7ZipArchiveNode(backend, stream, this, parent, owner, name, format.classId,
                                             format.mimeType, budget, depth);
        if (archive->failedToOpen()) {
            delete archive;
            *failed = true;
            return nullptr;
        }
        return archive;
    } catch (...) {
        return nullptr;
    }
}
