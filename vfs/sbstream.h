#pragma once
// Byte streams: how content travels from a node to the readers that recognise it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

// A stream of bytes; only read() is mandatory. Stream adapters end in an underscore.
class SBStream_
{
public:
    virtual ~SBStream_();
    // True when seeking backwards is cheap and allowed.
    virtual bool isRandomAccess();
    // Bytes read; 0 at the end; -1 on error.
    virtual qint64 read(char *buffer, qint64 length) = 0;
    virtual qint64 pos();
    // -1 when the stream cannot tell.
    virtual qint64 size();
    virtual bool atEnd();
    // whence: 0 from the start, 1 from the current position, 2 from the end.
    virtual bool seek(qint64 offset, int whence);
    virtual void close();
    // The reader will not come back to what it has read.
    virtual void cacheHint();
    virtual QString name();
    // Copies from the current position to the end into a C file descriptor.
    virtual bool copyToFd(int fd);
};

// Reference-counted handle shared by nodes, providers and readers.
class SBStreamHolder
{
public:
    explicit SBStreamHolder(SBStream_ *stream = nullptr, bool noDelete = false);
    SBStreamHolder(const SBStreamHolder &other);
    SBStreamHolder &operator=(const SBStreamHolder &other);
    ~SBStreamHolder();

    // Afterwards the holder holds nothing.
    void clear();
    SBStream_ *stream() const { return m_block->stream; }
    SBStream_ *operator->() const { return m_block->stream; }
    bool isNull() const { return m_block->stream == nullptr; }
    bool noDelete() const { return m_block->noDelete; }
    // Number of holders sharing this stream.
    int refCount() const { return m_block->count.load(); }

private:
    struct Block
    {
        SBStream_ *stream;
        std::atomic<int> count;
        bool noDelete;
    };
    void release();

    Block *m_block;
};

// Bytes held in memory; the array is shared, not copied.
class SBMemoryStream_ : public SBStream_
{
public:
    explicit SBMemoryStream_(const QByteArray &bytes);
    bool isRandomAccess() override { return true; }
    qint64 read(char *buffer, qint64 length) override;
    qint64 pos() override { return m_pos; }
    qint64 size() override { return m_size; }
    bool seek(qint64 offset, int whence) override;

private:
    QByteArray m_bytes;
    int m_pos = 0;
    int m_size;
};

// Bytes of a file on disk; open() before the first read.
class QFileSBStream_ : public SBStream_
{
public:
    explicit QFileSBStream_(const QString &path);
    ~QFileSBStream_() override;
    bool open();
    bool isRandomAccess() override { return true; }
    qint64 read(char *buffer, qint64 length) override;
    qint64 pos() override;
    qint64 size() override;
    bool atEnd() override;
    bool seek(qint64 offset, int whence) override;
    void close() override;
    QString name() override { return m_path; }

protected:
    // For files that are not plain QFiles (temporary files).
    QFileSBStream_(QFile *file, const QString &path);
    QFile &file() { return *m_file; }

private:
    std::unique_ptr<QFile> m_file;
    QString m_path;
};

class QTemporaryFile;

// Spills bytes into a private temporary file (mode 0600) removed with the object.
class SpillFile
{
public:
    SpillFile();
    ~SpillFile();
    bool write(qint64 offset, const char *data, qint64 length);
    bool readAt(qint64 offset, char *data, qint64 length);
    // Hands the file over to a stream; the file goes when that stream goes.
    SBStream_ *toStream();

private:
    bool ensureOpen();
    QTemporaryFile *m_file = nullptr;
};

// Makes a forward-only stream seekable by keeping what has been read of it. The
// first 20 MiB are kept in memory, the rest in a private temporary file.
class CachingSBStream_ : public SBStream_
{
public:
    static constexpr qint64 blockSize = 40960;
    static constexpr qint64 pageSize = 4096;

    explicit CachingSBStream_(SBStreamHolder &inner);
    ~CachingSBStream_() override;

    bool isRandomAccess() override;
    qint64 read(char *buffer, qint64 length) override;
    qint64 pos() override;
    qint64 size() override { return m_size; }
    bool atEnd() override;
    bool seek(qint64 offset, int whence) override;
    void close() override;
    void cacheHint() override { released = true; }

    // Reads up to n further bytes of the inner stream into the cache.
    qint64 fill(qint64 n);
    qint64 cachedLength() const { return m_cached; }

    bool released = false;
    bool caching = false;

private:
    void dropCache();
    char *blockBuffer(int index);
    void blockFilled(int index);
    void copyOut(qint64 from, char *dest, qint64 n);

    SBStreamHolder m_inner;
    qint64 m_size = -1;
    qint64 m_pos = 0;
    // Blocks below memoryBlocks live in memory; later ones go to the spill file
    // through one staging buffer that always holds the last block.
    QVector<char *> m_blocks;
    std::unique_ptr<char[]> m_stage;
    std::unique_ptr<SpillFile> m_spill;
    qint64 m_cached = 0;
};

// Most bytes a stream of unknown or small size is given in memory.
constexpr qint64 kStreamMemoryCap = 20971520;

// Reads the whole stream from its start into memory; past kStreamMemoryCap bytes the
// copy continues in a private temporary file. Holds nothing when reading fails.
SBStreamHolder readStreamToMemory(SBStreamHolder &holder);

// Gives a content stream the wrapper format readers need to seek freely. Leaves the
// holder holding nothing when the copy fails.
void makeRandomAccess(SBStreamHolder &holder);
