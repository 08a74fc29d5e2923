#include "analysis/kxanalyzer.h"
#include "search/clauselimit.h"
#include "search/kxalternate.h"
#include "search/kxqueryparser.h"
#include "search/morphologyquery.h"
#include "search/queryutil.h"
#include "search/searchquery.h"
#include "tests/search/searchtest.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

using lucene::index::Term;
using lucene::search::BooleanClause;
using lucene::search::BooleanQuery;
using lucene::search::Query;
using searchtest::MemoryIndex;
using searchtest::queryText;

namespace {

// Calls f for q and every query below it in boolean clauses.
void walk(Query *q, const std::function<void(Query *)> &f)
{
    if (!q)
        return;
    f(q);
    if (auto *b = dynamic_cast<BooleanQuery *>(q)) {
        std::vector<BooleanClause *> clauses(b->getClauseCount());
        b->getClauses(clauses.data());
        for (BooleanClause *c : clauses)
            walk(c->getQuery(), f);
    }
}

QString parseOne(const QString &text, const QStringList &fields = {"c:text"})
{
    FieldNameArray names(fields);
    KXAnalyzer analyzer(false);
    KXMultiFieldQueryParser parser(names.data(), &analyzer);
    std::unique_ptr<Query> q(parser.parse(text));
    return queryText(q.get());
}

// 1,100 terms "ab0" ... "ab1099" beside the word "plain".
void fillPrefixIndex(MemoryIndex &index)
{
    QString many;
    for (int i = 0; i < 1100; ++i)
        many += QStringLiteral("ab%1 ").arg(i);
    index.add({{"c:text", many}, {"path", "/many.txt"}});
    index.add({{"c:text", "plain text"}, {"path", "/plain.txt"}});
}

} // namespace

TEST(RangeText, Bounds)
{
    const struct
    {
        const wchar_t *text;
        bool ok;
        const char *lower, *upper;
    } cases[] = {
        {L"a TO c", true, "a", "c"},
        {L"a - c", true, "a", "c"},
        {L"a-c", true, "a", "c"},
        {L"  a\tTO\tc", true, "a", "c"},
        {L"-1 TO 5", true, "-1", "5"},           // a leading minus belongs to the bound
        {L"\"x y-z\" TO w", true, "x y-z", "w"}, // quoted: spaces and hyphens
        {L"a\\-b - c\\ d", true, "a-b", "c d"},  // a backslash makes the next one literal
        {L"", false, "", ""},
        {L"   ", false, "", ""},
        {L"a c", false, "", ""},
        {L"a TO", false, "", ""},
        {L"a TO ", false, "", ""},
        {L"a -", false, "", ""},
    };
    for (const auto &c : cases) {
        std::wstring lower, upper;
        const bool ok = KXMultiFieldQueryParser::splitRange(c.text, &lower, &upper);
        EXPECT_EQ(ok, c.ok) << QString::fromWCharArray(c.text).toStdString();
        if (ok && c.ok) {
            EXPECT_EQ(QString::fromStdWString(lower), QString::fromUtf8(c.lower));
            EXPECT_EQ(QString::fromStdWString(upper), QString::fromUtf8(c.upper));
        }
    }
}

TEST(QueryParser, RangeWrittenWithToOrHyphenIsTheSame)
{
    const QStringList fields{"a:t", "b:t"};
    const QString withTo = parseOne("[a TO c]", fields);
    EXPECT_EQ(withTo, parseOne("[a - c]", fields));
    EXPECT_EQ(withTo, parseOne("[a-c]", fields));
    EXPECT_TRUE(withTo.contains("a:t:[a TO c]")) << withTo.toStdString();
    EXPECT_TRUE(withTo.contains("b:t:[a TO c]")) << withTo.toStdString();
    EXPECT_EQ(parseOne("{-1 - 5}"), "c:text:{-1 TO 5}");
}

TEST(QueryParser, CyrillicPrefixLowerCasedUnderCLocale)
{
    // towlower leaves Cyrillic alone under "C"; the parser must not depend on it.
    std::setlocale(LC_CTYPE, "C");
    const QString prefix = parseOne(QString::fromUtf8("ПРИВ*"));
    const QString wildcard = parseOne(QString::fromUtf8("ПР?В"));
    std::setlocale(LC_CTYPE, "C.UTF-8");
    EXPECT_EQ(prefix, QString::fromUtf8("c:text:прив*"));
    EXPECT_EQ(wildcard, QString::fromUtf8("c:text:пр?в"));
}

TEST(SearchQuery, LeadingAsteriskIsUnrecognizedChar)
{
    SearchQuery query(nullptr, nullptr);
    query.setText("*abc");
    try {
        query.prepare({"c:text"}, {}, nullptr, false, 0.5, false);
        FAIL() << "no error";
    } catch (CLuceneError &e) {
        EXPECT_EQ(e.number(), CL_ERR_Parse);
        EXPECT_EQ(std::strncmp(e.what(), "Unrecognized char ", 18), 0) << e.what();
    }
    EXPECT_EQ(query.parsedQuery(), nullptr);
}

TEST(SearchQuery, ClauseLimitNamesThePrefixTerm)
{
    MemoryIndex index;
    fillPrefixIndex(index);
    SearchQuery query(nullptr, nullptr);
    for (const char *text : {"plain ab*", "pl?in ab*", "[a TO b] ab* zz*"}) {
        query.setText(text);
        try {
            query.prepare({"c:text"}, {}, index.reader(), false, 0.5, false);
            FAIL() << "no error for " << text;
        } catch (CLuceneError &e) {
            EXPECT_EQ(e.number(), CL_ERR_TooManyClauses) << text;
        }
        EXPECT_EQ(query.message(), "ab*") << text;
    }

    // With the limit lifted the same query runs and finds the document.
    ClauseLimitLift lift;
    query.setText("plain ab*");
    query.prepare({"c:text"}, {}, index.reader(), false, 0.5, false);
    EXPECT_TRUE(query.message().isEmpty());
    EXPECT_EQ(index.search(query.rewrittenQuery(), L"path").size(), 2);
}

TEST(SearchQuery, ThreadsKeepTheirOwnOffendingTerms)
{
    // Two task threads prepare at once, each over its own index or none; each must
    // blame its own prefix.
    MemoryIndex indexA, indexB;
    for (auto [index, prefix] : {std::make_pair(&indexA, "ab"), std::make_pair(&indexB, "cd")}) {
        QString many;
        for (int i = 0; i < 1100; ++i)
            many += QStringLiteral("%1%2 ").arg(QLatin1String(prefix)).arg(i);
        index->add({{"c:text", many}});
        index->reader();
    }
    auto prepareMany = [](lucene::index::IndexReader *reader, const char *prefix, QString *failure) {
        SearchQuery query(nullptr, nullptr);
        query.setText(QStringLiteral("x?z %1* plain").arg(QLatin1String(prefix)));
        for (int i = 0; i < 20 && failure->isEmpty(); ++i) {
            // Without a reader both open a writer on a one-document index in memory.
            query.prepare({"c:text"}, {}, nullptr, false, 0.5, false);
            try {
                query.prepare({"c:text"}, {}, reader, false, 0.5, false);
                *failure = "no error";
            } catch (CLuceneError &) {
                if (query.message() != QLatin1String(prefix) + "*")
                    *failure = query.message();
            }
        }
    };
    QString failureA, failureB;
    std::unique_ptr<QThread> a(QThread::create(prepareMany, indexA.reader(), "ab", &failureA));
    std::unique_ptr<QThread> b(QThread::create(prepareMany, indexB.reader(), "cd", &failureB));
    a->start();
    b->start();
    a->wait();
    b->wait();
    EXPECT_TRUE(failureA.isEmpty()) << failureA.toStdString();
    EXPECT_TRUE(failureB.isEmpty()) << failureB.toStdString();
}

TEST(SearchQuery, FuzzyRetriesWithStricterSimilarityUntilOne)
{
    MemoryIndex index;
    fillPrefixIndex(index);
    SearchQuery query(nullptr, nullptr);
    query.setText("plain ab*");
    try {
        query.prepare({"c:text"}, {}, index.reader(), true, 0.5, false);
        FAIL() << "no error";
    } catch (CLuceneError &e) {
        EXPECT_EQ(e.number(), CL_ERR_TooManyClauses);
    }
    // Every step of 0.05 was tried; the last one below 1.0.
    EXPECT_GE(query.similarity(), 1.0 - SearchQuery::similarityStep - 1e-9);
    EXPECT_LT(query.similarity(), 1.0);
    EXPECT_TRUE(query.message().isEmpty());

    // A fuzzy search that fits takes the similarity it was given.
    query.setText("plaim");
    query.prepare({"c:text"}, {}, index.reader(), true, 0.6, false);
    EXPECT_DOUBLE_EQ(query.similarity(), 0.6);
    EXPECT_EQ(index.search(query.rewrittenQuery(), L"path"), QStringList{"/plain.txt"});
}

TEST(SearchQuery, WithoutReaderWildcardsMatchNothing)
{
    MemoryIndex index;
    index.add({{"c:text", "abc word"}, {"path", "/a"}});
    index.add({{"c:text", "xyz"}, {"path", "/b"}});
    SearchQuery query(nullptr, nullptr);
    query.setText("ab* x?z");
    query.prepare({"c:text"}, {}, nullptr, false, 0.5, false);
    ASSERT_NE(query.rewrittenQuery(), nullptr);
    EXPECT_TRUE(index.search(query.rewrittenQuery(), L"path").isEmpty());

    // The same text against the index finds both.
    query.prepare({"c:text"}, {}, index.reader(), false, 0.5, false);
    EXPECT_EQ(index.search(query.rewrittenQuery(), L"path").size(), 2);
}

// Copies of wildcard queries expand like their originals, also when the copy lands in
// memory that held zeros (a sanitizer's allocator fills new memory, which hid a copy that
// left CLucene's "has a wildcard" flag unset) or other bytes. A term without any wildcard
// is the dangerous one: an enumeration over it stores a zero far outside the term's block
// (CLucene takes the missing wildcard's null position as the prefix length), which showed
// as heap damage in fuzzing while escapes could garble a wildcard away.
TEST(QueryCopy, WildcardCopiesExpandLikeTheirOriginals)
{
    MemoryIndex index;
    index.add({{"c:text", "xyz"}, {"path", "/a"}});
    index.add({{"c:text", "xaaz"}, {"path", "/b"}});
    const struct
    {
        const wchar_t *pattern;
        int hits;
    } cases[] = {{L"x?z", 1}, {L"x*z", 2}, {L"*z", 2}, {L"nothing?", 0}, {L"xyz", 1}};
    for (const auto &c : cases) {
        Term *term = _CLNEW Term(L"c:text", c.pattern);
        lucene::search::WildcardQuery original(term);
        _CLDECDELETE(term);
        original.setBoost(2.5f);
        for (const int fill : {0x00, 0xbe}) {
            for (int round = 0; round < 20; ++round) {
                void *block = ::operator new(sizeof(lucene::search::WildcardQuery));
                std::memset(block, fill, sizeof(lucene::search::WildcardQuery));
                asm volatile("" : : "r"(block) : "memory");
                ::operator delete(block);
                std::unique_ptr<Query> copy(queryutil::copyQuery(&original));
                EXPECT_FLOAT_EQ(copy->getBoost(), 2.5f);
                EXPECT_EQ(index.search(copy.get(), L"path").size(), c.hits)
                    << QString::fromWCharArray(c.pattern).toStdString() << " fill " << fill;
            }
        }
    }

    // The same through a parsed query's rewrite against the index.
    SearchQuery query(nullptr, nullptr);
    query.setText("x?z");
    query.prepare({"c:text"}, {}, index.reader(), false, 0.5, false);
    EXPECT_EQ(index.search(query.rewrittenQuery(), L"path"), QStringList{"/a"});
}

TEST(SearchQuery, MorphologyRewriteReplacesTermsOnly)
{
    KXAlternateCharacterAliases aliases;
    SearchQuery query(nullptr, &aliases);
    query.setText("+word^3 -other \"two words\" fuz~");
    query.prepare({"a:t", "b:t"}, {}, nullptr, false, 0.5, false);

    int morphology = 0, phrases = 0, fuzzy = 0;
    walk(query.parsedQuery(), [&](Query *q) {
        if (auto *m = dynamic_cast<MorphologyQuery *>(q)) {
            ++morphology;
            EXPECT_EQ(m->getBoost(), 1.0f); // a written boost is not carried over
            EXPECT_EQ(m->aliases(), &aliases);
        } else if (q->instanceOf(lucene::search::PhraseQuery::getClassName())) {
            ++phrases;
        } else if (q->instanceOf(lucene::search::FuzzyQuery::getClassName())) {
            ++fuzzy;
            EXPECT_FLOAT_EQ(q->getBoost(), 0.113f);
        } else if (auto *b = dynamic_cast<BooleanQuery *>(q)) {
            EXPECT_EQ(b->getBoost(), 1.0f);
        }
    });
    EXPECT_EQ(morphology, 4); // word and other, over two fields
    EXPECT_EQ(phrases, 2);
    EXPECT_EQ(fuzzy, 2);
    // Required and prohibited flags survive the rewrite.
    const QString text = queryText(query.parsedQuery());
    EXPECT_TRUE(text.startsWith("+(")) << text.toStdString();
    EXPECT_TRUE(text.contains("-(")) << text.toStdString();
}

TEST(SearchQuery, FuzzyRewriteUsesSimilarity)
{
    SearchQuery query(nullptr, nullptr);
    query.setText("word^2");
    query.prepare({"c:text"}, {}, nullptr, true, 0.7, false);
    int fuzzy = 0;
    walk(query.parsedQuery(), [&](Query *q) {
        if (auto *f = dynamic_cast<lucene::search::FuzzyQuery *>(q)) {
            ++fuzzy;
            EXPECT_FLOAT_EQ(f->getMinSimilarity(), 0.7f);
            EXPECT_EQ(f->getPrefixLength(), 0u);
            EXPECT_EQ(f->getBoost(), 1.0f);
        }
    });
    EXPECT_EQ(fuzzy, 1);
}

TEST(SearchQuery, CaseSensitiveKeepsCaseAndSkipsMorphology)
{
    KXAlternateCharacterAliases aliases;
    SearchQuery query(nullptr, &aliases);
    query.setText("Word");

    query.prepare({"c:text_csf"}, {}, nullptr, false, 0.5, true);
    EXPECT_TRUE(query.caseSensitive());
    EXPECT_EQ(queryText(query.parsedQuery()), "c:text_csf:Word");
    EXPECT_EQ(query.termTexts(), QSet<QString>{"Word"});

    query.prepare({"c:text"}, {}, nullptr, false, 0.5, false);
    EXPECT_EQ(queryText(query.parsedQuery()), "c:text:word");
}

TEST(SearchQuery, TermTextsOfVisualisedQuery)
{
    SearchQuery query(nullptr, nullptr);
    query.setText("\"Two Words\" alone ab*");
    query.prepare({"a:t", "b:t"}, {}, nullptr, false, 0.5, false);
    EXPECT_EQ(query.termTexts(), (QSet<QString>{"two words", "alone"}));

    query.clear();
    EXPECT_TRUE(query.termTexts().isEmpty());
    EXPECT_TRUE(query.fieldNames().isEmpty());
    EXPECT_TRUE(query.text().isEmpty());
    EXPECT_EQ(query.parsedQuery(), nullptr);
}

// The window reads the terms of the last query while the search thread prepares the next
// one: it sees the whole set of one of them or none, never a query being torn down.
TEST(SearchQuery, TermTextsMayBeReadWhileAnotherThreadPrepares)
{
    SearchQuery query(nullptr, nullptr);
    query.setText("\"Two Words\" alone ab*");
    const QSet<QString> expected{"two words", "alone"};
    std::atomic<bool> done{false};
    std::thread preparer([&] {
        for (int i = 0; i < 200; ++i)
            query.prepare({"a:t", "b:t"}, {}, nullptr, false, 0.5, false);
        done = true;
    });
    while (!done) {
        const QSet<QString> terms = query.termTexts();
        EXPECT_TRUE(terms.isEmpty() || terms == expected)
            << QStringList(terms.begin(), terms.end()).join('|').toStdString();
    }
    preparer.join();
    EXPECT_EQ(query.termTexts(), expected);
}

TEST(SearchQuery, BodyQueryOverSecondFields)
{
    MemoryIndex index;
    index.add({{"c:text", "apple"}, {"path", "/apple"}});
    SearchQuery query(nullptr, nullptr);
    query.setText("apple");

    query.prepare({"c:text", "path"}, {"c:text"}, nullptr, false, 0.5, false);
    // Without a reader the body query stays as parsed.
    int morphology = 0;
    walk(query.bodyQuery(), [&](Query *q) { morphology += dynamic_cast<MorphologyQuery *>(q) != nullptr; });
    EXPECT_EQ(morphology, 1);

    query.prepare({"c:text", "path"}, {"c:text"}, index.reader(), false, 0.5, false);
    EXPECT_EQ(index.search(query.bodyQuery(), L"path"), QStringList{"/apple"});
    query.prepare({"c:text"}, {}, index.reader(), false, 0.5, false);
    EXPECT_EQ(query.bodyQuery(), nullptr);
}

TEST(ClauseLimit, LiftIsCountedAcrossHolders)
{
    using lucene::search::BooleanQuery;
    EXPECT_EQ(BooleanQuery::getMaxClauseCount(), ClauseLimit::defaultLimit);
    ClauseLimit::release(); // without a lift: nothing
    EXPECT_EQ(BooleanQuery::getMaxClauseCount(), ClauseLimit::defaultLimit);
    {
        ClauseLimitLift first;
        {
            ClauseLimitLift second;
            EXPECT_EQ(ClauseLimit::holders(), 2);
        }
        // One holder left: still lifted.
        EXPECT_EQ(BooleanQuery::getMaxClauseCount(), size_t(UINT32_MAX));
    }
    EXPECT_EQ(BooleanQuery::getMaxClauseCount(), ClauseLimit::defaultLimit);

    // Lifts and releases from several threads end at the default.
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([] {
            for (int i = 0; i < 200; ++i) {
                ClauseLimitLift lift;
                EXPECT_EQ(BooleanQuery::getMaxClauseCount(), size_t(UINT32_MAX));
            }
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait();
    EXPECT_EQ(ClauseLimit::holders(), 0);
    EXPECT_EQ(BooleanQuery::getMaxClauseCount(), ClauseLimit::defaultLimit);
}

// A NOT alone keeps its NOT, as it does beside other NOT clauses: such a query matches
// nothing rather than the documents the user wanted left out.
TEST(QueryParser, NotAloneKeepsItsProhibition)
{
    const struct
    {
        const char *text;
        const char *parsed;
    } cases[] = {
        {"-pear", "-(c:text:pear)"},
        {"NOT pear", "-(c:text:pear)"},
        {"-pe*", "-(c:text:pe*)"},
        {"-\"pear tree\"", "-(c:text:\"pear tree\")"},
        {"-pear -plum", "-(c:text:pear) -(c:text:plum)"},
        {"apple -pear", "(c:text:apple) -(c:text:pear)"},
        {"(-pear) apple", "(-(c:text:pear)) (c:text:apple)"},
        {"+apple", "c:text:apple"},
        {"apple", "c:text:apple"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseOne(c.text), c.parsed) << c.text;
}

TEST(QueryParser, EscapedCharactersKeepEveryOtherCharacter)
{
    // CLucene's own escape removal copied each term over itself with wcscpy, whose
    // optimised forms garble overlapping text: "a\bcdefghij" became "acdffghij".
    const struct
    {
        const char *text;
        const char *parsed;
    } cases[] = {
        {"a\\bcdefghijklmnop", "c:text:abcdefghijklmnop"},
        {"abcdefgh\\*ijklmnop*", "c:text:abcdefgh*ijklmnop*"},
        {"ab\\*cd\\?efghijklm*", "c:text:ab*cd?efghijklm*"},
        {"abcdefgh\\ijklmnop~", "c:text:abcdefghijklmnop~0.5"},
        {"new\\ york\\ city\\ hall*", "c:text:new york city hall*"},
        {"c\\:text:abcdefghijkl", "c:text:abcdefghijkl"},
        {"\\(abcdefghijkl\\)", "c:text:abcdefghijkl"},
        {"apple\\", "c:text:apple"},
        {"\\", "(none)"},
        {"[a\\-b TO c]", "c:text:[a-b TO c]"},
        {"\"pear tree\" a\\bcdefghijkl", "(c:text:\"pear tree\") (c:text:abcdefghijkl)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseOne(QString::fromUtf8(c.text)), QString::fromUtf8(c.parsed)) << c.text;
}

TEST(QueryParser, FinalBackslashStaysInsideTheText)
{
    // Escaped characters never reach CLucene's lexer, which took the end of the text after a
    // final backslash for one more character (-1, no character at all) and put it into the term.
    // An analyzer that keeps every character shows what the lexer made of the term.
    const struct
    {
        const char *text;
        const char *parsed;
    } cases[] = {
        {"apple\\", "f:apple\\"},
        {"ab*\\", "f:ab*\\"},
        {"c\\:text\\", "f:c:text\\"},
        {"a\\\\", "f:a\\"},
        {"x\\ y\\", "f:\"x y\\\""},
    };
    lucene::analysis::WhitespaceAnalyzer analyzer;
    for (const auto &c : cases) {
        KXQueryParser parser(L"f", &analyzer);
        std::unique_ptr<Query> q(parser.parse(QString::fromUtf8(c.text)));
        EXPECT_EQ(queryText(q.get()), QString::fromUtf8(c.parsed)) << c.text;
    }
}
