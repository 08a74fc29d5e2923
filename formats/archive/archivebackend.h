#pragma once
// The seam between the archive plug-in and the library that reads archives. Nodes and
// the plug-in speak the library's COM-style interfaces (sevenzipabi.h); a back end says
// which formats it reads, makes their handlers and owns the strings and variants that
// cross the interfaces. The one back end is the 7-Zip library, loaded by absolute path.

#include "formats/archive/sevenzipabi.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <memory>

struct ArchiveFormat
{
    QByteArray signature;         // the single start signature, empty when none
    QList<QByteArray> signatures; // every signature: the single one and the alternatives
    quint32 signatureOffset = 0;  // where the signatures stand in the stream
    sz::Guid classId{};
    QString extension;
    QString addExtension;
    QString name;
    const char *mimeType = nullptr;
};

class ArchiveBackend
{
public:
    virtual ~ArchiveBackend();

    // In the library's order, only formats with a MIME type.
    const QVector<ArchiveFormat> &formats() const { return m_formats; }
    // A new handler of the format (a reference for the caller), or null.
    virtual IInArchive *createHandler(const sz::Guid &classId) = 0;
    // Strings handed to the library come from its allocator; null when out of memory.
    virtual BSTR allocString(const wchar_t *text) = 0;
    // Frees whatever a variant filled in by the library holds and empties it.
    virtual void clearVariant(sz::PropVariant *value) = 0;
    virtual void freeString(BSTR text) = 0;
    virtual quint32 stringByteLength(BSTR text) = 0;

protected:
    QVector<ArchiveFormat> m_formats;
};

using ArchiveBackendPtr = std::shared_ptr<ArchiveBackend>;

namespace archivelib {

// Where Debian's p7zip-full puts the library.
constexpr const char *kDefaultPath = "/usr/lib/p7zip/7z.so";
// Library versions (major) whose interfaces these declarations follow.
constexpr int kMinMajor = 23;
constexpr int kMaxMajor = 26;

// Loads the library from an absolute path and checks its exports, its interface type
// (no virtual destructor) and its version. Null, with the reason, when any check fails.
ArchiveBackendPtr load(const QByteArray &path, QString *reason = nullptr);

// The MIME type the system gives a format of the library, by name ignoring case; null
// for formats the system does not read.
const char *mimeTypeOfFormat(const QString &name);

// "PK\3\4" style lists of the library: a length byte before each signature.
QList<QByteArray> parseMultiSignature(const QByteArray &bytes);

// Text of a BSTR variant (empty for other types); the variant is cleared.
QString takeText(ArchiveBackend &backend, sz::PropVariant &value);

// A numeric item property as a signed 64-bit value: 8/16/32-bit types zero-extended,
// FILETIME as whole seconds since 1970, -1 for other types or on failure.
qint64 itemNumber(ArchiveBackend &backend, IInArchive *handler, quint32 index, PROPID prop);
// An item's path (property 3) as the library gives it; empty for other types.
QString itemPath(ArchiveBackend &backend, IInArchive *handler, quint32 index);
// The archive's comment (property 28); empty when none.
QString archiveComment(ArchiveBackend &backend, IInArchive *handler);

// Property identifiers.
enum : PROPID {
    kpidPath = 3,
    kpidSize = 7,
    kpidMTime = 12,
    kpidCRC = 19,
    kpidComment = 28,
    kVolumeName = 4,
    kVolumeSize = 7,
};

} // namespace archivelib

// A counted reference to a library object, released on the last holder.
template <class T> class ComRef
{
public:
    ComRef() = default;
    // Adopts a reference the caller already owns.
    explicit ComRef(T *adopt) : m_p(adopt) {}
    ComRef(const ComRef &other) : m_p(other.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComRef &operator=(const ComRef &other)
    {
        if (other.m_p)
            other.m_p->AddRef();
        reset();
        m_p = other.m_p;
        return *this;
    }
    ~ComRef() { reset(); }
    void reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};
