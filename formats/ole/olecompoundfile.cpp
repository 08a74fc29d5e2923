/*
 * Reads an OLE compound file from a random-access stream and hands out its entries as streams of
 * their own. Construction checks the header, then loads the FAT, the directory and the mini FAT in
 * that order, because the later tables are found by following chains in the FAT and the mini FAT
 * is checked against a size from the directory. openEntry then picks a stream over normal sectors
 * or one over mini sectors, and both do their reading and seeking through readChain and seekChain.
 * The streams go back to the file object for its tables, its source and m_cachedPos, the source
 * position they all share, so it must stay alive while they are in use.
 */
#include "formats/ole/olecompoundfile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const int headerSize = 512;
// The header fields end at byte 76, where the 109 four-byte DIFAT entries begin: 76 + 436 = 512.
const int headerReadSize = 76;
const int headerDifatCount = 109;
const int dirEntrySize = 128;
const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint16_t u16(const char *p)
{
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

// The bytes are joined as unsigned values so that the top one does not shift into a sign bit. The
// signed result matters: FE FF FF FF becomes -2, and the chain code treats negative sector numbers
// as markers.
int32_t i32(const char *p)
{
    return int32_t(uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
                   uint32_t(uint8_t(p[3])) << 24);
}

// Reads until n bytes are there or the stream ends; the count, or -1 on an error.
qint64 readFully(SBStream_ *s, char *buffer, qint64 n)
{
    qint64 got = 0;
    // One read may deliver less than was asked for, so only a result of 0 counts as the end of the
    // data.
    while (got < n) {
        qint64 r = s->read(buffer + got, n - got);
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

// Target of a seek; false for an unknown origin.
bool seekTarget(qint64 offset, int whence, qint64 pos, qint64 size, qint64 &target)
{
    switch (whence) {
    case 0:
        target = offset;
        return true;
    case 1:
        target = pos + offset;
        return true;
    case 2:
        target = size + offset;
        return true;
    default:
        return false;
    }
}

// Moves a stream's current sector from the one holding pos to the one holding target,
// forward from where it is or from the first sector when going back. The chain may end
// only exactly at the stream's end.
template <typename Next>
bool followChain(qint64 pos, qint64 target, qint64 size, qint64 sectorSize, int32_t first, int32_t &current,
                 Next nextOf)
{
    // With 512-byte sectors, going from 100 to 1100 takes two steps from the current sector. Going
    // from 1100 back to 600 takes one step from the first sector, since chains link forward only.
    const qint64 oldIndex = pos / sectorSize;
    const qint64 newIndex = target / sectorSize;
    if (oldIndex == newIndex)
        return true;
    int32_t sector = current;
    qint64 steps = newIndex - oldIndex;
    if (newIndex < oldIndex) {
        sector = first;
        steps = newIndex;
    }
    for (qint64 i = 0; i < steps; ++i) {
        int32_t next;
        if (sector < 0 || !nextOf(sector, next))
            return false;
        sector = next;
        // A 1024-byte stream in 512-byte sectors has no third sector, so seeking to 1024 steps
        // onto the end marker. That is accepted only on the last step and only at the stream's
        // end.
        if (sector < 0 && !(i + 1 == steps && target == size))
            return false;
    }
    // Written only after the whole walk succeeded, so a failed seek leaves the stream where it
    // was.
    current = sector;
    return true;
}

// Reads up to length bytes of a stream laid along a sector chain, from pos on.
// readAt(sector, offset, buffer, chunk) gives the bytes read of one sector (fewer at the
// end of the data, negative on a read error); nextOf follows the chain. -1 on a read
// error, a short read or a chain that ends before the stream does.
template <typename ReadAt, typename Next>
qint64 readChain(char *buffer, qint64 length, qint64 &pos, qint64 size, qint64 sectorSize,
                 int32_t sectorCount, int32_t &current, ReadAt readAt, Next nextOf)
{
    // A negative current sector means that the chain has ended, as after reading or seeking to the
    // end of a stream that fills its last sector. Such a read gives 0 bytes, not an error.
    if (!buffer || length <= 0 || current < 0)
        return 0;
    qint64 left = std::min(length, size - pos);
    if (left <= 0)
        return 0;
    const qint64 total = left;
    for (;;) {
        if (current >= sectorCount)
            return -1;
        const qint64 offset = pos % sectorSize;
        // A chunk stops at the sector boundary. Reading 700 bytes from position 400 with 512-byte
        // sectors takes chunks of 112, 512 and 76.
        const qint64 chunk = std::min(left, sectorSize - offset);
        const qint64 got = readAt(current, offset, buffer, chunk);
        if (got < 0)
            return -1;
        pos += got;
        buffer += got;
        left -= got;
        if (got < chunk)
            return -1;
        // The link is followed as soon as a sector is used up, even when nothing is left to read,
        // so that current matches pos for the next call.
        if (offset + chunk == sectorSize) {
            int32_t next;
            if (!nextOf(current, next))
                return -1;
            current = next;
            // Running into the end marker is fine only once the stream's size has been reached;
            // before that, the chain is shorter than the size claims.
            if (next < 0)
                return pos >= size ? total : -1;
        }
        if (left == 0)
            return total;
    }
}

// Moves a stream laid along a sector chain to a new position: the target as seekTarget
// gives it, within 0..size, with the current sector followed along (followChain).
template <typename Next>
bool seekChain(qint64 offset, int whence, qint64 &pos, qint64 size, qint64 sectorSize, int32_t first,
               int32_t &current, Next nextOf)
{
    qint64 target;
    if (!seekTarget(offset, whence, pos, size, target))
        return false;
    if (target == pos)
        return true;
    if (target < 0 || target > size)
        return false;
    // The walk comes before pos is updated, so that pos and current change together or not at all.
    if (!followChain(pos, target, size, sectorSize, first, current, nextOf))
        return false;
    pos = target;
    return true;
}

} // namespace

OLECompoundFile::OLECompoundFile(const SBStreamHolder &source) : m_source(source)
{
    SBStream_ *s = m_source.stream();
    if (!s || !s->isRandomAccess())
        return;
    m_sourceSize = s->size();
    if (m_sourceSize < headerSize)
        return;
    if (!readHeader())
        return;
    // The table sizes come from header counts. Running out of memory for them makes the file
    // invalid and does not escape the constructor.
    try {
        m_isValid = readTables();
    } catch (const std::bad_alloc &) {
        m_isValid = false;
    }
    // Partly loaded tables are dropped, so findEntry finds nothing in an invalid file.
    if (!m_isValid) {
        m_entries.clear();
        m_fat.clear();
        m_miniFat.clear();
    }
}

bool OLECompoundFile::readHeader()
{
    SBStream_ *s = m_source.stream();
    char h[headerReadSize];
    if (readFully(s, h, headerReadSize) != headerReadSize)
        return false;
    if (std::memcmp(h, signature, sizeof signature) != 0)
        return false;
    uint16_t bom = u16(h + 28);
    if (bom != 0xFFFE) {
        // A big-endian compound file is recognised but not read.
        m_isCompoundFile = bom == 0xFEFF;
        return false;
    }
    // Set before the remaining checks: a damaged file still counts as a compound file although it
    // is not valid.
    m_isCompoundFile = true;

    int shift = u16(h + 30);
    int miniShift = u16(h + 32);
    // The lower limit of 7 gives sectors of at least 128 bytes, enough for one directory entry.
    // Typical shifts of 9 and 6 give sectors of 512 and 64 bytes.
    if (shift < 7 || shift > 16 || miniShift < 4 || miniShift > 16 || miniShift > shift)
        return false;
    m_sectorSize = 1 << shift;
    m_miniSectorSize = 1 << miniShift;
    m_fatSectors = i32(h + 44);
    m_firstDirSector = i32(h + 48);
    m_cutoff = i32(h + 56);
    m_firstMiniFatSector = i32(h + 60);
    m_miniFatSectors = i32(h + 64);
    m_firstDifatSector = i32(h + 68);
    m_difatSectors = i32(h + 72);

    const int64_t body = m_sourceSize - headerSize;
    // Rounded up so that a cut-off last sector counts: 1300 bytes after the header make three
    // 512-byte sectors. Entry streams can read the part that is there, while readSector fails on
    // it because it needs a full sector.
    m_sectorCount = (body + m_sectorSize - 1) / m_sectorSize;
    if (m_sectorCount <= 0)
        return false;
    // Bounding the count by the sectors present also limits what readTables allocates for the FAT.
    if (m_fatSectors <= 0 || m_fatSectors > m_sectorCount)
        return false;
    if (m_fatSectors > headerDifatCount && m_firstDifatSector < 0)
        return false;
    if (m_firstDirSector < 0 || m_firstDirSector >= m_sectorCount)
        return false;
    if (m_cutoff <= 0)
        return false;
    // Either there is no mini FAT chain, or it has a start and a plausible length.
    if (m_firstMiniFatSector != EndOfChain &&
        !(m_firstMiniFatSector >= 0 && m_miniFatSectors > 0 && m_miniFatSectors <= m_sectorCount))
        return false;
    // Also covers a count given together with an end marker as the start, which the check above
    // lets through, before the count sizes m_miniFat.
    if (body < int64_t(m_sectorSize) * m_miniFatSectors)
        return false;
    if (m_firstDifatSector != EndOfChain &&
        !(m_firstDifatSector >= 0 && m_difatSectors > 0 && m_difatSectors <= m_sectorCount))
        return false;
    m_cachedPos = s->pos();
    return true;
}

bool OLECompoundFile::readAt(qint64 offset, char *buffer, qint64 n)
{
    SBStream_ *s = m_source.stream();
    // The source is moved only when it is not already at the offset, so consecutive reads need no
    // seek. Code that moves the source must keep m_cachedPos in step, or the next read takes the
    // wrong bytes.
    if (offset != m_cachedPos) {
        if (!s->seek(offset, 0))
            return false;
        m_cachedPos = offset;
    }
    qint64 got = readFully(s, buffer, n);
    if (got < 0)
        return false;
    m_cachedPos += got;
    return got == n;
}

bool OLECompoundFile::readSector(int64_t sector, char *buffer)
{
    if (sector < 0 || sector >= m_sectorCount)
        return false;
    return readAt(headerSize + sector * m_sectorSize, buffer, m_sectorSize);
}

// False means that the sector lies outside the table. Reaching the end of a chain is a success
// with a negative next, so callers have to test both.
bool OLECompoundFile::nextSector(int32_t s, int32_t &next) const
{
    if (s < 0 || size_t(s) >= m_fat.size())
        return false;
    next = m_fat[size_t(s)];
    return true;
}

bool OLECompoundFile::nextMiniSector(int32_t s, int32_t &next) const
{
    if (s < 0 || size_t(s) >= m_miniFat.size())
        return false;
    next = m_miniFat[size_t(s)];
    return true;
}

bool OLECompoundFile::readTables()
{
    SBStream_ *s = m_source.stream();
    if (!s->seek(headerReadSize, 0))
        return false;
    m_cachedPos = headerReadSize;
    std::vector<char> difat(headerDifatCount * 4);
    if (!readAt(headerReadSize, difat.data(), qint64(difat.size())))
        return false;

    // Each table entry takes four bytes, so a 512-byte sector holds 128 of them.
    const size_t perSector = size_t(m_sectorSize) / 4;
    // Entries of FAT sectors that a skipped DIFAT entry leaves unread stay free.
    m_fat.assign(perSector * size_t(m_fatSectors), FreeSect);
    if (m_miniFatSectors >= 1)
        m_miniFat.assign(perSector * size_t(m_miniFatSectors), FreeSect);

    size_t fatSectorsRead = 0;
    // Sectors are packed in the order they are read. With DIFAT entries 5, -1, 9 and 128 entries
    // per sector, sector 9 fills m_fat[128] to m_fat[255], and the unread last third stays free.
    auto readFatSector = [&](int32_t sector) {
        if (sector >= m_sectorCount || fatSectorsRead >= size_t(m_fatSectors))
            return false;
        char *dest = reinterpret_cast<char *>(m_fat.data() + fatSectorsRead * perSector);
        if (!readSector(sector, dest))
            return false;
        // The table is little-endian on disk.
        for (size_t i = 0; i < perSector; ++i)
            m_fat[fatSectorsRead * perSector + i] = i32(dest + 4 * i);
        ++fatSectorsRead;
        return true;
    };

    // Counts the DIFAT entries looked at, skipped ones included, so the header part and the DIFAT
    // sectors together stop at m_fatSectors.
    int32_t considered = 0;
    for (int i = 0; i < std::min<int32_t>(m_fatSectors, headerDifatCount); ++i, ++considered) {
        int32_t sector = i32(difat.data() + 4 * i);
        if (sector < 0)
            continue;
        if (!readFatSector(sector))
            return false;
    }

    if (m_fatSectors > headerDifatCount) {
        std::vector<char> buf(static_cast<size_t>(m_sectorSize));
        int32_t next = m_firstDifatSector;
        for (int32_t d = 0; d < m_difatSectors; ++d) {
            if (next < 0 || !readSector(next, buf.data()))
                return false;
            // The last four bytes of a DIFAT sector link to the next one, which leaves 127 entries
            // in 512 bytes. For 300 FAT sectors the header gives 109, the first DIFAT sector 127
            // and the second 64.
            for (size_t i = 0; i + 1 < perSector && considered < m_fatSectors; ++i, ++considered) {
                int32_t sector = i32(buf.data() + 4 * i);
                if (sector < 0)
                    continue;
                if (!readFatSector(sector))
                    return false;
            }
            next = i32(buf.data() + 4 * (perSector - 1));
        }
        // The chain must end exactly where the header's DIFAT count says.
        if (next >= 0)
            return false;
    }

    // From here on, a non-negative FAT value is an existing sector, and a negative one is no lower
    // than DifatSect.
    for (int32_t v : m_fat)
        if (v < DifatSect || v >= m_sectorCount)
            return false;

    if (!readDirectory())
        return false;

    // The root entry's stream holds the mini sectors, so its start and size matter only when there
    // is a mini FAT chain to use it.
    if (m_firstMiniFatSector >= 0) {
        if (m_miniStreamStart < 0 || m_miniStreamStart >= m_sectorCount)
            return false;
        if (m_miniStreamSize <= 0 || m_miniStreamSize > m_sourceSize)
            return false;
    }
    if (m_miniFatSectors >= 1 && !readMiniFat())
        return false;

    m_cachedPos = s->pos();
    return true;
}

bool OLECompoundFile::readDirectory()
{
    std::vector<char> buf(static_cast<size_t>(m_sectorSize));
    const int perSector = m_sectorSize / dirEntrySize;
    int32_t sector = m_firstDirSector;
    // A chain can visit each sector once; more steps mean a loop.
    for (int64_t steps = 0; sector >= 0; ++steps) {
        if (steps >= m_sectorCount)
            return false;
        if (!readSector(sector, buf.data()))
            return false;
        for (int e = 0; e < perSector; ++e) {
            const char *d = buf.data() + e * dirEntrySize;
            uint8_t type = uint8_t(d[66]);
            // Only streams (2) and the root (5) are used. Streams from nested storages join the
            // same flat list without their path.
            if (type == 2) {
                OLEDirEntry entry;
                entry.file = this;
                int len = 0;
                // The name ends at its first zero unit or after 32 units, the full 64-byte field.
                while (len < 32 && u16(d + 2 * len) != 0)
                    ++len;
                entry.name.resize(len);
                for (int i = 0; i < len; ++i)
                    entry.name[i] = QChar(u16(d + 2 * i));
                entry.firstSector = i32(d + 116);
                entry.size = i32(d + 120);
                m_entries.push_back(entry);
            } else if (type == 5) {
                if (m_haveRoot)
                    return false;
                m_haveRoot = true;
                m_miniStreamStart = i32(d + 116);
                m_miniStreamSize = i32(d + 120);
                int64_t size = std::max<int32_t>(m_miniStreamSize, 0);
                // A mini stream of 1000 bytes with 64-byte mini sectors counts as 16 of them.
                // readMiniFat checks its links against this number.
                m_miniSectorCount = (size + m_miniSectorSize - 1) / m_miniSectorSize;
            }
        }
        int32_t next;
        // A sector that links to itself is refused at once; longer loops run into the step limit
        // above.
        if (!nextSector(sector, next) || next == sector)
            return false;
        sector = next;
    }
    return m_haveRoot;
}

bool OLECompoundFile::readMiniFat()
{
    const size_t perSector = size_t(m_sectorSize) / 4;
    int32_t sector = m_firstMiniFatSector;
    for (int32_t i = 0; i < m_miniFatSectors; ++i) {
        if (sector < 0)
            return false;
        char *dest = reinterpret_cast<char *>(m_miniFat.data() + size_t(i) * perSector);
        if (!readSector(sector, dest))
            return false;
        for (size_t k = 0; k < perSector; ++k)
            m_miniFat[size_t(i) * perSector + k] = i32(dest + 4 * k);
        // Passing the same variable twice works because the first parameter is taken by value
        // before the second is written.
        if (!nextSector(sector, sector))
            return false;
    }
    // The chain has to be exactly as long as the header's count, neither shorter nor longer.
    if (sector >= 0)
        return false;
    // Narrower than the FAT check: besides sector numbers, only the end and free markers may
    // appear, as mini sectors never hold FAT or DIFAT data.
    for (int32_t v : m_miniFat)
        if (v < EndOfChain || v >= m_miniSectorCount)
            return false;
    return true;
}

const OLEDirEntry *OLECompoundFile::findEntry(const char *latin1Name) const
{
    if (!latin1Name)
        return nullptr;
    return findEntry(QString::fromLatin1(latin1Name));
}

// The match is exact and case-sensitive. Where several streams share a name, the first in
// directory order wins. The result points into m_entries.
const OLEDirEntry *OLECompoundFile::findEntry(const QString &name) const
{
    for (const OLEDirEntry &e : m_entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

SBStreamHolder OLECompoundFile::openEntry(const OLEDirEntry *entry)
{
    // An entry of another file is refused, because its sector numbers mean nothing in this file's
    // tables.
    if (!m_isValid || !entry || entry->file != this)
        return SBStreamHolder();
    // A negative size is taken as empty; a size beyond what the file can hold is cut
    // to it, so a looping chain cannot be read forever.
    qint64 size = std::max<int32_t>(entry->size, 0);
    // With a cutoff of 4096, an entry of 4095 bytes lives in mini sectors and one of 4096 bytes in
    // normal sectors.
    if (size < m_cutoff) {
        if (m_miniFat.empty())
            return SBStreamHolder(); // no mini-sector chain to follow
        size = std::min<qint64>(size, m_miniSectorCount * m_miniSectorSize);
        qint64 miniSize =
            std::min<qint64>(std::max<int32_t>(m_miniStreamSize, 0), m_sectorCount * m_sectorSize);
        // The mini stream is itself laid along a FAT chain. Each short stream gets its own, so
        // open entries do not disturb one another's position in it.
        SBStreamHolder mini(new OLEStream_(this, m_miniStreamStart, miniSize));
        return SBStreamHolder(new OLEShortStream_(this, mini, entry->firstSector, size));
    }
    size = std::min<qint64>(size, m_sectorCount * m_sectorSize);
    return SBStreamHolder(new OLEStream_(this, entry->firstSector, size));
}

// ---- OLEStream_ ----

OLEStream_::OLEStream_(OLECompoundFile *file, int32_t firstSector, qint64 size)
    : m_file(file), m_first(firstSector), m_size(size), m_current(firstSector)
{
}

qint64 OLEStream_::read(char *buffer, qint64 length)
{
    const qint64 ss = m_file->m_sectorSize;
    return readChain(
        buffer, length, m_pos, m_size, ss, m_file->m_sectorCount, m_current,
        [this, ss](int32_t sector, qint64 offset, char *to, qint64 chunk) -> qint64 {
            // Sector 0 begins right after the 512-byte header: byte 10 of sector 3, with 512-byte
            // sectors, is at 512 + 1536 + 10 = 2058.
            const qint64 source = 512 + qint64(sector) * ss + offset;
            SBStream_ *src = m_file->m_source.stream();
            // Another stream on this file may have moved the source since the last read, so the
            // position is compared every time.
            if (source != m_file->m_cachedPos) {
                if (!src->seek(source, 0))
                    return -1;
                m_file->m_cachedPos = source;
            }
            const qint64 got = src->read(to, chunk);
            if (got > 0)
                m_file->m_cachedPos += got;
            return got;
        },
        [this](int32_t sector, int32_t &next) { return m_file->nextSector(sector, next); });
}

// Only the stream's own position and current sector change; the source is not moved until the next
// read.
bool OLEStream_::seek(qint64 offset, int whence)
{
    return seekChain(offset, whence, m_pos, m_size, m_file->m_sectorSize, m_first, m_current,
                     [this](int32_t sector, int32_t &next) { return m_file->nextSector(sector, next); });
}

// ---- OLEShortStream_ ----

OLEShortStream_::OLEShortStream_(OLECompoundFile *file, const SBStreamHolder &miniStream,
                                 int32_t firstMiniSector, qint64 size)
    : m_file(file), m_mini(miniStream), m_first(firstMiniSector), m_size(size), m_current(firstMiniSector)
{
}

qint64 OLEShortStream_::read(char *buffer, qint64 length)
{
    const qint64 ss = m_file->m_miniSectorSize;
    SBStream_ *mini = m_mini.stream();
    return readChain(
        buffer, length, m_pos, m_size, ss, m_file->m_miniSectorCount, m_current,
        [mini, ss](int32_t sector, qint64 offset, char *to, qint64 chunk) -> qint64 {
            // Mini sectors count from the start of the mini stream, with no header to skip: byte
            // 10 of mini sector 5, at 64 bytes each, is at 330.
            const qint64 source = qint64(sector) * ss + offset;
            // Compared with the mini stream's own position, not m_cachedPos, which that stream
            // looks after when it reads the source. Seeking it may walk the FAT chain, so it is
            // avoided when mini sectors follow one another.
            if (mini->pos() != source && !mini->seek(source, 0))
                return -1;
            return mini->read(to, chunk);
        },
        [this](int32_t sector, int32_t &next) { return m_file->nextMiniSector(sector, next); });
}

// Follows the mini FAT only; the underlying mini stream stays where it is until the next read.
bool OLEShortStream_::seek(qint64 offset, int whence)
{
    return seekChain(offset, whence, m_pos, m_size, m_file->m_miniSectorSize, m_first, m_current,
                     [this](int32_t sector, int32_t &next) { return m_file->nextMiniSector(sector, next); });
}
