// libFuzzer entry for the mbox splitter; built and run by hand with scripts/fuzz (target
// mbox), never in the test run. The input is a whole mailbox: every message found must
// lie inside it, and reading its header and text must stay inside it too.
#include "mail/thunderbird/mbox.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const QVector<mbox::Span> spans = mbox::scanMessages(device);
    qint64 end = 0;
    for (const mbox::Span &span : spans) {
        if (span.offset < end || span.length < 0 || span.offset + span.length > qint64(size))
            __builtin_trap();
        end = span.offset + span.length;
        const QByteArray header = mbox::readHeader(device, span);
        const QByteArray message = mbox::readMessage(device, span);
        if (message.size() > 2 * span.length + 2)
            __builtin_trap();
        mbox::isDeletedStatus(header.left(8));
        mbox::normaliseMessageId(header.left(64));
    }
    const QByteArray normal = mbox::normaliseLineEnds(bytes);
    if (normal.size() > 2 * bytes.size())
        __builtin_trap();
    return 0;
}
