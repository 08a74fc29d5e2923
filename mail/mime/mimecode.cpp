/*
 * Turns message bodies and header fields into their transfer forms and back: plain copy, folded
 * 7-bit text, quoted-printable, base64 and encoded words. A caller gets a coder from
 * MimeCoderRegistry, hands it bytes with setInput, which keeps the pointer and makes no copy, and
 * then calls encode or decode with a buffer, or encoded or decoded for a QByteArray. Header coders
 * cut a field into tokens and pass those with non-ASCII bytes to CMimeEncodedWord, which shares
 * the base64 and quoted-printable decoding. Character sets are only named, not converted: decoding
 * leaves the bytes in their set and records its name.
 */
#include "mail/mime/mimecode.h"

#include "mail/mime/mimechar.h"

#include <cstring>
#include <vector>

namespace {

using mimechar::hexValue;

// Gives -1 for a byte outside the alphabet. That includes '=', so decodeBase64 has to test for
// padding before it calls this.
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

// Gives the offset of the first match at or after from, or -1. The bound i + n <= length keeps
// memcmp inside the input, so a start past the end finds nothing.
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

// A null name becomes an empty one, which matches no coder name and so leads to the plain copy.
QByteArray trimmedName(const char *name)
{
    QByteArray n(name ? name : "");
    return n.trimmed().toLower();
}

// Only a may be null; it then compares as empty. Case is ignored but blanks count, unlike in
// trimmedName.
bool sameName(const char *a, const char *b)
{
    return qstricmp(a ? a : "", b) == 0;
}

const char kHex[] = "0123456789ABCDEF";
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void appendEscaped(QByteArray &out, unsigned char c)
{
    out += '=';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// Copies what fits and gives the number of bytes copied; the rest is cut without an error. A
// result equal to capacity may therefore be incomplete, and encoded() relies on reading it that
// way.
qint64 copyOut(const QByteArray &bytes, char *out, qint64 capacity)
{
    const qint64 n = qMin<qint64>(bytes.size(), capacity);
    if (n <= 0 || !out)
        return 0;
    std::memcpy(out, bytes.constData(), size_t(n));
    return n;
}

// Takes three bytes at a time and writes four characters, with '=' for the missing bytes of the
// last group. The single byte 'M' (77) gives the values 19 and 16, so "TQ==".
QByteArray base64Of(const unsigned char *in, qint64 n, bool lineBreaks)
{
    QByteArray out;
    out.reserve(int(qMin<qint64>(n / 3 * 4 + n / 57 * 2 + 8, 1 << 30)));
    int lineLength = 0;
    for (qint64 i = 0; i < n; i += 3) {
        const quint32 v = quint32(in[i]) << 16 | quint32(i + 1 < n ? in[i + 1] : 0) << 8 |
                          quint32(i + 2 < n ? in[i + 2] : 0);
        const char group[4] = {kBase64[(v >> 18) & 63], kBase64[(v >> 12) & 63],
                               i + 1 < n ? kBase64[(v >> 6) & 63] : '=', i + 2 < n ? kBase64[v & 63] : '='};
        for (char c : group) {
            out += c;
            if (lineBreaks && ++lineLength == CMimeCodeBase64::LineLength) {
                out += "\r\n";
                lineLength = 0;
            }
        }
    }
    // A full last line has already got its line end in the loop, so only a partial one is closed
    // here; empty input gives no line end at all.
    if (lineBreaks && lineLength > 0)
        out += "\r\n";
    return out;
}

bool isUtf8Charset(const QByteArray &charset)
{
    return charset.compare("utf-8", Qt::CaseInsensitive) == 0 ||
           charset.compare("utf8", Qt::CaseInsensitive) == 0;
}

// The input cut into characters: UTF-8 sequences for a UTF-8 set (an encoded word must
// hold whole characters), single bytes otherwise. Gives the end of each character.
std::vector<qint64> characterEnds(const unsigned char *in, qint64 n, bool utf8)
{
    std::vector<qint64> ends;
    for (qint64 i = 0; i < n;) {
        qint64 len = 1;
        if (utf8) {
            const unsigned char c = in[i];
            const qint64 want = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
            if (c >= 0xC2 && want > 1) {
                // Only continuation bytes that are really there are taken, so a sequence cut short
                // ends early and the byte after it starts a character of its own. The length is at
                // least 1, which keeps the loop moving.
                qint64 k = 1;
                while (k < want && i + k < n && (in[i + k] & 0xC0) == 0x80)
                    ++k;
                len = k;
            }
        }
        i += len;
        ends.push_back(i);
    }
    return ends;
}

// A byte a "Q" word writes as itself: letters, digits and the few marks RFC 2047 allows
// in a phrase, so the word is also valid inside an address.
bool plainInQWord(unsigned char c)
{
    // isPrintable covers just letters and digits, so a blank is written as =20 and '_' as =5F. A
    // bare '_' would be read back as a blank.
    return mimechar::isPrintable(c) || c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
}

} // namespace

// The bytes are not copied and must outlive the use of the coder. Null data or a negative length
// counts as empty input, so the loops never touch a null pointer.
void CMimeCodeBase::setInput(const char *data, qint64 length)
{
    m_input = reinterpret_cast<const unsigned char *>(data);
    m_length = data && length > 0 ? length : 0;
}

qint64 CMimeCodeBase::encodedLength() const
{
    return m_length;
}

qint64 CMimeCodeBase::decodedLength() const
{
    return m_length;
}

// The qualified call is fixed to the plain copy below. A coder that overrides decode but not
// encode would still copy its input here.
qint64 CMimeCodeBase::encode(char *out, qint64 capacity) const
{
    return CMimeCodeBase::decode(out, capacity);
}

QByteArray CMimeCodeBase::encoded() const
{
    // The bound is only an estimate for some coders: a full buffer is tried again larger,
    // so nothing is ever cut off.
    for (qint64 capacity = qMax<qint64>(encodedLength(), 16) + 1; capacity <= (1 << 30); capacity *= 2) {
        // One byte more than the estimate lets an exact estimate pass at once. With an estimate of
        // 20 the buffer holds 21: output of 20 is accepted, while output of 30 fills the buffer
        // and is encoded again with 42. Beyond 1 << 30 the result is empty.
        QByteArray out(int(capacity), Qt::Uninitialized);
        const qint64 n = encode(out.data(), capacity);
        if (n < capacity) {
            out.truncate(int(n));
            return out;
        }
    }
    return {};
}

QByteArray CMimeCodeBase::decoded() const
{
    // There is no second try as in encoded(), so decodedLength must be a true upper bound; a
    // smaller value would cut the data.
    const qint64 bound = decodedLength();
    if (bound <= 0 || bound > (1 << 30))
        return {};
    QByteArray out(int(bound), Qt::Uninitialized);
    out.truncate(int(decode(out.data(), bound)));
    return out;
}

// ---- CMimeCode7bit

qint64 CMimeCode7bit::encodedLength() const
{
    return m_length + 4 * (m_length / 76) + 4;
}

// Folds long lines before a blank, so that blank begins the next line. Were the limit 10, "hello
// world" would go over it at the 'd' and come out as "hello", a line end and " world". A word with
// no blank before it is left longer than the limit.
qint64 CMimeCode7bit::encode(char *out, qint64 capacity) const
{
    QByteArray result, line;
    int lastBreak = -1; // in line: the blank the line would be broken before
    for (qint64 i = 0; i < m_length; ++i) {
        const unsigned char c = m_input[i];
        // Existing line ends are copied as they stand, and each starts the count of the line anew.
        if (c == '\r' || c == '\n') {
            result += line;
            result += char(c);
            line.clear();
            lastBreak = -1;
            continue;
        }
        // A blank at the very start is no break point: breaking before it would write an empty
        // line and shorten nothing.
        if (mimechar::isSpace(c) && !line.isEmpty())
            lastBreak = line.size();
        line += char(c);
        if (line.size() > MaxLine && lastBreak > 0) {
            result += line.left(lastBreak);
            result += "\r\n";
            line.remove(0, lastBreak);
            lastBreak = -1;
            for (int k = 1; k < line.size(); ++k)
                if (mimechar::isSpace(uchar(line[k])))
                    lastBreak = k;
        }
    }
    result += line;
    return copyOut(result, out, capacity);
}

// The plain copy, used for both directions. It stops at capacity and gives the number of bytes
// written.
qint64 CMimeCodeBase::decode(char *out, qint64 capacity) const
{
    const qint64 n = qMin(m_length, capacity);
    if (n <= 0)
        return 0;
    std::memcpy(out, m_input, size_t(n));
    return n;
}

// Decodes body text and, with underscoreIsSpace, the text of a "Q" word. Each step reads at least
// as many bytes as it writes, so a buffer of the input's length is enough. An escaped =5F stays an
// underscore, since only bytes written as themselves go through plain.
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
        // Either case is read: "=3d" gives 3 * 16 + 13 = 61, the '=' itself.
        if (hi >= 0 && lo >= 0) {
            out[o++] = char(hi * 16 + lo);
            i += 3;
        } else if (a == '\r' && b == '\n') {
            i += 3; // soft line break
        } else {
            // Not an escape: the '=' is dropped and the byte after it kept, while the second byte
            // is read again as ordinary input. "=G1" gives "G1".
            out[o++] = plain(a);
            i += 2;
        }
    }
    return o;
}

// Counts three characters for whatever is not a letter or digit, though encode writes many marks
// as themselves, and adds a share for soft breaks. It is an estimate; encoded() copes if it falls
// short.
qint64 CMimeCodeQP::encodedLength() const
{
    qint64 b = m_length;
    for (qint64 i = 0; i < m_length; ++i)
        if (!mimechar::isPrintable(m_input[i]))
            b += 2;
    return b + 6 * (b / 74);
}

// Collects the current output line in line and moves it to result when it is full or the input
// line ends. MaxLine limits the text before a soft break; the '=' of the break comes on top.
qint64 CMimeCodeQP::encode(char *out, qint64 capacity) const
{
    const unsigned char *in = m_input;
    const qint64 n = m_length;
    QByteArray result, line;
    int afterBlank = -1; // in line: the position just after its last blank
    // Breaks after the last blank when there is text behind it, and moves that text to the next
    // line; otherwise the whole line goes out. The blank left at the end is protected by the '='
    // that follows it.
    auto softBreak = [&]() {
        if (afterBlank > 0 && afterBlank < line.size()) {
            result += line.left(afterBlank);
            line.remove(0, afterBlank);
        } else {
            result += line;
            line.clear();
        }
        result += "=\r\n";
        afterBlank = -1; // what moved on holds no blank
    };
    auto put = [&](const char *token, int length, bool blank) {
        // A loop, because the text moved on by the first break may still be too long for the
        // token; it holds no blank, so the second break empties the line. Tokens are added whole,
        // so an escape is not split.
        while (!line.isEmpty() && line.size() + length > MaxLine)
            softBreak();
        line.append(token, length);
        if (blank)
            afterBlank = line.size();
    };
    for (qint64 i = 0; i < n; ++i) {
        const unsigned char c = in[i];
        // A CRLF pair in a body stays a real line end. A CR or LF on its own, or either one in
        // header mode, falls through and is escaped as =0D or =0A.
        if (!m_headerMode && c == '\r' && i + 1 < n && in[i + 1] == '\n') {
            result += line;
            result += "\r\n";
            line.clear();
            afterBlank = -1;
            ++i;
            continue;
        }
        bool escape;
        if (c == ' ' || c == '\t') {
            // A blank at the end of a line would be lost on the way.
            escape = i + 1 == n || (!m_headerMode && (in[i + 1] == '\r' || in[i + 1] == '\n'));
        } else if (c == '.' && !m_headerMode) {
            // A dot alone on a line ends a message in SMTP.
            const bool lineStart = line.isEmpty() && (i == 0 || in[i - 1] == '\n');
            // A dot alone on an input line is written as "=2E"; one with text behind it, such as
            // ".5", stays as it is.
            const bool lineEnd = i + 1 == n || in[i + 1] == '\r';
            escape = lineStart && lineEnd;
        } else {
            // In header mode a dot comes here too and is written as itself.
            escape = c < '!' || c > '~' || c == '=';
        }
        if (escape) {
            char token[3] = {'=', kHex[c >> 4], kHex[c & 15]};
            put(token, 3, false);
        } else {
            const char token = char(c);
            put(&token, 1, c == ' ' || c == '\t');
        }
    }
    result += line;
    return copyOut(result, out, capacity);
}

qint64 CMimeCodeQP::decode(char *out, qint64 capacity) const
{
    return decodeQP(m_input, m_length, out, capacity, false);
}

// The last 2 is for the line end after a partial line: 3 bytes with line breaks give 4 + 0 + 2 =
// 6, as in "TWFu" and CRLF.
qint64 CMimeCodeBase64::encodedLength() const
{
    const qint64 groups = 4 * ((m_length + 2) / 3);
    return m_lineBreaks ? groups + 2 * (groups / LineLength) + 2 : groups;
}

qint64 CMimeCodeBase64::encode(char *out, qint64 capacity) const
{
    return copyOut(base64Of(m_input, m_length, m_lineBreaks), out, capacity);
}

// An upper bound with a little to spare: 4 characters hold at most 3 bytes and give 5 here.
// Skipped characters only make the real result shorter.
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
        // Fewer than 8 bits are left over from the step before, so 24 bits are ample and older
        // ones can be masked off. For "TQ==": 19 * 64 + 16 = 1232 with 12 bits, and 1232 >> 4 =
        // 77, 'M'; the 4 bits left are dropped at the '='.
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

void CMimeEncodedWord::setEncoding(const QByteArray &charset, char letter)
{
    m_charset = charset;
    // Clearing bit 0x20 makes the letter a capital, so 'q' is stored as 'Q', the form encodeAll
    // compares with.
    m_encoding = char(letter & ~0x20);
}

// Writes the input as one or more encoded words, each holding whole characters. A letter other
// than 'B' gives "Q" words.
QByteArray CMimeEncodedWord::encodeAll() const
{
    const bool b = m_encoding == 'B';
    const QByteArray head = "=?" + m_charset + (b ? "?B?" : "?Q?");
    // "=?" set "?X?" text "?=" within MaxWord characters.
    const int room = qMax(4, MaxWord - head.size() - 2);
    // The room above is at least 4, one base64 group, so a long set name still leaves space for
    // text. Were MaxWord 75, "=?utf-8?B?" with its 10 characters would leave 63, which is 15
    // groups or 45 bytes a word.
    const std::vector<qint64> ends = characterEnds(m_input, m_length, isUtf8Charset(m_charset));
    QByteArray result, text;
    qint64 wordStart = 0; // input offset where the current word began
    // Closes the word that covers the input from wordStart to wordEnd. A "B" word is coded here in
    // one go, because base64 depends on where the word starts; "Q" text has been gathered in text
    // already. The blank between words is dropped again by decode.
    auto finishWord = [&](qint64 wordEnd) {
        if (b)
            text = base64Of(m_input + wordStart, wordEnd - wordStart, false);
        if (!result.isEmpty())
            result += ' ';
        result += head + text + "?=";
        text.clear();
        wordStart = wordEnd;
    };
    qint64 start = 0;
    for (qint64 end : ends) {
        if (b) {
            // Whole characters, as many as room / 4 groups of three bytes hold.
            if (end - wordStart > qint64(room / 4 * 3) && start > wordStart)
                finishWord(start);
        } else {
            QByteArray piece;
            for (qint64 k = start; k < end; ++k) {
                if (plainInQWord(m_input[k]))
                    piece += char(m_input[k]);
                else
                    appendEscaped(piece, m_input[k]);
            }
            // The word is closed before the character that does not fit. A character too long for
            // the room still goes in whole, alone in its word.
            if (!text.isEmpty() && text.size() + piece.size() > room)
                finishWord(start);
            text += piece;
        }
        start = end;
    }
    // The loop closes a word only when another character follows, so the last one is still open.
    // Empty input gives an empty result, not an empty word.
    if (m_length > 0)
        finishWord(m_length);
    return result;
}

// Exact, but it costs a full encoding; encoded() thus does the work at least twice.
qint64 CMimeEncodedWord::encodedLength() const
{
    return encodeAll().size();
}

qint64 CMimeEncodedWord::encode(char *out, qint64 capacity) const
{
    return copyOut(encodeAll(), out, capacity);
}

// Decodes the encoded words and copies the text around them. It also replaces the stored set and
// letter with those of the first word, or clears them when there is none, so call setEncoding
// again before encoding with the same object. Later words in another set are still joined on, but
// only the first set is reported.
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
            // Needs the letter, the third '?' and at least one byte after it. Anything else is
            // treated as plain text below.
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
                    // The search starts behind the third '?', so in "=?us-ascii?Q?=41?=" that '?'
                    // and the '=' of the text are not taken for the end. Without an end mark the
                    // rest of the input is the word's text.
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
        // Blanks at the very start, or with no "=?" after them, are kept.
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

// Decoded text is no longer than its input, so m_length is room enough. The set found is kept for
// the caller and for a later encodeAll; it is empty when the field had no encoded word.
qint64 CFieldCodeBase::decode(char *out, qint64 capacity) const
{
    CMimeEncodedWord words;
    words.setInput(reinterpret_cast<const char *>(m_input), m_length);
    const qint64 n = words.decode(out, qMin(capacity, m_length));
    m_charset = words.charset();
    return n;
}

namespace {

// A piece of the field from start up to, but not including, end. The tokens follow each other
// without gaps, so writing them all out raw gives the field back.
struct HeaderToken
{
    enum Kind { Blank, Word, Special } kind;
    qint64 start, end;
};

// The end of a bracketed token (quoted string, comment, address) that starts at i.
qint64 bracketEnd(const unsigned char *in, qint64 n, qint64 i)
{
    const unsigned char open = in[i];
    const unsigned char close = open == '"' ? '"' : open == '(' ? ')' : '>';
    int depth = 0;
    for (qint64 k = i; k < n; ++k) {
        // A backslash hides the next byte in quoted strings and comments, so \" does not end a
        // string. Between '<' and '>' it is an ordinary byte.
        if (in[k] == '\\' && open != '<') {
            ++k;
            continue;
        }
        // Comments nest: in "(a(b)c)" the first ')' only lowers the depth from 2 to 1, and the
        // second ends the token at 7. The test k > i keeps an opening quote from closing itself.
        if (k > i && in[k] == close && (open != '(' || depth == 1))
            return k + 1;
        if (open == '(' && in[k] == '(')
            ++depth;
        else if (open == '(' && in[k] == ')')
            --depth;
    }
    // An unclosed bracket takes the rest of the field.
    return n;
}

// With whole set, the field becomes a single Word, so it has no fold points and is encoded all or
// not at all.
std::vector<HeaderToken> headerTokens(const unsigned char *in, qint64 n, bool whole)
{
    std::vector<HeaderToken> tokens;
    if (whole) {
        if (n > 0)
            tokens.push_back({HeaderToken::Word, 0, n});
        return tokens;
    }
    for (qint64 i = 0; i < n;) {
        const unsigned char c = in[i];
        // At least one byte is taken, so a control character that fits no class becomes a Word of
        // its own and the loop goes on.
        qint64 end = i + 1;
        HeaderToken::Kind kind = HeaderToken::Word;
        if (mimechar::isSpace(c)) {
            while (end < n && mimechar::isSpace(in[end]))
                ++end;
            kind = HeaderToken::Blank;
        } else if (c == '"' || c == '(' || c == '<') {
            // A bracketed part is one Word: commas and blanks inside it give neither a new token
            // nor a fold point.
            end = bracketEnd(in, n, i);
        } else if (mimechar::isSpecial(c)) {
            kind = HeaderToken::Special;
        } else {
            while (end < n && mimechar::isToken(in[end]))
                ++end;
        }
        tokens.push_back({kind, i, end});
        i = end;
    }
    return tokens;
}

bool hasNonAscii(const unsigned char *in, qint64 start, qint64 end)
{
    for (qint64 k = start; k < end; ++k)
        if (mimechar::isNonAscii(in[k]))
            return true;
    return false;
}

} // namespace

// Builds the field token by token: Words with non-ASCII bytes become encoded words, the rest is
// copied, and lines are folded after the characters isFoldPoint accepts. With neither an own nor a
// default set, the field is returned unchanged and unfolded.
QByteArray CFieldCodeBase::encodeAll() const
{
    const unsigned char *in = m_input;
    const QByteArray charset =
        m_charset.isEmpty() ? QByteArray(MimeCoderRegistry::defaultCharset()) : m_charset;
    if (charset.isEmpty())
        return QByteArray(reinterpret_cast<const char *>(in), int(m_length));
    const std::vector<HeaderToken> tokens = headerTokens(in, m_length, initialQuoteState() == 255);
    auto raw = [in](qint64 start, qint64 end) {
        return QByteArray(reinterpret_cast<const char *>(in + start), int(end - start));
    };
    auto needsWord = [&](const HeaderToken &t) {
        return t.kind == HeaderToken::Word && hasNonAscii(in, t.start, t.end);
    };
    QByteArray result;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const HeaderToken &t = tokens[i];
        if (needsWord(t)) {
            // Blanks between two encoded words vanish when read, so a run of such words
            // and the blanks between them goes into one encoded text.
            size_t last = i;
            while (last + 2 < tokens.size() && tokens[last + 1].kind == HeaderToken::Blank &&
                   needsWord(tokens[last + 2]))
                last += 2;
            const qint64 start = t.start, end = tokens[last].end;
            qint64 wide = 0;
            for (qint64 k = start; k < end; ++k)
                wide += mimechar::isNonAscii(in[k]) ? 1 : 0;
            const qint64 length = end - start;
            // Takes base64 when it is shorter than "Q", counted as two extra characters per
            // non-ASCII byte, and more than one byte in five is non-ASCII. For 7 bytes with 4 such
            // bytes, 12 < 15 and 7 < 20 give "B"; with 2 such bytes, 12 < 11 fails and gives "Q".
            const bool b = 4 * ((length + 2) / 3) < length + 2 * wide && length < 5 * wide;
            CMimeEncodedWord word;
            word.setInput(reinterpret_cast<const char *>(in + start), length);
            word.setEncoding(charset, b ? 'B' : 'Q');
            result += word.encoded();
            i = last;
            continue;
        }
        result += raw(t.start, t.end);
        if (t.kind == HeaderToken::Special && isFoldPoint(char(in[t.start]))) {
            size_t next = i + 1;
            // The blanks after the fold point are replaced by the line end and tab: if ',' is one,
            // "a, b" becomes "a,", a line end, a tab and "b". Blanks at the end of the field are
            // kept, as no fold is made there.
            while (next < tokens.size() && tokens[next].kind == HeaderToken::Blank)
                ++next;
            // A fold only where something follows.
            if (next < tokens.size()) {
                result += "\r\n\t";
                i = next - 1;
            }
        }
    }
    return result;
}

qint64 CFieldCodeBase::encodedLength() const
{
    return encodeAll().size();
}

qint64 CFieldCodeBase::encode(char *out, qint64 capacity) const
{
    return copyOut(encodeAll(), out, capacity);
}

// An unknown, empty or null encoding gives the plain copy, so the result is not null. The caller
// owns the coder.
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

// Chooses the coder by field name, in any case but without trimming. The three lists share no
// name, so their order does not matter; a field in none of them gets the base coder.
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
