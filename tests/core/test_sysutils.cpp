/*
 * Checks small helpers for word lists, path comparison, path names, GUID text, error texts and
 * environment variables. Most tests feed fixed inputs and compare exact results; those that depend
 * on the machine check a property instead, such as the form of a new GUID or the permissions of
 * the temporary folder. Output parameters are preset where the test has to tell a written value
 * from an untouched one.
 */
#include "core/sysutils.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

TEST(SysUtils, WordTests)
{
    // A hit counts only as a whole word. In "ab b" the first "b" is the end of "ab", so the search
    // has to go on to the second.
    struct Case
    {
        const char *word;
        const char *text;
        bool expected;
    } cases[] = {
        {"To", "Subject, From, To", true},
        {"Fro", "Subject, From, To", false},
        {"From", "From,", true},
        {"unca", "file, unc, unca, wa", true},
        {"un", "unc, unca", false},
        {"a", "a;b", true},
        {"b", "ab b", true}, // the second occurrence counts
        {"", "x", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hasWord(c.word, c.text), c.expected) << c.word << " in " << c.text;
        // Both functions must agree on the whole table, so a change to the word rules has to be
        // made in both.
        EXPECT_EQ(vfs::hasWordToken(c.word, c.text), c.expected) << c.word << " in " << c.text;
    }
    EXPECT_TRUE(hasWord("to", "Subject, From, To", Qt::CaseInsensitive));
    EXPECT_FALSE(hasWord("to", "Subject, From, To"));
    EXPECT_FALSE(vfs::hasWordToken("x", ""));

    EXPECT_TRUE(startsWithAnyWord("unca://x", "file; unc,unca"));
    // A list of separators holds no words. If an empty word were taken from it, it would be a
    // prefix of every text and this would be true.
    EXPECT_FALSE(startsWithAnyWord("wa:", " ,;"));
    EXPECT_TRUE(startsWithAnyWord("FILE:", "file, unc", Qt::CaseInsensitive));

    const QStringList list = {"a", "B", "b"};
    // The exact search passes over "B" at 1 and finds "b" at 2; ignoring case, the first match is
    // already at 1.
    EXPECT_EQ(indexOfEqual(list, "b"), 2);
    EXPECT_EQ(indexOfEqual(list, "b", Qt::CaseInsensitive), 1);
    EXPECT_EQ(indexOfEqual(list, "c"), -1);
}

TEST(SysUtils, SamePathIgnoresOneSeparatorButNotCase)
{
    // Just one separator at the end is ignored: "/home/u/Docs//" still ends in one after that and
    // differs. An empty path equals nothing, not even another empty path.
    struct Case
    {
        const char *a;
        const char *b;
        bool expected;
    } cases[] = {
        {"/home/u/Docs", "/home/u/Docs/", true},
        {"/home/u/Docs", "\\home\\u\\Docs\\", true},
        {"/home/u/Docs", "/home/u/docs", false}, // Linux names are case-sensitive
        {"/home/u/Docs", "/home/u/Docs//", false},
        {"", "", false},
        {"/a", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(samePath(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(SysUtils, PathNamesAndFolders)
{
    QString out = "unchanged";
    EXPECT_FALSE(longPathName("", out));
    EXPECT_FALSE(shortPathName("", out));
    EXPECT_EQ(out, "unchanged");
    // "PROGRA~1" is an ordinary name here, so both calls succeed and give the text back as it
    // came.
    EXPECT_TRUE(longPathName("/x/PROGRA~1/y", out));
    EXPECT_EQ(out, "/x/PROGRA~1/y");
    EXPECT_TRUE(shortPathName("/x/Program Files", out));
    EXPECT_EQ(out, "/x/Program Files");

    EXPECT_EQ(systemRoot(), "/");
    EXPECT_EQ(systemDrive(), "/");

    const QString program = modulePath();
    EXPECT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    EXPECT_TRUE(program.endsWith("/test_core"));
    // The address of a function linked into this program leads back to the program's own file.
    EXPECT_EQ(modulePath(reinterpret_cast<const void *>(&samePath)), program);

    const QString crash = tempFolder();
    ASSERT_FALSE(crash.isEmpty());
    EXPECT_EQ(QFileInfo(crash).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST(SysUtils, GuidText)
{
    bool ok = false;
    const QString text = newGuidText(&ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    EXPECT_NE(newGuidText(), text);

    QString fixed;
    // QUuid writes its text in lower case, so the capitals here show that guidToText converts it.
    EXPECT_TRUE(guidToText(QUuid("{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}"), fixed));
    EXPECT_EQ(fixed, "{0A1B2C3D-4E5F-6A7B-8C9D-AEBFC0D1E2F3}");
}

TEST(SysUtils, ErrorTextsAndEnvironment)
{
    EXPECT_FALSE(formatErrorText(2).isEmpty());
    EXPECT_FALSE(formatErrorText(183).isEmpty());
    EXPECT_NE(formatErrorText(183), formatErrorText(231));
    EXPECT_FALSE(formatErrorText(13).isEmpty()); // EACCES from the C library
    EXPECT_LE(formatErrorText(123456).size(), 1024);

    qputenv("TRX_SYS_T", "value");
    EXPECT_EQ(expandEnvironment("plain text"), "plain text");
    // The %NAME% form is resolved from the process environment, which qputenv has just changed.
    EXPECT_EQ(expandEnvironment("%TRX_SYS_T%/x"), "value/x");
}
