// The Mork summary reader: the syntax cases as one table, then a summary in the shape
// Thunderbird writes, made by tests/fixtures/mail/thunderbird/make_thunderbird.py.

#include "mail/thunderbird/morkreader.h"
#include "tests/mail/storefixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Check = std::function<void(const MorkReader &)>;

// The cells of a row, or null when the row is not there.
const MorkReader::CellMap *rowOf(const MorkReader &r, qint32 tableScope, qint32 table, qint32 rowScope,
                                 qint32 row)
{
    // Goes from table scope to table to row, checking each step, so any missing level gives null
    // instead of an exception from at(). The result points into the reader's maps and is valid
    // only as long as the reader is.
    const MorkReader::TableMap *tables = r.tablesOfScope(tableScope);
    if (!tables || !tables->count(table))
        return nullptr;
    const MorkReader::RowMap *rows = r.rowsOfScope(rowScope, tables->at(table));
    if (!rows || !rows->count(row))
        return nullptr;
    return &rows->at(row);
}

// One syntax case. A case whose text must be rejected leaves check empty, and the loop then tests
// only the result of parse().
struct MorkCase
{
    const char *what;
    QByteArray text;
    bool ok;
    Check check;
};

} // namespace

TEST(MorkReader, SyntaxCases)
{
    // The identifier a fresh reader gives to the first value written inline in a row, one below
    // the largest qint32. The "Bob" case depends on it.
    const qint32 firstLiteral = 2147483646;
    // Identifiers in the texts are hexadecimal, so "80" is 0x80. Backslashes are doubled for C++:
    // the reader sees a\)b where the table has a\\)b.
    const MorkCase cases[] = {
        {"column dictionary", "< <(a=c)> (80=subject)(81=sender)>", true,
         [](const MorkReader &r) {
             // The leading <(a=c)> turns the dictionary into one of column names. The same
             // identifier therefore stays unknown as an atom, and an unknown identifier reads as
             // an empty text.
             EXPECT_EQ(r.columnName(0x80), "subject");
             EXPECT_EQ(r.columnName(0x81), "sender");
             EXPECT_EQ(r.atomText(0x80), "");
         }},
        {"atom dictionary", "<(A1=Hello)>", true,
         [](const MorkReader &r) {
             EXPECT_EQ(r.atomText(0xA1), "Hello");
             EXPECT_EQ(r.columnName(0xA1), "");
         }},
        {"row outside tables", "[1:^80(^80^A1)(^81=Bob)]", true,
         [&](const MorkReader &r) {
             // A row outside any table is filed under table 0 of its own scope.
             const auto *row = rowOf(r, 0x80, 0, 0x80, 1);
             ASSERT_TRUE(row);
             // Cells store identifiers, not text: ^A1 is kept as 0xA1 although this input never
             // defines that atom, while "=Bob" gets an identifier made by the reader.
             EXPECT_EQ(*row, (MorkReader::CellMap{{0x80, 0xA1}, {0x81, firstLiteral}}));
             EXPECT_EQ(r.atomText(firstLiteral), "Bob");
         }},
        {"empty value stores nothing", "[1(^80=)]", true,
         [](const MorkReader &r) {
             // The row names no scope, so the one passed to the reader's constructor, 0x80,
             // applies. The row itself exists even though its only cell was empty.
             const auto *row = rowOf(r, 0x80, 0, 0x80, 1);
             ASSERT_TRUE(row);
             EXPECT_TRUE(row->empty());
         }},
        {"escapes", "<(A1=a\\)b)(A2=x$41y)(A3=\\\\$24)>", true,
         [](const MorkReader &r) {
             EXPECT_EQ(r.atomText(0xA1), "a)b");
             // "$" takes two hex digits as one byte: $41 is "A". In the next value an escaped
             // backslash is followed by $24, which is "$".
             EXPECT_EQ(r.atomText(0xA2), "xAy");
             EXPECT_EQ(r.atomText(0xA3), "\\$");
         }},
        // A continuation drops the line end only, whether it is CR LF or a bare LF.
        {"line continuations", "<(A1=ab\\\r\ncd)(A2=ab\\\ncd)(A3=ab\\\rcd)>", true,
         [](const MorkReader &r) {
             EXPECT_EQ(r.atomText(0xA1), "abcd");
             EXPECT_EQ(r.atomText(0xA2), "abcd");
             EXPECT_EQ(r.atomText(0xA3), "abcd");
         }},
        {"table with meta and a row reference", "{1:^80 {(k^C1:c)(s=9)} [2(^80=x)] 3 }", true,
         [](const MorkReader &r) {
             // The inner braces describe the table and add no row. The bare "3 " after the row
             // refers to a row by number and creates it without cells.
             const auto *row2 = rowOf(r, 0x80, 1, 0x80, 2);
             ASSERT_TRUE(row2);
             EXPECT_EQ(row2->size(), 1u);
             const auto *row3 = rowOf(r, 0x80, 1, 0x80, 3);
             ASSERT_TRUE(row3);
             EXPECT_TRUE(row3->empty());
         }},
        {"reference right before the table's end", "{1:^80 [2(^80=x)] 3}", true,
         [](const MorkReader &r) {
             EXPECT_TRUE(rowOf(r, 0x80, 1, 0x80, 2));
             // The only difference from the case above is the missing blank after the 3: the brace
             // follows at once, and no row 3 appears in the table.
             EXPECT_FALSE(rowOf(r, 0x80, 1, 0x80, 3));
         }},
        {"cut row", "{1:^80 [-1:^80(^80=x)]}", true,
         [](const MorkReader &r) { EXPECT_TRUE(rowOf(r, 0x80, 1, 0x80, 1)); }},
        // The most negative number has no magnitude of its own: it saturates.
        {"most negative identifier", "[-80000000(^80=x)]", true,
         [](const MorkReader &r) {
             EXPECT_TRUE(rowOf(r, 0x80, 0, 0x80, std::numeric_limits<qint32>::max()));
         }},
        {"groups are read through", "@$${1{@[5(^80=a)]@$$}1}@ @$${2{@[6(^80=b)]@$$}~~}@", true,
         [](const MorkReader &r) {
             // The first group closes with its own number, the second with "~~". Rows from both
             // are expected, so the way a group ends does not discard its content.
             EXPECT_TRUE(rowOf(r, 0x80, 0, 0x80, 5));
             EXPECT_TRUE(rowOf(r, 0x80, 0, 0x80, 6));
         }},
        {"comments", "// header\n<(A1=x)> // trailing\r\n", true,
         [](const MorkReader &r) { EXPECT_EQ(r.atomText(0xA1), "x"); }},
        {"empty file", "", true, [](const MorkReader &r) { EXPECT_FALSE(r.tablesOfScope(0x80)); }},
        {"unknown first character", "  x", false, {}},
        {"single slash", "/ not a comment", false, {}},
        {"bad character in a row", "[1(^80=a) x]", false, {}},
    };
    for (const MorkCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new reader for each case keeps rows and atoms apart and makes the first inline
        // identifier predictable.
        MorkReader reader(0x80);
        EXPECT_EQ(reader.parse(c.text), c.ok);
        if (c.check)
            c.check(reader);
    }
}

TEST(MorkReader, HexNumbers)
{
    const struct
    {
        const char *text;
        qint32 value;
    } cases[] = {
        {"80", 0x80},
        {" +1f", 0x1f},
        {"-1", -1},
        {"FFFFFFFF", -1},
        {"7fffffff", 0x7fffffff},
        {"123456789A", -1}, // saturates at 32 bits
        {"-80000000", std::numeric_limits<qint32>::min()},
        {"zz", 0},
        {"", 0},
        {"a1)", 0xa1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MorkReader::parseHex(c.text), c.value) << c.text;
}

TEST(MorkReader, RealisticSummary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(runFixtureScript(QStringLiteral("mail/thunderbird/make_thunderbird.py"), dir.path()));
    MorkReader reader(0x80);
    ASSERT_TRUE(reader.open(dir.path() + "/realistic.msf"));
    EXPECT_EQ(reader.columnName(0x81), "subject");
    EXPECT_EQ(reader.columnName(0x83), "message-id");
    const MorkReader::TableMap *tables = reader.tablesOfScope(0x80);
    ASSERT_TRUE(tables);
    ASSERT_EQ(tables->size(), 1u);
    const MorkReader::RowMap *rows = reader.rowsOfScope(0x80, tables->at(1));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 4u); // three rows and one added in a committed group
    // at() throws when the row or column is missing, so an absent cell fails the test instead of
    // passing for an empty text.
    auto cell = [&](qint32 row, qint32 column) { return reader.atomText(rows->at(row).at(column)); };
    EXPECT_EQ(cell(1, 0x81), "Re: lunch (tomorrow)"); // split by a continuation, escaped ")"
    EXPECT_EQ(cell(2, 0x81), QByteArray("Pr\xc3\xa9paration $100"));
    EXPECT_EQ(cell(2, 0x83), "prep-2@example.fr");
    // A value the summary does not have shows up as a missing cell, not as an empty one.
    EXPECT_FALSE(rows->at(3).count(0x83));
    EXPECT_EQ(cell(4, 0x81), "Added later");
    EXPECT_EQ(cell(4, 0x85), "5F5E4000");

    EXPECT_FALSE(MorkReader(0x80).open(dir.path() + "/missing.msf"));
    EXPECT_FALSE(MorkReader(0x80).open(dir.path())); // a directory
}

TEST(MorkReader, MutatedSummariesFailCleanly)
{
    // Fixed-seed byte mutations of the realistic summary: each parse ends, with whatever
    // result, and lookups stay inside the reader's maps (the sanitizers watch the rest).
    QTemporaryDir dir;
    ASSERT_TRUE(runFixtureScript(QStringLiteral("mail/thunderbird/make_thunderbird.py"), dir.path()));
    QFile file(dir.path() + "/realistic.msf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    // The explicit \0 at the end is one of the characters to insert. "sizeof alphabet - 1" leaves
    // out only the terminator the compiler adds after it.
    const char alphabet[] = "()[]{}<>^$\\:=/@-+ \n\r0fF~\0";
    quint32 seed = 12345;
    // A linear congruential generator whose arithmetic wraps at 32 bits, so the series is the same
    // on every platform. The comma stores the new seed first and then returns its upper 24 bits,
    // because the lowest bits of such a generator repeat after few steps.
    auto random = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = original;
        const int edits = 1 + int(random() % 8);
        for (int e = 0; e < edits; ++e) {
            const int at = int(random() % quint32(bytes.size()));
            switch (random() % 3) {
            case 0:
                bytes[at] = alphabet[random() % (sizeof alphabet - 1)];
                break;
            case 1:
                bytes.truncate(at);
                break;
            default:
                bytes.insert(at, alphabet[random() % (sizeof alphabet - 1)]);
            }
            // A truncation at position 0 leaves nothing, and the next edit would divide by a size
            // of zero.
            if (bytes.isEmpty())
                break;
        }
        MorkReader reader(0x80);
        reader.parse(bytes);
        // Follows each stored identifier to its text, including identifiers the damaged input
        // never defined. The sizes are added up only so that both lookups are used.
        if (const MorkReader::TableMap *tables = reader.tablesOfScope(0x80))
            for (const auto &table : *tables)
                if (const MorkReader::RowMap *rows = reader.rowsOfScope(0x80, table.second))
                    for (const auto &row : *rows)
                        for (const auto &cell : row.second)
                            (void)(reader.columnName(cell.first).size() +
                                   reader.atomText(cell.second).size());
    }
}
