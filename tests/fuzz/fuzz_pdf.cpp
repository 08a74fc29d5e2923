// libFuzzer entry for the PDF glue: the document opened over our byte stream as the
// plug-in opens it, its pages counted and every page's text written. Built in a clang
// build and run by hand (scripts/fuzz pdf), never by ctest. The library itself is not
// instrumented: what is checked is our stream under it, and that a document ends.
#include "vfs/textsink.h"

#include "formats/pdf/pdfengine.h"
#include "vfs/sbstream.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    pdfengine::DocumentPtr document = pdfengine::open(SBStreamHolder(new SBMemoryStream_(bytes)));
    if (!pdfengine::isOk(document.get()))
        return 0;
    // The walk's time limit for one object, shortened: a page that reads on past it is
    // heard through the library's abort check, as the plug-in hears the walk's.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    QByteArray text;
    TextAccumSink sink(&text);
    pdfengine::pageCount(document.get());
    pdfengine::writeText(document.get(), &sink, [until] { return std::chrono::steady_clock::now() > until; });
    return 0;
}
