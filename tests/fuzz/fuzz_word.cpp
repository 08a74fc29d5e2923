// libFuzzer entry: Word text from raw streams. The input is the "WordDocument" stream,
// then the bytes FF FE FD FC, then the table stream. Built and run by hand (scripts/fuzz-ole).

// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/wordtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int cut = bytes.indexOf(QByteArray("\xFF\xFE\xFD\xFC", 4));
    const QByteArray doc = cut < 0 ? bytes : bytes.left(cut);
    const QByteArray table = cut < 0 ? QByteArray() : bytes.mid(cut + 4);
    SBStreamHolder tableStream(new SBMemoryStream_(table));
    WordTextProvider provider(SBStreamHolder(new SBMemoryStream_(doc)), tableStream, tableStream);
    QByteArray out;
    TextAccumSink sink(&out);
    provider.writeText(&sink);
    return 0;
}
