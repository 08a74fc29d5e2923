// The token filters, each behind the tokenizer (or a stream of made-up tokens for the
// types the tokenizer never makes), on the examples they exist for.
#include "analysis/kxfilters.h"
#include "analysis/kxtokenizer.h"
#include "analysis/tokentypes.h"
#include "core/exceptions.h"
#include "tests/analysis/tokenhelp.h"
#include "vfs/vfsplugin.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>

using lucene::analysis::Token;
using lucene::analysis::TokenStream;
using tokenhelp::Tok;

namespace {

// toStdString gives UTF-8, so results compare directly with the plain string literals below and
// print readably when a check fails.
std::string narrow(const std::wstring &s)
{
    return QString::fromStdWString(s).toStdString();
}

// Hands out fixed tokens, for the types the tokenizer never makes.
class FixedStream : public TokenStream
{
public:
    // The text is only borrowed: the string behind it must outlive the stream. Literals do, and so
    // do the strings of a vector that no longer changes.
    struct Item
    {
        const wchar_t *text;
        kxtypes::Index type;
    };
    explicit FixedStream(std::vector<Item> items) : items_(std::move(items)) {}
    Token *next(Token *token) override
    {
        // At the end at_ stays where it is, so further calls keep returning nullptr.
        if (at_ >= items_.size())
            return nullptr;
        const Item &i = items_[at_];
        // drain passes the same Token in each time, so what the previous round left is cleared
        // first. Offsets count tokens here, not characters: the third item spans 2-3 however long
        // its text is.
        token->clear();
        token->set(i.text, int32_t(at_), int32_t(at_ + 1), kxtypes::type(i.type));
        ++at_;
        return token;
    }
    void close() override {}

private:
    std::vector<Item> items_;
    size_t at_ = 0;
};

using Wrap = std::function<TokenStream *(TokenStream *)>;

// Tokenizer, then the given filters (innermost first); "TYPE«text»+increment" per token.
std::string run(const std::wstring &text, const std::vector<Wrap> &filters)
{
    lucene::util::StringReader reader(text.c_str(), int32_t(text.size()), true);
    // Each filter takes over the stream it wraps (the true in the lambdas below), so only the
    // outermost one needs an owner here. The reader is declared first and is therefore destroyed
    // after the chain that reads from it.
    TokenStream *s = new KXTokenizer(&reader);
    // The first filter sits next to the tokenizer: with {lowercase, email} the address is
    // lower-cased before it is split, so its parts come out in lower case too.
    for (const Wrap &w : filters)
        s = w(s);
    std::unique_ptr<TokenStream> chain(s);
    std::string out;
    for (const Tok &t : tokenhelp::drain(chain.get())) {
        if (!out.empty())
            out += ' ';
        // An increment of 0 puts a token at the position of the one before it, 1 moves one
        // position on.
        out += narrow(t.type + L"«" + t.text + L"»+") + std::to_string(t.increment);
    }
    return out;
}

// Takes a single filter, which becomes the owner of the stream, and prints type and text without
// the increment.
std::string runFixed(std::vector<FixedStream::Item> items, const Wrap &filter)
{
    std::unique_ptr<TokenStream> chain(filter(new FixedStream(std::move(items))));
    std::string out;
    for (const Tok &t : tokenhelp::drain(chain.get())) {
        if (!out.empty())
            out += ' ';
        out += narrow(t.type + L"«" + t.text + L"»");
    }
    return out;
}

const Wrap numbers = [](TokenStream *s) { return new NumbersFilter(s, true); };
const Wrap email = [](TokenStream *s) { return new EmailFilter(s, true); };
const Wrap semantic = [](TokenStream *s) { return new SemanticFilter(s, true); };
const Wrap softHyphen = [](TokenStream *s) { return new SoftHyphenRemoveFilter(s, true); };
const Wrap lowercase = [](TokenStream *s) { return new LowercaseFilter(s, true); };
const Wrap apostrophe = [](TokenStream *s) { return new ApostropheFilter(s, true); };
const Wrap acronym = [](TokenStream *s) { return new AcronymFilter(s, true); };
const Wrap skipPunctuation = [](TokenStream *s) {
    return new SkipTypeFilter(s, true, kxtypes::type(kxtypes::Punctuation));
};

struct Case
{
    const char *name;
    const wchar_t *input;
    std::vector<Wrap> filters;
    const char *expected;
};

// A number group is followed by its pieces from last to first and then by joined forms, all at the
// group's position. 1,000.50 gives 50, 000 and 1, then 100050 without separators, 1,00050 with the
// comma alone, 1000.50 with the point alone, and the whole. With one kind of separator two joined
// forms remain: 1,5 gives 15 and 1,5. Repeated pieces are kept, like the two 000 of 1,000,000.
TEST(TokenFilters, Examples)
{
    const Case cases[] = {
        {"number group with both separators",
         L"1,000.50",
         {numbers},
         "NUMBER_GROUP«1,000.50»+1 NUMBER«50»+0 NUMBER«000»+0 NUMBER«1»+0 NUMBER«100050»+0 "
         "NUMBER«1,00050»+0 NUMBER«1000.50»+0 NUMBER«1,000.50»+0"},
        {"sign stays with the first piece",
         L"-1,5",
         {numbers},
         "NUMBER_GROUP«-1,5»+1 NUMBER«5»+0 NUMBER«-1»+0 NUMBER«-15»+0 NUMBER«-1,5»+0"},
        {"commas only",
         L"1,000,000",
         {numbers},
         "NUMBER_GROUP«1,000,000»+1 NUMBER«000»+0 NUMBER«000»+0 NUMBER«1»+0 NUMBER«1000000»+0 "
         "NUMBER«1,000,000»+0"},
        {"plus sign",
         L"+1.5",
         {numbers},
         "NUMBER_GROUP«+1.5»+1 NUMBER«5»+0 NUMBER«+1»+0 NUMBER«+15»+0 NUMBER«+1.5»+0"},
        {"plain number untouched", L"42 x", {numbers}, "NUMBER«42»+1 WORD«x»+1"},
        {"e-mail parts",
         L"john.smith@example.com",
         {email},
         "EMAIL«john.smith@example.com»+1 EMAILPART«com»+0 EMAILPART«example»+1 EMAILPART«smith»+0 "
         "EMAILPART«john»+1"},
        {"mailto stays in the address",
         L"mailto:a.b@example.com",
         {email},
         "EMAIL«mailto:a.b@example.com»+1 EMAILPART«com»+0 EMAILPART«example»+1 EMAILPART«b»+0 "
         "EMAILPART«a»+1"},
        {"empty pieces queue nothing",
         L"a._@example.com",
         {email},
         "EMAIL«a._@example.com»+1 EMAILPART«com»+0 EMAILPART«example»+1 EMAILPART«a»+1"},
        {"two telephone numbers",
         L"(495)123-45-67 и +7(812)555-1234",
         {semantic},
         "PHONENUMBER«(495)123-45-67»+1 word«телефон»+0 WORD«и»+1 PHONENUMBER«+7(812)555-1234»+1 "
         "word«телефон»+0"},
        {"soft hyphens", L"Zei\u00ADtung", {softHyphen}, "WORD«Zeitung»+1"},
        {"lower-cases letters",
         L"Über WWW.Example.com A@B.ru #Tag (C)",
         {lowercase},
         "WORD«über»+1 HOSTNAME«www.example.com»+1 EMAIL«a@b.ru»+1 SPECIALCHAR«#»+1 WORD«tag»+1 "
         "SPECIALCHAR«(c)»+1"},
        {"punctuation dropped", L"x, y. z!", {skipPunctuation}, "WORD«x»+1 WORD«y»+1 WORD«z»+1"},
        {"a chain: lower-cased parts",
         L"John.Smith@Example.com",
         {lowercase, email},
         "EMAIL«john.smith@example.com»+1 EMAILPART«com»+0 EMAILPART«example»+1 EMAILPART«smith»+0 "
         "EMAILPART«john»+1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.input, c.filters), c.expected) << c.name;
}

TEST(TokenFilters, TypesTheTokenizerNeverMakes)
{
    // Only a token of the apostrophe type loses its ending. 'S leaves an empty text, yet the token
    // is still handed on; s has no apostrophe and it'x has another letter after it, so both stay
    // whole.
    EXPECT_EQ(runFixed({{L"John's", kxtypes::Apostrophe},
                        {L"ПЕТЯ'А", kxtypes::Apostrophe},
                        {L"'S", kxtypes::Apostrophe},
                        {L"s", kxtypes::Apostrophe},
                        {L"it'x", kxtypes::Apostrophe},
                        {L"John's", kxtypes::Word}},
                       apostrophe),
              "APOSTROPHE«John» APOSTROPHE«ПЕТЯ» APOSTROPHE«» APOSTROPHE«s» APOSTROPHE«it'x» WORD«John's»");
    EXPECT_EQ(runFixed({{L"U.S.A.", kxtypes::Acronym}, {L"a.b", kxtypes::Word}}, acronym),
              "ACRONYM«USA» WORD«a.b»");
    // Lower-casing goes by type: telephone numbers, number groups, punctuation and stop words pass
    // unchanged even when they hold capitals, while address parts are changed.
    EXPECT_EQ(runFixed({{L"ABC", kxtypes::PhoneNumber},
                        {L"1,5E", kxtypes::NumberGroup},
                        {L"X", kxtypes::Punctuation},
                        {L"THE", kxtypes::StopWord},
                        {L"ÄB", kxtypes::EmailPart}},
                       lowercase),
              "PHONENUMBER«ABC» NUMBER_GROUP«1,5E» PUNCTUATION«X» STOPWORD«THE» EMAILPART«äb»");
}

// The filter drops exactly the words of the set, the marker marks exactly them.
TEST(TokenFilters, StopWordFilterDropsExactlyTheSetsWords)
{
    // Two words of 40 characters that differ only in the last one: a lookup that compared just the
    // length or a leading part would confuse them.
    const std::wstring longWord(40, L'x');
    const std::wstring nearLong = std::wstring(39, L'x') + L"y";
    // Built with true, the set frees its entries itself, so each word goes in as a heap copy from
    // wcsdup.
    lucene::analysis::CLTCSetList words(true);
    for (const wchar_t *w : {L"the", L"a", L"\u00FCber", L"\U0001F600x", longWord.c_str()})
        words.insert(wcsdup(w));
    const StopWordLookup lookup(&words);
    const std::vector<std::pair<std::wstring, bool>> cases = {
        {L"the", true},      {L"tha", false},           {L"The", false},          {L"thee", false},
        {L"a", true},        {L"b", false},             {L"\u00FCber", true},     {L"\u00FCbel", false},
        {L"\U0001F600x", true}, {L"\U0001F600y", false}, {longWord, true},      {nearLong, false},
        {L"\u00FC", false},  {L"x", false},
    };
    std::vector<FixedStream::Item> items;
    // The items point into the strings of cases, which is const and lives until the end of the
    // test; c must stay a reference for that.
    for (const auto &c : cases)
        items.push_back({c.first.c_str(), kxtypes::Word});
    std::unique_ptr<TokenStream> filter(new StopWordFilter(new FixedStream(items), true, &lookup));
    std::vector<std::wstring> kept, expected;
    for (const auto &t : tokenhelp::drain(filter.get()))
        kept.push_back(t.text);
    for (const auto &c : cases) {
        if (!c.second)
            expected.push_back(c.first);
    }
    EXPECT_EQ(kept, expected);

    std::unique_ptr<TokenStream> marker(new StopWordMarker(new FixedStream(items), true, &lookup));
    const auto marked = tokenhelp::drain(marker.get());
    // The marker drops nothing, so token i belongs to case i; the loop below indexes by that and
    // must not run if the counts differ.
    ASSERT_EQ(marked.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(marked[i].type, cases[i].second ? L"STOPWORD" : L"WORD") << narrow(cases[i].first);
}

TEST(TokenFilters, StopWordMarkerComparesTextAsItIs)
{
    lucene::analysis::CLTCSetList words(true);
    words.insert(wcsdup(L"the"));
    const StopWordLookup lookup(&words);
    // The third token has a listed text but the number type, and keeps that type: only words are
    // turned into stop words.
    std::unique_ptr<TokenStream> chain(new StopWordMarker(
        new FixedStream({{L"the", kxtypes::Word}, {L"The", kxtypes::Word}, {L"the", kxtypes::Number}}), true,
        &lookup));
    const auto tokens = tokenhelp::drain(chain.get());
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].type, L"STOPWORD");
    EXPECT_EQ(tokens[1].type, L"WORD");
    EXPECT_EQ(tokens[2].type, L"NUMBER");
}

struct FlagState : TaskState
{
    bool stopped = false, timedOut = false;
    bool isStopped() override { return stopped; }
    bool isTimedOut() override { return timedOut; }
};

TEST(TokenFilters, TimeoutFilterStopsTheAnalysis)
{
    FlagState state;
    TaskState *current = nullptr;
    // The filter gets the address of the pointer, not its value, so current must outlive the
    // chain.
    std::unique_ptr<TokenStream> chain(new TimeoutFilter(
        new FixedStream({{L"a", kxtypes::Word}, {L"b", kxtypes::Word}, {L"c", kxtypes::Word}}), true,
        &current));
    Token token;
    // No task state: a plain pass-through.
    ASSERT_NE(chain->next(&token), nullptr);
    // The field is read for every token, so a state set later takes effect at once.
    current = &state;
    ASSERT_NE(chain->next(&token), nullptr);
    state.timedOut = true;
    EXPECT_THROW(chain->next(&token), except::TimeoutExcept);
    state.stopped = true; // both set: stopping wins
    EXPECT_THROW(chain->next(&token), except::AbortExcept);
    state.stopped = state.timedOut = false;
    // Neither throw used up a token: after a and b the next one is c, so the check comes before
    // the input is read and the chain can go on once the flags are cleared.
    ASSERT_NE(chain->next(&token), nullptr);
    EXPECT_EQ(std::wstring(token.termBuffer()), L"c");
    EXPECT_EQ(chain->next(&token), nullptr);
}

} // namespace
