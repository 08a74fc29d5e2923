// libFuzzer entry: a compound file, every stream read and the Word text extracted.
// Built in a clang build and run by hand (scripts/fuzz-ole), never by ctest.

// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/olecompoundfile.h"
#include "formats/ole/wordtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    auto file = std::make_shared<OLECompoundFile>(SBStreamHolder(new SBMemoryStream_(bytes)));
    if (!file->isValid())
        return 0;
    for (const OLEDirEntry &e : file->entries()) {
        SBStreamHolder s = file->openEntry(&e);
        if (s.isNull())
            continue;
        char buf[300];
        while (s->read(buf, sizeof buf) > 0) {
        }
        s->seek(qint64(size / 3), 0);
        s->read(buf, 100);
    }
    WordTextProvider provider(file->openEntry(file->findEntry("WordDocument")),
                              file->openEntry(file->findEntry("0Table")),
                              file->openEntry(file->findEntry("1Table")));
    QByteArray out;
    TextAccumSink sink(&out);
    provider.writeText(&sink);
    return 0;
}
