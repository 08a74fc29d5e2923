#pragma once
// The entries of an office zip package as the document nodes read them: a path, a size
// and a stream per entry. The archive binding supplies one over its open handler; tests
// supply one over bytes in memory.

#include "vfs/sbstream.h"

#include <QByteArray>
#include <memory>

namespace ooxml {

class ZipPackage
{
public:
    virtual ~ZipPackage() = default;
    // Number of entries, or -1 when the archive cannot tell.
    virtual int count() = 0;
    // The entry's path with the separators the archive uses.
    virtual QByteArray path(int index) = 0;
    // The size the archive declares; untrusted.
    virtual qint64 size(int index) = 0;
    virtual qint64 mtime(int index) = 0;
    virtual quint32 crc(int index) = 0;
    // The entry's content; a null holder when it cannot be extracted.
    virtual SBStreamHolder open(int index) = 0;
};

using ZipPackagePtr = std::shared_ptr<ZipPackage>;

// The path with "\" separators, the form all part names are compared in.
QByteArray backslashPath(const QByteArray &path);

// Reads the whole stream, at most cap bytes; false on a read error, a missing stream
// or more than cap bytes (then *tooLarge is set when given).
bool readWhole(const SBStreamHolder &stream, qint64 cap, QByteArray &out, bool *tooLarge = nullptr);

// No entry is read beyond what the archive binding extracts for one entry.
constexpr qint64 maxEntryBytes = 200000000;

} // namespace ooxml
