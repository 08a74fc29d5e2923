/*
 * Turns error codes into text, passes path and environment questions to the platform layer, makes
 * GUID text and searches strings for words. Nothing is kept between calls except a few constants
 * built on first use. The word tests agree on the same three separators, blank, comma and
 * semicolon, so a change to isWordBoundary needs the same change in the pattern used by
 * startsWithAnyWord.
 */
#include "core/sysutils.h"

#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/runtimedir.h"

#include <QRegularExpression>

#include <cstring>
#include <string.h>

namespace {

// GNU and XSI strerror_r differ; both overloads are caught here.
[[maybe_unused]] const char *errorText(int result, const char *buf)
{
    // XSI form: the result is an error number and the text, if any, was written to buf.
    return result == 0 ? buf : nullptr;
}
[[maybe_unused]] const char *errorText(const char *result, const char *)
{
    // GNU form: the text may be a static string with buf left untouched, so the returned pointer
    // is the one to use.
    return result;
}

bool isWordBoundary(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

bool isWordBoundary(char c)
{
    return c == ' ' || c == ',' || c == ';';
}

} // namespace

QString formatErrorText(int code)
{
    // Answered before strerror_r is asked, because that function reads the number as an errno
    // value and knows nothing of the Windows meanings.
    switch (code) {
    case 2:
        return QStringLiteral("The file or object was not found.");
    case 183:
        return QStringLiteral("The object already exists.");
    case 231:
        return QStringLiteral("The pipe is busy.");
    case 234:
        return QStringLiteral("More data is waiting.");
    case 535:
        return QStringLiteral("The pipe is connected already.");
    default:
        break;
    }
    char buf[1024] = {};
    const char *text = errorText(strerror_r(code, buf, sizeof buf), buf);
    if (!text)
        return {};
    return QString::fromLocal8Bit(text).left(1024);
}

QString expandEnvironment(const QString &text)
{
    return plat::expandEnvironment(text);
}

QString tempFolder()
{
    return plat::runtimeSubdir(QStringLiteral("crash"));
}

QString systemRoot()
{
    static const QString root = QStringLiteral("/");
    return root;
}

QString systemDrive()
{
    // left(3) gives the whole string when it is shorter, so "/" comes back unchanged.
    static const QString drive = systemRoot().left(3);
    return drive;
}

bool longPathName(const QString &path, QString &out)
{
    if (path.isEmpty())
        return false;
    out = path;
    return true;
}

bool shortPathName(const QString &path, QString &out)
{
    if (path.isEmpty())
        return false;
    out = path;
    return true;
}

bool samePath(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Brings both paths to one form before comparing: "a\b" and "a/b/" both become "a/b/". Only
    // one separator is levelled out, so "a/b//" still differs.
    auto withSeparator = [](QString p) {
        if (!p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')))
            p += QLatin1Char('/');
        return p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    };
    const QString x = withSeparator(a);
    const QString y = withSeparator(b);
    return x.size() == y.size() && x == y;
}

QString modulePath(const void *address)
{
    return plat::modulePathOf(address);
}

QUuid createGuid(bool *ok)
{
    const QUuid guid = QUuid::createUuid();
    if (ok)
        *ok = !guid.isNull();
    return guid;
}

bool guidToText(const QUuid &guid, QString &out)
{
    out = guid.toString(QUuid::WithBraces).toUpper();
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    return out.size() == 38;
}

QString newGuidText(bool *ok)
{
    bool made = false;
    const QUuid guid = createGuid(&made);
    QString text;
    // The text is made only when the GUID is valid; either failure gives an empty string and sets
    // ok to false.
    if (!made || !guidToText(guid, text)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return text;
}

bool hasWord(const QString &word, const QString &text, Qt::CaseSensitivity cs)
{
    // An empty word would be found at every position, so it is refused before the search.
    if (word.isEmpty())
        return false;
    // Moves on by one character after a failed hit, so overlapping places are tried as well. For
    // "ab" in "cab ab", the hit at 1 fails because "c" stands before it, and the hit at 4 counts.
    for (int at = text.indexOf(word, 0, cs); at >= 0; at = text.indexOf(word, at + 1, cs)) {
        const int end = at + word.size();
        const bool before = at == 0 || isWordBoundary(text.at(at - 1));
        // The test for the text's end comes first and keeps at(end) from being called one past the
        // last character.
        const bool after = end == text.size() || isWordBoundary(text.at(end));
        if (before && after)
            return true;
    }
    return false;
}

bool startsWithAnyWord(const QString &text, const QString &words, Qt::CaseSensitivity cs)
{
    static const QRegularExpression separators(QStringLiteral("[ ,;]"));
    // Empty parts must go, because every text starts with the empty string and "a,,b" would then
    // match anything.
    const QStringList list = words.split(separators, Qt::SkipEmptyParts);
    for (const QString &w : list)
        if (text.startsWith(w, cs))
            return true;
    return false;
}

int indexOfEqual(const QStringList &list, const QString &text, Qt::CaseSensitivity cs)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(text, cs) == 0)
            return i;
    return -1;
}

namespace vfs {

bool hasWordToken(const char *word, const char *text)
{
    // Pointers are tested for null before their first byte is read, and both tests come before
    // strlen, which needs valid strings.
    if (!word || !text || !*word || !*text)
        return false;
    const size_t len = std::strlen(word);
    const size_t textLen = std::strlen(text);
    // word has at least one byte here, so at + 1 reaches the terminating zero at the furthest and
    // strstr stays within the text.
    for (const char *at = std::strstr(text, word); at; at = std::strstr(at + 1, word)) {
        const size_t pos = static_cast<size_t>(at - text);
        const bool before = pos == 0 || isWordBoundary(text[pos - 1]);
        const bool after = pos + len == textLen || isWordBoundary(text[pos + len]);
        if (before && after)
            return true;
    }
    return false;
}

} // namespace vfs
