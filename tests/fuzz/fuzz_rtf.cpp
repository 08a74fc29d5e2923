// libFuzzer entry for the RTF reader; built and run by hand with scripts/fuzz-rtf,
// never in the test run. The input is the document itself; the reader must end every
// input with a result code and never read or write outside its buffers.
#include "formats/rtf/rtfparser.h"

#include <cstddef>
#include <cstdint>

namespace {

class Discard : public RTFOutputStream
{
public:
    void write(const ushort *units, int count) override
    {
        for (int i = 0; i < count; ++i)
            sum += units[i];
    }
    unsigned sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Discard out;
    RtfParser parser(SBStreamHolder(new SBMemoryStream_(QByteArray(reinterpret_cast<const char *>(data),
                                                                   int(size)))),
                     &out);
    const int result = parser.run(nullptr);
    if (result < 0 || result > RtfParser::ReadError)
        __builtin_trap();
    return 0;
}
