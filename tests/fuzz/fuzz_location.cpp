// libFuzzer entry for the three forms a location is read from: the escaped text of the
// index documents, the stream form and the older zero-terminated pairs. Built and run by
// hand with scripts/fuzz (target location), never in the test run. The first byte picks
// the form. A location read in any form must write a stream form that reads back to the
// same location and, when its parts are UTF-8 text, an escaped text that reads back to
// the same text.
#include "core/vfsloc.h"

#include <QDataStream>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// The text form is Unicode: parts that are not UTF-8, or hold a zero byte, have no
// exact text form, so only the others must read back unchanged.
bool hasTextForm(const vfs::VFSLoc &loc)
{
    for (const vfs::VFSLocElement &e : loc.elements())
        for (const QByteArray *b : {&e.scheme, &e.id})
            if (b->contains('\0') || QString::fromUtf8(*b).toUtf8() != *b)
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    vfs::VFSLoc loc;
    switch (data[0] % 4) {
    case 0:
        loc.setText(QString::fromUtf8(bytes));
        break;
    case 1:
        loc.fromByteArray(bytes);
        break;
    case 2:
        vfs::readLocNulPairs(bytes, loc);
        break;
    default: {
        QDataStream s(bytes);
        vfs::VFSLocQList list;
        s >> list;
        for (const vfs::VFSLoc &l : list)
            loc.append(l.isEmpty() ? vfs::VFSLocElement() : l.at(0));
        vfs::unescapeLocPart(QString::fromUtf8(bytes));
        break;
    }
    }
    const QString escaped = loc.toEscapedText();
    vfs::VFSLoc again;
    again.setText(escaped);
    if (hasTextForm(loc) && again.toEscapedText() != escaped) {
        fprintf(stderr, "escaped: %s\nread back: %s\n", escaped.toUtf8().toPercentEncoding("/:#").constData(),
                again.toEscapedText().toUtf8().toPercentEncoding("/:#").constData());
        __builtin_trap();
    }

    vfs::VFSLoc streamed;
    streamed.fromByteArray(loc.toByteArray());
    check(streamed.count() == loc.count());
    check(streamed.compare(loc) == 0);

    for (int mode = 0; mode <= 4; ++mode)
        loc.toString(mode);
    loc.key();
    loc.compareHashed(again);
    return 0;
}
