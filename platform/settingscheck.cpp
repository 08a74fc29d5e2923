/*
 * Examines an INI settings file before QSettings reads it, so that a damaged "@Variant(...)" value
 * does not reach Qt's stream decoder. checkedSettingsPath loads the file, readIniLine cuts it into
 * lines, unescapedValues turns each value into strings, and PayloadWalk steps through the bytes of
 * a variant without building it. The cutting and unescaping have to agree with QSettings, or the
 * bytes examined here would differ from those it decodes later. One failing value condemns the
 * whole file, which is then moved aside.
 */
#include "platform/settingscheck.h"

#include "platform/codec.h"

#include <QDataStream>
#include <QFile>
#include <QMetaType>
#include <QStringList>
#include <QtEndian>

namespace plat {

namespace {

// Larger settings files are refused whole: none of ours comes near.
constexpr qint64 kMaxSettingsFile = 64 << 20;
// Bounds the recursion of PayloadWalk: the outermost variant has depth 0, one at depth 16 is still
// read and one at 17 is refused.
constexpr int kMaxDepth = 16;

// One INI line as QSettings cuts it: leading blanks skipped, a ';' line is a comment,
// quotes may span line ends, a backslash takes the next character with it, an unquoted
// ';' or line end ends the line. equals is the first unquoted '=' or -1.
bool readIniLine(const QByteArray &data, int &pos, int &lineStart, int &lineLen, int &equals)
{
    const int size = data.size();
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    bool inQuotes = false;
    equals = -1;
    lineStart = pos;
    while (lineStart < size && isSpace(data.at(lineStart)))
        ++lineStart;
    int i = lineStart;
    while (i < size) {
        const char ch = data.at(i++);
        if (ch == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                // Leaves the line end out of the length; the next call skips it as leading blank
                // space.
                --i;
                break;
            }
        } else if (ch == '\\') {
            // The character after a backslash is passed over unseen, so an escaped quote does not
            // toggle inQuotes and an escaped line end continues the line. A CR LF or LF CR pair
            // counts as one line end.
            if (i < size) {
                const char c1 = data.at(i++);
                if (i < size) {
                    const char c2 = data.at(i);
                    if ((c1 == '\n' && c2 == '\r') || (c1 == '\r' && c2 == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == lineStart + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isSpace(data.at(i)))
                    ++i;
                // The line starts afresh behind the comment and the blanks after it, so a comment
                // is never returned as a line. equals is still -1 here, as the ';' was the first
                // character.
                lineStart = i;
            } else if (!inQuotes) {
                // Leaves the ';' for the next call, which finds it first and skips it as a
                // comment: "a=1;note" gives the line "a=1", then nothing of "note".
                --i;
                break;
            }
        }
    }
    pos = i;
    lineLen = i - lineStart;
    // Blank lines and comments are skipped above, so a length of zero means the data has ended,
    // and the caller's loop may stop.
    return lineLen > 0;
}

// Cuts blanks from the end but keeps the first limit characters, which came from escapes. For the
// text "a\x20" followed by two plain spaces, limit is 2 and the string shrinks from four
// characters to two.
void chopTrailingSpaces(QString &s, int limit)
{
    int n = s.size();
    while (n > limit && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1) == QLatin1Char('\t')))
        --n;
    s.truncate(n);
}

// The value's strings as QSettings unescapes them: one, or the elements of a list.
QStringList unescapedValues(const QByteArray &str, int from, int to, IniCodec codec)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                      {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                      {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringList list;
    QString current;
    bool inQuotes = false;
    // Remembers that the current element had quotes, in which case its trailing blanks are kept.
    bool quoted = false;
    int i = from;
    const auto skipSpaces = [&] {
        while (i < to && (str.at(i) == ' ' || str.at(i) == '\t'))
            ++i;
    };
    skipSpaces();
    int chopLimit = 0;
    const auto hexValue = [](char c) { return hexDigitValue(char32_t(uchar(c))); };
    while (i < to) {
        const char c = str.at(i);
        if (c == '\\') {
            ++i;
            if (i >= to)
                break;
            const char e = str.at(i++);
            bool known = false;
            for (const auto &pair : escapes) {
                if (e == pair[0]) {
                    current += QLatin1Char(pair[1]);
                    known = true;
                    break;
                }
            }
            if (known) {
                chopLimit = current.size();
                continue;
            }
            // Takes as many hex digits as follow and keeps the low 16 bits, so \x12345 gives the
            // character 0x2345.
            if (e == 'x' && i < to && hexValue(str.at(i)) >= 0) {
                uint v = 0;
                while (i < to && hexValue(str.at(i)) >= 0)
                    v = (v << 4) + uint(hexValue(str.at(i++)));
                current += QChar(ushort(v));
            } else if (e >= '0' && e <= '7') {
                // Octal works the same way: \101 runs through 1, 8 and 65, which is "A", and \0
                // gives a zero character.
                uint v = uint(e - '0');
                while (i < to && str.at(i) >= '0' && str.at(i) <= '7')
                    v = (v << 3) + uint(str.at(i++) - '0');
                current += QChar(ushort(v));
            } else if (e == '\n' || e == '\r') {
                // An escaped line end adds nothing, so the value goes on in the next line. Other
                // unknown escapes vanish together with their character.
                if (i < to && (str.at(i) == '\n' || str.at(i) == '\r') && str.at(i) != e)
                    ++i;
            }
            chopLimit = current.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // Blanks between a closing quote and the next comma are not part of the element.
            if (!inQuotes)
                skipSpaces();
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingSpaces(current, chopLimit);
            list << current;
            current.clear();
            chopLimit = 0;
            quoted = false;
            ++i;
            skipSpaces();
        } else {
            // Takes the first character unconditionally, so a comma inside quotes moves the scan
            // on as well. Decoding the whole run at once keeps multi-byte UTF-8 characters
            // together, since the three stop characters are ASCII and cannot occur inside one.
            int j = i + 1;
            while (j < to && str.at(j) != '\\' && str.at(j) != '"' && str.at(j) != ',')
                ++j;
            current += codec == IniCodec::Utf8 ? QString::fromUtf8(str.constData() + i, j - i)
                                               : QString::fromLatin1(str.constData() + i, j - i);
            i = j;
        }
    }
    if (!quoted)
        chopTrailingSpaces(current, chopLimit);
    // The last element has no comma after it, so it is added here; an empty value gives one empty
    // string.
    list << current;
    return list;
}

// A bounded walk over one QVariant in a Qt 4.0 data stream, the form of settings values.
class PayloadWalk
{
public:
    explicit PayloadWalk(const QByteArray &data) : data_(data) {}

    bool variant(int depth)
    {
        quint32 type = 0;
        if (depth > kMaxDepth || !u32(type))
            return fail("variant nested too deep or cut short");
        // Settings streams are Qt 4.0 streams: 127 names a type, ids from 128 moved down.
        if (type >= 128)
            type -= 97;
        if (type == 127) {
            QByteArray name;
            if (!bytes(&name))
                return fail("type name cut short");
            // A built-in type may also be given by name: "QString" yields its id and is then
            // walked like the numbered form.
            const int id = QMetaType::type(name.constData());
            if (id == QMetaType::UnknownType || id >= QMetaType::User)
                return true; // refused by Qt, or one of ours with its bounded readers
            type = quint32(id);
        }
        return builtIn(type, depth);
    }

    QString fault() const { return fault_; }

private:
    bool builtIn(quint32 type, int depth)
    {
        switch (int(type)) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return skip(1);
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::QChar:
            return skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Float:
            return skip(4);
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return skip(8);
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QUrl:
        case QMetaType::QLocale:
            return bytes(nullptr);
        case QMetaType::QDate:
            return skip(4);
        case QMetaType::QTime:
            return skip(4);
        case QMetaType::QDateTime:
            // Four bytes of date, four of time and one for the time specification.
            return skip(9);
        case QMetaType::QUuid:
            return skip(16);
        case QMetaType::QRect:
        case QMetaType::QLine:
            return skip(16);
        case QMetaType::QSize:
        case QMetaType::QPoint:
            return skip(8);
        case QMetaType::QRectF:
        case QMetaType::QLineF:
            // Four coordinates stored as 8-byte doubles; the integer forms above use 4 bytes for
            // each.
            return skip(32);
        case QMetaType::QSizeF:
        case QMetaType::QPointF:
            return skip(16);
        case QMetaType::QStringList:
        case QMetaType::QByteArrayList:
            // The least size is the length word that even an empty or null string has.
            return list(4, [this](int) { return bytes(nullptr); });
        case QMetaType::QVariantList:
            return list(
                4, [this](int d) { return variant(d); }, depth);
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            // An entry needs at least 8 bytes: 4 for the key's length and 4 for the type id of its
            // value.
            return list(
                8, [this](int d) { return bytes(nullptr) && variant(d); }, depth);
        default:
            // Without a known size the walk cannot find where the value ends, so the payload is
            // refused.
            return fail(QStringLiteral("variant of type %1").arg(type));
        }
    }

    // A counted list whose count cannot promise more elements than bytes remain.
    template <class Element> bool list(int leastBytes, Element element, int depth = 0)
    {
        quint32 n = 0;
        if (!u32(n))
            return fail("list cut short");
        // Compared in 64 bits, so the product cannot wrap. A count of 1000 map entries needs 8000
        // bytes and is refused at once when 100 remain, before the loop starts.
        if (quint64(n) * quint64(leastBytes) > quint64(data_.size() - pos_))
            return fail(QStringLiteral("list of %1 entries in %2 bytes").arg(n).arg(data_.size() - pos_));
        for (quint32 k = 0; k < n; ++k) {
            // Passing depth + 1 is what makes nested lists and maps run into kMaxDepth.
            if (!element(depth + 1))
                return false;
        }
        return true;
    }

    bool u32(quint32 &v)
    {
        if (data_.size() - pos_ < 4)
            return false;
        v = qFromBigEndian<quint32>(data_.constData() + pos_);
        pos_ += 4;
        return true;
    }
    bool skip(int n)
    {
        if (data_.size() - pos_ < n)
            return fail("value cut short");
        pos_ += n;
        return true;
    }
    // A string or byte array: its length (all ones: null), then its bytes.
    bool bytes(QByteArray *out)
    {
        quint32 n = 0;
        if (!u32(n))
            return fail("length cut short");
        // A null string has no bytes after its length, and out keeps what it held.
        if (n == 0xFFFFFFFFu)
            return true;
        // Compared unsigned before the casts below, so a huge length cannot turn into a negative
        // int and move pos_ backwards.
        if (n > quint32(data_.size() - pos_))
            return fail(QStringLiteral("length %1 past the end").arg(n));
        if (out)
            *out = data_.mid(pos_, int(n));
        pos_ += int(n);
        return true;
    }
    bool fail(const QString &why)
    {
        // The first reason stays, as it is the closest to the cause: when bytes() fails on a type
        // name, its message wins over the one variant() adds.
        if (fault_.isEmpty())
            fault_ = why;
        return false;
    }

    // Held by reference, so the array must outlive the walk, as payload does in valueSafe.
    const QByteArray &data_;
    int pos_ = 0;
    QString fault_;
};

bool valueSafe(const QString &value, QString *why)
{
    static const QString prefix = QStringLiteral("@Variant(");
    if (!value.startsWith(prefix) || !value.endsWith(QLatin1Char(')')))
        return true;
    // Each character stands for one byte of the stream, and Latin-1 gives those bytes back. An
    // empty "@Variant()" leaves no bytes and fails at the type id.
    const QByteArray payload = value.mid(prefix.size(), value.size() - prefix.size() - 1).toLatin1();
    PayloadWalk walk(payload);
    if (walk.variant(0))
        return true;
    if (why)
        *why = walk.fault();
    return false;
}

} // namespace

bool iniVariantsSafe(const QByteArray &text, IniCodec codec, QString *why)
{
    int pos = 0, lineStart = 0, lineLen = 0, equals = 0;
    while (readIniLine(text, pos, lineStart, lineLen, equals)) {
        // Section headers and lines without '=' carry no value. Reading the first character is
        // allowed because a returned line is never empty.
        if (text.at(lineStart) == '[' || equals < 0)
            continue;
        // A list is checked element by element, because a variant may stand in any of them.
        for (const QString &value : unescapedValues(text, equals + 1, lineStart + lineLen, codec)) {
            if (!valueSafe(value, why))
                return false;
        }
    }
    return true;
}

// Gives the path that QSettings should be opened with. The caller has to use this result and not
// its own path, since it is empty when a damaged file could not be moved away.
QString checkedSettingsPath(const QString &path, IniCodec codec)
{
    QFile file(path);
    if (path.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return path; // QSettings finds nothing to read either
    QString why;
    bool sound = false;
    // The size is tested first, so an oversized file is never loaded into memory.
    if (file.size() > kMaxSettingsFile)
        why = QStringLiteral("larger than %1 bytes").arg(kMaxSettingsFile);
    else
        sound = iniVariantsSafe(file.readAll(), codec, &why);
    file.close();
    if (sound)
        return path;
    const QString aside = path + QStringLiteral(".damaged");
    // QFile::rename does not overwrite, so an earlier damaged copy has to go first; just the
    // latest one is kept.
    QFile::remove(aside);
    const bool moved = QFile::rename(path, aside);
    qWarning("The settings file %s is damaged (%s); %s, the defaults are used.", qPrintable(path),
             qPrintable(why),
             moved ? qPrintable(QStringLiteral("it was moved to ") + aside) : "it is left unread");
    // After a move nothing is left at path, so QSettings starts empty there and a later write
    // creates a new file.
    return moved ? path : QString();
}

} // namespace plat
