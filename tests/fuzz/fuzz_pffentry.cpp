// libFuzzer entry for the property decoding of the Outlook data-file library; built and
// run by hand with scripts/fuzz (target pffentry), never in the test run. The input is
// one entry as the file stores it: 2 bytes property type, 2 bytes code page, then the
// value's bytes (multi-values with their count and offsets, 8-bit and UTF-16 texts,
// times, numbers); an HTML-only body also goes through the HTML-to-text step.
#include "platform/app/mapipff/pffstore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t type = uint32_t(data[0]) | uint32_t(data[1]) << 8;
    const uint32_t codePages[] = {0, 1252, 1251, 65001, 932, 936, 949, 950, 20866, 28591, 28605, 12345};
    const uint32_t codePage = codePages[(uint32_t(data[2]) | uint32_t(data[3]) << 8) % 12];
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 4, int(size) - 4);
    mapi::PropValue value;
    if (pffstore::entryValue(0x1013, type, bytes, codePage, value)) {
        // A text never has more characters than the bytes it came from.
        if (value.str.size() > bytes.size())
            __builtin_trap();
        int total = 0;
        for (const QString &s : value.mvStr)
            total += s.size();
        if (total > bytes.size())
            __builtin_trap();
        const QString html = value.str.isEmpty() ? pffstore::decode8Bit(bytes, codePage) : value.str;
        pffstore::htmlBodyText(html);
    }
    return 0;
}
