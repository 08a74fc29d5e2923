// Message dates and the date texts of the stores.

#include "mail/maildate.h"
#include "mail/mime/mimemessage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

qint64 utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toMSecsSinceEpoch();
}

// Runs the probe under the given zone; one result per date, then the zone offset.
QList<qint64> probe(const char *tz, const QStringList &dates)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", tz);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/maildate_probe", dates);
    EXPECT_TRUE(p.waitForFinished(60000));
    QList<qint64> out;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            out << line.toLongLong();
    return out;
}

} // namespace

TEST(MailDate, ZoneQualifiedFormsGiveTheSameInstantInEveryZone)
{
    // 2001-09-11 04:05:05 UTC, in the four zone-qualified forms.
    const QStringList zoned = {
        "Tue, 11 Sep 2001 00:05:05 -0400 (EDT)",
        "11 Sep 2001 13:05:05 +0900",
        "Tue, 11 Sep 2001 04:05:05 GMT",
        "Tue, 11 Sep 2001 04:05:05 UT",
    };
    const QStringList local = {"11.09.2001 04:05:05"};
    const qint64 instant = utc(2001, 9, 11, 4, 5, 5);

    const QList<qint64> tokyo = probe("Asia/Tokyo", zoned + local);
    const QList<qint64> newYork = probe("America/New_York", zoned + local);
    ASSERT_EQ(tokyo.size(), 6);
    ASSERT_EQ(newYork.size(), 6);
    for (int i = 0; i < zoned.size(); ++i) {
        EXPECT_EQ(tokyo[i], instant) << zoned[i].toStdString();
        EXPECT_EQ(newYork[i], instant) << zoned[i].toStdString();
    }
    // The fifth form names no zone: it is the local wall-clock time of each place.
    EXPECT_EQ(tokyo[4], instant - 9 * 3600 * 1000LL);
    EXPECT_EQ(newYork[4], instant + 4 * 3600 * 1000LL);
    // The offset taken at start-up (Tokyo has no daylight saving time).
    EXPECT_EQ(tokyo[5], 9 * 3600 * 1000);
}

TEST(MailDate, Forms)
{
    struct Case
    {
        const char *text;
        qint64 want;
    };
    const Case cases[] = {
        {"Tue, 11 Sep 2001 00:05:05 -0400", utc(2001, 9, 11, 4, 5, 5)},
        {"  Sun, 12 May 2002 08:56:15 +0100", utc(2002, 5, 12, 7, 56, 15)},
        {"Tue,  1 Jan 2002 00:00:00 +0530 (IST)\r\n", utc(2001, 12, 31, 18, 30, 0)},
        {"1 Jan 2002 00:00:00 -0000", utc(2002, 1, 1, 0, 0, 0)},
        {"Wed, 12 Sep 2001 10:00:00 GMT+garbage", utc(2001, 9, 12, 10, 0, 0)},
        {"Tue, 11 sep 2001 04:05:05 GMT", utc(2001, 9, 11, 4, 5, 5)}, // month in any case
        {"Tue, 11 SEP 2001 04:05:05 +0000", utc(2001, 9, 11, 4, 5, 5)},
        {"Tue, 11 Sep 01 04:05:05 +0000", utc(2001, 9, 11, 4, 5, 5)}, // two-digit years
        {"Sat, 11 Sep 99 04:05:05 +0000", utc(1999, 9, 11, 4, 5, 5)},
        {"Sat, 11 Sep 101 04:05:05 +0000", utc(2001, 9, 11, 4, 5, 5)}, // three digits: + 1900
        {"Sat, 31 Dec 1960 23:59:60 GMT", utc(1960, 12, 31, 23, 59, 59)},
        // Failures are 0.
        {"tue, 11 Sep 2001 04:05:05 GMT", 0}, // day name in small letters
        {"Tue, 11 Foo 2001 04:05:05 GMT", 0},
        {"Tue, 31 Feb 2001 04:05:05 GMT", 0},
        {"Tue, 11 Sep 2001 25:05:05 GMT", 0},
        {"Tue, 11 Sep 99999999999 04:05:05 GMT", 0},
        {"Tue, 11 Sep 2001 04:05 GMT", 0},
        {"", 0},
        {"yesterday", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseRfc822Date(QByteArray(c.text)), c.want) << c.text;

    // The fifth form takes any single character between day, month and year.
    const qint64 dots = parseRfc822Date(QStringLiteral("11.09.2001 04:05:05"));
    EXPECT_NE(dots, 0);
    EXPECT_EQ(parseRfc822Date(QStringLiteral("11/09/2001 04:05:05")), dots);
    EXPECT_EQ(parseRfc822Date(QStringLiteral("11-09-2001 04:05:05")), dots);
}

TEST(MailDate, MessageTimePrefersTheFirstReceivedField)
{
    struct Case
    {
        const char *header;
        qint64 want;
    };
    const Case cases[] = {
        {"Received: from a by b; Tue, 11 Sep 2001 00:05:05 -0400\r\n"
         "Received: from c by a; Mon, 10 Sep 2001 00:00:00 -0400\r\n"
         "Date: Sun, 9 Sep 2001 00:00:00 +0000\r\n",
         utc(2001, 9, 11, 4, 5, 5)},
        {"Received: by mail.python.org (Postfix, from userid 889)\r\n"
         "\tid C2BF0D37C6; Tue, 11 Sep 2001 00:05:05 -0400 (EDT)\r\n",
         utc(2001, 9, 11, 4, 5, 5)},
        {"Received: from a; no date here\r\nDate: Sun, 9 Sep 2001 00:00:00 +0000\r\n",
         utc(2001, 9, 9, 0, 0, 0)},
        {"Received: without semicolon\r\nDate: Sun, 9 Sep 2001 00:00:00 +0000\r\n", utc(2001, 9, 9, 0, 0, 0)},
        {"Date: Sun, 9 Sep 01 00:00:00 +0000\r\n", utc(2001, 9, 9, 0, 0, 0)},
        {"Subject: neither\r\n", 0},
    };
    for (const Case &c : cases) {
        CMimeHeader h;
        const QByteArray data = QByteArray(c.header) + "\r\n";
        ASSERT_GT(h.Load(data.constData(), data.size()), 0);
        EXPECT_EQ(mailDateOf(h), c.want) << c.header;
    }
}

TEST(MailDate, DateTexts)
{
    EXPECT_EQ(variantDateToText({37145.1702, true}, true), "11/09/2001 04:05:05");
    EXPECT_EQ(variantDateToText({37145.1702, true}, false), "11/09/2001");
    EXPECT_EQ(variantDateToText({0.0, true}, true), "30/12/1899 00:00:00");
    EXPECT_EQ(variantDateToText({-1.25, true}, true), "29/12/1899 06:00:00"); // fraction is the time
    EXPECT_EQ(variantDateToText({37145.0, false}, true), "-1/-1/-001 -1:-1:-1");
    EXPECT_EQ(variantDateToText({3e6, true}, false), "-1/-1/-001");

    // 2001-09-11 04:05:05 UTC as FILETIME, shown in the local zone of the test (UTC here
    // unless TZ says otherwise).
    const quint64 ft = (quint64(utc(2001, 9, 11, 4, 5, 5) / 1000) + 11644473600ULL) * 10000000ULL;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utc(2001, 9, 11, 4, 5, 5)).toLocalTime();
    EXPECT_EQ(fileTimeToText(ft, true), local.toString("dd/MM/yyyy hh:mm:ss"));
    EXPECT_EQ(fileTimeToText(0x7fffffffffffffffULL, false), "-1/-1/-001"); // year 30828
    // Zero and all ones are what stores write for no date or "never": no text, not 1601.
    EXPECT_EQ(fileTimeToText(0, true), "");
    EXPECT_EQ(fileTimeToText(0, false), "");
    EXPECT_EQ(fileTimeToText(~0ULL, true), "");
    // The year 1601 itself is still a date.
    EXPECT_EQ(fileTimeToText(10000000ULL * 86400, false).right(5), "/1601");

    EXPECT_EQ(doubleToText(0.1), "0.1");
    EXPECT_EQ(doubleToText(1234567.0), "1.23457e+06");
    EXPECT_EQ(doubleToText(42.0), "42");
}
