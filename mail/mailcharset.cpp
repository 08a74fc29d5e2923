/*
 * Turns raw mail bytes into QString. The overloads meet in the charsetToQString that takes a
 * length: a named set goes to ICU, unnamed bytes are tested as UTF-8, and what neither can read
 * goes to the legacy codec. Header fields and part file names are looked up first and then take
 * the same path. No state is kept between calls.
 */
#include "mail/mailcharset.h"

#include "mail/mime/mimemessage.h"
#include "platform/codec.h"

#include <QTextCodec>
#include <climits>
#include <unicode/ucnv.h>

namespace {

// The converter state counts malformed sequences in invalidChars and the bytes of a sequence cut
// off at the end in remainingChars. A lone trailing 0xC3 shows up only in the second, so both must
// be zero.
bool isValidUtf8(const char *bytes, qint64 length)
{
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QTextCodec::codecForMib(106)->toUnicode(bytes, int(length), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Streams through ICU so that no output bound has to be computed for huge inputs.
bool icuToQString(const char *charset, const char *bytes, qint64 length, QString &out)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter *cnv = ucnv_open(charset, &err);
    if (U_FAILURE(err) || !cnv)
        return false;
    out.clear();
    out.reserve(int(qMin<qint64>(length, 1 << 20)));
    const char *src = bytes;
    const char *const srcEnd = bytes + length;
    UChar buffer[8192];
    do {
        // ICU returns at once when handed a failure code, so the overflow of the last pass must be
        // cleared. src has already moved on by then: 20000 ASCII bytes take passes of 8192, 8192
        // and 3616 units.
        err = U_ZERO_ERROR;
        UChar *target = buffer;
        ucnv_toUnicode(cnv, &target, buffer + 8192, &src, srcEnd, nullptr, true, &err);
        out.append(reinterpret_cast<const QChar *>(buffer), int(target - buffer));
    } while (err == U_BUFFER_OVERFLOW_ERROR);
    ucnv_close(cnv);
    return U_SUCCESS(err);
}

QString paramToQString(const MimeParameter &p)
{
    return charsetToQString(p.charset.constData(), p.value.constData(), p.value.size());
}

} // namespace

QString legacyToQString(const char *bytes, qint64 length)
{
    if (!bytes || length <= 0)
        return {};
    return plat::fromCString(QByteArray(bytes, int(qMin<qint64>(length, INT_MAX / 2))));
}

QString charsetToQString(const char *charset, const char *bytes, qint64 length)
{
    if (!bytes || length <= 0)
        return {};
    // QString holds at most 2^31 code units; larger inputs are cut there.
    length = qMin<qint64>(length, INT_MAX / 2);
    // A named set that fails is not tested as UTF-8; it goes straight to the legacy codec.
    if (charset && *charset) {
        QString out;
        if (icuToQString(charset, bytes, length, out))
            return out;
    } else if (isValidUtf8(bytes, length)) {
        // Raw UTF-8 headers name no set; legacy 8-bit text is almost never valid UTF-8.
        return QString::fromUtf8(bytes, int(length));
    }
    return legacyToQString(bytes, length);
}

QString charsetToQString(const char *charset, const char *bytes)
{
    return charsetToQString(charset, bytes, bytes ? qint64(qstrlen(bytes)) : 0);
}

QString charsetToQString(const QByteArray &charset, const QByteArray &bytes)
{
    return charsetToQString(charset.constData(), bytes.constData(), bytes.size());
}

QString fieldToQString(const CMimeHeader &header, const char *fieldName)
{
    const CMimeHeaderField *f = fieldName ? header.GetField(fieldName) : nullptr;
    if (!f)
        return {};
    return charsetToQString(f->GetCharset(), f->GetValue());
}

QString partFileName(const CMimeHeader &part)
{
    const MimeParameter name = part.GetExtendedParameter("Content-Type", "name");
    // An empty "name" counts as missing, so "filename" is tried next.
    if (!name.value.isEmpty())
        return paramToQString(name);
    return paramToQString(part.GetExtendedParameter("Content-Disposition", "filename"));
}
