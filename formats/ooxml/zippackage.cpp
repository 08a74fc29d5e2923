/*
 * Converts entry paths to backslash form and drains a stream into memory under a byte limit.
 */
#include "formats/ooxml/zippackage.h"

namespace ooxml {

QByteArray backslashPath(const QByteArray &path)
{
    QByteArray out = path;
    out.replace('/', '\\');
    return out;
}

bool readWhole(const SBStreamHolder &stream, qint64 cap, QByteArray &out, bool *tooLarge)
{
    out.clear();
    if (tooLarge)
        *tooLarge = false;
    if (stream.isNull())
        return false;
    char block[65536];
    for (;;) {
        const qint64 got = stream->read(block, sizeof block);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // Tested before appending, so out never grows past cap: a total of exactly cap passes, one
        // byte more fails.
        if (out.size() + got > cap) {
            if (tooLarge)
                *tooLarge = true;
            return false;
        }
        out.append(block, int(got));
    }
}

} // namespace ooxml
