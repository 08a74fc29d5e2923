/*
 * Checks the parser that reads component rows from a Markdown table, then uses it on
 * THIRD-PARTY.md to compare the document with the list compiled into the program. The first test
 * fixes the parsing rules on a small text, and the second relies on them.
 */
#include "core/thirdparty.h"

#include <QFile>
#include <gtest/gtest.h>

using trx::parseComponentTable;

TEST(ThirdParty, FirstTableRowsWithoutHeaderOrRule)
{
    // "text | with a bar" does not start with a bar and is no row. The blank line after Bar ends
    // the table, so Later is not read. Bar has no spaces around its cells and lacks the fourth,
    // which leaves its use empty.
    const QString md = QStringLiteral(
        "# Title\n\ntext | with a bar\n\n"
        "| component | package | licence | used for |\n"
        "|-----------|:-------:|---------|----------|\n"
        "| Foo | libfoo1 | MIT | things |\n"
        "|Bar|libbar2, libbar-data|LGPL-2.1 or Apache-2.0|\n"
        "\n| Later | table | X | Y |\n");
    const auto rows = parseComponentTable(md);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, "Foo");
    EXPECT_EQ(rows[0].package, "libfoo1");
    EXPECT_EQ(rows[0].licence, "MIT");
    EXPECT_EQ(rows[0].use, "things");
    EXPECT_EQ(rows[1].name, "Bar");
    EXPECT_EQ(rows[1].package, "libbar2, libbar-data");
    EXPECT_EQ(rows[1].licence, "LGPL-2.1 or Apache-2.0");
    EXPECT_TRUE(rows[1].use.isEmpty());
    EXPECT_TRUE(parseComponentTable(QString()).isEmpty());
}

// The programs show the same list as the repository's document.
TEST(ThirdParty, CompiledInListIsTheDocument)
{
    QFile doc(QStringLiteral(TRX_SOURCE_DIR "/THIRD-PARTY.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const auto fromDoc = parseComponentTable(QString::fromUtf8(doc.readAll()));
    const auto compiled = trx::thirdPartyComponents();
    // The loop indexes both lists with one counter, so equal sizes must be certain first. Order
    // counts as well, since row i is compared with row i.
    ASSERT_EQ(compiled.size(), fromDoc.size());
    QStringList names;
    for (int i = 0; i < compiled.size(); ++i) {
        EXPECT_EQ(compiled[i].name, fromDoc[i].name);
        EXPECT_EQ(compiled[i].licence, fromDoc[i].licence);
        names << compiled[i].name;
        EXPECT_FALSE(compiled[i].package.isEmpty()) << compiled[i].name.toStdString();
        EXPECT_FALSE(compiled[i].licence.isEmpty()) << compiled[i].name.toStdString();
    }
    // Every library the build links is named.
    for (const char *lib : {"Qt 5", "Qt WebEngine", "CLucene", "ICU", "Poppler", "Exiv2", "MediaInfo",
                            "7-Zip library", "libpff"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(lib))) << lib;
}
