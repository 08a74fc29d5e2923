/*
 * Loads a zip file into memory by walking its central directory, so that tests can read its
 * entries through the package interface. readZip finds the end record, follows the directory to
 * each entry's data and unpacks it. openZip wraps that list in a MemoryPackage, and package does
 * so for entries built by a test.
 */
#include "tests/formats/zipfixture.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace zipfixture {

SBStreamHolder MemoryPackage::open(int index)
{
    // An empty unopenable switches this off, so even an entry with an empty path opens.
    if (!unopenable.isEmpty() && entries.at(index).path == unopenable)
        return SBStreamHolder();
    return SBStreamHolder(new SBMemoryStream_(entries.at(index).data));
}

namespace {

quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(b.constData() + at));
}
quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(b.constData() + at));
}

QByteArray inflateRaw(const QByteArray &in, int outSize)
{
    QByteArray out(outSize, '\0');
    z_stream z{};
    // Negative window bits select raw deflate: zip entries carry no zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return QByteArray();
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // One call must finish the stream, so data that unpacks to more than outSize gives an empty
    // array.
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

QList<Entry> readZip(const QString &path)
{
    QList<Entry> entries;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray zip = file.readAll();
    // Searched from the back, since entry data may hold the same four bytes.
    const int eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    EXPECT_GE(eocd, 0) << path.toStdString();
    if (eocd < 0 || eocd + 22 > zip.size())
        return entries;
    const int n = u16(zip, eocd + 10);
    int at = int(u32(zip, eocd + 16));
    for (int i = 0; i < n && at + 46 <= zip.size(); ++i) {
        const int method = u16(zip, at + 10);
        const int packed = int(u32(zip, at + 20));
        const int size = int(u32(zip, at + 24));
        const int nameLen = u16(zip, at + 28), extraLen = u16(zip, at + 30), commentLen = u16(zip, at + 32);
        const int local = int(u32(zip, at + 42));
        Entry e;
        e.path = zip.mid(at + 46, nameLen);
        // The local header's own name and extra lengths count here, as its extra field can differ
        // from the directory's. With local 0, an 8-byte name and no extra field, data starts at
        // 38.
        const int dataAt = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray raw = zip.mid(dataAt, packed);
        e.data = method == 0 ? raw : inflateRaw(raw, size);
        EXPECT_EQ(e.data.size(), size) << e.path.constData();
        entries.append(e);
        at += 46 + nameLen + extraLen + commentLen;
    }
    return entries;
}

ooxml::ZipPackagePtr openZip(const QString &path)
{
    return std::make_shared<MemoryPackage>(readZip(path));
}

ooxml::ZipPackagePtr package(QList<Entry> entries)
{
    return std::make_shared<MemoryPackage>(std::move(entries));
}

} // namespace zipfixture
