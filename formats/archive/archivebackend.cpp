/*
 * Loads a 7-Zip library at run time and offers its formats, handlers and string functions through
 * the ArchiveBackend interface. load() creates the backend, and open() resolves the entry points,
 * checks interface kind and version, and collects the formats that have a MIME type here. The free
 * functions below read item and archive properties from a handler. Property values may own memory
 * of the library, so each reader hands its value back through clearVariant, and strings are copied
 * into Qt types before that.
 */
#include "formats/archive/archivebackend.h"

#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>

// Compares raw bytes, which holds only while Guid has no padding.
bool sz::operator==(const Guid &a, const Guid &b)
{
    return std::memcmp(&a, &b, sizeof(Guid)) == 0;
}

ArchiveBackend::~ArchiveBackend() = default;

namespace archivelib {

namespace {

using GetNumberFn = HRESULT (*)(std::uint32_t *);
using GetHandlerPropertyFn = HRESULT (*)(std::uint32_t, PROPID, sz::PropVariant *);
using CreateObjectFn = HRESULT (*)(const sz::Guid *, const sz::Guid *, void **);
using GetModulePropFn = HRESULT (*)(PROPID, sz::PropVariant *);
using SysAllocStringFn = BSTR (*)(const wchar_t *);
using SysFreeStringFn = void (*)(BSTR);
using SysStringByteLenFn = std::uint32_t (*)(BSTR);
using VariantClearFn = HRESULT (*)(sz::PropVariant *);

// Handler properties of a format.
enum : PROPID {
    kName = 0,
    kClassId = 1,
    kExtension = 2,
    kAddExtension = 3,
    kSignature = 6,
    kMultiSignature = 7,
    kSignatureOffset = 8,
};

// Module properties.
enum : PROPID { kInterfaceType = 0, kVersion = 1 };

// Each format's bytes are at most this long; the library's are a few dozen.
constexpr quint32 kMaxPropertyBytes = 4096;

// The function pointers are usable only after open() has returned true; load() hands out no other
// backend. After a failed open() the destructor still closes the handle if there is one.
class SevenZipBackend final : public ArchiveBackend
{
public:
    ~SevenZipBackend() override
    {
        if (m_handle)
            dlclose(m_handle);
    }

    bool open(const QByteArray &path, QString *reason);

    // The class is chosen by its id, not by a position in the format list, because open() leaves
    // out formats and the positions differ from the library's. Null when the library cannot create
    // the handler.
    IInArchive *createHandler(const sz::Guid &classId) override
    {
        void *out = nullptr;
        if (m_createObject(&classId, &sz::IID_IInArchive, &out) != sz::kOk)
            return nullptr;
        // The library returns the pointer of the very interface asked for by IID, so the cast from
        // void * needs no adjustment.
        return static_cast<IInArchive *>(out);
    }
    BSTR allocString(const wchar_t *text) override { return m_sysAllocString(text); }
    void freeString(BSTR text) override
    {
        if (text)
            m_sysFreeString(text);
    }
    quint32 stringByteLength(BSTR text) override { return text ? m_sysStringByteLen(text) : 0; }
    void clearVariant(sz::PropVariant *value) override
    {
        // The type is reset whatever the library answers, so clearing the same value again frees
        // nothing twice.
        m_variantClear(value);
        value->vt = sz::VT_EMPTY;
    }

private:
    // The type of the member passed as out decides the signature, and nothing checks it against
    // the library: a wrong alias above would compile and fail only when called.
    template <class F> bool symbol(const char *name, F &out)
    {
        out = reinterpret_cast<F>(dlsym(m_handle, name));
        return out != nullptr;
    }
    // The bytes of a BSTR property, at most kMaxPropertyBytes; empty for other types.
    QByteArray bytesProperty(quint32 format, PROPID prop);
    QString textProperty(quint32 format, PROPID prop);

    void *m_handle = nullptr;
    GetNumberFn m_getNumberOfMethods = nullptr;
    GetNumberFn m_getNumberOfFormats = nullptr;
    GetHandlerPropertyFn m_getHandlerProperty2 = nullptr;
    CreateObjectFn m_createObject = nullptr;
    GetModulePropFn m_getModuleProp = nullptr;
    SysAllocStringFn m_sysAllocString = nullptr;
    SysFreeStringFn m_sysFreeString = nullptr;
    SysStringByteLenFn m_sysStringByteLen = nullptr;
    VariantClearFn m_variantClear = nullptr;
};

void fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

bool SevenZipBackend::open(const QByteArray &path, QString *reason)
{
    // Only an absolute path: the library search of the loader could be redirected.
    if (!QFileInfo(QString::fromLocal8Bit(path)).isAbsolute()) {
        fail(reason, QStringLiteral("not an absolute path"));
        return false;
    }
    // Kept mapped until the process ends: what the library keeps for itself stays
    // reachable, and a handler released late never calls into an unmapped library.
    m_handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_handle) {
        fail(reason, QString::fromLocal8Bit(dlerror()));
        return false;
    }
    // Every entry point is required, so the methods can call through the pointers without testing
    // them.
    if (!symbol("GetNumberOfMethods", m_getNumberOfMethods) ||
        !symbol("GetNumberOfFormats", m_getNumberOfFormats) ||
        !symbol("GetHandlerProperty2", m_getHandlerProperty2) || !symbol("CreateObject", m_createObject) ||
        !symbol("GetModuleProp", m_getModuleProp) || !symbol("SysAllocString", m_sysAllocString) ||
        !symbol("SysFreeString", m_sysFreeString) || !symbol("SysStringByteLen", m_sysStringByteLen) ||
        !symbol("VariantClear", m_variantClear)) {
        fail(reason, QStringLiteral("an entry point is missing"));
        return false;
    }

    sz::PropVariant value{};
    // A virtual destructor adds entries to an interface's table of functions. Calls compiled
    // against interfaces without one would then land in the wrong function, so such a library is
    // refused before any object is created.
    if (m_getModuleProp(kInterfaceType, &value) != sz::kOk || value.vt != sz::VT_UI4 || value.ulVal != 0) {
        fail(reason, QStringLiteral("interfaces with virtual destructors"));
        return false;
    }
    value = sz::PropVariant{};
    if (m_getModuleProp(kVersion, &value) != sz::kOk || value.vt != sz::VT_UI4) {
        fail(reason, QStringLiteral("no version"));
        return false;
    }
    // The major version is in the upper 16 bits: 0x00170001 gives 23. Both limits are themselves
    // accepted.
    const int major = int(value.ulVal >> 16);
    if (major < kMinMajor || major > kMaxMajor) {
        fail(reason, QStringLiteral("unknown version %1").arg(major));
        return false;
    }

    std::uint32_t count = 0;
    m_getNumberOfMethods(&count);
    count = 0;
    if (m_getNumberOfFormats(&count) != sz::kOk) {
        fail(reason, QStringLiteral("no formats"));
        return false;
    }
    // The cap bounds the loop should the library report an absurd count.
    for (quint32 i = 0; i < count && i < 1000; ++i) {
        ArchiveFormat format;
        format.signature = bytesProperty(i, kSignature);
        // The class id arrives as raw bytes inside a string value. A shorter value is not copied,
        // which leaves classId as ArchiveFormat set it up.
        const QByteArray id = bytesProperty(i, kClassId);
        if (id.size() >= int(sizeof(sz::Guid)))
            std::memcpy(&format.classId, id.constData(), sizeof(sz::Guid));
        format.extension = textProperty(i, kExtension);
        format.addExtension = textProperty(i, kAddExtension);
        format.name = textProperty(i, kName);
        format.mimeType = mimeTypeOfFormat(format.name);
        // The table in mimeTypeOfFormat thus decides which formats exist for the rest of the
        // program.
        if (!format.mimeType)
            continue;
        // The single signature goes first, followed by those of the multi-signature property; a
        // format may have either, both or none.
        if (!format.signature.isEmpty())
            format.signatures.append(format.signature);
        format.signatures += parseMultiSignature(bytesProperty(i, kMultiSignature));
        sz::PropVariant offset{};
        if (m_getHandlerProperty2(i, kSignatureOffset, &offset) == sz::kOk && offset.vt == sz::VT_UI4)
            format.signatureOffset = offset.ulVal;
        clearVariant(&offset);
        m_formats.append(format);
    }
    return true;
}

// A failed call, another type and a null string all give an empty array.
QByteArray SevenZipBackend::bytesProperty(quint32 format, PROPID prop)
{
    sz::PropVariant value{};
    QByteArray out;
    if (m_getHandlerProperty2(format, prop, &value) == sz::kOk && value.vt == sz::VT_BSTR && value.bstrVal) {
        // The length comes from the string itself, since signatures and class ids may contain zero
        // bytes.
        const quint32 n = qMin(stringByteLength(value.bstrVal), kMaxPropertyBytes);
        out = QByteArray(reinterpret_cast<const char *>(value.bstrVal), int(n));
    }
    clearVariant(&value);
    return out;
}

QString SevenZipBackend::textProperty(quint32 format, PROPID prop)
{
    sz::PropVariant value{};
    if (m_getHandlerProperty2(format, prop, &value) != sz::kOk) {
        clearVariant(&value);
        return QString();
    }
    return takeText(*this, value);
}

} // namespace

// Returns null on failure, with the cause in *reason unless reason is null.
ArchiveBackendPtr load(const QByteArray &path, QString *reason)
{
    auto backend = std::make_shared<SevenZipBackend>();
    if (!backend->open(path, reason))
        return nullptr;
    return backend;
}

// Compares whole names without regard to case, so "Rar" does not match "Rar5" and each needs its
// row. The result points to a literal and stays valid for the whole run; null means the format is
// not supported.
const char *mimeTypeOfFormat(const QString &name)
{
    static const struct
    {
        const char *name;
        const char *mime;
    } table[] = {
        {"7z", "application/x-7zip-compressed"},
        {"Rar", "application/x-rar-compressed"},
        {"Rar5", "application/x-rar-compressed"},
        {"Zip", "application/zip"},
        {"Lzh", "application/x-lzh-compressed"},
        {"Arj", "application/x-arj-compressed"},
        {"Iso", "application/x-iso-image"},
        {"Chm", "application/x-chm"},
        {"BZip2", "application/x-bzip"},
        {"Cab", "application/vnd.ms-cab-compressed"},
        {"GZip", "application/x-gzip"},
        {"Nsis", "application/x-nsis-installer"},
        {"Tar", "application/x-tar"},
        {"Wim", "application/x-wim"},
        {"Z", "application/x-compressed"},
        {"Split", "application/x-split"},
    };
    for (const auto &row : table) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.mime;
    }
    return nullptr;
}

// Splits a run of entries, each a length byte followed by that many bytes: 02 50 4B 03 01 02 03
// gives 50 4B and 01 02 03. A zero length or one that runs past the end stops the parsing, and the
// entries before it are kept.
QList<QByteArray> parseMultiSignature(const QByteArray &bytes)
{
    QList<QByteArray> out;
    int at = 0;
    while (at < bytes.size()) {
        // Without the cast, lengths from 128 up would turn negative where char is signed.
        const int length = quint8(bytes.at(at));
        ++at;
        if (length == 0 || length > bytes.size() - at)
            break;
        out.append(bytes.mid(at, length));
        at += length;
    }
    return out;
}

// Takes over the value: it is cleared on every path, and the caller must not use its string
// afterwards. Anything but a string gives a null QString.
QString takeText(ArchiveBackend &backend, sz::PropVariant &value)
{
    QString text;
    if (value.vt == sz::VT_BSTR && value.bstrVal) {
        // The length is in bytes and wchar_t has 4 of them on Linux, so 12 bytes are 3 characters.
        // The cap of 1 << 24 characters keeps the count well inside int.
        const quint32 chars = backend.stringByteLength(value.bstrVal) / sizeof(wchar_t);
        text = QString::fromWCharArray(value.bstrVal, int(qMin<quint32>(chars, 1u << 24)));
    }
    backend.clearVariant(&value);
    return text;
}

// Widens whichever numeric type the handler chose to 64 bits. -1 stands for a failed call, an
// empty value or a type that is no number.
qint64 itemNumber(ArchiveBackend &backend, IInArchive *handler, quint32 index, PROPID prop)
{
    sz::PropVariant value{};
    qint64 out = -1;
    if (handler->GetProperty(index, prop, &value) == sz::kOk) {
        switch (value.vt) {
        case sz::VT_I2:
        case sz::VT_UI2:
            out = value.uiVal;
            break;
        case sz::VT_I1:
        case sz::VT_UI1:
            out = value.bVal;
            break;
        case sz::VT_I4:
        case sz::VT_UI4:
            out = value.ulVal;
            break;
        case sz::VT_I8:
        case sz::VT_UI8:
            out = value.hVal;
            break;
        case sz::VT_FILETIME: {
            // A FILETIME counts 100 ns steps from 1601. Dividing by 10000 gives milliseconds, and
            // the subtraction moves the start to 1970: 116444736000000000 becomes 11644473600000
            // and then 0. The result is in seconds.
            const quint64 ft = (quint64(value.filetime.high) << 32) | value.filetime.low;
            out = (qint64(ft / 10000) - 11644473600000LL) / 1000;
            break;
        }
        default:
            break;
        }
    }
    backend.clearVariant(&value);
    return out;
}

// An item without a path and a failed call look alike to the caller: both give a null string.
QString itemPath(ArchiveBackend &backend, IInArchive *handler, quint32 index)
{
    sz::PropVariant value{};
    if (handler->GetProperty(index, kpidPath, &value) != sz::kOk) {
        backend.clearVariant(&value);
        return QString();
    }
    QString path = takeText(backend, value);
    return path;
}

// Asks the archive as a whole, not an item, so the handler must already have an archive open.
QString archiveComment(ArchiveBackend &backend, IInArchive *handler)
{
    sz::PropVariant value{};
    if (handler->GetArchiveProperty(kpidComment, &value) != sz::kOk) {
        backend.clearVariant(&value);
        return QString();
    }
    return takeText(backend, value);
}

} // namespace archivelib
