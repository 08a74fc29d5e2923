/*
 * Tests how OLECompoundFile lists its directory and reads its streams, from intact, damaged and
 * unsuitable sources. The usual path is fixture bytes into a memory stream, that stream into a
 * compound file, findEntry to get a directory entry, openEntry to turn it into a stream, and
 * readAll to drain it. Intact files are compared byte for byte; for damaged ones the tests mostly
 * check that reading ends and stays within bounds.
 */
#include "formats/ole/olecompoundfile.h"
#include "tests/common/testutil.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// The streams of cfb/good.cfb are cut from this pattern (see make-fixtures.py).
QByteArray pattern(int from, int length)
{
    QByteArray out;
    // The values start 3, 10, 17 and repeat after 251 bytes. As 251 is prime, the period does not
    // line up with power-of-two sector sizes, so a sector read from the wrong place shows up as
    // different bytes.
    for (int i = from; i < from + length; ++i)
        out.append(char((i * 7 + 3) % 251));
    return out;
}

SBStreamHolder memoryStream(const QByteArray &bytes)
{
    return SBStreamHolder(new SBMemoryStream_(bytes));
}

OLECompoundFileHolder openFixture(const QString &relative)
{
    QByteArray bytes = testutil::readFile(testutil::fixture("ole/" + relative));
    // A function that returns a value cannot use ASSERT, so an unreadable fixture is reported here
    // and the file is still built, from no bytes.
    EXPECT_FALSE(bytes.isEmpty()) << relative.toStdString();
    return std::make_shared<OLECompoundFile>(memoryStream(bytes));
}

// Reads a stream to its end in uneven chunks; stops at the first error.
QByteArray readAll(SBStream_ *s, qint64 *lastResult = nullptr)
{
    QByteArray out;
    // 777 does not divide the sector sizes, so reads cross their borders: 4096 bytes take five
    // full chunks and one of 211.
    char buf[777];
    qint64 r;
    while ((r = s->read(buf, sizeof buf)) > 0)
        out.append(buf, int(r));
    // Tells a proper end, 0, from an error, which is negative; the returned bytes alone would not
    // show the difference.
    if (lastResult)
        *lastResult = r;
    return out;
}

// A stream that can only go forwards.
class ForwardOnly_ : public SBStream_
{
public:
    explicit ForwardOnly_(const QByteArray &b) : m_inner(b) {}
    // Only read, size and pos reach the inner stream. Seeking is not forwarded, although the
    // memory stream inside could do it.
    qint64 read(char *buffer, qint64 length) override { return m_inner.read(buffer, length); }
    qint64 size() override { return m_inner.size(); }
    qint64 pos() override { return m_inner.pos(); }

private:
    SBMemoryStream_ m_inner;
};

TEST(OLECompoundFile, MalformedAndHostileFilesFailCleanly)
{
    QFile manifest(testutil::fixture("ole/cfb/manifest.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&manifest);
    int files = 0;
    while (!in.atEnd()) {
        // A manifest line has three fields: file name, whether it is recognised as a compound
        // file, and whether it is valid. "x.cfb 1 0" would expect a file that is recognised but
        // unusable. Lines with another number of fields are skipped.
        const QStringList f = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (f.size() != 3)
            continue;
        ++files;
        SCOPED_TRACE(f[0].toStdString());
        const QByteArray bytes = testutil::readFile(testutil::fixture("ole/cfb/" + f[0]));
        ASSERT_FALSE(bytes.isEmpty());
        OLECompoundFile file(memoryStream(bytes));
        EXPECT_EQ(file.isCompoundFile(), f[1] == "1");
        EXPECT_EQ(file.isValid(), f[2] == "1");
        if (!file.isValid()) {
            EXPECT_TRUE(file.entries().empty());
            // The result of findEntry goes unchecked into openEntry, so the pair has to end in a
            // null holder when there are no entries.
            EXPECT_TRUE(file.openEntry(file.findEntry("WordDocument")).isNull());
            continue;
        }
        // Every stream of a valid file reads to an end, however its chain looks, and
        // never yields more than the file holds.
        for (const OLEDirEntry &e : file.entries()) {
            SBStreamHolder s = file.openEntry(&e);
            if (s.isNull())
                continue;
            QByteArray all = readAll(s.stream());
            EXPECT_LE(all.size(), bytes.size());
            EXPECT_LE(s->pos(), s->size());
            // The seek may be refused on a damaged stream, but if it reports success the position
            // must be 0.
            if (s->seek(0, 0)) {
                EXPECT_EQ(s->pos(), 0);
            }
        }
    }
    // Without this count an empty or reformatted manifest would let the test pass with nothing
    // checked.
    EXPECT_GT(files, 40);
}

TEST(OLECompoundFile, ListsAndReadsStreams)
{
    OLECompoundFileHolder file = openFixture("cfb/good.cfb");
    ASSERT_TRUE(file->isValid());
    QStringList names;
    for (const OLEDirEntry &e : file->entries())
        names << e.name;
    EXPECT_EQ(names, QStringList({"Big", "Small", "Empty", "WordDocument", "Odd", "WordDocument"}));

    // The first of two entries of one name wins; names compare exactly.
    const OLEDirEntry *wd = file->findEntry("WordDocument");
    ASSERT_TRUE(wd);
    // The addresses are compared because entries 3 and 5 have the same name, and only the address
    // tells which was returned.
    EXPECT_EQ(wd, &file->entries()[3]);
    EXPECT_EQ(readAll(file->openEntry(wd).stream()), QByteArray("first").repeated(30));
    EXPECT_EQ(file->findEntry("worddocument"), nullptr);
    EXPECT_EQ(file->findEntry(QString("Odd")), &file->entries()[4]);

    struct
    {
        const char *name;
        QByteArray bytes;
        bool shortStream;
    } streams[] = {
        {"Big", pattern(0, 4096), false},  // exactly the cutoff: regular sectors
        {"Small", pattern(1, 4095), true}, // one byte less: the mini stream
        {"Odd", pattern(5, 1500), true},
        {"Empty", QByteArray(), true},
    };
    for (auto &c : streams) {
        SCOPED_TRACE(c.name);
        SBStreamHolder s = file->openEntry(file->findEntry(c.name));
        ASSERT_FALSE(s.isNull());
        // The class of the stream shows which storage was chosen, something the bytes alone could
        // not reveal.
        EXPECT_EQ(dynamic_cast<OLEShortStream_ *>(s.stream()) != nullptr, c.shortStream);
        EXPECT_TRUE(s->isRandomAccess());
        EXPECT_EQ(s->size(), c.bytes.size());
        EXPECT_EQ(s->pos(), 0);
        EXPECT_EQ(readAll(s.stream()), c.bytes);
        char b;
        EXPECT_EQ(s->read(&b, 1), 0); // at the size
        EXPECT_TRUE(s->atEnd());
    }
}

TEST(OLECompoundFile, SeeksFollowTheChains)
{
    OLECompoundFileHolder file = openFixture("cfb/good.cfb");
    ASSERT_TRUE(file->isValid());
    for (const char *name : {"Big", "Small", "Odd"}) {
        SCOPED_TRACE(name);
        SBStreamHolder s = file->openEntry(file->findEntry(name));
        const QByteArray ref = readAll(s.stream());
        const qint64 size = ref.size();

        // Past the end only the bytes up to the size come back.
        ASSERT_TRUE(s->seek(size - 10, 0));
        char buf[4096];
        EXPECT_EQ(s->read(buf, 100), 10);
        EXPECT_EQ(QByteArray(buf, 10), ref.right(10));

        // The second argument is the origin: 0 the start, 1 the current position, 2 the end.
        // Seeking exactly to the size is allowed; one byte further, a negative target or an
        // unknown origin is refused and must leave the position where it was.
        EXPECT_TRUE(s->seek(size, 0));
        EXPECT_FALSE(s->seek(size + 1, 0));
        EXPECT_FALSE(s->seek(-1, 0));
        EXPECT_FALSE(s->seek(0, 7));
        EXPECT_EQ(s->pos(), size);
        EXPECT_TRUE(s->seek(-size, 2));
        EXPECT_EQ(s->pos(), 0);

        // Random jumps backwards and forwards across sector borders.
        quint32 x = 12345;
        // The fixed seed makes each run repeat the same jumps. The modulus is size + 1 so that the
        // end itself can be a target, and len stays below 700, well inside buf. Odd rounds seek
        // from the start, even rounds from the current position. At 1400 in the 1500-byte stream,
        // a read of 300 must return 100.
        for (int i = 0; i < 300; ++i) {
            x = x * 1103515245u + 12345u;
            qint64 at = qint64(x >> 8) % (size + 1);
            int len = int((x >> 3) % 700);
            ASSERT_TRUE(i % 2 ? s->seek(at, 0) : s->seek(at - s->pos(), 1)) << at;
            qint64 got = s->read(buf, len);
            qint64 want = std::min<qint64>(len, size - at);
            ASSERT_EQ(got, want) << at << " " << len;
            ASSERT_EQ(QByteArray(buf, int(got)), ref.mid(int(at), int(want))) << at;
        }
    }
}

TEST(OLECompoundFile, FatBeyondTheHeaderComesFromTheDifatChain)
{
    OLECompoundFileHolder file = openFixture("cfb/difat.cfb");
    ASSERT_TRUE(file->isValid());
    // At 5000 bytes this stream is above the 4096-byte cutoff and uses regular sectors, while the
    // four bytes of "Tiny" come from the mini stream.
    EXPECT_EQ(readAll(file->openEntry(file->findEntry("Data")).stream()), pattern(0, 5000));
    EXPECT_EQ(readAll(file->openEntry(file->findEntry("Tiny")).stream()), QByteArray("tiny"));
}

TEST(OLECompoundFile, HostileStreamsEndWithAnErrorOrTheirSize)
{
    struct
    {
        const char *file;
        const char *entry;
        qint64 lastResult; // what the read that ends the stream returns
    } cases[] = {
        {"cfb/stream-start-out.cfb", "Big", -1},    {"cfb/stream-mini-start-out.cfb", "Small", -1},
        {"cfb/stream-size-huge.cfb", "Big", -1},    {"cfb/stream-start-negative.cfb", "Small", 0},
        {"cfb/stream-size-negative.cfb", "Big", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.file);
        OLECompoundFileHolder file = openFixture(c.file);
        ASSERT_TRUE(file->isValid());
        SBStreamHolder s = file->openEntry(file->findEntry(c.entry));
        ASSERT_FALSE(s.isNull());
        // 99 is neither an error nor an end, so a match below proves that readAll stored a result.
        qint64 last = 99;
        readAll(s.stream(), &last);
        EXPECT_EQ(last, c.lastResult);
        // Even where the directory entry holds a negative size, the stream must not report one.
        EXPECT_GE(s->size(), 0);
    }

    // A chain that loops is read round and round, but never beyond the bytes the file
    // could hold for one stream.
    OLECompoundFileHolder loop = openFixture("cfb/stream-loop.cfb");
    SBStreamHolder s = loop->openEntry(loop->findEntry("Big"));
    // That this call returns at all is part of the test, since following the looping chain without
    // a limit would never end.
    QByteArray all = readAll(s.stream());
    EXPECT_EQ(all.left(4096), pattern(0, 4096));
    EXPECT_LE(all.size(), testutil::readFile(testutil::fixture("ole/cfb/stream-loop.cfb")).size());
}

TEST(OLECompoundFile, SourcesThatCannotBeCompoundFiles)
{
    const QByteArray good = testutil::readFile(testutil::fixture("ole/cfb/good.cfb"));
    ASSERT_FALSE(good.isEmpty());
    OLECompoundFile none{SBStreamHolder()};
    EXPECT_FALSE(none.isCompoundFile());
    // The bytes are those of the good file, so the refusal can only come from the source being
    // unable to seek.
    OLECompoundFile forward{SBStreamHolder(new ForwardOnly_(good))};
    EXPECT_FALSE(forward.isCompoundFile());
    // 511 bytes is one short of the 512-byte header.
    OLECompoundFile tiny{memoryStream(good.left(511))};
    EXPECT_FALSE(tiny.isCompoundFile());
    EXPECT_FALSE(tiny.isValid());
    OLECompoundFile whole{memoryStream(good)};
    EXPECT_TRUE(whole.isValid());
    // An entry of another file is not opened.
    EXPECT_TRUE(whole.openEntry(&openFixture("cfb/good.cfb")->entries()[0]).isNull());
}

TEST(OLECompoundFile, ReadsALibreOfficeDocument)
{
    OLECompoundFileHolder file = openFixture("word97.doc");
    ASSERT_TRUE(file->isCompoundFile());
    ASSERT_TRUE(file->isValid());
    for (const char *name : {"WordDocument", "1Table", "\x05SummaryInformation"})
        EXPECT_TRUE(file->findEntry(name)) << name;
    SBStreamHolder wd = file->openEntry(file->findEntry("WordDocument"));
    QByteArray bytes = readAll(wd.stream());
    EXPECT_EQ(bytes.size(), wd->size());
    EXPECT_EQ(bytes.left(2), testutil::fromHex("ec a5"));

    // Two streams of one file share the source: interleaved reads stay correct.
    SBStreamHolder a = file->openEntry(file->findEntry("WordDocument"));
    SBStreamHolder b = file->openEntry(file->findEntry("1Table"));
    const QByteArray table = readAll(b.stream());
    // The first pass over b only collected the reference bytes; it has to go back to the start
    // before the interleaved reads.
    ASSERT_TRUE(b->seek(0, 0));
    QByteArray ra, rb;
    char buf[100];
    qint64 n;
    // The chunks of 100 and 37 bytes keep the two positions apart, so each stream has to restore
    // its own place in the shared source. Only a ends the loop: n is overwritten by the next read
    // of a, so b running out early does no harm. Whatever b has left is read after the loop.
    while ((n = a->read(buf, 100)) > 0) {
        ra.append(buf, int(n));
        if ((n = b->read(buf, 37)) > 0)
            rb.append(buf, int(n));
    }
    rb.append(readAll(b.stream()));
    EXPECT_EQ(ra, bytes);
    EXPECT_EQ(rb, table);
}

} // namespace
