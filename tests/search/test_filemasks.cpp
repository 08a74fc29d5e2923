/*
 * Checks how file masks such as "*.pdf" are taken out of a search text and turned into a query for
 * the index, patterns tested on a document's name, or both. Tests with a null reader see the
 * patterns alone; tests with a small in-memory index see how the work is split. The query may let
 * too many documents through, and the patterns left over then have to be applied with matches().
 * The test documents carry their name in two fields, base and ext.
 */
#include "search/filemaskfilter.h"
#include "tests/search/searchtest.h"

#include <gtest/gtest.h>

#include <memory>

using searchtest::MemoryIndex;

namespace {

using Parts = QList<QPair<QString, QString>>;

// A null argument leaves the field out, while an empty string stores an empty value. The tests
// rely on the difference: "report" with an empty ext passes the mask "rep?rt.", but without an ext
// field it does not. The document takes over the fields made with new.
std::unique_ptr<lucene::document::Document> named(const char *base, const char *ext)
{
    using lucene::document::Field;
    std::unique_ptr<lucene::document::Document> doc(new lucene::document::Document);
    if (base)
        doc->add(*new Field(L"base", QString::fromUtf8(base).toStdWString().c_str(),
                            Field::STORE_YES | Field::INDEX_UNTOKENIZED));
    if (ext)
        doc->add(*new Field(L"ext", QString::fromUtf8(ext).toStdWString().c_str(),
                            Field::STORE_YES | Field::INDEX_UNTOKENIZED));
    return doc;
}

void addFile(MemoryIndex &index, const QString &base, const QString &ext)
{
    index.add({{"base", base}, {"ext", ext}, {"path", base + "." + ext}});
}

} // namespace

TEST(FileMasks, TakenOutOfTheText)
{
    const struct
    {
        const char *text;
        // Masks are expected in lower case, and a bare extension gains a star: ".xls" becomes
        // "*.xls".
        QStringList masks;
        Parts parts;
        const char *remaining;
    } cases[] = {
        {"report.PDF annual", {"report.pdf"}, {{"report", "pdf"}}, " annual"},
        {".xls", {"*.xls"}, {{"*", "xls"}}, ""},
        {"*.doc  budget", {"*.doc"}, {{"*", "doc"}}, "  budget"},
        {"report.", {"report."}, {{"report", ""}}, ""},
        {"a.b.c . plain", {}, {}, "a.b.c . plain"},
        // Only the word itself leaves the text, not a piece of another word.
        {"a.b.c b.c", {"b.c"}, {{"b", "c"}}, "a.b.c "},
        // A closed quotation keeps its masks; an open one does not.
        {"\"see x.pdf here\" z.doc", {"z.doc"}, {{"z", "doc"}}, "\"see x.pdf here\" "},
        {"y.txt \"open x.pdf", {"y.txt", "x.pdf"}, {{"y", "txt"}, {"x", "pdf"}}, " \"open "},
        {"", {}, {}, ""},
        {"   ", {}, {}, ""},
    };
    for (const auto &c : cases) {
        FileMaskFilter filter(nullptr, QString());
        filter.parse(QString::fromUtf8(c.text), false);
        EXPECT_EQ(filter.maskTexts(), c.masks) << c.text;
        EXPECT_EQ(filter.maskParts(), c.parts) << c.text;
        EXPECT_EQ(filter.remainingText(), QString::fromUtf8(c.remaining)) << c.text;
        EXPECT_EQ(filter.patterns().size(), c.masks.size()) << c.text;
        EXPECT_EQ(filter.hasMasks(), !c.masks.isEmpty()) << c.text;
        // Without a reader there is no index to ask, so no query is made and each mask stays as a
        // pattern.
        EXPECT_EQ(filter.maskQuery(), nullptr) << c.text;
    }
}

TEST(FileMasks, AllPassMask)
{
    FileMaskFilter filter(nullptr, "*.* budget");
    EXPECT_TRUE(filter.hasMasks());
    // "*.*" counts as a mask but leaves neither a pattern nor a query, so an empty patterns() does
    // not mean that no mask was given; hasMasks() has to be asked.
    EXPECT_TRUE(filter.patterns().isEmpty());
    EXPECT_TRUE(filter.maskTexts().isEmpty());
    EXPECT_EQ(filter.maskQuery(), nullptr);
    EXPECT_EQ(filter.remainingText(), " budget");
    EXPECT_TRUE(filter.matches(named(nullptr, nullptr).get()));

    // A new text replaces everything.
    filter.parse("", true);
    EXPECT_FALSE(filter.hasMasks());
    EXPECT_TRUE(filter.remainingText().isEmpty());
}

TEST(FileMasks, PatternsTestTheName)
{
    FileMaskFilter filter(nullptr, QString());
    // One matching mask is enough. "repxrt" with an empty ext passes by "rep?rt.", and "docx"
    // fails because a pattern must cover the whole extension, not just its start.
    filter.parse("*.doc report.pdf rep?rt.", false);
    const struct
    {
        const char *base, *ext;
        bool passes;
    } cases[] = {
        {"letter", "doc", true},    {"Report", "PDF", true}, {"report", "txt", false},
        {"report", "", true},       {"repxrt", "", true},    {"letter", "docx", false},
        {"report", nullptr, false}, {nullptr, "pdf", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filter.matches(named(c.base, c.ext).get()), c.passes)
            << (c.base ? c.base : "-") << "." << (c.ext ? c.ext : "-");
}

// Brackets that make no set (found by the file-mask fuzz target: the pattern was invalid
// and matched nothing) are plain characters of the name.
TEST(FileMasks, BracketsThatMakeNoSetAreCharacters)
{
    FileMaskFilter filter(nullptr, QString());
    // The bracket in "a[1" is not closed and "[z-a]" runs backwards, so both stand for themselves:
    // "b[z-a].doc" matches and "bz.doc" does not. "[xy]" is a real set, so "cx.pdf" matches and
    // the literal "c[xy].pdf" does not.
    filter.parse(QString::fromUtf8("a[1.txt b[z-a].doc c[xy].pdf \xF0\x9F\x98\x80[2.txt"), false);
    ASSERT_EQ(filter.patterns().size(), 4);
    for (const QRegularExpression &pattern : filter.patterns())
        EXPECT_TRUE(pattern.isValid()) << pattern.pattern().toStdString();
    const struct
    {
        const char *base, *ext;
        bool passes;
    } cases[] = {
        {"a[1", "txt", true}, {"a1", "txt", false},  {"b[z-a]", "doc", true},
        {"bz", "doc", false}, {"cx", "pdf", true},   {"c[xy]", "pdf", false},
        {"\xF0\x9F\x98\x80[2", "txt", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filter.matches(named(c.base, c.ext).get()), c.passes) << c.base << "." << c.ext;
}

TEST(FileMasks, IndexServesWhatItCan)
{
    MemoryIndex index;
    addFile(index, "report", "pdf");
    addFile(index, "rep1", "pdf");
    addFile(index, "annual", "pdf");
    addFile(index, "letter", "doc");
    addFile(index, "report", "txt");
    addFile(index, "notes", "");

    const struct
    {
        const char *text;
        // For "*port.pdf" the query can use only the extension and finds all three PDFs; the
        // pattern left over then has to drop rep1 and annual.
        QStringList found;    // by the mask query
        QStringList patterns; // left for matches()
    } cases[] = {
        {"report.pdf", {"report.pdf"}, {}},
        {"rep*.pdf", {"report.pdf", "rep1.pdf"}, {}},
        {"report.pdf letter.doc", {"report.pdf", "letter.doc"}, {}},
        {"notes.", {"notes."}, {}},
        // A leading wildcard is left to the pattern; the extension still narrows.
        {"*port.pdf", {"report.pdf", "rep1.pdf", "annual.pdf"}, {"*port.pdf"}},
        {"report.pdf *port.txt", {"report.pdf", "report.txt"}, {"*port.txt"}},
    };
    for (const auto &c : cases) {
        FileMaskFilter filter(index.reader(), QString::fromUtf8(c.text));
        ASSERT_NE(filter.maskQuery(), nullptr) << c.text;
        QStringList found = index.search(filter.maskQuery(), L"path");
        found.sort();
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found, expected) << c.text;
        // With a reader, maskTexts() lists only the masks that the index could not serve in full,
        // unlike the null-reader tests, where it also holds plain ones such as "report.pdf".
        EXPECT_EQ(filter.maskTexts(), c.patterns) << c.text;
        EXPECT_EQ(filter.patterns().size(), c.patterns.size()) << c.text;
        EXPECT_TRUE(filter.hasMasks()) << c.text;
    }
}

// Masks naming nothing the index holds are decided without a query: no search runs over
// terms that find no document.
TEST(FileMasks, MasksThatNameNothingAreDecidedByTheIndex)
{
    MemoryIndex index;
    addFile(index, "report", "pdf");
    const struct
    {
        const char *text;
        bool nothing;
        QStringList found; // by the mask query, when there is one
    } cases[] = {
        {"missing.pdf", true, {}},
        {"report.xyz", true, {}},
        {"zz*.pdf", true, {}},
        {"*.xyz", true, {}},
        {"missing.pdf report.pdf", false, {"report.pdf"}},
    };
    for (const auto &c : cases) {
        FileMaskFilter filter(index.reader(), QString::fromUtf8(c.text));
        EXPECT_TRUE(filter.hasMasks()) << c.text;
        EXPECT_EQ(filter.matchesNothing(), c.nothing) << c.text;
        EXPECT_TRUE(filter.patterns().isEmpty()) << c.text;
        // "*.*" also gives no query and no pattern, but lets everything pass. matchesNothing()
        // marks the opposite case, so a null query must not be taken as no restriction before it
        // has been asked.
        if (c.nothing) {
            EXPECT_EQ(filter.maskQuery(), nullptr) << c.text;
        } else {
            ASSERT_NE(filter.maskQuery(), nullptr) << c.text;
            EXPECT_EQ(index.search(filter.maskQuery(), L"path"), c.found) << c.text;
        }
    }
}

TEST(FileMasks, NoQueryWhenAMaskCannotBeOne)
{
    MemoryIndex index;
    addFile(index, "report", "pdf");
    for (const char *text : {"*a.*b", "report.pdf *.*x"}) {
        FileMaskFilter filter(index.reader(), QString::fromUtf8(text));
        // In "*.*x" neither part gives the index a fixed start. That one mask takes the query away
        // from "report.pdf" too: the masks are alternatives, and a query for one would lose files
        // that only the other admits.
        EXPECT_EQ(filter.maskQuery(), nullptr) << text;
        EXPECT_EQ(filter.patterns().size(), filter.maskTexts().size()) << text;
        EXPECT_FALSE(filter.patterns().isEmpty()) << text;
    }
}

TEST(FileMasks, ExpansionFailureLeavesAPattern)
{
    MemoryIndex index;
    // 1100 names exceed Lucene's default limit of 1024 clauses in one boolean query, so "f*"
    // cannot be expanded into its names.
    for (int i = 0; i < 1100; ++i)
        addFile(index, QStringLiteral("f%1").arg(i), "txt");
    addFile(index, "f7", "doc");

    // "f*" names more files than a query may hold.
    FileMaskFilter filter(index.reader(), "f*.txt");
    ASSERT_NE(filter.maskQuery(), nullptr);
    EXPECT_EQ(filter.maskTexts(), QStringList{"f*.txt"});
    // The query narrows by extension only; the pattern does the rest.
    EXPECT_EQ(index.search(filter.maskQuery(), L"path").size(), 1100);
    EXPECT_TRUE(filter.matches(named("f20", "txt").get()));
    EXPECT_FALSE(filter.matches(named("g20", "txt").get()));
}
