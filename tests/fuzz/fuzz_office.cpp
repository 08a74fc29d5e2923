// libFuzzer entry: the same bytes read as an Excel workbook stream, a PowerPoint document
// stream and a summary property set. Built in a clang build and run by hand
// (scripts/fuzz-ole), never by ctest.

// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/ppttext.h"
#include "formats/ole/propertyset.h"
#include "formats/ole/xlstext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QByteArray out;
    TextAccumSink sink(&out);
    XlsTextProvider(SBStreamHolder(new SBMemoryStream_(bytes))).writeText(&sink, nullptr);
    PptTextProvider(SBStreamHolder(new SBMemoryStream_(bytes))).writeText(&sink, nullptr);
    SummaryInfoTextProvider(SBStreamHolder(new SBMemoryStream_(bytes))).writeText(&sink, nullptr);
    return 0;
}
