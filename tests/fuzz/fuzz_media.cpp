// libFuzzer entry for the ID3 tag reader and the version-resource block reader; built
// and run by hand with scripts/fuzz-media, never in the test run. The first byte picks
// the reader, the rest is its input; neither may read or write outside its buffers.
#include "vfs/textsink.h"

#include "formats/exe/versioninfoblock.h"
#include "formats/mp3/mp3plugin.h"
#include "vfs/sbstream.h"

#include <cstddef>
#include <cstdint>

namespace {

void walk(const VersionInfoBlock &block, int depth, uint64_t &sum)
{
    for (VersionInfoBlock b = block.firstChild(); b.isValid() && depth < 8; b = b.nextSibling()) {
        sum += uint64_t(b.keyText().size() + b.valueText().size());
        if (const uchar *fixed = b.fixedInfo())
            sum += fixed[51];
        walk(b, depth + 1, sum);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    uint64_t sum = 0;
    if (data[0] & 1) {
        walk(VersionInfoBlock(bytes.constData(), bytes.size()), 0, sum);
    } else {
        static const MP3_ID3V2_FrameNameDictionary names;
        static const MP3_ID3V1_GenreNameDictionary genres;
        SBMemoryStream_ stream(bytes);
        bool v2 = false;
        for (const Id3Frame &f : id3::readId3v2(&stream, names, &v2))
            sum += uint64_t(f.value.size());
        for (const Id3Frame &f : id3::readId3v1(&stream, genres))
            sum += uint64_t(f.value.size());
    }
    return sum == 1 ? 1 : 0;
}
