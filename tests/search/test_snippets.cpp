#include "analysis/kxanalyzer.h"
#include "search/searchquery.h"
#include "search/snippetmaker.h"
#include "tests/search/searchtest.h"

#include <CLucene/highlighter/Highlighter.h>
#include <CLucene/highlighter/QueryScorer.h>
#include <CLucene/highlighter/TextFragment.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A highlighter as the search tasks build it, over the query of a text.
class Snippets
{
public:
    explicit Snippets(const QString &text)
    {
        query_.setText(text);
        query_.prepare({"c:text"}, {}, nullptr, false, 0.5, false);
        highlighter_.reset(new SnippetHighlighter(query_.rewrittenQuery()));
        maker_.setHighlighter(highlighter_.get());
    }

    SearchSnippet of(const QStringList &candidates)
    {
        TRXSnippetAnalyzer analyzer(false);
        return maker_.bestFragment(candidates, &analyzer);
    }
    SnippetMaker &maker() { return maker_; }

private:
    SearchQuery query_{nullptr, nullptr};
    std::unique_ptr<SnippetHighlighter> highlighter_;
    SnippetMaker maker_;
};

lucene::document::Document *document(const searchtest::Fields &fields)
{
    using lucene::document::Field;
    auto *doc = new lucene::document::Document;
    for (const auto &f : fields) {
        const std::wstring name = f.first.toStdWString(), value = f.second.toStdWString();
        doc->add(*new Field(name.c_str(), value.c_str(), Field::STORE_YES | Field::INDEX_TOKENIZED));
    }
    return doc;
}

} // namespace

TEST(Snippets, MarkedAndEscapedText)
{
    Snippets s("word");
    const struct
    {
        const char *text;
        const char *snippet;
    } cases[] = {
        // No term of the query: the start of the text, nothing marked.
        {"alpha beta gamma", "alpha beta gamma"},
        {"one word here", "one <B>word</B> here"},
        // Document text never becomes mark-up, between and inside term groups.
        {"a < b & c > d word", "a &lt; b &amp; c &gt; d <B>word</B>"},
        {"word < word", "<B>word</B> &lt; <B>word</B>"},
        {"<img src=x> word", "&lt;img src=x&gt; <B>word</B>"},
        {"x&amp;y word", "x&amp;amp;y <B>word</B>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.of({QString::fromUtf8(c.text)}).text, QString::fromUtf8(c.snippet)) << c.text;
}

TEST(Snippets, EmptyWithoutCandidatesOrHighlighter)
{
    Snippets s("word");
    const SearchSnippet none = s.of({});
    EXPECT_TRUE(none.text.isEmpty());
    EXPECT_TRUE(none.tokens.isEmpty());
    EXPECT_TRUE(none.tokenTypes.isEmpty());

    std::unique_ptr<lucene::document::Document> doc(document({{"path", "/word.txt"}, {"file:file", "word"}}));
    EXPECT_TRUE(s.maker().snippetOf(doc.get(), {"path", "file:file"}, false).isEmpty());
    EXPECT_TRUE(s.maker().snippetOf(nullptr, {"c:text"}, false).isEmpty());

    SnippetMaker bare;
    TRXSnippetAnalyzer analyzer(false);
    EXPECT_TRUE(bare.bestFragment({"word"}, &analyzer).isEmpty());
}

TEST(Snippets, BestTextWinsAndTiesGoToTheFirst)
{
    Snippets s("word");
    // Sorted candidates: the better fragment wins even from a later text...
    EXPECT_EQ(s.of({"aaa nothing", "zzz word"}).text, "zzz <B>word</B>");
    // ...and of equal scores the earlier text's.
    EXPECT_EQ(s.of({"b word", "c word"}).text, "b <B>word</B>");
    EXPECT_EQ(s.of({"no", "none"}).text, "no");
}

// Several terms: the fragment with the most of them wins, whichever fragment holds them
// and however far the text goes on after a fragment with all of them.
TEST(Snippets, FragmentWithTheMostTermsWins)
{
    // Texts of about 200 characters: one fragment each.
    auto fragment = [](const QString &words) {
        QString text = words;
        while (text.size() < 230)
            text += QStringLiteral(" xx");
        return text + QLatin1Char(' ');
    };
    const struct
    {
        const char *query;
        QStringList fragments;
        int best;
    } cases[] = {
        {"alpha beta", {"one alpha", "two alpha beta", "three beta alpha"}, 1},
        {"alpha beta", {"one alpha beta", "two beta alpha", "three alpha"}, 0},
        {"alpha beta gamma", {"one alpha beta", "two gamma", "three gamma beta alpha"}, 2},
        {"alpha beta gamma", {"one gamma beta", "two alpha", "three alpha gamma beta", "four beta gamma alpha"}, 2},
    };
    const char *marks[] = {"one", "two", "three", "four"};
    for (const auto &c : cases) {
        Snippets s(QString::fromUtf8(c.query));
        QString text;
        for (const QString &f : c.fragments)
            text += fragment(f);
        const QString snippet = s.of({text}).text;
        for (int i = 0; i < int(c.fragments.size()); ++i)
            EXPECT_EQ(snippet.contains(QString::fromUtf8(marks[i])), i == c.best) << c.query << ": " << snippet.toStdString();
        // Of two texts with every term the first one's snippet stays.
        if (c.best == int(c.fragments.size()) - 1) {
            const QString all = fragment(c.fragments.last());
            EXPECT_EQ(s.of({"a " + all, "b " + all}).text, s.of({"a " + all}).text) << c.query;
        }
    }
}

TEST(Snippets, TokensOfTheFragment)
{
    Snippets s("beta");
    const SearchSnippet snippet = s.of({"alpha !!! the beta, (gamma)"});
    EXPECT_EQ(snippet.tokens, (QStringList{"alpha", "!", "the", "beta", ",", "gamma", ")"}));
    EXPECT_EQ(snippet.tokenTypes, (QStringList{"<WORD>", "<PUNCTUATION>", "<STOPWORD>", "<WORD>",
                                               "<PUNCTUATION>", "<WORD>", "<PUNCTUATION>"}));
    EXPECT_EQ(snippet.tokens.size(), snippet.tokenTypes.size());
}

TEST(Snippets, CandidateTextsOfADocument)
{
    std::unique_ptr<lucene::document::Document> doc(document({
        {"path", "/x/word.txt"},
        {"file:file", "word.txt"},
        {"UNC:folder", "word"},
        {"mail:Date", "2008"},
        {"pdf:", "zulu\tline\nnext\x01"},
        {"pdf:title", "alpha word"},
    }));
    const QStringList fields{"path", "file:file", "UNC:folder", "mail:Date",
                             "pdf:", "pdf:title", "pdf:absent"};
    EXPECT_EQ(SnippetMaker::candidateTexts(doc.get(), fields),
              (QStringList{"alpha word", "zulu line next "}));

    Snippets s("word");
    EXPECT_EQ(s.maker().snippetOf(doc.get(), fields, false).text, "alpha <B>word</B>");
}

// A document's snippet is read from its stored texts in place: it is the snippet of its
// candidate texts as QStrings, whatever the texts hold (control characters, characters
// outside the first plane, values a QString holds as two units or as lone surrogates),
// in the QString order of the texts, and however long the texts are.
TEST(Snippets, ADocumentsSnippetIsThatOfItsCandidateTexts)
{
    using W = std::wstring;
    const W longText = W(60000, L'x') + L" word";
    const struct
    {
        const char *name;
        std::vector<W> texts; // the values of fields "pdf:0", "pdf:1", ...
        const char *expected; // UTF-8, where the text is not plain
    } cases[] = {
        {"controls", {W(L"a\x01word\x1f b\x7f\x9f word")}, "a <B>word</B>  b   <B>word</B>"},
        {"other planes", {W(L"\U0001F600 word \U0001F600 word")},
         "\xF0\x9F\x98\x80 <B>word</B> \xF0\x9F\x98\x80 <B>word</B>"},
        {"lone surrogates",
         {W{wchar_t(0xD800), L'w', L'o', L'r', L'd', L' ', wchar_t(0xDC00), L' ', L'w', L'o', L'r', L'd', wchar_t(0xDBFF)}},
         "\xEF\xBF\xBD<B>word</B> \xEF\xBF\xBD <B>word</B>"},
        {"a pair as two values", {W{wchar_t(0xD83D), wchar_t(0xDE00), L' ', L'w', L'o', L'r', L'd'}},
         "\xF0\x9F\x98\x80 <B>word</B>"},
        // Two units each, as a QString makes them from such values.
        {"outside Unicode",
         {W{wchar_t(0x110000), L' ', L'w', L'o', L'r', L'd', L' ', wchar_t(0xFFFFFFFF), L' ', wchar_t(0x7FFF0001), L' ',
            L'w', L'o', L'r', L'd'}},
         "\xEF\xBF\xBD\xEF\xBF\xBD <B>word</B> \xED\x9E\xBF\xEF\xBF\xBD \xED\x9E\x80\xEF\xBF\xBD <B>word</B>"},
        // Code point order would put the first text first; a QString's puts the second.
        {"order by units", {W(L"\uE000 word one"), W(L"\U0001F600 word two")}, "\xF0\x9F\x98\x80 <B>word</B> two"},
        {"a term past the analysis limit", {longText, W(L"zulu")}, nullptr},
        {"the best of three", {W(L"no term here"), longText, W(L"word and word")}, "<B>word</B> and <B>word</B>"},
    };
    Snippets s("word");
    for (const auto &c : cases) {
        lucene::document::Document doc;
        QStringList fields;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const W name = L"pdf:" + std::to_wstring(i);
            fields << QString::fromStdWString(name);
            doc.add(*new lucene::document::Field(name.c_str(), c.texts[i].c_str(),
                                                 lucene::document::Field::STORE_YES |
                                                     lucene::document::Field::INDEX_TOKENIZED));
        }
        const SearchSnippet inPlace = s.maker().snippetOf(&doc, fields, false);
        const SearchSnippet copied = s.of(SnippetMaker::candidateTexts(&doc, fields));
        EXPECT_EQ(inPlace.text, copied.text) << c.name;
        EXPECT_EQ(inPlace.tokens, copied.tokens) << c.name;
        EXPECT_EQ(inPlace.tokenTypes, copied.tokenTypes) << c.name;
        EXPECT_FALSE(inPlace.text.isEmpty()) << c.name;
        if (c.expected)
            EXPECT_EQ(inPlace.text, QString::fromUtf8(c.expected)) << c.name;
    }
}

// The highlighter finds the query's terms itself (CLucene's extractor leaks a term met
// again): its scorer weighs every token and fragment as a scorer over the query does.
TEST(Snippets, TheScorerWeighsAsOneOverTheQuery)
{
    const auto compare = [](const lucene::search::Query *query, const char *name) {
        SnippetHighlighter ours(query);
        lucene::search::highlight::QueryScorer reference(query);
        lucene::search::highlight::HighlightScorer *scorer = ours.highlighter()->getFragmentScorer();
        lucene::search::highlight::TextFragment a(0, 0), b(0, 0);
        scorer->startFragment(&a);
        reference.startFragment(&b);
        int offset = 0;
        for (const wchar_t *probe : {L"alpha", L"beta", L"gamma", L"word", L"zulu", L"alpha"}) {
            const int length = int(std::wcslen(probe));
            lucene::analysis::Token token(probe, offset, offset + length);
            offset += length + 1;
            EXPECT_EQ(scorer->getTokenScore(&token), reference.getTokenScore(&token)) << name << " " << probe;
        }
        EXPECT_EQ(scorer->getFragmentScore(), reference.getFragmentScore()) << name;
    };
    for (const char *text : {"word", "alpha beta", "alpha -beta", "\"alpha beta\" gamma",
                             "(alpha OR beta^2) AND NOT gamma", "alpha~ beta"}) {
        SearchQuery query(nullptr, nullptr);
        query.setText(QString::fromUtf8(text));
        query.prepare({"c:text", "d:text", "path"}, {}, nullptr, false, 0.5, false);
        ASSERT_NE(query.rewrittenQuery(), nullptr) << text;
        compare(query.rewrittenQuery(), text);
    }
    // A word over several fields at several boosts (the highest counts), nested, and
    // one prohibited.
    using namespace lucene::search;
    const auto term = [](const wchar_t *field, const wchar_t *text, float boost) {
        lucene::index::Term *t = _CLNEW lucene::index::Term(field, text);
        auto *q = _CLNEW TermQuery(t);
        _CLDECDELETE(t);
        q->setBoost(boost);
        return q;
    };
    BooleanQuery built;
    built.add(term(L"a", L"alpha", 1.0f), true, false, false);
    built.add(term(L"b", L"alpha", 3.0f), true, false, false);
    built.add(term(L"c", L"alpha", 3.0f), true, false, false);
    built.add(term(L"a", L"beta", 2.0f), true, false, true);
    auto *nested = _CLNEW BooleanQuery();
    nested->add(term(L"a", L"gamma", 0.5f), true, false, false);
    nested->add(term(L"b", L"gamma", 0.25f), true, false, false);
    built.add(nested, true, false, false);
    compare(&built, "built");
}

TEST(Snippets, Limits)
{
    Snippets s("word");
    // A term group's text is cut to 254 characters.
    const QString longWord = QString(300, QLatin1Char('w'));
    EXPECT_EQ(s.of({longWord}).text, QString(254, QLatin1Char('w')));

    // The text between two groups is cut to 100 characters.
    const QString gap = QString(150, QLatin1Char(' '));
    EXPECT_EQ(s.of({"alpha" + gap + "word"}).text, "alpha" + QString(100, QLatin1Char(' ')) + "<B>word</B>");

    // Only the first 51,200 characters are analysed.
    QString filler;
    while (filler.size() < 52000)
        filler += QStringLiteral("filler ");
    EXPECT_FALSE(s.of({filler + "word"}).text.contains("<B>"));
    EXPECT_TRUE(s.of({filler.left(50000) + " word"}).text.contains("<B>word</B>"));
    // The best fragment is the one with the term, not the first: it starts with the
    // gap before its first group.
    const QString late = s.of({filler.left(50000) + " word"}).text;
    EXPECT_TRUE(late.startsWith(" filler")) << late.left(20).toStdString();
    EXPECT_LT(late.size(), 400);
}
