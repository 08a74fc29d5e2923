/*
 * Checks which snippet tokens count as terms and how terms become weighted, linked cloud entries.
 * Tests of the whole path pass parallel lists of texts and token types to addSnippet() and then
 * look at what build() returns; query words go to select() before the snippets. The last test runs
 * the model's steps itself, in order: add a document, compute, build the entries. Entries come
 * back as raw pointers, which Built deletes.
 */
#include "gui/cloud/datacloud.h"

#include "search/kxalternate.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tokens of a snippet: every word typed "<WORD>".
struct Snippet
{
    // The type at an index belongs to the text at the same index, so both lists must grow
    // together.
    QStringList texts, types;
    Snippet(std::initializer_list<const char *> words)
    {
        for (const char *w : words) {
            texts << QString::fromUtf8(w);
            types << "<WORD>";
        }
    }
};

// Owns the entries it is given. Don't copy a Built: the copy would hold the same pointers, and
// both destructors would delete them.
struct Built
{
    std::vector<DataCloudEntry *> entries;
    ~Built() { qDeleteAll(entries); }
    const DataCloudEntry *find(const QString &text) const
    {
        for (auto *e : entries)
            if (e->text == text)
                return e;
        return nullptr;
    }
};

class FakeForms : public KXAlternate
{
public:
    QSet<QString> alternatives(const QString &) override { return {}; }
    QSet<QString> alternatives(const QString &, int) override { return {}; }
    QString normalForm(const QString &word) override
    {
        // "Apple" differs from "apple" in case, so the last test passes only if both end up as one
        // term, shown as "apple". Other words get a null string.
        return word == "apples" ? QStringLiteral("Apple") : QString();
    }
};

} // namespace

TEST(TermClassification, TokenRule)
{
    DataCloud cloud(nullptr);
    const struct
    {
        const char *text;
        const char *type;
        const char *cls;
    } cases[] = {
        {"und", "<WORD>", "<STOPWORD>"},       // connective, first
        {"hinter", "<WORD>", "<PUNCTUATION>"}, // in the stop-word list
        {"with", "<STOPWORD>", "<STOPWORD>"},  // connective beats the analyzer's mark
        {"xylophone", "<STOPWORD>", "<PUNCTUATION>"},
        {"ab", "<WORD>", "<PUNCTUATION>"},                   // 2 letters
        {"abc", "<WORD>", "<WORD>"},                         // 3 letters
        {"abcdefghijklmnopqrs", "<WORD>", "<WORD>"},         // 19
        {"abcdefghijklmnopqrst", "<WORD>", "<PUNCTUATION>"}, // 20
        {"abc1", "<WORD>", "<PUNCTUATION>"},
        {"abc\u0663x", "<WORD>", "<PUNCTUATION>"}, // an Arabic-Indic digit
        {"About", "<WORD>", "<WORD>"},             // lists are case-sensitive
        {"xylophone", "<NUMBER>", "<PUNCTUATION>"},
        {"ann@example.org", "<EMAIL>", "<PUNCTUATION>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cloud.classify(QString::fromUtf8(c.text), c.type).toStdString(), c.cls) << c.text;
}

TEST(TermClassification, WordListFilesAndMissingFiles)
{
    MatcherFromFile missing;
    missing.load("/nonexistent/words.txt");
    EXPECT_EQ(missing.size(), 0);
    DataCloud warmUp(nullptr); // makes the compiled-in lists known
    warmUp.classify("x", "<WORD>");
    MatcherFromFile stop;
    // A ":/" path names a Qt resource, which opens only once its data is registered; hence the
    // classify() call before it.
    stop.load(":/Resources/stopwords/stopwords.txt");
    EXPECT_GT(stop.size(), 0);
    EXPECT_TRUE(stop.match("the"));
    EXPECT_FALSE(stop.match(QChar(0xFEFF) + QStringLiteral("de")))
        << "the byte-order mark is no part of a word";
}

TEST(DataCloud, SingleDocumentWeighsTfTimesOneHalf)
{
    DataCloud cloud(nullptr);
    cloud.addSnippet(Snippet{"cat", "dog", "cat"}.texts, Snippet{"cat", "dog", "cat"}.types);
    EXPECT_EQ(cloud.documentCount(), 1);
    Built b{cloud.build()};
    ASSERT_EQ(b.entries.size(), 2u);
    // tf(cat) = 2/4, tf(dog) = 1/4, each x 1/2, then normalised.
    EXPECT_EQ(b.entries[0]->text, "cat");
    // cat has 2/4 x 1/2 = 0.25, the highest weight, which becomes 1; dog has 1/4 x 1/2 = 0.125 and
    // becomes 0.5. The 4 is the snippet's three words plus one.
    EXPECT_DOUBLE_EQ(b.entries[0]->weight, 1.0);
    EXPECT_DOUBLE_EQ(b.entries[1]->weight, 0.5);
    // Every word with documents links to itself with strength 1.
    ASSERT_FALSE(b.entries[0]->links.empty());
    EXPECT_DOUBLE_EQ(b.entries[0]->links[0].strength, 1.0);
}

TEST(DataCloud, AWordWeighsItsHighestTfAmongTheSnippetsThatHoldIt)
{
    // Among many snippets, "apple" is in the first and the last only; its best tf is in
    // the first, the last one's is lower.
    DataCloud cloud(nullptr);
    // apple has tf 2/4 in the first snippet and 1/3 in the last. pear has 1/4 in the first and 1/3
    // in the middle ones, so its best is 1/3, like plum's.
    const Snippet first{"apple", "apple", "pear"}, middle{"pear", "plum"}, last{"apple", "plum"};
    cloud.addSnippet(first.texts, first.types);
    // These 198 put pear and plum into 199 of the 200 snippets and leave apple in 2; plus one,
    // that gives the divisors 200 and 3 below.
    for (int i = 0; i < 198; ++i)
        cloud.addSnippet(middle.texts, middle.types);
    cloud.addSnippet(last.texts, last.types);
    ASSERT_EQ(cloud.documentCount(), 200);
    Built b{cloud.build()};
    const DataCloudEntry *apple = b.find("apple"), *pear = b.find("pear"), *plum = b.find("plum");
    ASSERT_TRUE(apple && pear && plum);
    // apple: 2/4 x 200/3; pear and plum: 1/3 x 200/200; normalised by apple's.
    const double top = 0.5 * 200.0 / 3.0;
    EXPECT_DOUBLE_EQ(apple->weight, 1.0);
    EXPECT_DOUBLE_EQ(pear->weight, (1.0 / 3.0) / top);
    EXPECT_DOUBLE_EQ(plum->weight, (1.0 / 3.0) / top);
}

TEST(DataCloud, EmptySnippetsAddNoDocument)
{
    DataCloud cloud(nullptr);
    cloud.addSnippet({"und", ",", "12"}, {"<WORD>", "<PUNCTUATION>", "<NUMBER>"});
    EXPECT_EQ(cloud.documentCount(), 0);
    Built b{cloud.build()};
    EXPECT_TRUE(b.entries.empty());
}

TEST(DataCloud, WordsOfOneSnippetOutOfSeveralWeighNothingUnlessAsked)
{
    DataCloud cloud(nullptr);
    cloud.select({"rare", "green tree"});
    // Out of three snippets, common is in 3, orchard in 2, and rare, tree and green in 1 each.
    // "green" and "tree" share no snippet, so the phrase occurs nowhere.
    const Snippet a{"common", "rare", "tree"}, b{"common", "orchard"}, c{"common", "orchard", "green"};
    for (const Snippet *s : {&a, &b, &c})
        cloud.addSnippet(s->texts, s->types);
    Built built{cloud.build()};
    EXPECT_TRUE(built.find("rare")) << "query words always show";
    const DataCloudEntry *phrase = built.find("green tree");
    ASSERT_TRUE(phrase) << "a two-word query text is one entry";
    EXPECT_DOUBLE_EQ(phrase->weight, 0.0);
    EXPECT_TRUE(phrase->links.empty());
    EXPECT_FALSE(built.find("green")) << "phrase members are not shown alone";
    EXPECT_FALSE(built.find("tree"));
    EXPECT_TRUE(built.find("common"));
    EXPECT_TRUE(built.find("orchard"));
    // "rare" and "orchard" share no snippet: no link between them.
    const DataCloudEntry *rare = built.find("rare");
    // A link's position is an index into the list that build() returned.
    for (const CloudLink &l : rare->links)
        EXPECT_NE(built.entries[size_t(l.position)]->text, "orchard");
    // Query entries come first.
    EXPECT_TRUE(built.entries[0]->text == "rare" || built.entries[0]->text == "green tree");
}

TEST(DataCloud, AtMostTwentyEntries)
{
    DataCloud cloud(nullptr);
    QStringList words;
    // Thirty distinct words of letters only, "wordaz" to "worddzz", since a digit would make
    // classify() reject them. From i = 26 on the first letter repeats, and a second z keeps the
    // words apart.
    for (int i = 0; i < 30; ++i)
        words << QStringLiteral("word%1").arg(QChar('a' + i % 26)) + QString(i / 26 + 1, 'z');
    Snippet s{};
    for (const QString &w : words) {
        s.texts << w;
        s.types << "<WORD>";
    }
    cloud.addSnippet(s.texts, s.types);
    // Now each word is in two documents of two, so it is the limit of 20, not the one-snippet
    // rule, that shortens the list.
    cloud.addSnippet(s.texts, s.types);
    Built b{cloud.build()};
    EXPECT_EQ(b.entries.size(), 20u);

    DataCloud many(nullptr);
    many.select(words);
    many.addSnippet(s.texts, s.types);
    Built q{many.build()};
    EXPECT_EQ(q.entries.size(), 20u) << "only 20 of the query ids";
}

TEST(DataCloud, SameNormalFormIsOneTerm)
{
    // Declared in order of dependence: destruction runs backwards, so each object outlives the one
    // that was given its address.
    FakeForms forms;
    TermNormalizer normalizer(&forms);
    DataCloudModel model(&normalizer);
    std::unique_ptr<SnippetDocument> d(
        SnippetDocument::create({"apple", "apples", "pie"}, {"<WORD>", "<WORD>", "<WORD>"}));
    EXPECT_EQ(model.addDocument(*d), 0);
    model.compute();
    CloudEntryBuilder builder(&model);
    Built b{builder.entries()};
    ASSERT_TRUE(b.find("apple"));
    EXPECT_DOUBLE_EQ(b.find("apple")->weight, 1.0);
    EXPECT_DOUBLE_EQ(b.find("pie")->weight, 0.5);
}
