/*
 * Finds the version resource of a Windows executable by reading the file's headers directly.
 * versionResource() goes from the DOS header to the PE header, the section table and the
 * three-level resource tree, and offsetOf() turns image addresses into file offsets on the way.
 * Fields come from the file and may hold any value, so each read is bounded and a failed check
 * ends in an empty result.
 */
#include "platform/fileversion.h"

#include <QFile>

#include <cstring>

namespace plat {

namespace {

const quint32 kResourceVersion = 16;
const int kMaxEntries = 4096;
const quint32 kMaxVersionBlock = 1024 * 1024;
const int kMaxSections = 96;

// A read outside the array gives 0, so callers may test a field before they know that the header
// is long enough.
quint16 le16(const QByteArray &b, qint64 at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    return quint16(uchar(b[int(at)]) | (uchar(b[int(at) + 1]) << 8));
}

quint32 le32(const QByteArray &b, qint64 at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    return quint32(le16(b, at)) | (quint32(le16(b, at + 2)) << 16);
}

class PeFile
{
public:
    explicit PeFile(const QString &path) : m_file(path) {}

    // The version resource: empty when there is none.
    QByteArray versionResource(quint32 limit)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return {};
        m_size = m_file.size();
        const QByteArray dos = readAt(0, 64);
        if (dos.size() != 64 || dos[0] != 'M' || dos[1] != 'Z')
            return {};
        const qint64 pe = le32(dos, 0x3c);
        const QByteArray coff = readAt(pe, 24);
        if (coff.size() != 24 || std::memcmp(coff.constData(), "PE\0\0", 4) != 0)
            return {};
        const int sections = le16(coff, 6);
        const int optSize = le16(coff, 20);
        const QByteArray opt = readAt(pe + 24, optSize);
        if (opt.size() != optSize || sections <= 0 || sections > kMaxSections)
            return {};
        // Offset of the directory count in the optional header, which is longer in the 64-bit form
        // (0x20b) than in the 32-bit one (0x10b).
        int directories;
        switch (le16(opt, 0)) {
        case 0x10b:
            directories = 92;
            break;
        case 0x20b:
            directories = 108;
            break;
        default:
            return {};
        }
        // The resource directory has index 2, so at least three 8-byte entries must exist. In the
        // 32-bit form that takes 92 + 4 + 24 = 120 bytes.
        if (le32(opt, directories) < 3 || directories + 4 + 3 * 8 > optSize)
            return {};
        const quint32 resourceRva = le32(opt, directories + 4 + 2 * 8);
        if (resourceRva == 0)
            return {};
        m_sections = readAt(pe + 24 + optSize, qint64(sections) * 40);
        if (m_sections.size() != sections * 40)
            return {};

        qint64 available = 0;
        m_resource = offsetOf(resourceRva, &available);
        if (m_resource < 0)
            return {};
        m_resourceSize = available;
        // Type, then the first name, then the first language.
        qint64 dir = 0;
        // The fixed number of levels also bounds the walk when an entry points back to its own
        // directory.
        for (int level = 0; level < 3; ++level) {
            quint32 target = 0;
            if (!findEntry(dir, level == 0 ? kResourceVersion : 0, level == 0, &target))
                return {};
            // The top bit marks a subdirectory and the rest is an offset from the start of the
            // resources: 0x80000018 is a directory at 24. The first two levels must be
            // directories, the third a data entry.
            const bool isDir = target & 0x80000000u;
            if (isDir != (level < 2))
                return {};
            dir = target & 0x7fffffffu;
        }
        const QByteArray dataEntry = resourceAt(dir, 16);
        if (dataEntry.size() != 16)
            return {};
        const quint32 dataRva = le32(dataEntry, 0);
        // A smaller limit shortens the result instead of failing: with a limit of 100, an 800-byte
        // resource gives its first 100 bytes.
        const quint32 dataSize = qMin(le32(dataEntry, 4), qMin(limit, kMaxVersionBlock));
        // Unlike the offsets in the tree, this is an image address and needs the section table
        // again.
        const qint64 dataAt = offsetOf(dataRva, &available);
        if (dataAt < 0 || dataSize == 0 || dataSize > available)
            return {};
        const QByteArray data = readAt(dataAt, dataSize);
        return data.size() == int(dataSize) ? data : QByteArray();
    }

private:
    QByteArray readAt(qint64 at, qint64 length)
    {
        // Written as a subtraction, so a huge length cannot overflow the sum of position and
        // length.
        if (at < 0 || length <= 0 || at >= m_size || length > m_size - at || !m_file.seek(at))
            return {};
        return m_file.read(length);
    }

    // The file offset of an address, and how many bytes of its section follow it there.
    qint64 offsetOf(quint32 rva, qint64 *available) const
    {
        for (int i = 0; i < m_sections.size() / 40; ++i) {
            const qint64 va = le32(m_sections, i * 40 + 12);
            const qint64 raw = le32(m_sections, i * 40 + 16);
            const qint64 ptr = le32(m_sections, i * 40 + 20);
            // Only bytes stored in the file count. For a section at address 0x1000 with 0x600
            // bytes stored at 0x400, address 0x1234 lies at 0x634 with 0x3cc bytes left, if the
            // file reaches that far.
            if (rva < va || rva - va >= raw)
                continue;
            const qint64 at = ptr + (rva - va);
            if (at >= m_size)
                return -1;
            *available = qMin(raw - (rva - va), m_size - at);
            return at;
        }
        return -1;
    }

    // Bytes of the resource section, never past its end.
    QByteArray resourceAt(qint64 at, qint64 length)
    {
        if (at < 0 || length <= 0 || length > m_resourceSize - at)
            return {};
        return readAt(m_resource + at, length);
    }

    // The target of the entry with the wanted identifier (or of the first one when any
    // will do) in the directory at dir.
    bool findEntry(qint64 dir, quint32 id, bool byId, quint32 *target)
    {
        const QByteArray head = resourceAt(dir, 16);
        if (head.size() != 16)
            return false;
        // Entries with names and entries with numbers are counted separately but stored in one
        // table.
        const qint64 count = qint64(le16(head, 12)) + le16(head, 14);
        // A table that would run past the section comes back empty, so no entry is found.
        const QByteArray entries = resourceAt(dir + 16, qMin(count, qint64(kMaxEntries)) * 8);
        for (qint64 entry = 0; entry + 8 <= entries.size(); entry += 8) {
            if (!byId || le32(entries, entry) == id) {
                *target = le32(entries, entry + 4);
                return true;
            }
        }
        return false;
    }

    QFile m_file;
    qint64 m_size = 0;
    QByteArray m_sections;
    qint64 m_resource = -1; // file offset of the resource section
    qint64 m_resourceSize = 0;
};

} // namespace

// Reads the whole resource to learn its size; 0 stands for a missing file as well as for a file
// without version data.
quint32 fileVersionInfoSize(const QString &path)
{
    if (path.isEmpty())
        return 0;
    return quint32(PeFile(path).versionResource(kMaxVersionBlock).size());
}

bool fileVersionInfo(const QString &path, quint32 size, QByteArray *data)
{
    data->clear();
    if (path.isEmpty() || size == 0)
        return false;
    *data = PeFile(path).versionResource(size);
    return !data->isEmpty();
}

} // namespace plat
