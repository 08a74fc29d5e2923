/*
 * Checks the byte layout of a report message and the ways in which building one can fail. One test
 * pins the exact bytes of a tiny message, and another builds a message from two files and reads it
 * back with fmtest::parseReport, so a change of format has to reach both builder and parser. The
 * remaining tests require a failed build to leave an empty message, not a partial one.
 */
#include "faultmail/reportmessage.h"
#include "tests/common/testutil.h"
#include "tests/faultmail/fmtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fm::BuildResult;

TEST(ReportMessage, OneEmptyFileNamedAGivesThe31ByteMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testutil::writeFile(dir.filePath("a"), QByteArray()));
    QByteArray msg;
    QString failed;
    ASSERT_EQ(fm::buildReportMessage({dir.filePath("a")}, QString(), QString(), &msg, &failed),
              BuildResult::Ok);
    // size 31, format 0, one file, name "a" in UTF-16, contents, e-mail and comments all count 0.
    EXPECT_EQ(testutil::toHex(msg),
              testutil::toHex(testutil::fromHex("00 00 00 00 00 00 00 1f  00  00 00 00 01"
                                                "00 00 00 02 00 61  00 00 00 00"
                                                "00 00 00 00  00 00 00 00")));
}

TEST(ReportMessage, ParsesBackWithBareNamesAndExactContents)
{
    QTemporaryDir dir;
    QByteArray binary;
    // Every byte value occurs, including zero and line feed, so any handling of the contents as
    // text would show.
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    const QString dmp = dir.filePath("{0A1B2C3D-0000-4000-8000-00000000ABCD}.dmp");
    const QString err = dir.filePath("{0A1B2C3D-0000-4000-8000-00000000ABCD}.err");
    ASSERT_TRUE(testutil::writeFile(dmp, binary));
    ASSERT_TRUE(testutil::writeFile(err, "Unknown error\nUnhandled exception, SEH codes: 0xC0000005"));

    QByteArray msg;
    QString failed;
    const QString email = QStringLiteral("jörg@example.org");
    // The emoji takes two UTF-16 units, so a length counted in code points would be too short.
    const QString comments = QStringLiteral("It crashed while I searched for \"Straße\".\nSecond line 😀");
    ASSERT_EQ(fm::buildReportMessage({dmp, err}, email, comments, &msg, &failed), BuildResult::Ok);

    const fmtest::Report r = fmtest::parseReport(msg);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.total, msg.size());
    EXPECT_EQ(r.format, 0);
    // This stops the test on a wrong count, before the contents are indexed below.
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.names, QStringList({"{0A1B2C3D-0000-4000-8000-00000000ABCD}.dmp",
                                    "{0A1B2C3D-0000-4000-8000-00000000ABCD}.err"}));
    EXPECT_EQ(r.contents[0], binary);
    EXPECT_EQ(r.contents[1], QByteArray("Unknown error\nUnhandled exception, SEH codes: 0xC0000005"));
    EXPECT_EQ(r.email, email);
    EXPECT_EQ(r.comments, comments);
}

TEST(ReportMessage, UnreadableFileFailsTheWholeMessageAndNamesItsPath)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.dmp");
    ASSERT_TRUE(testutil::writeFile(first, "dump"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.err"));
    // The link leads to a readable file, so it can only be refused for being a link.
    ASSERT_TRUE(QFile::link(first, dir.filePath("link.err")));

    // A missing file, a folder and a symbolic link are all refused, even when earlier files were fine.
    for (const QString &second :
         {dir.filePath("missing.err"), dir.filePath("folder.err"), dir.filePath("link.err")}) {
        SCOPED_TRACE(second.toStdString());
        QByteArray msg = "stale";
        QString failed;
        EXPECT_EQ(fm::buildReportMessage({first, second}, "", "", &msg, &failed), BuildResult::FileNotFound);
        EXPECT_EQ(failed, second);
        EXPECT_TRUE(msg.isEmpty());
    }
}

TEST(ReportMessage, MessageOverTheCapIsRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("big.dmp");
    ASSERT_TRUE(testutil::writeFile(file, QByteArray(1000, 'x')));
    QByteArray msg;
    QString failed;
    // The whole message takes 43 bytes besides the contents, 14 of them for the name, so 1043
    // bytes are measured against caps of 900 and 2000.
    EXPECT_EQ(fm::buildReportMessage({file}, "", "", &msg, &failed, 900), BuildResult::TooLarge);
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_EQ(fm::buildReportMessage({file}, "", "", &msg, &failed, 2000), BuildResult::Ok);
    EXPECT_EQ(fmtest::parseReport(msg).contents.value(0), QByteArray(1000, 'x'));
}
