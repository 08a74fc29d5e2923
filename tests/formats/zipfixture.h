#pragma once
// A package over the bytes of a zip file, for tests that read office fixtures without
// the archive plug-in. Stored and deflated entries only.

#include "formats/ooxml/zippackage.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zipfixture {

struct Entry
{
    QByteArray path;
    QByteArray data;
};

class MemoryPackage : public ooxml::ZipPackage
{
public:
    explicit MemoryPackage(QList<Entry> entries) : entries(std::move(entries)) {}
    int count() override { return entries.size(); }
    QByteArray path(int index) override { return entries.at(index).path; }
    qint64 size(int index) override
    {
        return declaredSize >= 0 ? declaredSize : entries.at(index).data.size();
    }
    qint64 mtime(int) override { return 0; }
    quint32 crc(int) override { return 0; }
    SBStreamHolder open(int index) override;

    QList<Entry> entries;
    qint64 declaredSize = -1; // a size the archive claims for every entry
    QByteArray unopenable;    // an entry path whose stream cannot be had
};

// The entries of a zip file, in archive order; fails the test on a damaged file.
QList<Entry> readZip(const QString &path);
ooxml::ZipPackagePtr openZip(const QString &path);
ooxml::ZipPackagePtr package(QList<Entry> entries);

} // namespace zipfixture
