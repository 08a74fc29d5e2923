// libFuzzer entry for the MIME parser and the mail text helpers; built and run by hand
// with scripts/fuzz-mime, never in the test run. The input is a whole message; parsing
// must end with a result and never read or write outside the data.
#include "mail/mailcharset.h"
#include "mail/maildate.h"
#include "mail/mime/mimemessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CMimeMessage msg;
    const qint64 used = msg.Load(reinterpret_cast<const char *>(data), qint64(size));
    if (used > qint64(size))
        __builtin_trap();
    std::vector<CMimeBody *> leaves;
    msg.GetLeafParts(leaves);
    for (CMimeBody *leaf : leaves) {
        partFileName(*leaf);
        charsetToQString(leaf->GetCharset(), leaf->content());
    }
    fieldToQString(msg, "Subject");
    mailDateOf(msg);
    return 0;
}
