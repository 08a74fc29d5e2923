/*
 * Loads a picture's bytes into memory, has exiv2 parse them there and copies each EXIF tag with
 * its printed value into m_entries. The CExifFile constructor does all of this, so neither the
 * stream nor the exiv2 image is needed afterwards. Standard exceptions raised while reading or
 * parsing reach the caller as CError.
 */
#include "formats/picinfo/picinfolib.h"

// exiv2 0.27 still declares std::auto_ptr in its headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <memory>
#include <mutex>

namespace picinfo {

namespace {

std::vector<unsigned char> readAll(IBinaryStream *stream)
{
    std::vector<unsigned char> data;
    if (!stream->seek(0, 0))
        throw CError("cannot seek");
    unsigned char buf[65536];
    for (;;) {
        const size_t n = stream->read(buf, 1, sizeof buf);
        if (n == 0)
            break;
        // Checked before the insert, so data never exceeds the limit; exactly 268435456 bytes are
        // still accepted.
        if (int64_t(data.size() + n) > CExifFile::kMaxImageBytes)
            throw CError("image too large");
        data.insert(data.end(), buf, buf + n);
    }
    return data;
}

} // namespace

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

CExifFile::CExifFile(IBinaryStream *stream, bool ownStream)
{
    initialise();
    // Takes an owned stream before the first read, so a throw below deletes it too.
    std::unique_ptr<IBinaryStream> owned(ownStream ? stream : nullptr);
    try {
        const std::vector<unsigned char> data = readAll(stream);
        if (data.empty())
            throw CError("empty image");
        // The image refers to data's memory without copying it, so data must outlive image.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data.data(), long(data.size()));
        if (!image.get())
            throw CError("unknown image type");
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        for (const Exiv2::Exifdatum &d : exif) {
            std::string value;
            try {
                value = d.print(&exif);
            } catch (const std::exception &) {
                value = d.toString(); // a value the library cannot pretty-print
            }
            m_entries.emplace_back(d.tagName(), value);
        }
    } catch (const CError &) {
        // CError is itself a std::exception; this handler passes it on unchanged instead of
        // letting the next one wrap it.
        throw;
    } catch (const std::exception &e) {
        // exiv2's own errors and what a damaged file makes its parsers throw.
        throw CError(e.what());
    }
}

CExifFile::~CExifFile() = default;

} // namespace picinfo
#pragma GCC diagnostic pop
