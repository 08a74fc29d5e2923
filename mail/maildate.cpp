/*
 * Converts mail date texts and store time values. parseRfc822Date tries a fixed list of patterns,
 * the first match decides, and the captures are checked through QDate and QTime before they become
 * milliseconds; mailDateOf feeds it header fields. For display, OLE dates and FILETIME values are
 * split into a Fields record that dateText prints, with its -1 defaults left in place when the
 * conversion fails.
 */
#include "mail/maildate.h"

#include "mail/mime/mimemessage.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <ctime>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

namespace {

qint32 computeZoneOffset()
{
    const time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local))
        return 0;
    // timegm reads the local clock fields as if they were UTC, so the difference is the zone
    // offset: two hours east of UTC gives 7200 s, or 7200000 ms.
    return qint32((qint64(timegm(&local)) - qint64(now)) * 1000);
}

struct Fields
{
    int day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
};

// The five forms, tried in this order. The numeric zone of the first two is applied.
enum Zone { Numeric, Utc, Local };
struct Form
{
    QRegularExpression re;
    Zone zone;
};

// Compiled once, on the first call. Captures 1 to 6 are day, month, year, hour, minute and second
// in each form, and parseRfc822Date relies on that order; capture 7, the zone, exists only in the
// Numeric forms.
const std::vector<Form> &forms()
{
    static const std::vector<Form> all = [] {
        const auto opt = QRegularExpression::DotMatchesEverythingOption;
        auto make = [opt](const char *p) {
            return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(p)), opt);
        };
        std::vector<Form> f;
        f.push_back(
            {make(R"(^[\s]{0,}[A-Z][a-z][a-z],[ ]+(\d+) ([A-Za-z]+) (\d+) (\d+):(\d+):(\d+) ([\+\-]\d+).*)"),
             Numeric});
        f.push_back({make(R"(^[\s]{0,}(\d+) ([A-Za-z]+) (\d+) (\d+):(\d+):(\d+) ([\+\-]\d+).*)"), Numeric});
        f.push_back(
            {make(R"(^[\s]{0,}[A-Z][a-z][a-z],[ ]+(\d+) ([A-Za-z]+) (\d+) (\d+):(\d+):(\d+) GMT.*)"), Utc});
        // The trailing .* lets this form take "UTC" as well as "UT".
        f.push_back(
            {make(R"(^[\s]{0,}[A-Z][a-z][a-z],[ ]+(\d+) ([A-Za-z]+) (\d+) (\d+):(\d+):(\d+) UT.*)"), Utc});
        // The dots match any character, so "11/09/2001 00:05:05" fits too. With no leading blanks
        // or trailing .* in the pattern, the whole text must have this shape.
        f.push_back({make(R"((\d+).(\d+).(\d+) (\d+):(\d+):(\d+))"), Local});
        return f;
    }();
    return all;
}

// Month names in any case; otherwise the capture as a number; -1 when neither.
int monthOf(const QString &text)
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Only the three-letter names match: "September" gives -1, which QDate later rejects.
    for (int i = 0; i < 12; ++i)
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : -1;
}

int number(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : -1;
}

// Two-digit years as RFC 5322 reads them: 00-49 are 2000-2049, 50-99 1950-1999; three
// digits count from 1900.
int windowYear(int year, int digits)
{
    // The number of digits written decides, not the value: "99" and "099" both become 1999, while
    // "0099" stays 99.
    if (digits <= 2)
        return year < 50 ? year + 2000 : year + 1900;
    if (digits == 3)
        return year + 1900;
    return year;
}

// "+hhmm" or "-hhmm" as minutes east of UTC; 0 for anything else.
int zoneMinutes(const QString &zone)
{
    if (zone.size() != 5)
        return 0;
    const int hhmm = zone.midRef(1).toInt();
    // "-0400" gives hhmm 400, so 4 * 60 + 0 = 240, returned as -240.
    const int minutes = (hhmm / 100) * 60 + hhmm % 100;
    if (hhmm / 100 > 23 || hhmm % 100 > 59)
        return 0;
    return zone.at(0) == QLatin1Char('-') ? -minutes : minutes;
}

// The sign takes one place of the width: -1 is "-1" in width 2 and "-001" in width 4, so an
// unconverted date prints as "-1/-1/-001".
QString pad(int value, int width)
{
    const QString digits =
        QString::number(qAbs(value)).rightJustified(width - (value < 0 ? 1 : 0), QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString dateText(const Fields &f, bool withTime)
{
    QString text = pad(f.day, 2) + QLatin1Char('/') + pad(f.month, 2) + QLatin1Char('/') + pad(f.year, 4);
    if (withTime)
        text += QLatin1Char(' ') + pad(f.hour, 2) + QLatin1Char(':') + pad(f.minute, 2) + QLatin1Char(':') +
                pad(f.second, 2);
    return text;
}

} // namespace

// Initialised dynamically: an initialiser in another source file may run earlier and would then
// read 0.
const qint32 MailDateTime::zoneOffset = computeZoneOffset();

qint64 parseRfc822Date(const QString &text)
{
    for (const Form &form : forms()) {
        const QRegularExpressionMatch m = form.re.match(text);
        if (!m.hasMatch())
            continue;
        const int day = number(m.captured(1));
        const int month = monthOf(m.captured(2));
        const QString yearText = m.captured(3);
        int year = number(yearText);
        const int hour = number(m.captured(4));
        const int minute = number(m.captured(5));
        const int second = number(m.captured(6));
        // number() gives -1 for a year too large for int. QDate accepts year -1 as 1 BC, so it has
        // to be stopped here.
        if (year < 0)
            return 0;
        year = windowYear(year, yearText.size());
        const QDate date(year, month, day);
        // A leap second is counted as the last second of its minute.
        const QTime time(hour, minute, second == 60 ? 59 : second);
        // A text that matches a form but holds bad fields ends the search; later forms are not
        // tried. The upper bound is needed because QDate itself goes far beyond year 9999.
        if (!date.isValid() || !time.isValid() || year > 9999)
            return 0;
        if (form.zone == Local)
            return QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
        const qint64 utc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
        const int minutes = form.zone == Numeric ? zoneMinutes(m.captured(7)) : 0;
        // Minutes east are subtracted to reach UTC: 00:05:05 -0400 becomes 00:05:05 + 240 minutes,
        // or 04:05:05 UTC.
        return utc - qint64(minutes) * 60000;
    }
    return 0;
}

qint64 parseRfc822Date(const QByteArray &text)
{
    return parseRfc822Date(QString::fromLatin1(text));
}

qint64 mailDateOf(const CMimeHeader &header)
{
    if (const char *received = header.GetFieldValue("Received")) {
        const QByteArray value(received);
        const int semicolon = value.lastIndexOf(';');
        if (semicolon >= 0) {
            const qint64 t = parseRfc822Date(value.mid(semicolon + 1));
            // A "Received" date that cannot be parsed is not final; the "Date" field is still
            // tried.
            if (t != 0)
                return t;
        }
    }
    const char *date = header.GetFieldValue("Date");
    return parseRfc822Date(QByteArray(date ? date : ""));
}

QString variantDateToText(const OleDate &date, bool withTime)
{
    Fields f;
    // The range automation dates can hold: years 100 to 9999.
    if (date.valid && std::isfinite(date.days) && date.days >= -657434.0 && date.days < 2958466.0) {
        // The whole part counts days; the fraction is the time of day even before 1899.
        double whole = std::trunc(date.days);
        // For -1.25 the whole part is -1 and the rest 0.25 * 86400 = 21600 s, so the result is
        // 1899-12-29 06:00:00.
        qint64 seconds = qint64(std::llround(std::fabs(date.days - whole) * 86400.0));
        qint64 dayIndex = qint64(whole);
        // Rounding can fill up the day: 0.999999 gives 86399.91 s, rounded to 86400, which must
        // become 00:00:00 of the next day and not hour 24.
        if (seconds >= 86400) {
            seconds -= 86400;
            dayIndex += 1;
        }
        const QDate d = QDate(1899, 12, 30).addDays(dayIndex);
        // Checked again because that carry can move the last day of 9999 into year 10000.
        if (d.isValid() && d.year() >= 100 && d.year() <= 9999) {
            f.day = d.day();
            f.month = d.month();
            f.year = d.year();
            f.hour = int(seconds / 3600);
            f.minute = int(seconds / 60 % 60);
            f.second = int(seconds % 60);
        }
    }
    return dateText(f, withTime);
}

bool isNoFileTime(quint64 fileTime)
{
    return fileTime == 0 || fileTime == ~quint64(0);
}

QString fileTimeToText(quint64 fileTime, bool withTime)
{
    // Not the year 1601 nor a text of -1 fields: a date line without a date.
    if (isNoFileTime(fileTime))
        return QString();
    Fields f;
    // FILETIME values above the signed range are rejected, as Windows does.
    if (fileTime <= quint64(std::numeric_limits<qint64>::max())) {
        // The division drops fractions of a second, and times before 1970 come out negative.
        // 116444736000000000 / 10000000 is 11644473600, which gives 0, the start of 1970.
        const qint64 unixSeconds = qint64(fileTime / 10000000ULL) - 11644473600LL;
        const time_t t = time_t(unixSeconds);
        struct tm local;
        // Years an automation date cannot hold are rejected as well.
        if (localtime_r(&t, &local) && local.tm_year + 1900 >= 100 && local.tm_year + 1900 <= 9999) {
            f.day = local.tm_mday;
            f.month = local.tm_mon + 1;
            f.year = local.tm_year + 1900;
            f.hour = local.tm_hour;
            f.minute = local.tm_min;
            f.second = local.tm_sec;
        }
    }
    return dateText(f, withTime);
}

QByteArray doubleToText(double value)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a "." and adds no digit grouping, whatever the
    // global locale is. 1234567.0 becomes "1.23457e+06".
    out.imbue(std::locale::classic());
    out << value;
    return QByteArray::fromStdString(out.str());
}
