/*
 * Guesses how a sample of bytes is encoded and whether the text is markup. Each candidate reading
 * is decoded and its characters sorted into classes; textScore() turns the shares of these classes
 * into a score, and detectTextEncoding() takes the best one. A reading that meets a zero or an
 * invalid sequence scores 0. detectMarkup() needs the code found this way, since it decodes the
 * sample again by that code before it searches for tags.
 */
#include "vfs/textdetect.h"

#include "platform/codec.h"
#include "vfs/textsink.h"

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <vector>

void TextStatistics::count(uint cp)
{
    ++total;
    if (cp == '\t' || cp == '\n' || cp == '\r' || cp == ' ')
        ++whitespace;
    else if (cp < 0x20)
        ++control;
    else if (cp == 0x7F)
        ++del;
    else if (cp > 0x7F)
        ++high;
}

float textScore(const TextStatistics &s)
{
    double a = 0, l = 0, m = 0.2;
    if (s.total > 0) {
        const double ws = double(s.whitespace) / s.total;
        const double ctrl = double(s.control) / s.total;
        const double del = double(s.del) / s.total;
        a = ws <= 0 ? 0 : (ws >= 0.05 && ws < 0.25) ? 1 : 0.5;
        l = ctrl == 0 ? 1 : ctrl < 0.001 ? 0.9 : ctrl < 0.005 ? 0.2 : 0;
        m = del < 0.001 ? 1 : del < 0.002 ? 0.9 : del < 0.005 ? 0.8 : del < 0.05 ? 0.4 : 0.2;
    }
    const float partial = float(0.4 * l + 0.2 * a + 0.1 * m);
    return float(partial + 0.3f);
}

namespace {

// Statistics of UTF-8; false at a zero byte, a decoding error or an invalid code
// point. A sequence still open at the end is not an error.
bool utf8Statistics(const unsigned char *p, unsigned n, TextStatistics &s)
{
    uint value = 0;
    int pending = 0;
    for (unsigned i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b == 0)
            return false;
        if (pending == 0) {
            if (b < 0x80) {
                s.count(b);
                continue;
            }
            if (b >= 0xC2 && b <= 0xDF) {
                value = b & 0x1F;
                pending = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                value = b & 0x0F;
                pending = 2;
            } else if (b >= 0xF0 && b <= 0xF4) {
                value = b & 0x07;
                pending = 3;
            } else {
                return false;
            }
            continue;
        }
        if (b < 0x80 || b > 0xBF)
            return false;
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC, counted
        // as one character.
        value = (value << 6) | (b & 0x3F);
        if (--pending == 0) {
            if (value == 0)
                continue;
            if (!TextSink::isValidCodePoint(value))
                return false;
            s.count(value);
        }
    }
    return true;
}

bool utf16Statistics(const unsigned char *p, unsigned units, bool bigEndian, TextStatistics &s)
{
    uint high = 0;
    for (unsigned i = 0; i < units; ++i) {
        const unsigned char b0 = p[2 * i], b1 = p[2 * i + 1];
        const uint u = bigEndian ? (uint(b0) << 8 | b1) : (uint(b1) << 8 | b0);
        if (u == 0)
            return false;
        uint cp;
        if (high) {
            if (u < 0xDC00 || u > 0xDFFF)
                return false;
            // A surrogate pair makes one character: D83D with DE00 gives 0x10000 + 61 * 1024 + 512
            // = 0x1F600.
            cp = 0x10000 + (high - 0xD800) * 1024 + (u - 0xDC00);
            high = 0;
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            high = u;
            continue;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        } else {
            cp = u;
        }
        if (!TextSink::isValidCodePoint(cp))
            return false;
        s.count(cp);
    }
    return true;
}

bool byteStatistics(const unsigned char *p, unsigned n, TextStatistics &s)
{
    for (unsigned i = 0; i < n; ++i) {
        if (p[i] == 0)
            return false;
        s.count(p[i]);
    }
    return true;
}

} // namespace

float detectTextEncoding(const unsigned char *sample, unsigned n, int *code)
{
    if (!sample || n == 0 || !code)
        return 0;
    // Too few bytes for statistics: control characters rule text out, other content gets a fixed
    // 0.5.
    if (n <= 4) {
        *code = Text7Bit;
        for (unsigned i = 0; i < n; ++i) {
            const unsigned char b = sample[i];
            if ((b < 0x20 || b == 0x7F) && b != '\n' && b != '\r' && b != '\t') {
                *code = TextNotText;
                return 0;
            }
            if (b >= 0x80)
                *code = TextLocal8Bit;
        }
        return 0.5f;
    }

    float utf16le = 0, utf16be = 0, utf8bom = 0, utf8 = 0;
    TextStatistics s;
    // A byte order mark settles which Unicode reading is tried; if that one fails, the bytewise
    // reading is what remains. The sample has more than four bytes here, so the lengths below
    // cannot wrap.
    if (sample[0] == 0xFF && sample[1] == 0xFE) {
        if (utf16Statistics(sample + 2, (n - 2) / 2, false, s))
            utf16le = textScore(s);
    } else if (sample[0] == 0xFE && sample[1] == 0xFF) {
        if (utf16Statistics(sample + 2, (n - 2) / 2, true, s))
            utf16be = textScore(s);
    } else if (sample[0] == 0xEF && sample[1] == 0xBB && sample[2] == 0xBF) {
        if (utf8Statistics(sample + 3, n - 3, s))
            utf8bom = textScore(s);
    } else if (utf8Statistics(sample, n, s)) {
        utf8 = textScore(s);
    }
    TextStatistics bytes;
    const bool bytesOk = byteStatistics(sample, n, bytes);
    const float byteScore = bytesOk ? textScore(bytes) : 0;

    const std::pair<int, float> candidates[] = {
        {Text7Bit, bytesOk && bytes.high == 0 && bytes.del == 0 ? byteScore : 0},
        {TextUtf8, utf8},
        {TextUtf8Bom, utf8bom},
        {TextUtf16LE, utf16le},
        {TextUtf16BE, utf16be},
        {TextLocal8Bit, byteScore},
    };
    int best = TextNotText;
    float bestScore = 0;
    for (const auto &c : candidates) {
        // The strict comparison lets the earlier entry win a tie: plain ASCII scores the same as
        // 7-bit, UTF-8 and local text and is reported as 7-bit.
        if (c.second > bestScore) {
            best = c.first;
            bestScore = c.second;
        }
    }
    // A low score is still returned, so it is the code that says whether this is text.
    if (bestScore < 0.4f)
        best = TextNotText;
    *code = best;
    return bestScore;
}

int detectMarkup(const unsigned char *sample, unsigned n, int code)
{
    if (!sample || n <= 4 || code < Text7Bit || code > TextLocal8Bit)
        return MarkupNone;
    QByteArray text;
    text.reserve(int(4 * std::min(n, 1u << 20)));
    TextAccumSinkLowercase sink(&text);
    const char *bytes = reinterpret_cast<const char *>(sample);
    switch (code) {
    case TextUtf8Bom:
        sink.putUtf8(bytes + 3, int(n - 3));
        break;
    case TextUtf16LE:
    case TextUtf16BE: {
        const unsigned units = (n - 2) / 2;
        std::vector<ushort> u(units);
        // Both orders are assembled low byte first, so big-endian units are still swapped when
        // putUtf16BE() receives them: bytes 00 41 arrive as 0x4100.
        for (unsigned i = 0; i < units; ++i)
            u[i] = ushort(sample[2 + 2 * i] | (sample[3 + 2 * i] << 8));
        if (code == TextUtf16LE)
            sink.putUtf16(u.data(), int(units));
        else
            sink.putUtf16BE(u.data(), int(units));
        break;
    }
    case TextLocal8Bit: {
        const QString s = localCodePage()->toUnicode(bytes, int(n));
        sink.putUtf16(s.utf16(), s.size());
        break;
    }
    default:
        sink.putUtf8(bytes, int(n));
        break;
    }
    sink.separator();
    // The HTML test comes first, so a page that opens with an XML declaration but contains a title
    // tag counts as HTML.
    if (text.contains("<html>") || text.contains("<title>") || text.contains("href=") || text.contains("<p>"))
        return MarkupHtml;
    if (text.startsWith("<?xml"))
        return MarkupXml;
    return MarkupNone;
}

// Falls back to the locale's codec when Qt does not know the configured name. Qt owns the codec;
// callers must not delete it.
QTextCodec *localCodePage()
{
    // Linux locales are UTF-8: the legacy code page is the configured 8-bit codec.
    QTextCodec *codec = QTextCodec::codecForName(plat::cStringCodecName().toLatin1());
    return codec ? codec : QTextCodec::codecForLocale();
}
