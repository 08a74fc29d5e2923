#pragma once
// The token filters the analyzers chain behind KXTokenizer. Every filter deletes its
// input when it is deleted, so deleting the last one deletes the whole chain.

#include <CLucene.h>

#include <cstdint>

#include <deque>
#include <vector>

class TaskState;

// Tokens a filter adds after the one it read. They are handed on last-in first-out,
// after the input token itself.
class TokenStack
{
public:
    TokenStack() = default;
    TokenStack(const TokenStack &) = delete;
    TokenStack &operator=(const TokenStack &) = delete;
    ~TokenStack();

    bool isEmpty() const { return tokens_.empty(); }
    void push(const TCHAR *text, size_t length, int32_t start, int32_t end, const TCHAR *type,
              int32_t increment);
    // Moves the token pushed last into token.
    void popInto(lucene::analysis::Token *token);

private:
    std::deque<lucene::analysis::Token *> tokens_;
};

class AccumulatingFilterBase : public lucene::analysis::TokenFilter
{
public:
    AccumulatingFilterBase(lucene::analysis::TokenStream *in, bool deleteTokenStream);
    ~AccumulatingFilterBase() override;

    lucene::analysis::Token *next(lucene::analysis::Token *token) override;

protected:
    // Reads one input token into token and may queue more; false at the end of input.
    virtual bool fill(lucene::analysis::Token *token) = 0;

    TokenStack queue_;
};

// Drops every token of one type ("<PUNCTUATION>" in the index chain).
class SkipTypeFilter : public lucene::analysis::TokenFilter
{
public:
    SkipTypeFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream, const TCHAR *type);
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;

private:
    const TCHAR *type_;
};

// Ends the analysis of a document its task wants stopped (except::AbortExcept) or that ran
// past its time (except::TimeoutExcept). The task state is read anew for every token
// through the analyzer's field, so one analyzer serves documents of different tasks.
class TimeoutFilter : public lucene::analysis::TokenFilter
{
public:
    TimeoutFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream, TaskState *const *taskState);
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;

private:
    TaskState *const *taskState_;
};

class SoftHyphenRemoveFilter : public lucene::analysis::TokenFilter
{
public:
    SoftHyphenRemoveFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream);
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;
};

// Cuts "'s" (or "'а") off "<APOSTROPHE>" tokens.
class ApostropheFilter : public lucene::analysis::TokenFilter
{
public:
    ApostropheFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream);
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;
};

// Removes the full stops of "<ACRONYM>" tokens.
class AcronymFilter : public lucene::analysis::TokenFilter
{
public:
    AcronymFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream);
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;
};

// Lower-cases the types that carry letters; numbers, punctuation and stop words keep theirs.
class LowercaseFilter : public lucene::analysis::TokenFilter
{
public:
    LowercaseFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream);
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;
};

// Follows every telephone number by the word «телефон» at the same position.
class SemanticFilter : public AccumulatingFilterBase
{
public:
    SemanticFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream);

protected:
    bool fill(lucene::analysis::Token *token) override;
};

// Follows every number group by the other forms it may be searched under.
class NumbersFilter : public lucene::analysis::TokenFilter
{
public:
    NumbersFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream);
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;

private:
    bool fill(lucene::analysis::Token *token);

    TokenStack queue_;
};

// Follows every e-mail address by its parts.
class EmailFilter : public AccumulatingFilterBase
{
public:
    EmailFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream);

protected:
    bool fill(lucene::analysis::Token *token) override;
};

// Membership in a stop-word set through a small hash table of the set's own strings:
// the same answers as the set's find(), without its string compares down the tree.
class StopWordLookup
{
public:
    explicit StopWordLookup(const lucene::analysis::CLTCSetList *stopWords);
    bool contains(const TCHAR *term) const;

private:
    static size_t hashOf(const TCHAR *term);
    std::vector<const TCHAR *> slots_; // a power of two, at most a quarter used
};

// Retypes "<WORD>" tokens found in the stop-word set as "<STOPWORD>" (snippet chains).
class StopWordMarker : public lucene::analysis::TokenFilter
{
public:
    // The lookup is made once for the set and kept longer than this filter.
    StopWordMarker(lucene::analysis::TokenStream *in, bool deleteTokenStream, const StopWordLookup *lookup);
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;

private:
    const StopWordLookup *lookup_;
};

// Drops tokens found in the stop-word set, text compared as it is, positions unchanged
// (index chains).
class StopWordFilter : public lucene::analysis::TokenFilter
{
public:
    StopWordFilter(lucene::analysis::TokenStream *in, bool deleteTokenStream, const StopWordLookup *lookup);
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;

private:
    const StopWordLookup *lookup_;
};
