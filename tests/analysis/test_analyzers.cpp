// The three analyzers: their chains on the examples, and the shared stop-word set's life.
#include "analysis/kxanalyzer.h"
#include "tests/analysis/tokenhelp.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

using lucene::analysis::Analyzer;
using lucene::analysis::TokenStream;

namespace {

std::string narrow(const std::wstring &s)
{
    return QString::fromStdWString(s).toStdString();
}

std::string analyze(Analyzer &analyzer, const wchar_t *field, const std::wstring &text, bool types = false)
{
    lucene::util::StringReader reader(text.c_str(), int32_t(text.size()), true);
    std::unique_ptr<TokenStream> stream(analyzer.tokenStream(field, &reader));
    std::string out;
    for (const tokenhelp::Tok &t : tokenhelp::drain(stream.get())) {
        if (!out.empty())
            out += ' ';
        out += narrow(types ? t.type + L"«" + t.text + L"»" : t.text);
    }
    return out;
}

TEST(Analyzers, StopWordSetIsSharedCountedAndRebuilt)
{
    ASSERT_EQ(KXAnalyzer::stopWords(), nullptr);
    auto first = std::make_unique<KXAnalyzer>(false);
    const auto *set = KXAnalyzer::stopWords();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->size(), 170u);
    auto second = std::make_unique<TRXSnippetAnalyzer>(false);
    EXPECT_EQ(KXAnalyzer::stopWords(), set);
    first.reset();
    EXPECT_EQ(KXAnalyzer::stopWords(), set);
    second.reset();
    EXPECT_EQ(KXAnalyzer::stopWords(), nullptr);
    TRXQueryVisualizerAnalyzer third(false);
    ASSERT_NE(KXAnalyzer::stopWords(), nullptr);
    EXPECT_EQ(KXAnalyzer::stopWords()->size(), 170u);
    for (const wchar_t *w : {L"the", L"und", L"из-за", L"чьё", L"ещё", L"die", L"s"})
        EXPECT_NE(KXAnalyzer::stopWords()->find(const_cast<TCHAR *>(w)), KXAnalyzer::stopWords()->end())
            << narrow(w);
}

TEST(Analyzers, IndexChain)
{
    KXAnalyzer caseOn(true), caseOff(false);
    // Lower-cased, stop words and punctuation dropped.
    EXPECT_EQ(analyze(caseOn, L"text", L"The Quick, brown fox!"), "quick brown fox");
    // "_csf" fields keep their case when the option is on; the stop word survives as «The».
    EXPECT_EQ(analyze(caseOn, L"text_csf", L"The Quick the"), "The Quick");
    EXPECT_EQ(analyze(caseOff, L"text_csf", L"The Quick"), "quick");
    EXPECT_EQ(analyze(caseOn, L"TEXT_CSF", L"The Quick"), "quick"); // the suffix is case-sensitive
    // Number groups with their variants, e-mail addresses with their parts, telephone numbers
    // with the word «телефон», soft hyphens gone; a stop-word part of an address is dropped too.
    EXPECT_EQ(analyze(caseOff, L"text", L"1,5 Zei\u00ADtung (495)123-45-67 Ann.The@Example.com", true),
              "NUMBER_GROUP«1,5» NUMBER«5» NUMBER«1» NUMBER«15» NUMBER«1,5» WORD«zeitung» "
              "PHONENUMBER«(495)123-45-67» word«телефон» EMAIL«ann.the@example.com» EMAILPART«com» "
              "EMAILPART«example» EMAILPART«ann»");
    // Russian and German stop words.
    EXPECT_EQ(analyze(caseOff, L"text", L"Это и есть der Hund"), "hund");
}

TEST(Analyzers, SnippetChainKeepsPunctuationAndMarksStopWords)
{
    TRXSnippetAnalyzer snippet(false);
    EXPECT_EQ(analyze(snippet, L"text", L"x, y", true), "WORD«x» PUNCTUATION«,» WORD«y»");
    EXPECT_EQ(analyze(snippet, L"text", L"The cat", true), "STOPWORD«the» WORD«cat»");
    EXPECT_EQ(analyze(snippet, L"text", L"1.5", true),
              "NUMBER_GROUP«1.5» NUMBER«5» NUMBER«1» NUMBER«15» NUMBER«1.5»");
    // Case-sensitive: no lower-casing in any field, so «The» is no stop word.
    TRXSnippetAnalyzer sensitive(true);
    EXPECT_EQ(analyze(sensitive, L"text", L"The the", true), "WORD«The» STOPWORD«the»");
}

TEST(Analyzers, QueryDisplayChainHasNoNumberVariants)
{
    TRXQueryVisualizerAnalyzer display(false);
    EXPECT_EQ(analyze(display, L"text", L"1,000.50 the a@b.de", true),
              "NUMBER_GROUP«1,000.50» STOPWORD«the» EMAIL«a@b.de» EMAILPART«de» EMAILPART«b» EMAILPART«a»");
}

TEST(Analyzers, IndexChainWithoutTaskStateNeverThrows)
{
    KXAnalyzer analyzer(false);
    ASSERT_EQ(analyzer.taskState, nullptr);
    EXPECT_NO_THROW(analyze(analyzer, L"text", L"some words here"));
}

} // namespace
