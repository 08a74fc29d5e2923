// The tokenizer's rules, one row per example: longest match with fall-back, the one
// tie, skipped characters and offsets across line feeds.
#include "analysis/kxhe_lexer.h"
#include "analysis/kxtokenizer.h"
#include "analysis/tokentypes.h"
#include "tests/analysis/tokenhelp.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>

using tokenhelp::show;
using tokenhelp::tokenize;

namespace {

struct Case
{
    const wchar_t *input;
    const wchar_t *expected;
    bool offsets;
};

std::string narrow(const std::wstring &s)
{
    return QString::fromStdWString(s).toStdString();
}

const Case cases[] = {
    // words and numbers
    {L"hello world", L"WORD«hello»0-5 WORD«world»6-11", true},
    {L"abc123 def", L"WORD«abc123» WORD«def»", false},
    {L"123abc", L"NUMBER«123» WORD«abc»", false},
    {L"3.14 1,000 12", L"NUMBER_GROUP«3.14» NUMBER_GROUP«1,000» NUMBER«12»", false},
    {L"-1,5", L"NUMBER_GROUP«-1,5»0-4", true},
    {L"-5", L"NUMBER«5»1-2", true},
    {L"+5", L"NUMBER«5»1-2", true},
    {L"1,", L"NUMBER«1» PUNCTUATION«,»", false},
    {L"1.", L"NUMBER«1» PUNCTUATION«.»", false},
    {L"1..2", L"NUMBER«1» PUNCTUATION«.» PUNCTUATION«.» NUMBER«2»", false},
    {L"1 000 000", L"NUMBER«1» NUMBER«000» NUMBER«000»", false},
    // e-mail addresses
    {L"john.smith@example.com", L"EMAIL«john.smith@example.com»0-22", true},
    {L"mailto:john@example.org", L"EMAIL«mailto:john@example.org»", false},
    {L"MAILTO:john@example.org", L"WORD«MAILTO» PUNCTUATION«:» EMAIL«john@example.org»", false},
    {L"JOHN@EXAMPLE.COM", L"WORD«JOHN» SPECIALCHAR«@» WORD«EXAMPLE» PUNCTUATION«.» WORD«COM»", false},
    {L"#tag@example.com", L"EMAIL«#tag@example.com»", false},
    {L"user@example.com", L"EMAIL«user@example.com»", false},
    {L"x@example.comx", L"EMAIL«x@example.com» WORD«x»", false},
    // host names
    {L"www.example.com", L"HOSTNAME«www.example.com»", false},
    {L"Example.com", L"HOSTNAME«Example.com»", false},
    {L"1.2.3.com", L"HOSTNAME«1.2.3.com»", false},
    {L"my-host.example.de", L"HOSTNAME«my-host.example.de»", false},
    {L"example.info", L"WORD«example» PUNCTUATION«.» WORD«info»", false},
    {L"a.co.uk", L"WORD«a» PUNCTUATION«.» WORD«co» PUNCTUATION«.» WORD«uk»", false},
    {L"www.Example.COM", L"WORD«www» PUNCTUATION«.» WORD«Example» PUNCTUATION«.» WORD«COM»", false},
    {L"abc.def", L"HOSTNAME«abc.de» WORD«f»", false},
    // telephone numbers
    {L"(495)123-45-67", L"PHONENUMBER«(495)123-45-67»", false},
    {L"+7(495)123-45-67", L"PHONENUMBER«+7(495)123-45-67»0-16", true},
    {L"7(495)123-4567", L"PHONENUMBER«7(495)123-4567»", false},
    {L"+(495)123-45-67", L"PHONENUMBER«+(495)123-45-67»", false},
    {L"(495) 123-45-67", L"PUNCTUATION«(» NUMBER«495» PUNCTUATION«)» NUMBER«123» NUMBER«45» NUMBER«67»",
     false},
    {L"+7 495 123-45-67", L"NUMBER«7» NUMBER«495» NUMBER«123» NUMBER«45» NUMBER«67»", false},
    {L"+1234(555)555-1234", L"NUMBER«1234»1-5 PHONENUMBER«(555)555-1234»5-18", true},
    {L"(495)123-45-678", L"PHONENUMBER«(495)123-45-67» NUMBER«8»", false},
    // special characters and punctuation
    {L"Text (c) 2009", L"WORD«Text» SPECIALCHAR«(c)» NUMBER«2009»", false},
    {L"No.5", L"SPECIALCHAR«No.» NUMBER«5»", false},
    {L"no.", L"WORD«no» PUNCTUATION«.»", false},
    {L"tm", L"SPECIALCHAR«tm»", false},
    {L"TM", L"WORD«TM»", false},
    {L"tmx", L"WORD«tmx»", false},
    {L"§§", L"SPECIALCHAR«§§»", false},
    {L"§§§", L"SPECIALCHAR«§§» SPECIALCHAR«§»", false},
    {L"##", L"SPECIALCHAR«#» SPECIALCHAR«#»", false},
    {L"5 € £ ₽", L"NUMBER«5» SPECIALCHAR«€» SPECIALCHAR«£»", false}, // ₽ came after 5.0
    {L"!()*,.:;=?_|",
     L"PUNCTUATION«!» PUNCTUATION«(» PUNCTUATION«)» PUNCTUATION«*» PUNCTUATION«,» PUNCTUATION«.» "
     L"PUNCTUATION«:» "
     L"PUNCTUATION«;» PUNCTUATION«=» PUNCTUATION«?» PUNCTUATION«_» PUNCTUATION«|»",
     false},
    // splits and skipped characters
    {L"don't", L"WORD«don» WORD«t»", false},
    {L"e-mail", L"WORD«e» WORD«mail»", false},
    {L"a_b", L"WORD«a» PUNCTUATION«_» WORD«b»", false},
    {L"A++", L"WORD«A»", false},
    {L"\" ' + - / < > [ \\ ] ^ { } ~ `", L"", false},
    {L"a\u00ADb", L"WORD«a\u00ADb»0-3", true},
    {L"\u00ADab", L"WORD«ab»1-3", true},
    {L"中文 עברית", L"", false},
    {L"a中b", L"WORD«a»0-1 WORD«b»2-3", true},
    {L"Über straße ǅ", L"WORD«Über» WORD«straße»", false}, // title case is no letter
    // Letters by Unicode 5.0: U+00AA was Ll then; U+0294, U+0370, Cherokee and Georgian Mkhedruli were not.
    {L"\u0294 \u00AA \u0370 \u13A0 \u10D0 \u2071", L"WORD«\u00AA» WORD«\u2071»", false},
    // offsets across line feeds and wide characters
    {L"a\nb c", L"WORD«a»0-1 WORD«b»1-2 WORD«c»3-4", true},
    {L"a\r\nb", L"WORD«a»0-1 WORD«b»2-3", true},
    {L"a\U0001F600b", L"WORD«a»0-1 WORD«b»2-3", true},
    // control characters
    {L"a\u0001b\u0002c", L"WORD«a»0-1 WORD«b»2-3 WORD«c»4-5", true},
    {L"", L"", false},
};

class TokenizerRules : public ::testing::TestWithParam<Case>
{
};

TEST_P(TokenizerRules, GivesTheTypedTokens)
{
    const Case &c = GetParam();
    EXPECT_EQ(narrow(show(tokenize(c.input), c.offsets)), narrow(c.expected)) << narrow(c.input);
}

INSTANTIATE_TEST_SUITE_P(Examples, TokenizerRules, ::testing::ValuesIn(cases));

TEST(Tokenizer, TypesArePointersIntoTheTable)
{
    const std::wstring text = L"hello 42";
    lucene::util::StringReader reader(text.c_str(), int32_t(text.size()), true);
    KXTokenizer tokenizer(&reader);
    lucene::analysis::Token token;
    ASSERT_NE(tokenizer.next(&token), nullptr);
    EXPECT_EQ(token.type(), kxtypes::type(kxtypes::Word));
    ASSERT_NE(tokenizer.next(&token), nullptr);
    EXPECT_EQ(token.type(), kxtypes::type(kxtypes::Number));
    EXPECT_EQ(tokenizer.next(&token), nullptr);
    EXPECT_EQ(tokenizer.next(&token), nullptr); // stays at the end
}

TEST(Tokenizer, NullReaderIsRefused)
{
    EXPECT_THROW(KXTokenizer(nullptr), std::invalid_argument);
}

// A U+0000 is skipped like any other character: the text after it is still tokenized.
// (CLucene's own string reader stops at it, so the text comes through a reader of ours.)
TEST(Tokenizer, ZeroCharacterDoesNotEndTheText)
{
    const std::wstring text(L"ab\0cd ef", 8);
    tokenhelp::ChunkReader reader(text, 3);
    KXTokenizer tokenizer(&reader);
    EXPECT_EQ(narrow(show(tokenhelp::drain(&tokenizer))), "WORD«ab»0-2 WORD«cd»3-5 WORD«ef»6-8");
}

// A run longer than the longest lexeme is cut into pieces; the rest of the run and the
// text after it still give tokens with the right offsets.
TEST(Tokenizer, OverlongRunDoesNotDropTheRest)
{
    const size_t max = lexer::kxhe_lexer::MaxLexeme;
    const size_t n = 4 * max + 1000;
    std::wstring text(n, L'x');
    text += L" tail";
    const auto tokens = tokenize(text);
    ASSERT_EQ(tokens.size(), 6u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tokens[i].text.size(), max);
        EXPECT_EQ(tokens[i].start, int(i * max));
    }
    EXPECT_EQ(tokens[4].text.size(), 1000u);
    EXPECT_EQ(tokens[5].text, L"tail");
    EXPECT_EQ(tokens[5].start, int(n + 1));
    // A run that only might become a longer token (a host name without its domain) is
    // cut too, and falls back to what matched.
    std::wstring dotted;
    for (int i = 0; i < 20000; ++i)
        dotted += L"a.";
    EXPECT_EQ(tokenize(dotted).size(), 40000u);
}

// Long texts are read in several blocks: tokens that straddle a block boundary stay whole.
TEST(Tokenizer, TokensAcrossBlockBoundaries)
{
    std::wstring text;
    int words = 0;
    while (text.size() < 300000) {
        text += L"word" + std::to_wstring(words) + L" mail" + std::to_wstring(words) + L"@example.com\n";
        ++words;
    }
    // Reads of an odd size make the blocks end in the middle of tokens.
    tokenhelp::ChunkReader reader(text, 4099);
    KXTokenizer tokenizer(&reader);
    const auto tokens = tokenhelp::drain(&tokenizer);
    ASSERT_EQ(tokens.size(), size_t(2 * words));
    for (int i = 0; i < words; ++i) {
        EXPECT_EQ(tokens[2 * i].text, L"word" + std::to_wstring(i));
        ASSERT_EQ(tokens[2 * i + 1].type, L"EMAIL");
    }
}

// Random texts over the characters the rules care about: reading in blocks of any size
// gives the same tokens as reading at once, and every token is the input at its offsets.
TEST(Tokenizer, BlockSizeDoesNotChangeTheTokens)
{
    const std::wstring alphabet = L"aZé9._-@+()|:,#§tmNo \n\u00AD\u4E2D\U0001F600";
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 40; ++round) {
        std::wstring text;
        const size_t length = 1 + next() % 3000;
        for (size_t i = 0; i < length; ++i) {
            // Mostly letters and digits, so that long tokens and fall-backs occur.
            const uint32_t r = next() % 100;
            text += r < 50 ? alphabet[r % 3] : alphabet[r % alphabet.size()];
        }
        const auto whole = tokenize(text);
        for (size_t chunk : {1u, 2u, 7u, 64u, 4099u}) {
            tokenhelp::ChunkReader reader(text, chunk);
            KXTokenizer tokenizer(&reader);
            EXPECT_EQ(show(tokenhelp::drain(&tokenizer)), show(whole)) << "chunk " << chunk;
        }
        std::wstring flat = text; // offsets skip line feeds
        flat.erase(std::remove(flat.begin(), flat.end(), L'\n'), flat.end());
        int last = 0;
        for (const auto &t : whole) {
            ASSERT_GE(t.start, last);
            ASSERT_EQ(flat.substr(size_t(t.start), size_t(t.end - t.start)), t.text);
            last = t.end;
        }
    }
}

} // namespace
