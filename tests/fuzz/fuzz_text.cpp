// libFuzzer entry for text detection (encoding and mark-up), the plain-text node's reading
// in the detected encoding and the XML filter that drops mark-up; built and run by hand
// with scripts/fuzz (target text), never in the test run. The first byte picks the chunk
// size the filter is also fed in, so that tags and characters split across calls.
#include "vfs/textsink.h"

#include "vfs/sbstream.h"
#include "vfs/textdetect.h"
#include "vfs/textplugin.h"

#include <cstddef>
#include <cstdint>

namespace {

class Host : public VFSNode
{
public:
    Host() : VFSNode(nullptr, nullptr, nullptr, "host") {}
    int nextItem(const char **) override { return VFS_ITEM_NONE; }
    int selectItem(int, const char *) override { return VFS_UNSUPPORTED; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int chunk = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const auto *sample = reinterpret_cast<const unsigned char *>(bytes.constData());

    int code = TextNotText;
    detectTextEncoding(sample, unsigned(bytes.size()), &code);
    for (int c = TextNotText; c <= TextLocal8Bit; ++c)
        detectMarkup(sample, unsigned(bytes.size()), c);

    static TextPlugin plugin;
    static TextProvider provider(&plugin);
    Host host;
    SBStreamHolder stream(new SBMemoryStream_(bytes));
    VFSNode *node = nullptr;
    QByteArray out;
    if (provider.recognise(stream, &host, &host, "t", &node) == VFS_OK && node) {
        const char *name = nullptr;
        while (node->nextItem(&name) == VFS_ITEM_TEXT) {
            TextAccumSink sink(&out);
            node->readText(&sink);
        }
        delete node;
    }

    QByteArray filtered;
    TextAccumSink inner(&filtered);
    XMLFilterSink filter(&inner);
    for (int at = 0; at < bytes.size(); at += chunk)
        filter.putUtf8(bytes.constData() + at, qMin(chunk, bytes.size() - at));
    return 0;
}
