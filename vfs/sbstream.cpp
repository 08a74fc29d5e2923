/*
 * Moves bytes through one stream interface and adds seeking to sources that can only run forward.
 * Holders share a stream through a counted block, and the last one to go deletes the stream unless
 * told not to. The parts meet in makeRandomAccess(): a random-access stream stays as it is, one
 * with a known size past the cap is wrapped in a cache that fills as it is read, and the rest are
 * copied whole. Both routes turn to a SpillFile past 20 MiB, the cache for its later blocks, the
 * copy for the whole content.
 */
#include "vfs/sbstream.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

// ---- SBStream_ ----

SBStream_::~SBStream_() = default;
bool SBStream_::isRandomAccess()
{
    return false;
}
qint64 SBStream_::pos()
{
    return -1;
}
qint64 SBStream_::size()
{
    return -1;
}

// Needs both a size and a position. A stream that overrides neither reports its end from the
// start, so its reader has to go by read() returning 0.
bool SBStream_::atEnd()
{
    const qint64 s = size();
    const qint64 p = pos();
    return s < 0 || p < 0 || p >= s;
}

bool SBStream_::seek(qint64, int)
{
    return false;
}
void SBStream_::close() {}
void SBStream_::cacheHint() {}
QString SBStream_::name()
{
    return QString();
}

// A short write counts as failure, so on false part of the content may already have gone out. The
// descriptor stays open either way.
bool SBStream_::copyToFd(int fd)
{
    char buffer[4096];
    for (;;) {
        const qint64 n = read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        ssize_t written;
        do {
            written = ::write(fd, buffer, size_t(n));
        } while (written < 0 && errno == EINTR);
        if (written != n)
            return false;
    }
}

// ---- SBStreamHolder ----

SBStreamHolder::SBStreamHolder(SBStream_ *stream, bool noDelete) : m_block(new Block{stream, {1}, noDelete})
{
}

SBStreamHolder::SBStreamHolder(const SBStreamHolder &other) : m_block(other.m_block)
{
    m_block->count.fetch_add(1);
}

// The early return also covers self-assignment: release() nulls m_block, and without the return
// that null would then be copied back.
SBStreamHolder &SBStreamHolder::operator=(const SBStreamHolder &other)
{
    if (other.m_block == m_block)
        return *this;
    other.m_block->count.fetch_add(1);
    release();
    m_block = other.m_block;
    return *this;
}

SBStreamHolder::~SBStreamHolder()
{
    release();
}

// fetch_sub() returns the count before the subtraction, so 1 marks the last holder. m_block is
// null afterwards; a holder that lives on needs a new block at once, since the accessors
// dereference it.
void SBStreamHolder::release()
{
    if (m_block->count.fetch_sub(1) == 1) {
        if (!m_block->noDelete)
            delete m_block->stream;
        delete m_block;
    }
    m_block = nullptr;
}

void SBStreamHolder::clear()
{
    release();
    m_block = new Block{nullptr, {1}, false};
}

// ---- SBMemoryStream_ ----

SBMemoryStream_::SBMemoryStream_(const QByteArray &bytes) : m_bytes(bytes), m_size(bytes.size()) {}

qint64 SBMemoryStream_::read(char *buffer, qint64 length)
{
    if (m_pos < 0)
        return -1;
    const qint64 n = std::max<qint64>(0, std::min<qint64>(length, m_size - m_pos));
    if (n > 0) {
        std::memcpy(buffer, m_bytes.constData() + m_pos, size_t(n));
        m_pos += int(n);
    }
    return n;
}

bool SBMemoryStream_::seek(qint64 offset, int whence)
{
    qint64 target = offset;
    if (whence == 1)
        target += m_pos;
    else if (whence == 2)
        target += m_size;
    if (target < 0 || target > m_size)
        return false;
    m_pos = int(target);
    return true;
}

// ---- QFileSBStream_ ----

QFileSBStream_::QFileSBStream_(const QString &path) : m_file(new QFile(path)), m_path(path) {}

QFileSBStream_::QFileSBStream_(QFile *file, const QString &path) : m_file(file), m_path(path) {}

QFileSBStream_::~QFileSBStream_() = default;

bool QFileSBStream_::open()
{
    return m_file->open(QIODevice::ReadOnly);
}

qint64 QFileSBStream_::read(char *buffer, qint64 length)
{
    if (!m_file->isOpen())
        return -1;
    return m_file->read(buffer, length);
}

qint64 QFileSBStream_::pos()
{
    return m_file->pos();
}
qint64 QFileSBStream_::size()
{
    return m_file->size();
}
bool QFileSBStream_::atEnd()
{
    return m_file->atEnd();
}
void QFileSBStream_::close()
{
    m_file->close();
}

bool QFileSBStream_::seek(qint64 offset, int whence)
{
    qint64 target;
    if (whence == 0) {
        target = offset;
    } else if (whence == 1) {
        const qint64 p = m_file->pos();
        if (p < 0)
            return false;
        target = p + offset;
    } else if (whence == 2) {
        const qint64 s = m_file->size();
        if (s < 0 || offset > 0)
            return false;
        target = s + offset;
    } else {
        return false;
    }
    // QFile refuses these too, but with a warning on the console.
    if (target < 0 || !m_file->isOpen())
        return false;
    return m_file->seek(target);
}

// ---- SpillFile ----

namespace {

// A temporary-file stream that removes its file when it goes.
class SpillSBStream_ : public QFileSBStream_
{
public:
    // Rewinds because the file position is wherever the last transfer ended. The base class owns
    // the file, and destroying a QTemporaryFile removes it from disk.
    explicit SpillSBStream_(QTemporaryFile *file) : QFileSBStream_(file, file->fileName()) { file->seek(0); }
};

} // namespace

SpillFile::SpillFile() = default;

SpillFile::~SpillFile()
{
    delete m_file;
}

bool SpillFile::ensureOpen()
{
    if (m_file)
        return true;
    // QTemporaryFile creates its file with mode 0600 and O_EXCL.
    auto *file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/trovarex-spill-XXXXXX"));
    if (!file->open()) {
        delete file;
        return false;
    }
    m_file = file;
    return true;
}

// The offset may lie past the end of the file. CachingSBStream_ relies on this: its first spilled
// block goes to offset 20971520 of an empty file, leaving a gap that it does not read.
bool SpillFile::write(qint64 offset, const char *data, qint64 length)
{
    if (!ensureOpen() || !m_file->seek(offset))
        return false;
    return m_file->write(data, length) == length;
}

bool SpillFile::readAt(qint64 offset, char *data, qint64 length)
{
    if (!m_file || !m_file->seek(offset))
        return false;
    return m_file->read(data, length) == length;
}

// The flush brings a failed write to light before the file changes hands. Clearing m_file then
// passes ownership, so the destructor does not delete a file the stream is using.
SBStream_ *SpillFile::toStream()
{
    if (!ensureOpen() || !m_file->flush())
        return nullptr;
    QTemporaryFile *file = m_file;
    m_file = nullptr;
    return new SpillSBStream_(file);
}

// ---- CachingSBStream_ ----

namespace {
// 20971520 / 40960 gives 512, so blocks 0 to 511 stay in memory and block 512 is the first to
// spill.
constexpr int memoryBlocks = int(kStreamMemoryCap / CachingSBStream_::blockSize);
}

CachingSBStream_::CachingSBStream_(SBStreamHolder &inner) : m_inner(inner)
{
    if (m_inner.isNull()) {
        released = true;
        caching = false;
        m_size = -1;
    } else {
        caching = true;
        m_size = m_inner->size();
    }
}

CachingSBStream_::~CachingSBStream_()
{
    dropCache();
}

// Spilled blocks have null entries in m_blocks, which delete[] ignores. With caching false, later
// reads and seeks go to the inner stream.
void CachingSBStream_::dropCache()
{
    if (!caching)
        return;
    caching = false;
    for (char *block : m_blocks)
        delete[] block;
    m_blocks.clear();
    m_stage.reset();
    m_spill.reset();
}

char *CachingSBStream_::blockBuffer(int index)
{
    if (index < memoryBlocks)
        return m_blocks[index];
    if (!m_stage)
        m_stage.reset(new char[blockSize]);
    return m_stage.get();
}

// A full staging buffer has to reach the disk before the next block reuses it. A failed write
// throws, as those bytes could no longer be read back.
void CachingSBStream_::blockFilled(int index)
{
    if (index < memoryBlocks)
        return;
    if (!m_spill)
        m_spill.reset(new SpillFile);
    if (!m_spill->write(qint64(index) * blockSize, m_stage.get(), blockSize))
        throw std::bad_alloc();
}

void CachingSBStream_::copyOut(qint64 from, char *dest, qint64 n)
{
    while (n > 0) {
        const int index = int(from / blockSize);
        const qint64 offset = from % blockSize;
        const qint64 part = std::min(n, blockSize - offset);
        // The last block reaches the spill file once it is full. With m_cached at 20971620, block
        // 512 has 100 bytes, and they are still in the staging buffer.
        const bool staged =
            index >= memoryBlocks && index == m_blocks.size() - 1 && m_cached % blockSize != 0;
        if (index < memoryBlocks || staged) {
            std::memcpy(dest, blockBuffer(index) + offset, size_t(part));
        } else if (!m_spill || !m_spill->readAt(from, dest, part)) {
            throw std::bad_alloc();
        }
        from += part;
        dest += part;
        n -= part;
    }
}

// Appends where the last fill ended. It first tops up a partly filled last block, then starts new
// ones: at m_cached 40000 a request for 2000 puts 960 bytes into block 0 and 1040 into block 1.
qint64 CachingSBStream_::fill(qint64 n)
{
    qint64 total = 0;
    if (n <= 0)
        return 0;
    const qint64 used = m_cached % blockSize;
    if (used != 0) {
        const int index = m_blocks.size() - 1;
        const qint64 want = std::min(blockSize - used, n);
        qint64 got = m_inner->read(blockBuffer(index) + used, want);
        if (got < 0)
            got = 0;
        m_cached += got;
        total += got;
        if (m_cached % blockSize == 0)
            blockFilled(index);
        // A read shorter than asked, or an error counted as 0, is taken as the end and settles the
        // size, which may have been unknown until now.
        if (got < want) {
            m_size = m_cached;
            return total;
        }
        n -= got;
        if (n == 0)
            return total;
    }
    while (n > 0) {
        const int index = m_blocks.size();
        m_blocks.append(index < memoryBlocks ? new char[blockSize] : nullptr);
        const qint64 want = std::min(blockSize, n);
        qint64 got = m_inner->read(blockBuffer(index), want);
        if (got < 0)
            got = 0;
        m_cached += got;
        total += got;
        n -= got;
        if (got == blockSize)
            blockFilled(index);
        if (got < want) {
            m_size = m_cached;
            break;
        }
    }
    return total;
}

// Serves the cached part first, then reads on for the rest. While caching with m_pos 100, m_cached
// 150 and a length of 80, 50 bytes come from the cache and 30 through fill().
qint64 CachingSBStream_::read(char *buffer, qint64 length)
{
    if (length == 0)
        return 0;
    if (m_inner.isNull() || !buffer)
        return -1;
    if (!caching)
        return m_inner->read(buffer, length);

    qint64 total = 0;
    if (m_cached > m_pos) {
        const qint64 n = std::min(length, m_cached - m_pos);
        copyOut(m_pos, buffer, n);
        m_pos += n;
        total = n;
    }
    // After release the cache goes as soon as it is used up. The inner stream then stands where
    // m_pos does, so direct reads continue without a gap.
    if (released && m_pos >= m_cached)
        dropCache();
    if (total < length) {
        if (!caching) {
            const qint64 n = m_inner->read(buffer + total, length - total);
            if (n < 0 && total == 0)
                return n;
            if (n > 0)
                total += n;
        } else {
            const qint64 got = fill(length - total);
            if (got > 0) {
                copyOut(m_pos, buffer + total, got);
                m_pos += got;
                total += got;
            }
        }
    }
    return total;
}

bool CachingSBStream_::seek(qint64 offset, int whence)
{
    if (m_inner.isNull())
        return false;
    if (!caching)
        return m_inner->seek(offset, whence);
    qint64 target;
    if (whence == 0)
        target = offset;
    else if (whence == 1)
        target = m_pos + offset;
    else if (whence == 2) {
        if (m_size < 0)
            return false;
        target = m_size + offset;
    } else
        return false;
    if (target == m_pos)
        return true;
    if (target < 0 || target > m_size)
        return false;
    if (released && target >= m_cached) {
        dropCache();
        return m_inner->seek(target, 0);
    }
    // Jumping ahead means reading the gap into the cache, because the inner stream may be unable
    // to seek. If it ends early, m_pos stays put.
    if (target > m_cached) {
        const qint64 want = target - m_cached;
        if (fill(want) < want)
            return false;
    }
    m_pos = target;
    return true;
}

bool CachingSBStream_::isRandomAccess()
{
    if (!released)
        return true;
    return m_inner.isNull() ? false : m_inner->isRandomAccess();
}

qint64 CachingSBStream_::pos()
{
    if (caching)
        return m_pos;
    return m_inner.isNull() ? 0 : m_inner->pos();
}

// An unknown size is -1 and so differs from m_pos; once a short read settles it, the comparison
// can succeed.
bool CachingSBStream_::atEnd()
{
    if (caching)
        return m_pos == m_size;
    return m_inner.isNull() ? true : m_inner->atEnd();
}

void CachingSBStream_::close()
{
    m_pos = 0;
    m_size = -1;
    released = true;
    dropCache();
}

// ---- whole-stream copies ----

SBStreamHolder readStreamToMemory(SBStreamHolder &holder)
{
    if (holder.isNull())
        return SBStreamHolder();
    SBStream_ *s = holder.stream();
    // The result is ignored: a stream that cannot seek is copied from where it stands.
    s->seek(0, 0);
    const qint64 known = s->size();
    QByteArray bytes;
    try {
        bytes.reserve(int(known > 1024 ? std::min(known, kStreamMemoryCap) : 1024));
    } catch (const std::bad_alloc &) {
        return SBStreamHolder();
    }
    char block[1024];
    std::unique_ptr<SpillFile> spill;
    qint64 spilled = 0;
    for (;;) {
        const qint64 n = s->read(block, sizeof block);
        if (n < 0)
            return SBStreamHolder();
        if (n == 0)
            break;
        // Once a spill file exists, later bytes must go there too, or they would be stored out of
        // order.
        if (!spill && bytes.size() + n <= kStreamMemoryCap) {
            try {
                bytes.append(block, int(n));
            } catch (const std::bad_alloc &) {
                return SBStreamHolder();
            }
            continue;
        }
        // Past the memory cap: the rest goes to disk instead of growing without bound.
        if (!spill) {
            spill.reset(new SpillFile);
            if (!spill->write(0, bytes.constData(), bytes.size()))
                return SBStreamHolder();
            spilled = bytes.size();
            bytes = QByteArray();
        }
        if (!spill->write(spilled, block, n))
            return SBStreamHolder();
        spilled += n;
    }
    if (spill) {
        SBStream_ *file = spill->toStream();
        return file ? SBStreamHolder(file) : SBStreamHolder();
    }
    return SBStreamHolder(new SBMemoryStream_(bytes));
}

void makeRandomAccess(SBStreamHolder &holder)
{
    if (holder.isNull() || holder->isRandomAccess())
        return;
    // A size of -1 falls through to the full copy, whereas the cache reads nothing until asked.
    if (holder->size() > kStreamMemoryCap) {
        // The wrapper takes its own count on the inner stream before the assignment drops the
        // holder's old one, so that stream survives.
        holder = SBStreamHolder(new CachingSBStream_(holder));
        return;
    }
    holder = readStreamToMemory(holder);
}
