/*
 * Checks the byte streams and the counted holder that shares them: streams over memory and files,
 * and a caching wrapper that lets a forward-only stream be read again. ForwardStream stands for
 * the difficult inner stream: it cannot go back, may report a wrong or unknown size, can fail on
 * demand, and counts its seeks and its deletion. pattern() supplies repeatable bytes in which a
 * misplaced block shows up. makeRandomAccess() replaces the stream inside a holder, and its tests
 * look at which kind of stream is left there.
 */
#include "vfs/sbstream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A 32-bit xorshift from a fixed start, so each call gives the same bytes and a shorter result is
// a prefix of a longer one. The start must not be zero, since zero would stay zero for ever.
QByteArray pattern(int n)
{
    QByteArray bytes(n, '\0');
    quint32 x = 2463534242u;
    for (int i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

// A stream that can only be read forwards, like an archive entry being unpacked.
class ForwardStream : public SBStream_
{
public:
    // The reported size is independent of the data: -1 stands for unknown, and 90000 over 5,000
    // bytes for a stream that claims too much. The counter behind deleted must outlive the stream.
    ForwardStream(const QByteArray &bytes, qint64 reportedSize, int *deleted = nullptr)
        : m_bytes(bytes), m_reported(reportedSize), m_deleted(deleted)
    {
    }
    ~ForwardStream() override
    {
        if (m_deleted)
            ++*m_deleted;
    }
    qint64 read(char *buffer, qint64 length) override
    {
        ++reads;
        // Tested once per call, before anything is copied: a read that begins below failAt may run
        // past it, and the next one fails. With failAt at 0 the first read fails.
        if (failAt >= 0 && m_pos >= failAt)
            return -1;
        // Becomes 0 at the end of the data, which readers take as the end and not as an error.
        const qint64 n = std::min<qint64>(length, m_bytes.size() - m_pos);
        memcpy(buffer, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 pos() override { return m_pos; }
    qint64 size() override { return m_reported; }
    bool seek(qint64 offset, int whence) override
    {
        // Refused calls count too, which lets a test see that a wrapper passed a seek on.
        ++seeks;
        // Forward-only: only "stay where you are" works.
        return whence == 0 && offset == m_pos;
    }

    qint64 failAt = -1;
    int reads = 0;
    int seeks = 0;

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
    qint64 m_reported;
    int *m_deleted;
};

// Stops on 0 and on -1 alike, so an error shows only as missing bytes. The default chunk does not
// divide the cache's 40,960-byte blocks, so reads run across their borders: 52 chunks end at
// 40,404 and the 53rd ends at 41,181.
QByteArray readAll(SBStream_ *s, qint64 chunk = 777)
{
    QByteArray out;
    QByteArray buffer(int(chunk), '\0');
    for (;;) {
        const qint64 n = s->read(buffer.data(), chunk);
        if (n <= 0)
            break;
        out.append(buffer.constData(), int(n));
    }
    return out;
}

} // namespace

TEST(SBStreamHolder, SharesAndDeletesOnLastRelease)
{
    int deleted = 0;
    {
        SBStreamHolder a(new ForwardStream("x", 1, &deleted));
        {
            SBStreamHolder b(a);
            SBStreamHolder c;
            c = b;
            EXPECT_EQ(a.refCount(), 3);
            // Assigning a holder to itself must neither drop nor add a reference.
            c = c;
            EXPECT_EQ(a.refCount(), 3);
            c.clear();
            EXPECT_TRUE(c.isNull());
            EXPECT_EQ(a.refCount(), 2);
        }
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);

    // A stream owned elsewhere is left alone.
    ForwardStream owned("y", 1, &deleted);
    {
        // The second argument leaves ownership with the caller, so the holder's end deletes
        // nothing. The counter does go up when the local object ends, but that is after the last
        // check.
        SBStreamHolder h(&owned, true);
    }
    EXPECT_EQ(deleted, 1);
}

TEST(SBMemoryStream, ReadSeekAndEnd)
{
    SBMemoryStream_ s(QByteArray("hello world"));
    EXPECT_TRUE(s.isRandomAccess());
    char buf[32];
    ASSERT_EQ(s.read(buf, 5), 5);
    EXPECT_EQ(QByteArray(buf, 5), "hello");
    // Five back from the end of 11 bytes is position 6, where "world" begins. The read below asks
    // for 32 bytes and gets the 5 that are left.
    EXPECT_TRUE(s.seek(-5, 2));
    ASSERT_EQ(s.read(buf, 32), 5);
    EXPECT_EQ(QByteArray(buf, 5), "world");
    EXPECT_EQ(s.read(buf, 32), 0);

    // The rows share one stream, so each starts where the one before ended, and a refused seek
    // must leave the position alone. After {3, 1} has moved from 0 to 3, {-4, 1} would reach -1,
    // is refused, and the position is still 3.
    struct Case
    {
        qint64 offset;
        int whence;
        bool ok;
        qint64 pos;
    } cases[] = {
        {11, 0, true, 11}, // exactly the size
        {12, 0, false, 11}, {-1, 0, false, 11}, {-11, 1, true, 0}, {3, 1, true, 3}, {-4, 1, false, 3},
        {0, 2, true, 11},   {1, 2, false, 11},  {4, 7, true, 4}, // unknown whence: from the start
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s.seek(c.offset, c.whence), c.ok) << c.offset << "/" << c.whence;
        EXPECT_EQ(s.pos(), c.pos) << c.offset << "/" << c.whence;
    }
    // The table ends at position 4, so the end has to be reached again first.
    ASSERT_TRUE(s.seek(11, 0));
    EXPECT_TRUE(s.atEnd());
}

TEST(QFileSBStream, ReadsAndSeeksWithinTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    f.close();

    QFileSBStream_ s(path);
    EXPECT_EQ(s.name(), path);
    ASSERT_TRUE(s.open());
    EXPECT_EQ(s.size(), 10);
    EXPECT_TRUE(s.seek(-3, 2));
    char buf[8];
    ASSERT_EQ(s.read(buf, 8), 3);
    EXPECT_EQ(QByteArray(buf, 3), "789");
    EXPECT_TRUE(s.atEnd());
    EXPECT_FALSE(s.seek(1, 2)); // past the end from the end
    EXPECT_TRUE(s.seek(2, 0));
    EXPECT_TRUE(s.seek(2, 1));
    // 2 from the start, then 2 further on.
    EXPECT_EQ(s.pos(), 4);
    EXPECT_FALSE(s.seek(-10, 1));
    // Unlike the memory stream, which counts an unknown whence from the start, the file stream
    // refuses it.
    EXPECT_FALSE(s.seek(0, 3));

    QFileSBStream_ missing(dir.filePath("none"));
    EXPECT_FALSE(missing.open());
    // Reading a file that was never opened is an error, -1, and not an empty read.
    EXPECT_EQ(missing.read(buf, 8), -1);
}

TEST(CachingSBStream, ReReadsIdenticalBytesAcrossBlockBorders)
{
    const QByteArray data = pattern(100000);
    SBStreamHolder inner(new ForwardStream(data, data.size()));
    CachingSBStream_ c(inner);
    EXPECT_TRUE(c.isRandomAccess());

    QByteArray first(50000, '\0');
    // Runs over the first block border at 40,960. After the rewind below, these 50,000 bytes come
    // from the cache and the rest still has to be fetched from the inner stream.
    ASSERT_EQ(c.read(first.data(), 50000), 50000);
    EXPECT_EQ(first, data.left(50000));
    ASSERT_TRUE(c.seek(0, 0));
    EXPECT_EQ(readAll(&c, 100000), data);
    EXPECT_TRUE(c.atEnd());
    // The size itself is a valid position, one byte beyond it is not.
    EXPECT_FALSE(c.seek(100001, 0));

    // Random reads straddling the 40,960-byte blocks.
    for (qint64 at : {40950, 81910, 3, 99990, 40960}) {
        // 40950 and 81910 run across a border, 40960 starts on one, 3 stays inside the first
        // block, and 99990 has only 10 of the 20 bytes left, which mid() cuts in the same way.
        ASSERT_TRUE(c.seek(at, 0)) << at;
        char buf[20];
        const qint64 n = c.read(buf, 20);
        EXPECT_EQ(QByteArray(buf, int(n)), data.mid(int(at), 20)) << at;
    }
    EXPECT_TRUE(c.seek(-10, 2));
    EXPECT_EQ(c.pos(), 99990);
}

TEST(CachingSBStream, SeekAheadFillsAndHintDropsCache)
{
    const QByteArray data = pattern(100000);
    // The holder owns the stream. The raw pointer is kept to read its seek counter later.
    auto *fwd = new ForwardStream(data, data.size());
    SBStreamHolder inner(fwd);
    CachingSBStream_ c(inner);

    // A forward-only stream cannot jump, so the cache reads and keeps all bytes up to the target.
    ASSERT_TRUE(c.seek(70000, 0));
    EXPECT_EQ(c.cachedLength(), 70000);
    char buf[10];
    ASSERT_EQ(c.read(buf, 10), 10);
    EXPECT_EQ(QByteArray(buf, 10), data.mid(70000, 10));

    ASSERT_TRUE(c.seek(0, 0));
    // Tells the cache that nobody will go back once its content has been read. It still serves
    // what it holds, then gives it up, and with it the ability to seek.
    c.cacheHint();
    EXPECT_EQ(readAll(&c), data);
    // The cache went when reading passed its end; a seek now goes to the inner stream.
    EXPECT_FALSE(c.caching);
    EXPECT_FALSE(c.isRandomAccess());
    const int seeksBefore = fwd->seeks;
    // The inner stream stands at its end and refuses to go back to 0. The counter shows that the
    // call did reach it.
    EXPECT_FALSE(c.seek(0, 0));
    EXPECT_EQ(fwd->seeks, seeksBefore + 1);
}

TEST(CachingSBStream, InnerEndingEarlyBecomesTheSize)
{
    const QByteArray data = pattern(5000);
    SBStreamHolder inner(new ForwardStream(data, 90000)); // claims more than it has
    CachingSBStream_ c(inner);
    EXPECT_EQ(c.size(), 90000);
    // The reported size is believed until reading proves it wrong. Looking for byte 60,000 finds
    // the end at 5,000, which becomes the size, and the position stays at 0.
    EXPECT_FALSE(c.seek(60000, 0));
    EXPECT_EQ(c.size(), 5000);
    EXPECT_EQ(c.pos(), 0);
    EXPECT_TRUE(c.seek(0, 2));
    EXPECT_TRUE(c.atEnd());

    SBStreamHolder none;
    CachingSBStream_ empty(none);
    char b;
    // Without an inner stream, a read is an error and the size is unknown, yet atEnd() is true, so
    // a loop that tests for the end still finishes.
    EXPECT_EQ(empty.read(&b, 1), -1);
    EXPECT_FALSE(empty.seek(0, 0));
    EXPECT_TRUE(empty.atEnd());
    EXPECT_EQ(empty.size(), -1);
}

TEST(CachingSBStream, BeyondMemoryCapSpillsToDiskAndStaysExact)
{
    // 25 MiB forward-only stream: the tail of the cache lives in a temporary file.
    const int n = 25 * 1024 * 1024 + 123;
    const QByteArray data = pattern(n);
    SBStreamHolder holder(new ForwardStream(data, n));
    makeRandomAccess(holder);
    ASSERT_FALSE(holder.isNull());
    EXPECT_TRUE(dynamic_cast<CachingSBStream_ *>(holder.stream()));
    // Reading to the end first fills the cache, so the seeks below go back into bytes that the
    // inner stream can no longer give.
    EXPECT_EQ(readAll(holder.stream(), 65536), data);
    // The tail, where only 100 of the 200 bytes remain; the border between memory and the
    // temporary file; a block border beyond the cap; and the first block.
    for (qint64 at :
         {qint64(n) - 100, qint64(kStreamMemoryCap) - 50, qint64(kStreamMemoryCap) + 40955, qint64(7)}) {
        ASSERT_TRUE(holder->seek(at, 0)) << at;
        QByteArray buf(200, '\0');
        const qint64 got = holder->read(buf.data(), 200);
        EXPECT_EQ(buf.left(int(got)), data.mid(int(at), 200)) << at;
    }
}

TEST(MakeRandomAccess, ChoosesTheWrapper)
{
    // Random-access streams stay as they are.
    auto *mem = new SBMemoryStream_("abc");
    SBStreamHolder h1(mem);
    makeRandomAccess(h1);
    EXPECT_EQ(h1.stream(), mem);

    // Small and unknown-size forward streams are copied into memory.
    for (qint64 reported : {qint64(3000), qint64(-1)}) {
        const QByteArray data = pattern(3000);
        SBStreamHolder h(new ForwardStream(data, reported));
        makeRandomAccess(h);
        ASSERT_FALSE(h.isNull());
        EXPECT_TRUE(dynamic_cast<SBMemoryStream_ *>(h.stream()));
        // The size is that of the bytes actually copied, also when the stream had reported -1.
        EXPECT_EQ(h->size(), 3000);
        EXPECT_EQ(readAll(h.stream()), data);
    }

    // A failing stream gives an empty holder.
    auto *bad = new ForwardStream("abc", 3);
    // The very first read fails. The holder ends up empty instead of keeping a partial copy, so
    // callers must test isNull() after makeRandomAccess().
    bad->failAt = 0;
    SBStreamHolder h2(bad);
    makeRandomAccess(h2);
    EXPECT_TRUE(h2.isNull());
}

TEST(MakeRandomAccess, UnknownSizeIsHeldWithinTheMemoryCap)
{
    // A stream that cannot tell its size and turns out larger than the cap ends up
    // in a temporary file, not in an ever-growing array.
    const int n = int(kStreamMemoryCap) + 100000;
    const QByteArray data = pattern(n);
    SBStreamHolder h(new ForwardStream(data, -1));
    makeRandomAccess(h);
    ASSERT_FALSE(h.isNull());
    EXPECT_FALSE(dynamic_cast<SBMemoryStream_ *>(h.stream()));
    EXPECT_TRUE(h->isRandomAccess());
    EXPECT_EQ(h->size(), n);
    // For a spilled stream the name is the path of the temporary file. It is fetched now because
    // the stream is gone after clear().
    const QString spill = h->name();
    EXPECT_TRUE(QFile::exists(spill));
    // The file holds document content, so neither its group nor others may read it.
    EXPECT_EQ(QFile(spill).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    ASSERT_TRUE(h->seek(n - 10, 0));
    char buf[10];
    ASSERT_EQ(h->read(buf, 10), 10);
    EXPECT_EQ(QByteArray(buf, 10), data.right(10));
    ASSERT_TRUE(h->seek(0, 0));
    EXPECT_EQ(readAll(h.stream(), 1 << 20), data);
    // The last reference goes here, and the temporary file is deleted with the stream.
    h.clear();
    EXPECT_FALSE(QFile::exists(spill));
}

TEST(SBStream, CopyToFd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray data = pattern(10000);
    SBMemoryStream_ s(data);
    // Copying begins at the current position, so 9,900 of the 10,000 bytes reach the file.
    ASSERT_TRUE(s.seek(100, 0));
    EXPECT_TRUE(s.copyToFd(fd));
    // At the end nothing more is written and the copy still succeeds.
    EXPECT_TRUE(s.copyToFd(fd));
    ::close(fd);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), data.mid(100));

    ForwardStream failing("abc", 3);
    failing.failAt = 0;
    EXPECT_FALSE(failing.copyToFd(fd));
}
