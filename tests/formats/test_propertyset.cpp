// First: Qt's "emit" keyword macro must not be defined yet when the sink templates are read.
#include "vfs/textsink.h"

#include "formats/ole/propertyset.h"
#include "tests/common/testutil.h"
#include "tests/formats/formathelp.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The lines of a raw property set of ole/office/props, separators shown as "~".
QString lines(const QString &name)
{
    const QByteArray bytes = testutil::readFile(testutil::fixture("ole/office/props/" + name));
    EXPECT_FALSE(bytes.isEmpty()) << name;
    QByteArray utf8;
    TextAccumSink sink(&utf8);
    SummaryInfoTextProvider provider(SBStreamHolder(new SBMemoryStream_(bytes)));
    EXPECT_EQ(provider.writeText(&sink, nullptr), 0);
    return QString::fromUtf8(utf8).replace(QChar(0x200B), QLatin1Char('~'));
}

QString reportLines()
{
    const QDateTime created(QDate(2005, 6, 7), QTime(8, 9, 10), Qt::UTC);
    return QString::fromUtf8("Title: Report été\n~Author: Ann\n~Edit Time: 01:30:00\n~Date Created: ") +
           QLocale::system().toString(created.toLocalTime(), QLocale::ShortFormat) +
           "\n~Page Count: 3\n~Word Count: 0\n~Application Name: Writer\n~";
}

} // namespace

TEST(PropertySet, LittleAndBigEndianSetsGiveTheSameLines)
{
    // The code page, the thumbnail (17) and the security (0x80000002, negative) give no
    // line; a 4-byte real gives 0; a file time below a day is a time of day.
    EXPECT_EQ(lines("report-le.bin"), reportLines());
    EXPECT_EQ(lines("report-be.bin"), reportLines());
}

TEST(PropertySet, SetsThatGiveNoText)
{
    for (const char *name : {"version1.bin", "count-overrun.bin"})
        EXPECT_EQ(lines(name), QString()) << name;

    QByteArray utf8;
    TextAccumSink sink(&utf8);
    for (const QByteArray &bytes : {QByteArray(), QByteArray("\xfe"), QByteArray("\x01\x02\x00\x00")}) {
        SummaryInfoTextProvider provider(SBStreamHolder(new SBMemoryStream_(bytes)));
        EXPECT_EQ(provider.writeText(&sink, nullptr), 0);
    }
    EXPECT_EQ(SummaryInfoTextProvider(SBStreamHolder()).writeText(&sink, nullptr), 0);
    EXPECT_TRUE(utf8.isEmpty());
}

TEST(PropertySet, EditTimeOfADayOrMoreIsADuration)
{
    EXPECT_EQ(lines("edit-days.bin"), "Edit Time: 26:00:05\n~");
}

TEST(PropertySet, CodePagesBeyondTheWindowsOnes)
{
    EXPECT_EQ(lines("cp932.bin"), QString::fromUtf8("Title: 日本語\n~"));
    EXPECT_EQ(lines("cp10000.bin"), QString::fromUtf8("Title: café\n~"));

    struct Case
    {
        int codePage;
        QByteArray bytes;
        const char *text;
    };
    const Case cases[] = {
        {65001, "caf\xc3\xa9", "café"}, {1251, "\xcf\xf0\xe8", "При"}, {866, "\x8f\xe0\xa8", "При"},
        {950, "\xa4\xa4", "中"},        {936, "\xd6\xd0", "中"},       {949, "\xc7\xd1", "한"},
        {4242, "plain", "plain"}, // no decoder: read as UTF-8
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodePropertyText(c.bytes, c.codePage), QString::fromUtf8(c.text)) << c.codePage;
    EXPECT_EQ(decodePropertyText(QByteArray("ab\0cd", 5), 1252), "ab");
}

TEST(PropertySet, StringLongerThanTheStreamIsBounded)
{
    const QString text = lines("string-overrun.bin");
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Title: Report été\n~Author: Ann"))) << text;
}
