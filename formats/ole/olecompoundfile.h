#pragma once
// Read-only reader of OLE2 compound files (structured storage): checks the header and
// the allocation tables once, lists the stream entries and opens a stream by name.

#include "vfs/sbstream.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class OLECompoundFile;
using OLECompoundFileHolder = std::shared_ptr<OLECompoundFile>;

struct OLEDirEntry
{
    OLECompoundFile *file = nullptr;
    QString name;
    int32_t size = 0;
    int32_t firstSector = -2;
};

class OLECompoundFile
{
public:
    // Chain values of the allocation tables; any negative value ends a chain.
    enum : int32_t { FreeSect = -1, EndOfChain = -2, FatSect = -3, DifatSect = -4 };

    // Reads and checks everything at once; the source must stand at its start.
    explicit OLECompoundFile(const SBStreamHolder &source);
    OLECompoundFile(const OLECompoundFile &) = delete;
    OLECompoundFile &operator=(const OLECompoundFile &) = delete;

    // The signature matched and a byte-order mark was seen.
    bool isCompoundFile() const { return m_isCompoundFile; }
    // The header and every table passed the checks.
    bool isValid() const { return m_isValid; }

    const std::vector<OLEDirEntry> &entries() const { return m_entries; }
    // First stream entry of that exact name in directory order, or null.
    const OLEDirEntry *findEntry(const char *latin1Name) const;
    const OLEDirEntry *findEntry(const QString &name) const;

    // A stream positioned at 0; a holder without a stream when the file is not valid
    // or the entry cannot be read.
    SBStreamHolder openEntry(const OLEDirEntry *entry);

    int32_t sectorSize() const { return m_sectorSize; }
    int32_t miniSectorSize() const { return m_miniSectorSize; }
    int32_t miniStreamCutoff() const { return m_cutoff; }

private:
    friend class OLEStream_;
    friend class OLEShortStream_;

    bool readHeader();
    bool readTables();
    bool readDirectory();
    bool readMiniFat();
    // Reads n bytes at an absolute offset of the source, keeping the cached position.
    bool readAt(qint64 offset, char *buffer, qint64 n);
    // Reads whole sector s; false for a sector outside the file or a short read.
    bool readSector(int64_t s, char *buffer);
    // Next sector of a regular chain; false when s has no FAT entry.
    bool nextSector(int32_t s, int32_t &next) const;
    bool nextMiniSector(int32_t s, int32_t &next) const;

    SBStreamHolder m_source;
    qint64 m_sourceSize = 0;
    qint64 m_cachedPos = 0;
    bool m_isCompoundFile = false;
    bool m_isValid = false;
    std::vector<OLEDirEntry> m_entries;

    int32_t m_sectorSize = 0;
    int32_t m_miniSectorSize = 0;
    int32_t m_fatSectors = 0;
    int32_t m_firstDirSector = 0;
    int32_t m_cutoff = 0;
    int32_t m_firstMiniFatSector = 0;
    int32_t m_miniFatSectors = 0;
    int32_t m_firstDifatSector = 0;
    int32_t m_difatSectors = 0;
    int64_t m_sectorCount = 0;
    int32_t m_miniStreamStart = -2;
    int32_t m_miniStreamSize = 0;
    int64_t m_miniSectorCount = 0;
    bool m_haveRoot = false;

    std::vector<int32_t> m_fat;
    std::vector<int32_t> m_miniFat;
};

// A stream that follows a regular sector chain of its compound file.
class OLEStream_ : public SBStream_
{
public:
    OLEStream_(OLECompoundFile *file, int32_t firstSector, qint64 size);
    bool isRandomAccess() override { return true; }
    qint64 read(char *buffer, qint64 length) override;
    qint64 pos() override { return m_pos; }
    qint64 size() override { return m_size; }
    bool seek(qint64 offset, int whence) override;

private:
    OLECompoundFile *m_file;
    int32_t m_first;
    qint64 m_size;
    int32_t m_current;
    qint64 m_pos = 0;
};

// A stream below the cutoff: a mini-sector chain inside the root's mini stream.
class OLEShortStream_ : public SBStream_
{
public:
    OLEShortStream_(OLECompoundFile *file, const SBStreamHolder &miniStream, int32_t firstMiniSector,
                    qint64 size);
    bool isRandomAccess() override { return true; }
    qint64 read(char *buffer, qint64 length) override;
    qint64 pos() override { return m_pos; }
    qint64 size() override { return m_size; }
    bool seek(qint64 offset, int whence) override;

private:
    OLECompoundFile *m_file;
    SBStreamHolder m_mini;
    int32_t m_first;
    qint64 m_size;
    int32_t m_current;
    qint64 m_pos = 0;
};
