/*
 * Implements the stages of the token chains. A stage's next() pulls a token from its input and
 * edits it in place, drops it or passes it on; a null result means the end of input and travels up
 * the chain. Stages that add tokens return the one they read first and serve the added ones from a
 * TokenStack on later calls, before reading on. Types are matched by pointer, so what a stage does
 * depends on the types set by the stages before it. The stop-word stages share a hash table that
 * borrows the strings of the set.
 */
#include "analysis/kxfilters.h"

#include "analysis/tokentypes.h"
#include "core/exceptions.h"
#include "vfs/vfsplugin.h"

#include <QChar>

#include <cwchar>
#include <string>

using lucene::analysis::Token;
using lucene::analysis::TokenStream;

namespace {

const TCHAR softHyphen = 0x00AD;

bool isType(const Token *token, kxtypes::Index index)
{
    return token->type() == kxtypes::type(index);
}

} // namespace

// ---- TokenStack

TokenStack::~TokenStack()
{
    // Tokens are still queued here when a chain is deleted before it was read to its end.
    for (Token *t : tokens_)
        delete t;
}

// The length is given, so callers may pass a slice of a longer string without a terminator. An
// increment of 0 puts the token at the position of the one before it, 1 at the next position.
void TokenStack::push(const TCHAR *text, size_t length, int32_t start, int32_t end, const TCHAR *type,
                      int32_t increment)
{
    Token *t = new Token();
    t->setText(text, int32_t(length));
    t->setStartOffset(start);
    t->setEndOffset(end);
    t->setType(type);
    t->setPositionIncrement(increment);
    tokens_.push_back(t);
}

// The stack must not be empty; the callers test isEmpty() first. The queued token is copied into
// the caller's and then deleted, so the stack owns tokens just between push and pop.
void TokenStack::popInto(Token *token)
{
    Token *t = tokens_.back();
    tokens_.pop_back();
    token->clear();
    token->setText(t->termBuffer(), int32_t(t->termLength()));
    token->setStartOffset(t->startOffset());
    token->setEndOffset(t->endOffset());
    token->setType(t->type());
    token->setPositionIncrement(t->getPositionIncrement());
    delete t;
}

// ---- AccumulatingFilterBase

AccumulatingFilterBase::AccumulatingFilterBase(TokenStream *in, bool deleteTokenStream)
    : TokenFilter(in, deleteTokenStream)
{
}

AccumulatingFilterBase::~AccumulatingFilterBase() = default;

// The queue is emptied before the input is read again, so all additions to a token come out ahead
// of the next input token. fill() puts the input token itself into token, which is why that one is
// returned first.
Token *AccumulatingFilterBase::next(Token *token)
{
    if (!queue_.isEmpty()) {
        queue_.popInto(token);
        return token;
    }
    return fill(token) ? token : nullptr;
}

// ---- SkipTypeFilter

SkipTypeFilter::SkipTypeFilter(TokenStream *in, bool deleteTokenStream, const TCHAR *type)
    : TokenFilter(in, deleteTokenStream), type_(type)
{
}

Token *SkipTypeFilter::next(Token *token)
{
    // Loops over a run of unwanted tokens within one call. Their position increments are not added
    // to the token that follows, so positions close up over the gap.
    while (Token *t = input->next(token)) {
        if (t->type() != type_)
            return t;
    }
    return nullptr;
}

// ---- SoftHyphenRemoveFilter

SoftHyphenRemoveFilter::SoftHyphenRemoveFilter(TokenStream *in, bool deleteTokenStream)
    : TokenFilter(in, deleteTokenStream)
{
}

Token *SoftHyphenRemoveFilter::next(Token *token)
{
    Token *t = input->next(token);
    if (!t)
        return nullptr;
    TCHAR *text = t->termBuffer();
    const size_t length = t->termLength();
    // Compacts in place, which works because kept never runs ahead of i. Five characters with one
    // soft hyphen among them end with kept at 4; a token of nothing but soft hyphens goes on with
    // length 0. The offsets still span the original text.
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] != softHyphen)
            text[kept++] = text[i];
    if (kept != length) {
        // The stop-word lookup reads the buffer up to its terminator, so a shortened text needs a
        // new one.
        text[kept] = 0;
        t->setTermLength(int32_t(kept));
    }
    return t;
}

// ---- ApostropheFilter

ApostropheFilter::ApostropheFilter(TokenStream *in, bool deleteTokenStream)
    : TokenFilter(in, deleteTokenStream)
{
}

Token *ApostropheFilter::next(Token *token)
{
    Token *t = input->next(token);
    if (!t || !isType(t, kxtypes::Apostrophe))
        return t;
    const size_t length = t->termLength();
    if (length < 2)
        return t;
    const TCHAR *text = t->termBuffer();
    // Only the last character is lower-cased for the test, so "'S" is cut as well. For "John's",
    // length 6, the apostrophe is at index 4 and the text becomes "John".
    const TCHAR last = TCHAR(QChar::toLower(uint(text[length - 1])));
    if (text[length - 2] == L'\'' && (last == L's' || last == 0x0430)) {
        t->termBuffer()[length - 2] = 0;
        t->setTermLength(int32_t(length - 2));
    }
    return t;
}

// ---- AcronymFilter

AcronymFilter::AcronymFilter(TokenStream *in, bool deleteTokenStream) : TokenFilter(in, deleteTokenStream) {}

Token *AcronymFilter::next(Token *token)
{
    Token *t = input->next(token);
    if (!t || !isType(t, kxtypes::Acronym))
        return t;
    TCHAR *text = t->termBuffer();
    const size_t length = t->termLength();
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] != L'.')
            text[kept++] = text[i];
    if (kept != length) {
        text[kept] = 0;
        t->setTermLength(int32_t(kept));
    }
    return t;
}

// ---- LowercaseFilter

LowercaseFilter::LowercaseFilter(TokenStream *in, bool deleteTokenStream) : TokenFilter(in, deleteTokenStream)
{
}

Token *LowercaseFilter::next(Token *token)
{
    Token *t = input->next(token);
    if (!t)
        return nullptr;
    // Other types, CLucene's default type among them, pass with their case unchanged.
    if (isType(t, kxtypes::Word) || isType(t, kxtypes::Email) || isType(t, kxtypes::Hostname) ||
        isType(t, kxtypes::EmailPart) || isType(t, kxtypes::SpecialChar)) {
        TCHAR *text = t->termBuffer();
        const size_t length = t->termLength();
        // Each character is replaced by exactly one, so the length and the terminator stay valid.
        for (size_t i = 0; i < length; ++i) {
            const TCHAR c = text[i];
            // Of the ASCII letters only A to Z change; no call for them.
            if (c < 0x80)
                text[i] = c >= L'A' && c <= L'Z' ? TCHAR(c + (L'a' - L'A')) : c;
            else
                text[i] = TCHAR(QChar::toLower(uint(c)));
        }
    }
    return t;
}

// ---- SemanticFilter

SemanticFilter::SemanticFilter(TokenStream *in, bool deleteTokenStream)
    : AccumulatingFilterBase(in, deleteTokenStream)
{
}

bool SemanticFilter::fill(Token *token)
{
    Token *t = input->next(token);
    if (!t)
        return false;
    if (isType(t, kxtypes::PhoneNumber)) {
        static const TCHAR phoneWord[] = L"телефон";
        // The array size less one leaves out the terminator and gives 7 letters. The word takes
        // the number's offsets, so it points at the same stretch of text, and its default type
        // lets it pass the number and e-mail stages untouched.
        queue_.push(phoneWord, sizeof(phoneWord) / sizeof(TCHAR) - 1, t->startOffset(), t->endOffset(),
                    kxtypes::defaultType(), 0);
    }
    return true;
}

// ---- NumbersFilter

NumbersFilter::NumbersFilter(TokenStream *in, bool deleteTokenStream) : TokenFilter(in, deleteTokenStream) {}

Token *NumbersFilter::next(Token *token)
{
    if (!queue_.isEmpty()) {
        queue_.popInto(token);
        return token;
    }
    return fill(token) ? token : nullptr;
}

// Leaves the group itself in token and queues its variants as Number tokens with the group's
// offsets and increment 0, so a search can match any of them at the same position.
bool NumbersFilter::fill(Token *token)
{
    Token *t = input->next(token);
    if (!t)
        return false;
    if (!isType(t, kxtypes::NumberGroup))
        return true;

    const std::wstring text(t->termBuffer(), t->termLength());
    const bool hasComma = text.find(L',') != std::wstring::npos;
    const bool hasDot = text.find(L'.') != std::wstring::npos;
    const TCHAR *number = kxtypes::type(kxtypes::Number);
    const int32_t start = t->startOffset(), end = t->endOffset();
    auto push = [&](const std::wstring &s) { queue_.push(s.data(), s.size(), start, end, number, 0); };
    auto without = [&](const wchar_t *chars) {
        std::wstring s;
        for (wchar_t c : text)
            if (!std::wcschr(chars, c))
                s += c;
        return s;
    };

    // "1,234.50" queues "1,234.50", "1234.50", "1,23450", "123450", "1", "234" and "50", which
    // come out in reverse order. The first repeats the group's own text so that it also exists
    // with the type Number.
    push(text);
    if (hasComma)
        push(without(L","));
    if (hasDot)
        push(without(L"."));
    if (hasComma && hasDot)
        push(without(L",."));
    size_t from = 0;
    // A separator at either end, or two in a row, gives an empty piece, which is skipped. After
    // the last piece from becomes size + 1 and the loop ends.
    while (from <= text.size()) {
        size_t to = text.find_first_of(L",.", from);
        if (to == std::wstring::npos)
            to = text.size();
        if (to > from)
            push(text.substr(from, to - from));
        from = to + 1;
    }
    return true;
}

// ---- EmailFilter

EmailFilter::EmailFilter(TokenStream *in, bool deleteTokenStream)
    : AccumulatingFilterBase(in, deleteTokenStream)
{
}

bool EmailFilter::fill(Token *token)
{
    Token *t = input->next(token);
    if (!t)
        return false;
    if (!isType(t, kxtypes::Email))
        return true;

    std::wstring text(t->termBuffer(), t->termLength());
    // The prefix is cut from the copy that is split, while the address token keeps it. It is
    // matched in lower case only, so other spellings are recognised just when LowercaseFilter ran
    // earlier in the chain.
    if (text.compare(0, 7, L"mailto:") == 0)
        text.erase(0, 7);
    const TCHAR *partType = kxtypes::type(kxtypes::EmailPart);
    const int32_t start = t->startOffset(), end = t->endOffset();
    // Split at "@" and then at "-", "." and "_", dropping empty pieces; the first piece of
    // each part opens a new position, the others share it.
    size_t partFrom = 0;
    while (partFrom <= text.size()) {
        size_t partTo = text.find(L'@', partFrom);
        if (partTo == std::wstring::npos)
            partTo = text.size();
        bool first = true;
        size_t from = partFrom;
        while (from <= partTo) {
            size_t to = text.find_first_of(L"-._@", from);
            if (to == std::wstring::npos || to > partTo)
                to = partTo;
            if (to > from) {
                queue_.push(text.data() + from, to - from, start, end, partType, first ? 1 : 0);
                first = false;
            }
            from = to + 1;
        }
        partFrom = partTo + 1;
    }
    return true;
}

// ---- StopWordLookup

StopWordLookup::StopWordLookup(const lucene::analysis::CLTCSetList *stopWords)
{
    // A null or empty set leaves slots_ empty, and contains() then answers false for every term.
    if (!stopWords || stopWords->empty())
        return;
    size_t size = 16;
    // At least four slots for each word: 170 words need 680, so the size doubles from 16 up to
    // 1024. A power of two lets size - 1 serve as the mask for hash and probe.
    while (size < 4 * stopWords->size())
        size *= 2;
    slots_.assign(size, nullptr);
    for (const TCHAR *word : *stopWords) {
        size_t i = hashOf(word) & (size - 1);
        while (slots_[i])
            i = (i + 1) & (size - 1); // the set holds no word twice
        // Stores the set's own pointer, not a copy, so the set must live as long as the lookup is
        // used.
        slots_[i] = word;
    }
}

// Xors in one character at a time and multiplies, letting the unsigned product wrap around.
// Building and searching must both use this function, or stored words would not be found.
size_t StopWordLookup::hashOf(const TCHAR *term)
{
    size_t h = 14695981039346656037ull;
    for (; *term; ++term)
        h = (h ^ size_t(uint32_t(*term))) * 1099511628211ull;
    return h;
}

bool StopWordLookup::contains(const TCHAR *term) const
{
    // Without slots the mask would wrap to the largest size_t and the loop would index an empty
    // vector.
    if (slots_.empty())
        return false;
    const size_t mask = slots_.size() - 1;
    // Probes from the slot where the constructor began for the same hash. An empty slot ends the
    // search, and as at most a quarter are used there is always one; a full table would keep an
    // absent term looping forever.
    for (size_t i = hashOf(term) & mask; slots_[i]; i = (i + 1) & mask) {
        if (std::wcscmp(slots_[i], term) == 0)
            return true;
    }
    return false;
}

// ---- StopWordMarker

StopWordMarker::StopWordMarker(TokenStream *in, bool deleteTokenStream, const StopWordLookup *lookup)
    : TokenFilter(in, deleteTokenStream), lookup_(lookup)
{
}

Token *StopWordMarker::next(Token *token)
{
    Token *t = input->next(token);
    // Only Word tokens are retyped, so an e-mail part that equals a stop word keeps its type.
    if (!t || !lookup_ || !isType(t, kxtypes::Word))
        return t;
    if (lookup_->contains(t->termBuffer()))
        t->setType(kxtypes::type(kxtypes::StopWord));
    return t;
}

// ---- StopWordFilter

StopWordFilter::StopWordFilter(TokenStream *in, bool deleteTokenStream, const StopWordLookup *lookup)
    : TokenFilter(in, deleteTokenStream), lookup_(lookup)
{
}

Token *StopWordFilter::next(Token *token)
{
    // As CLucene's stop filter reads it: the given token is the one filled.
    while (input->next(token)) {
        // The type is not looked at, so an e-mail part "the" is dropped like the word "the".
        // Without a lookup everything passes.
        if (!lookup_ || !lookup_->contains(token->termBuffer()))
            return token;
    }
    return nullptr;
}

// ---- TimeoutFilter

TimeoutFilter::TimeoutFilter(TokenStream *in, bool deleteTokenStream, TaskState *const *taskState)
    : TokenFilter(in, deleteTokenStream), taskState_(taskState)
{
}

Token *TimeoutFilter::next(Token *token)
{
    // With no field address, or no task in the field, tokens pass unchecked. The stop request is
    // tested before the time limit, so a task that meets both ends with AbortExcept.
    if (taskState_) {
        if (TaskState *state = *taskState_) {
            if (state->isStopped())
                throw except::AbortExcept();
            if (state->isTimedOut())
                throw except::TimeoutExcept();
        }
    }
    return input->next(token);
}
