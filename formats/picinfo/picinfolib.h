#pragma once
// A small EXIF reader over exiv2: a byte source the caller supplies, a file object that
// reads every EXIF entry at construction, and entries with their tag name and their
// value formatted as text, in the order the file holds them. exiv2 only ever sees
// bytes in memory, never a path or a URL.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace picinfo {

// Thrown when the metadata cannot be read.
class CError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class IBinaryStream
{
public:
    // origin: 0 start, 1 current position, 2 end. True on success.
    virtual bool seek(int32_t offset, int origin) = 0;
    virtual int64_t tell() = 0;
    // Whole elements read.
    virtual size_t read(void *buffer, size_t size, size_t count) = 0;
    // Writing is never needed here.
    virtual size_t write(const void *, size_t, size_t) { throw std::runtime_error("not implemented"); }
    virtual ~IBinaryStream() = default;
};

class CExifEntry
{
public:
    CExifEntry(std::string tag, std::string value) : m_tag(std::move(tag)), m_value(std::move(value)) {}
    const char *TagName() const { return m_tag.c_str(); }
    const std::string &Format() const { return m_value; }

private:
    std::string m_tag;
    std::string m_value;
};

class CExifFile
{
public:
    using const_iterator = std::vector<CExifEntry>::const_iterator;

    // Reads the metadata now; with ownStream the file deletes the stream, also when
    // the constructor throws.
    CExifFile(IBinaryStream *stream, bool ownStream);
    ~CExifFile();
    CExifFile(const CExifFile &) = delete;
    CExifFile &operator=(const CExifFile &) = delete;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    // Images larger than this are not read.
    static const int64_t kMaxImageBytes = 256LL * 1024 * 1024;

private:
    std::vector<CExifEntry> m_entries;
};

// Prepares the library for use from several threads; called once before any worker.
void initialise();

} // namespace picinfo
