// libFuzzer entry for the plain text of HTML mail bodies; built and run by hand with
// scripts/fuzz (target htmltext), never in the test run. The input is a body as UTF-8;
// the first byte picks whether it also goes through the readable-body step of the stores.
#include "mail/htmltext.h"
#include "mail/stores/mailrecord.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    const QString text = htmlToPlainText(html);
    // Entities and line ends never make the text much longer than the mark-up.
    if (text.size() > 2 * html.size() + 16)
        __builtin_trap();
    if (data[0] & 1) {
        const QString readable = readableBodyText(html);
        if (readable.size() > 2 * html.size() + 16)
            __builtin_trap();
    }
    return 0;
}
