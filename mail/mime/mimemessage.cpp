/*
 * Parses MIME entities from a byte buffer into a tree of headers, contents and parts, and writes
 * such a tree back. Loading runs from loadEntity through the header's Load, which reads field
 * after field, then decodes the content with the coder named by Content-Transfer-Encoding and
 * recurses into what lies between the boundary delimiters. Storing takes the same path, with
 * GetLength as the upper bound for the buffer. Values are held decoded, beside the character set
 * their encoded words named, and are encoded again on Store. An entity with parts needs a boundary
 * in its Content-Type before it can be stored.
 */
#include "mail/mime/mimemessage.h"

#include "mail/mime/mimechar.h"
#include "mail/mime/mimecode.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <unistd.h>

namespace {

using uchar_t = unsigned char;

// Gives the index of the CR, or -1. Both bytes must lie inside size, so a CR as the last byte is
// no line end.
qint64 findCrlf(const char *s, qint64 size, qint64 from)
{
    for (qint64 i = qMax<qint64>(from, 0); i + 1 < size; ++i)
        if (s[i] == '\r' && s[i + 1] == '\n')
            return i;
    return -1;
}

// Finds the delimiter line CR LF "--" boundary from `from`. The boundary must be followed
// by "--", blanks up to the line end, or the end of the data: a boundary that is only the
// start of another (nested) boundary does not split the entity.
qint64 findDelimiter(const char *data, qint64 end, qint64 from, const QByteArray &boundary)
{
    // The view stops at end, so a match cannot reach into bytes behind the entity being split.
    const std::string_view hay(data, size_t(end));
    const std::string delim = "\r\n--" + boundary.toStdString();
    for (size_t pos = size_t(qMax<qint64>(from, 0));;) {
        pos = hay.find(delim, pos);
        if (pos == std::string_view::npos)
            return -1;
        // With boundary "b" the delimiter takes 5 bytes, so after a match at 0 the check begins at
        // 5. A "2" found there means the longer boundary "b2", and the search goes on.
        qint64 t = qint64(pos + delim.size());
        if (t + 1 < end && data[t] == '-' && data[t + 1] == '-')
            return qint64(pos);
        while (t < end && (data[t] == ' ' || data[t] == '\t'))
            ++t;
        if (t == end || data[t] == '\r')
            return qint64(pos);
        ++pos;
    }
}

bool startsWithNoCase(const QByteArray &text, int at, const char *prefix)
{
    const int n = int(qstrlen(prefix));
    return at + n <= text.size() && qstrnicmp(text.constData() + at, prefix, uint(n)) == 0;
}

int hexValue(char c)
{
    // A plain char may be negative; the cast keeps the byte in 0 to 255. Callers take a negative
    // result as "not a hex digit".
    return mimechar::hexValue(static_cast<unsigned char>(c));
}

// Appends to out instead of replacing it, which lets the numbered pieces of one parameter add up.
void percentDecodeInto(const QByteArray &in, QByteArray &out)
{
    for (int i = 0; i < in.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, "A". A "%" without two hex digits behind it, such as "%4"
        // at the end, is copied as it stands.
        const int hi = i + 2 < in.size() && in[i] == '%' ? hexValue(in[i + 1]) : -1;
        const int lo = hi >= 0 ? hexValue(in[i + 2]) : -1;
        if (lo >= 0) {
            out.append(char(hi * 16 + lo));
            i += 2;
        } else {
            out.append(in[i]);
        }
    }
}

// Longest RFC 2231 continuation we follow.
constexpr int MaxContinuations = 100;

} // namespace

// --- CMimeHeaderField ---

CMimeHeaderField::CMimeHeaderField(const QByteArray &name, const QByteArray &value, const QByteArray &charset)
    : m_name(name), m_value(value), m_charset(charset)
{
}

void CMimeHeaderField::SetValue(const QByteArray &value, const QByteArray &charset)
{
    m_value = value;
    m_charset = charset;
}

// Reads one field with its folded lines and gives the bytes consumed, skipped lines included, or 0
// when no complete field is there. The former name, value and character set are gone even then.
qint64 CMimeHeaderField::Load(const char *data, qint64 size)
{
    m_name.clear();
    m_value.clear();
    m_charset.clear();
    if (!data || size <= 0)
        return 0;
    const uchar_t *s = reinterpret_cast<const uchar_t *>(data);

    // Lines that begin with a blank before a field are stray continuations: skip them.
    qint64 p = 0;
    while (p < size && mimechar::isSpace(s[p])) {
        // A line that begins with CR is the empty line ending the header, not a continuation.
        if (s[p] == '\r')
            return 0;
        const qint64 crlf = findCrlf(data, size, p);
        if (crlf < 0)
            return 0;
        p = crlf + 2;
    }
    if (p >= size)
        return 0;

    // A line that ends before any ":" leaves the name empty and becomes the value from its first
    // byte on.
    qint64 c = p;
    while (c < size && s[c] != ':' && s[c] != '\r' && s[c] != '\n' && s[c] != 0)
        ++c;
    qint64 valueStart = p;
    if (c < size && s[c] == ':') {
        m_name = QByteArray(data + p, int(c - p));
        valueStart = c + 1;
    }
    while (valueStart < size && (s[valueStart] == ' ' || s[valueStart] == '\t'))
        ++valueStart;

    // The field ends at the first CR LF not followed by a blank.
    qint64 end = valueStart;
    for (;;) {
        end = findCrlf(data, size, end);
        if (end < 0)
            return 0;
        // At a fold the search resumes behind the CR LF, which stays in the raw value handed to
        // the coder.
        if (end + 2 < size && (s[end + 2] == ' ' || s[end + 2] == '\t')) {
            end += 2;
            continue;
        }
        break;
    }
    // Keeps the length within int for the conversions below.
    if (end - valueStart > INT_MAX / 2)
        return 0;

    auto coder = MimeCoderRegistry::headerCoder(m_name.constData());
    coder->setInput(data + valueStart, end - valueStart);
    // The raw length serves as the capacity: decode stops there, and truncate cuts off what it
    // left unused.
    QByteArray decoded(int(end - valueStart), Qt::Uninitialized);
    const qint64 n = coder->decode(decoded.data(), decoded.size());
    decoded.truncate(int(n));
    m_value = decoded;
    m_charset = coder->charset();
    return end + 2;
}

namespace {

// Where the parameter's value lies in a field value (quotes included): true when found.
bool findParameter(const QByteArray &v, const char *name, int *from, int *to)
{
    if (!name || !*name)
        return false;
    const int nameLen = int(qstrlen(name));
    // The text before the first ";" is the field's main value, so a field without one has no
    // parameters.
    int pos = v.indexOf(';');
    if (pos < 0)
        return false;
    while (pos < v.size()) {
        while (pos < v.size() && (mimechar::isSpace(uchar_t(v[pos])) || v[pos] == ';'))
            ++pos;
        const int start = pos;
        const int eq = v.indexOf('=', start);
        if (start >= v.size() || eq < 0)
            return false;
        const int valueStart = eq + 1;
        int valueEnd = valueStart;
        const int closing =
            valueStart < v.size() && v[valueStart] == '"' ? v.indexOf('"', valueStart + 1) : -1;
        if (closing >= 0) {
            valueEnd = closing + 1;
        } else if (valueStart < v.size() && v[valueStart] == '"') {
            valueEnd = valueStart; // an unclosed quote gives no value
        } else {
            // An unquoted value runs to a blank or the next ";": RFC 2045 tokens may hold
            // ".", so "name=a.txt" is "a.txt", not "a".
            while (valueEnd < v.size() && uchar_t(v[valueEnd]) > 32 && v[valueEnd] != ';' &&
                   v[valueEnd] != '"')
                ++valueEnd;
        }
        // The name must be followed by a blank or "=", so "name" matches neither "names=" nor
        // "name*0=". GetExtendedParameter relies on this to tell the forms of a parameter apart.
        const bool match = startsWithNoCase(v, start, name) && start + nameLen < v.size() &&
                           (v[start + nameLen] == ' ' || v[start + nameLen] == '=');
        if (match) {
            *from = valueStart;
            *to = valueEnd;
            return true;
        }
        // Going on behind the value keeps a ";" or "=" inside quotes from being read as another
        // parameter.
        pos = qMax(valueEnd, start + 1);
    }
    return false;
}

} // namespace

QByteArray CMimeHeaderField::GetParameter(const char *name) const
{
    int from = 0, to = 0;
    if (!findParameter(m_value, name, &from, &to))
        return {};
    // The range includes the quotes: for name="a b" it spans 5 bytes, of which 3 remain after both
    // quotes are removed.
    QByteArray r = m_value.mid(from, to - from);
    if (r.startsWith('"'))
        r.remove(0, 1);
    if (r.endsWith('"'))
        r.chop(1);
    return r;
}

// Adds 2 for ": " and 2 for the CR LF. The coder's length is an upper bound, so Store may write
// less.
qint64 CMimeHeaderField::GetLength() const
{
    auto coder = MimeCoderRegistry::headerCoder(m_name.constData());
    coder->setCharset(m_charset);
    coder->setInput(m_value.constData(), m_value.size());
    return m_name.size() + 2 + coder->encodedLength() + 2;
}

qint64 CMimeHeaderField::Store(char *buffer, qint64 size) const
{
    if (!buffer || size < m_name.size() + 4)
        return 0;
    auto coder = MimeCoderRegistry::headerCoder(m_name.constData());
    // Hands back the character set that Load noted or the caller gave, so that bytes beyond ASCII
    // are written as words of that set.
    coder->setCharset(m_charset);
    coder->setInput(m_value.constData(), m_value.size());
    const QByteArray text = m_name + ": " + coder->encoded() + "\r\n";
    // The field is built completely before this test, so a buffer that is too small receives no
    // byte of it.
    if (text.size() > size)
        return 0;
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    return text.size();
}

// --- CMimeHeader ---

CMimeHeader::~CMimeHeader() = default;

void CMimeHeader::Clear()
{
    m_fields.clear();
}

qint64 CMimeHeader::GetLength() const
{
    // The 2 is the CR LF of the empty line behind the fields.
    qint64 n = 2;
    for (const CMimeHeaderField &f : m_fields)
        n += f.GetLength();
    return n;
}

// Gives 0 as soon as something does not fit. Earlier fields may be in the buffer by then, so its
// bytes count only when the result is positive.
qint64 CMimeHeader::Store(char *buffer, qint64 size) const
{
    if (!buffer)
        return 0;
    qint64 o = 0;
    for (const CMimeHeaderField &f : m_fields) {
        const qint64 n = f.Store(buffer + o, size - o);
        if (n <= 0)
            return 0;
        o += n;
    }
    if (size - o < 2)
        return 0;
    buffer[o++] = '\r';
    buffer[o++] = '\n';
    return o;
}

QByteArray CMimeHeader::StoreToBytes() const
{
    const qint64 bound = GetLength();
    if (bound <= 0 || bound > INT_MAX - 16)
        return {};
    QByteArray text(int(bound), Qt::Uninitialized);
    const qint64 n = Store(text.data(), bound);
    if (n <= 0)
        return {};
    // GetLength only bounds the size, so the array is cut to what Store reports.
    text.truncate(int(n));
    return text;
}

// Appends to the fields already held, so a header that is used again needs Clear first. Reading
// stops at an empty line, a NUL or the end of the data. A field that cannot be read ends it with
// 0, while the fields read before it stay.
qint64 CMimeHeader::Load(const char *data, qint64 size)
{
    if (!data || size <= 0)
        return 0;
    qint64 consumed = 0;
    while (consumed < size && data[consumed] != 0 && data[consumed] != '\r') {
        CMimeHeaderField field;
        const qint64 n = field.Load(data + consumed, size - consumed);
        if (n <= 0)
            return n;
        m_fields.push_back(field);
        consumed += n;
    }
    // The blank line that ends the header; a header cut off at the end has none.
    return qMin(consumed + 2, size);
}

// The first field of that name wins, compared without case. The pointer leads into m_fields, so do
// not keep it across a change of the header.
const CMimeHeaderField *CMimeHeader::GetField(const char *name) const
{
    if (!name)
        return nullptr;
    for (const CMimeHeaderField &f : m_fields)
        if (qstricmp(f.GetName().constData(), name) == 0)
            return &f;
    return nullptr;
}

// Null means that the field is absent; the getters below that wrap the result in a QByteArray turn
// this into an empty array.
const char *CMimeHeader::GetFieldValue(const char *name) const
{
    const CMimeHeaderField *f = GetField(name);
    return f ? f->GetValue().constData() : nullptr;
}

QByteArray CMimeHeader::GetParameter(const char *fieldName, const char *paramName) const
{
    const CMimeHeaderField *f = GetField(fieldName);
    return f ? f->GetParameter(paramName) : QByteArray();
}

// Tries the plain parameter, then name*, then the numbered pieces, and takes the first form that
// gives a value that is not empty. The plain form carries no set of its own and gets the field's.
MimeParameter CMimeHeader::GetExtendedParameter(const char *fieldName, const char *paramName) const
{
    MimeParameter result;
    const CMimeHeaderField *f = GetField(fieldName);
    if (!f || !paramName)
        return result;
    result.value = f->GetParameter(paramName);
    if (!result.value.isEmpty()) {
        result.charset = f->GetCharset();
        return result;
    }
    const QByteArray base(paramName);
    // RFC 2231: name*=charset'language'%XX..., or numbered pieces name*0*, name*1, ...
    auto extended = [](const QByteArray &raw, MimeParameter &into, bool first) {
        QByteArray text = raw;
        if (first) {
            // From utf-8'en'%41 the set is "utf-8", the language is dropped and the value is "A".
            // Without two apostrophes the whole text is value.
            const int a = text.indexOf('\'');
            const int b = a >= 0 ? text.indexOf('\'', a + 1) : -1;
            if (b >= 0) {
                into.charset = text.left(a);
                text = text.mid(b + 1);
            }
        }
        percentDecodeInto(text, into.value);
    };
    const QByteArray single = f->GetParameter((base + "*").constData());
    if (!single.isEmpty()) {
        extended(single, result, true);
        return result;
    }
    bool firstEncoded = true;
    // Encoded and plain pieces may be mixed: name*0*=utf-8''a%20 and name*1=b give "a b". Only
    // piece 0 can name the set, and the first number that is absent or empty ends the value.
    for (int i = 0; i < MaxContinuations; ++i) {
        const QByteArray piece = base + '*' + QByteArray::number(i);
        const QByteArray encoded = f->GetParameter((piece + '*').constData());
        if (!encoded.isEmpty()) {
            extended(encoded, result, firstEncoded && i == 0);
            firstEncoded = false;
            continue;
        }
        const QByteArray plain = f->GetParameter(piece.constData());
        if (plain.isEmpty())
            break;
        result.value += plain;
    }
    if (result.charset.isEmpty() && !result.value.isEmpty())
        result.charset = f->GetCharset();
    return result;
}

// The first field of the same name is replaced where it stands, which keeps the field order;
// further ones of that name stay as they are.
void CMimeHeader::SetField(const CMimeHeaderField &field)
{
    for (CMimeHeaderField &f : m_fields) {
        if (qstricmp(f.GetName().constData(), field.GetName().constData()) == 0) {
            f = field;
            return;
        }
    }
    m_fields.push_back(field);
}

void CMimeHeader::SetFieldValue(const char *name, const char *value, const char *charset)
{
    SetField(CMimeHeaderField(QByteArray(name), QByteArray(value), QByteArray(charset)));
}

QByteArray CMimeHeader::GetContentType() const
{
    return QByteArray(GetFieldValue("Content-Type"));
}

QByteArray CMimeHeader::GetDate() const
{
    return QByteArray(GetFieldValue("Date"));
}

QByteArray CMimeHeader::GetTransferEncoding() const
{
    return QByteArray(GetFieldValue("Content-Transfer-Encoding"));
}

// Only the start of the value is compared, without case, so "Text/Plain" is Text. An absent
// Content-Type counts as text, the MIME default, but an unknown one as Other.
CMimeHeader::MediaType CMimeHeader::GetMediaType() const
{
    // The order must agree with MediaType, because the index is cast to it.
    static const char *const names[] = {"text",        "image",     "audio",  "video",
                                        "application", "multipart", "message"};
    const char *value = GetFieldValue("Content-Type");
    if (!value)
        return Text;
    // A value folded right after the colon starts with the fold.
    while (mimechar::isSpace(uchar_t(*value)))
        ++value;
    for (int i = 0; i < 7; ++i)
        if (qstrnicmp(value, names[i], uint(qstrlen(names[i]))) == 0)
            return MediaType(i);
    return Other;
}

namespace {

// A parameter value as written: quoted unless it is one token.
QByteArray parameterText(const QByteArray &value)
{
    // An empty value is no token, so it is written as a pair of quotes.
    bool token = !value.isEmpty();
    for (char c : value)
        token = token && mimechar::isToken(uchar_t(c));
    return token ? value : '"' + value + '"';
}

// The type the extension of a file name suggests.
QByteArray typeOfName(const QByteArray &name)
{
    static const struct
    {
        const char *extension;
        const char *type;
    } types[] = {
        {"xml", "application/xml"},
        {"doc", "application/msword"},
        {"rtf", "application/rtf"},
        {"xls", "application/vnd.ms-excel"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pdf", "application/pdf"},
        {"zip", "application/zip"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"gif", "image/gif"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"wav", "audio/basic"},
        {"mp3", "audio/basic"},
        {"mpg", "video/mpeg"},
        {"mpeg", "video/mpeg"},
    };
    // Only what follows the last dot counts, without case: "a.tar.ZIP" gives application/zip.
    const int dot = name.lastIndexOf('.');
    if (dot >= 0) {
        const QByteArray extension = name.mid(dot + 1);
        for (const auto &t : types)
            if (qstricmp(extension.constData(), t.extension) == 0)
                return t.type;
    }
    return "application/octet-stream";
}

// Holds the number given last, 0 at the start. All headers of the process share it, so it is
// atomic.
QAtomicInt g_boundaryCounter;

} // namespace

// Edits the field value as text: in "text/plain; charset=us-ascii" the range 20 to 28 is replaced
// and the rest stays. A parameter not found is appended, and defaultType counts only when there is
// no Content-Type.
void CMimeHeader::setContentTypeParameter(const char *parameter, const QByteArray &value,
                                          const char *defaultType)
{
    const CMimeHeaderField *field = GetField("Content-Type");
    QByteArray text = field ? field->GetValue() : QByteArray(defaultType);
    const QByteArray charset = field ? field->GetCharset() : QByteArray();
    int from = 0, to = 0;
    if (findParameter(text, parameter, &from, &to))
        text.replace(from, to - from, parameterText(value));
    else
        text += QByteArray("; ") + parameter + '=' + parameterText(value);
    SetField(CMimeHeaderField("Content-Type", text, charset));
}

void CMimeHeader::SetCharset(const char *charset)
{
    setContentTypeParameter("charset", QByteArray(charset), "text/plain");
}

void CMimeHeader::SetContentType(const char *type, const char *charset)
{
    SetFieldValue("Content-Type", type, charset);
}

void CMimeHeader::SetName(const char *name)
{
    const QByteArray n(name);
    // The type guessed from the name is used only when no Content-Type exists. The temporary array
    // lives until the call has returned, so its pointer stays valid.
    setContentTypeParameter("name", n, typeOfName(n).constData());
}

// Null asks for a generated boundary; any other value is taken as given.
void CMimeHeader::SetBoundary(const char *boundary)
{
    QByteArray b(boundary);
    if (!boundary) {
        // 1 to 9, then 1 again.
        int count = 0;
        for (;;) {
            // If another thread moved the counter between the read and the set, the set fails and
            // the loop reads it again, so no step is lost. After 9 comes 9 % 9 + 1 = 1.
            const int was = g_boundaryCounter.loadRelaxed();
            count = was % 9 + 1;
            if (g_boundaryCounter.testAndSetRelaxed(was, count))
                break;
        }
        QRandomGenerator *random = QRandomGenerator::global();
        b = QString::asprintf("__=_Part_Boundary_%03d_%06d.%06d", count, int(random->bounded(1000000)),
                              int(random->bounded(1000000)))
                .toLatin1();
    }
    // Any other type is replaced whole, its parameters included, while a multipart subtype such as
    // multipart/related is kept.
    const CMimeHeaderField *field = GetField("Content-Type");
    if (!field || !startsWithNoCase(field->GetValue().trimmed(), 0, "multipart"))
        SetFieldValue("Content-Type", "multipart/mixed");
    setContentTypeParameter("boundary", b, "multipart/mixed");
}

// Takes local time. An invalid date or time leaves the Date field as it was.
void CMimeHeader::SetDate(int year, int month, int day, int hour, int minute, int second)
{
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return;
    // The offset is the one in force at the given moment, not today's. For -12600 seconds it is
    // -210 minutes; the sign is split off so that 210 / 60 and 210 % 60 give "-0330" without
    // negative digits.
    const int offset = QDateTime(date, time, Qt::LocalTime).offsetFromUtc() / 60;
    const int away = offset < 0 ? -offset : offset;
    // Qt counts Monday as 1 and Sunday as 7, and 7 % 7 = 0 puts Sunday at the head of the table.
    const QByteArray text = QString::asprintf("%s, %d %s %d %02d:%02d:%02d %c%02d%02d",
                                              days[date.dayOfWeek() % 7], day, months[month - 1], year, hour,
                                              minute, second, offset < 0 ? '-' : '+', away / 60, away % 60)
                                .toLatin1();
    SetFieldValue("Date", text.constData());
}

void CMimeHeader::SetDate()
{
    // The clock is read once, so date and time cannot come from different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    SetDate(now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute(),
            now.time().second());
}

QByteArray CMimeHeader::GetMainType() const
{
    const char *value = GetFieldValue("Content-Type");
    if (!value)
        return "text";
    const QByteArray v = QByteArray(value).trimmed();
    const int slash = v.indexOf('/');
    return slash < 0 ? v : v.left(slash);
}

// --- CMimeBody ---

CMimeBody::~CMimeBody() = default;

// Destroys the parts too, so pointers obtained from AddPart or GetLeafParts end here.
void CMimeBody::Clear()
{
    CMimeHeader::Clear();
    m_parts.clear();
    m_content.clear();
}

qint64 CMimeBody::GetLength() const
{
    qint64 n = CMimeHeader::GetLength();
    auto coder = MimeCoderRegistry::transferCoder(GetTransferEncoding().constData());
    coder->setInput(m_content.constData(), m_content.size());
    n += coder->encodedLength();
    if (!m_parts.empty()) {
        // Each delimiter adds 6 bytes to the boundary: CR LF, "--" and CR LF. The closing one has
        // a second "--", which makes 8.
        const qint64 boundary = GetBoundary().size();
        for (const auto &part : m_parts)
            n += boundary + 6 + part->GetLength();
        n += boundary + 8;
    }
    return n;
}

// Writes the header, the content (the preamble when there are parts), the parts and the closing
// delimiter. Gives -1 when there are parts but no boundary, and 0 when the buffer is too small.
qint64 CMimeBody::Store(char *buffer, qint64 size) const
{
    const QByteArray boundary = GetBoundary();
    if (!m_parts.empty() && boundary.isEmpty())
        return -1;
    qint64 o = CMimeHeader::Store(buffer, size);
    if (o <= 0)
        return o;
    auto put = [&](const QByteArray &bytes) {
        if (bytes.size() > size - o)
            return false;
        std::memcpy(buffer + o, bytes.constData(), size_t(bytes.size()));
        o += bytes.size();
        return true;
    };
    auto coder = MimeCoderRegistry::transferCoder(GetTransferEncoding().constData());
    coder->setInput(m_content.constData(), m_content.size());
    if (!put(coder->encoded()))
        return 0;
    if (m_parts.empty())
        return o;
    // Without content, the two bytes taken back are the header's empty line, and the delimiter's
    // CR LF stands in for it. Later delimiters must not do this, as they would take a line end
    // that belongs to the part before them.
    bool first = true;
    for (const auto &part : m_parts) {
        // The line end just before the first delimiter is the delimiter's own.
        if (first && o >= 2 && buffer[o - 2] == '\r' && buffer[o - 1] == '\n')
            o -= 2;
        first = false;
        if (!put("\r\n--" + boundary + "\r\n"))
            return 0;
        const qint64 n = part->Store(buffer + o, size - o);
        if (n <= 0)
            return n;
        o += n;
    }
    if (!put("\r\n--" + boundary + "--\r\n"))
        return 0;
    return o;
}

qint64 CMimeBody::Load(const char *data, qint64 size)
{
    return loadEntity(data, size, 0);
}

// Gives the bytes consumed, or 0 or less on failure. The old content is dropped but not the old
// parts, so call Clear before loading into a used body.
qint64 CMimeBody::loadEntity(const char *data, qint64 size, int depth)
{
    const qint64 headerLength = CMimeHeader::Load(data, size);
    if (headerLength <= 0)
        return headerLength;
    m_content.clear();
    const qint64 end = size;
    qint64 body = headerLength;

    qint64 contentEnd = end;
    QByteArray boundary;
    // From MaxNesting on, a multipart is not split and keeps its whole body as content, which
    // bounds the recursion.
    if (GetMediaType() == Multipart && depth < MaxNesting) {
        // RFC 2231 lets the boundary be written as "boundary*=us-ascii''...".
        boundary = GetExtendedParameter("Content-Type", "boundary").value;
        if (!boundary.isEmpty()) {
            // The search starts two bytes back because the header's empty line may double as the
            // CR LF of the first delimiter. In that case r + 2 equals body and there is no
            // preamble.
            const qint64 r = findDelimiter(data, end, body - 2, boundary);
            if (r >= 0)
                contentEnd = r + 2; // the preamble keeps the CR LF before the delimiter
        }
    }

    if (contentEnd > body) {
        auto coder = MimeCoderRegistry::transferCoder(GetTransferEncoding().constData());
        coder->setInput(data + body, contentEnd - body);
        // Decoding may give less than this bound, so the content is allocated to it first and
        // truncated afterwards.
        const qint64 bound = coder->decodedLength();
        if (bound > INT_MAX - 16)
            return -1;
        try {
            m_content.resize(int(bound));
        } catch (const std::bad_alloc &) {
            return -1;
        }
        const qint64 n = coder->decode(m_content.data(), bound);
        m_content.truncate(int(n));
        body = contentEnd;
    }
    // Only a multipart entity whose delimiter was found has bytes left here.
    if (body >= end || boundary.isEmpty())
        return end;

    // If there was a preamble, body now stands just behind the delimiter's CR LF, so going two
    // bytes back finds the same delimiter again.
    qint64 q = findDelimiter(data, end, body - 2, boundary);
    if (q < 0)
        return size;
    const qint64 delimLength = 4 + boundary.size();
    for (;;) {
        if (q >= end)
            return size;
        // Starting at q + 2 steps over the CR LF that opens the delimiter. For "\r\n--b\r\n" at q
        // = 0 the line end is at 5, the part starts at 7, and after is 5, where a closing "--"
        // would stand.
        const qint64 lineEnd = findCrlf(data, end, q + 2);
        if (lineEnd < 0)
            return size;
        const qint64 partStart = lineEnd + 2;
        const qint64 after = q + delimLength;
        if (after + 1 < end && data[after] == '-' && data[after + 1] == '-')
            return partStart; // closing delimiter; the epilogue is ignored
        // The CR LF that ends this delimiter line may begin the next one: two delimiters
        // in a row enclose no part.
        const qint64 next = findDelimiter(data, end, partStart - 2, boundary);
        if (next >= 0 && next < partStart) {
            q = next;
            continue;
        }
        // The CR LF before the next delimiter belongs to that delimiter, not to the part. A last
        // part without a closing delimiter runs to the end of the data.
        const qint64 partEnd = next < 0 ? end : next;
        auto part = std::make_unique<CMimeBody>();
        // Only a negative result aborts the whole load; a part whose header gives 0 is still kept.
        const qint64 r = part->loadEntity(data + partStart, partEnd - partStart, depth + 1);
        if (r < 0)
            return r;
        m_parts.push_back(std::move(part));
        q = next < 0 ? end : next;
    }
}

// Leaves out untouched when there is no content, so callers must go by the returned size.
qint64 CMimeBody::GetContent(QByteArray &out) const
{
    if (!m_content.isEmpty())
        out = m_content;
    return m_content.size();
}

// A length of 0 means that data ends with a NUL; null data empties the content. On -1 the former
// content stays.
qint64 CMimeBody::SetContent(const char *data, qint64 length)
{
    if (!data)
        length = 0;
    else if (length == 0)
        length = qint64(qstrlen(data));
    if (length > INT_MAX - 16)
        return -1;
    try {
        m_content = QByteArray(data, int(length));
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return length;
}

int CMimeBody::GetLeafParts(std::vector<CMimeBody *> &list)
{
    // An entity that was not split (a multipart whose delimiter never came included) is a
    // leaf: its content is all there is of it.
    if (m_parts.empty()) {
        list.push_back(this);
        return 1;
    }
    // Walks depth first, so the leaves come in stored order. They are appended to list and remain
    // owned by the tree; the result counts only those added here.
    int n = 0;
    for (auto &p : m_parts)
        n += p->GetLeafParts(list);
    return n;
}

// The body owns the part. The pointer stays valid while further parts are added, because the list
// holds pointers and not the parts themselves.
CMimeBody *CMimeBody::AddPart()
{
    m_parts.push_back(std::make_unique<CMimeBody>());
    return m_parts.back().get();
}

// Stores the message as this body's content. A type that already begins with "message" is kept; a
// failure returns before anything changes.
bool CMimeBody::SetMessage(const CMimeBody &message)
{
    const QByteArray text = message.StoreToBytes();
    if (text.isEmpty() || SetContent(text.constData(), text.size()) < 0)
        return false;
    const CMimeHeaderField *field = GetField("Content-Type");
    if (!field || !startsWithNoCase(field->GetValue().trimmed(), 0, "message"))
        SetFieldValue("Content-Type", "message/rfc822");
    return true;
}

bool CMimeBody::ReadContentFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > INT_MAX - 16)
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // Assigned only after the whole file was read, so a failed read keeps the former content.
    m_content = bytes;
    // Both kinds of slash separate the name from the path. With neither, cut is -1 and the whole
    // path is the name.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    SetName(QFile::encodeName(path.mid(cut + 1)).constData());
    return true;
}

bool CMimeBody::WriteContentToFile(const QString &path) const
{
    const QByteArray native = QFile::encodeName(path);
    // Opening fails when the last path component is a symbolic link. The mode 0600 applies only to
    // a file created here; an existing one is emptied and keeps its own mode.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    for (int o = 0; ok && o < m_content.size();) {
        const int block = qMin(512, m_content.size() - o);
        // A write may take fewer bytes than asked, so o advances by n and the next block starts
        // there. An interrupted call is repeated with the same block.
        const ssize_t n = ::write(fd, m_content.constData() + o, size_t(block));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        o += ok ? int(n) : 0;
    }
    // close stands first so that it runs even after a failed write; its own failure also makes the
    // result false.
    return ::close(fd) == 0 && ok;
}

// Looks only among the direct parts and destroys the one found; a pointer not among them changes
// nothing.
void CMimeBody::DeletePart(CMimeBody *part)
{
    for (auto it = m_parts.begin(); it != m_parts.end(); ++it) {
        if (it->get() == part) {
            m_parts.erase(it);
            return;
        }
    }
}
