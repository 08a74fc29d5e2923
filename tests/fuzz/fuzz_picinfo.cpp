// libFuzzer entry for the EXIF reader: the image's bytes read through the plug-in's
// stream adapter and every entry formatted, as the image plug-in reads them. Built in a
// clang build and run by hand (scripts/fuzz picinfo), never by ctest; the image library
// is not instrumented, so its own faults show only as crashes, hangs and memory.
#include "vfs/textsink.h"

#include "formats/picinfo/picinfolib.h"
#include "formats/picinfo/picinfoplugin.h"
#include "vfs/sbstream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    size_t sum = 0;
    try {
        picinfo::CExifFile file(new PicinfoFileAdapter(SBStreamHolder(new SBMemoryStream_(bytes))), true);
        for (const picinfo::CExifEntry &e : file)
            sum += e.Format().size() + std::char_traits<char>::length(e.TagName());
    } catch (const picinfo::CError &) {
    }
    return sum == 1 ? 1 : 0;
}
