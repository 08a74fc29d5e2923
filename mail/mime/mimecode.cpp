#include "mail/mime/mimecode.h"

#include "mail/mime/mimechar.h"

#include <cstring>

namespace {

using mimechar::hexValue;

int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

qint64 find(const unsigned char *in, qint64 length, qint64 from, const char *what)
{
    const qint64 n = qint64(std::strlen(what));
    for (qint64 i = from; i >= 0 && i + n <= length; ++i)
        if (std::memcmp(in + i, what, size_t(n)) == 0)
            return i;
    return -1;
}

qint64 findChar(const unsigned char *in, qint64 length, qint64 from, unsigned char c)
{
    for (qint64 i = from; i < length; ++i)
        if (in[i] == c)
            return i;
    return -1;
}

QByteArray trimmedName(const char *name)
{
    QByteArray n(name ? name : "");
    return n.trimmed().toLower();
}

bool sameName(const char *a, const char *b)
{
    return qstricmp(a ? a : "", b) == 0;
}

} // namespace

void CMimeCodeBase::setInput(const char *data, qint64 length)
{
    m_input = reinterpret_cast<const unsigned char *>(data);
    m_length = data && length > 0 ? length : 0;
}

qint64 CMimeCodeBase::decodedLength() const
{
    return m_length;
}

qint64 CMimeCodeBase::decode(char *out, qint64 capacity) const
{
    const qint64 n = qMin(m_length, capacity);
    if (n <= 0)
        return 0;
    std::memcpy(out, m_input, size_t(n));
    return n;
}

qint64 CMimeCodeQP::decodeQP(const unsigned char *in, qint64 length, char *out, qint64 capacity,
                             bool underscoreIsSpace)
{
    auto plain = [underscoreIsSpace](unsigned char c) {
        return char(underscoreIsSpace && c == '_' ? ' ' : c);
    };
    qint64 i = 0, o = 0;
    while (i < length && o < capacity) {
        const unsigned char c = in[i];
        if (c != '=') {
            out[o++] = plain(c);
            ++i;
            continue;
        }
        // A truncated escape at the very end is dropped with what follows it.
        if (length - i - 1 < 2)
            break;
        const unsigned char a = in[i + 1], b = in[i + 2];
        const int hi = hexValue(a), lo = hexValue(b);
        if (hi >= 0 && lo >= 0) {
            out[o++] = char(hi * 16 + lo);
            i += 3;
        } else if (a == '\r' && b == '\n') {
            i += 3; // soft line break
        } else {
            out[o++] = plain(a);
            i += 2;
        }
    }
    return o;
}

qint64 CMimeCodeQP::decode(char *out, qint64 capacity) const
{
    return decodeQP(m_input, m_length, out, capacity, false);
}

qint64 CMimeCodeBase64::decodedLength() const
{
    return m_length / 4 * 3 + (m_length % 4) + 2;
}

qint64 CMimeCodeBase64::decodeBase64(const unsigned char *in, qint64 length, char *out, qint64 capacity)
{
    // Padding ends the data; anything else outside the alphabet (line ends, blanks that
    // mailers leave at line ends, stray bytes) is skipped so the rest still decodes.
    quint32 acc = 0;
    int bits = 0;
    qint64 o = 0;
    for (qint64 i = 0; i < length && o < capacity; ++i) {
        if (in[i] == '=')
            break;
        const int v = base64Value(in[i]);
        if (v < 0)
            continue;
        acc = ((acc << 6) | quint32(v)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[o++] = char((acc >> bits) & 0xFF);
        }
    }
    return o;
}

qint64 CMimeCodeBase64::decode(char *out, qint64 capacity) const
{
    return decodeBase64(m_input, m_length, out, capacity);
}

qint64 CMimeEncodedWord::decode(char *out, qint64 capacity) const
{
    const unsigned char *in = m_input;
    const qint64 len = m_length;
    m_charset.clear();
    m_encoding = 0;
    bool first = true;
    qint64 p = 0, o = 0;
    while (p < len && o < capacity) {
        if (p + 1 < len && in[p] == '=' && in[p + 1] == '?') {
            const qint64 q = findChar(in, len, p + 2, '?');
            if (q >= 0 && q + 3 < len && in[q + 2] == '?') {
                const char letter = char(in[q + 1] | 0x20);
                if (letter == 'b' || letter == 'q') {
                    if (first) {
                        m_charset = QByteArray(reinterpret_cast<const char *>(in + p + 2), int(q - p - 2));
                        // RFC 2231 lets a language follow the set ("us-ascii*en"); it names no set.
                        const int star = m_charset.indexOf('*');
                        if (star >= 0)
                            m_charset.truncate(star);
                        m_encoding = char(letter & ~0x20);
                        first = false;
                    }
                    const qint64 textStart = q + 3;
                    const qint64 close = find(in, len, textStart, "?=");
                    const qint64 textEnd = close < 0 ? len : close;
                    if (letter == 'b')
                        o += CMimeCodeBase64::decodeBase64(in + textStart, textEnd - textStart, out + o,
                                                           capacity - o);
                    else
                        o += CMimeCodeQP::decodeQP(in + textStart, textEnd - textStart, out + o, capacity - o,
                                                   true);
                    p = close < 0 ? len : close + 2;
                    continue;
                }
            }
        }
        // Plain text runs to the next "=?". Blanks between two encoded words are dropped.
        const qint64 next = find(in, len, p + 1, "=?");
        const qint64 runEnd = next < 0 ? len : next;
        bool blank = next >= 0 && p > 0;
        for (qint64 i = p; blank && i < runEnd; ++i)
            blank = mimechar::isSpace(in[i]);
        if (!blank) {
            const qint64 n = qMin(runEnd - p, capacity - o);
            std::memcpy(out + o, in + p, size_t(n));
            o += n;
        }
        p = runEnd;
    }
    return o;
}

qint64 CFieldCodeBase::decode(char *out, qint64 capacity) const
{
    CMimeEncodedWord words;
    words.setInput(reinterpret_cast<const char *>(m_input), m_length);
    const qint64 n = words.decode(out, qMin(capacity, m_length));
    m_charset = words.charset();
    return n;
}

std::unique_ptr<CMimeCodeBase> MimeCoderRegistry::transferCoder(const char *encoding)
{
    // Mailers write the name in any case and sometimes with blanks around it.
    const QByteArray name = trimmedName(encoding);
    if (name == "quoted-printable")
        return std::make_unique<CMimeCodeQP>(false);
    if (name == "base64")
        return std::make_unique<CMimeCodeBase64>(true);
    return std::make_unique<CMimeCodeBase>();
}

std::unique_ptr<CFieldCodeBase> MimeCoderRegistry::headerCoder(const char *fieldName)
{
    static const char *const text[] = {"Subject", "Comments", "Content-Description"};
    static const char *const address[] = {
        "From", "To", "Resent-To", "Cc", "Resent-Cc", "Bcc", "Resent-Bcc", "Reply-To", "Resent-Reply-To"};
    static const char *const parameter[] = {"Content-Type", "Content-Disposition"};
    for (const char *n : text)
        if (sameName(fieldName, n))
            return std::make_unique<CFieldCodeText>();
    for (const char *n : address)
        if (sameName(fieldName, n))
            return std::make_unique<CFieldCodeAddress>();
    for (const char *n : parameter)
        if (sameName(fieldName, n))
            return std::make_unique<CFieldCodeParameter>();
    return std::make_unique<CFieldCodeBase>();
}
