#pragma once
// The generated lexical analyser behind KXTokenizer: longest match with fall-back over
// the token rules in kxhe_lexer.re, read from a CLucene reader into a buffer that grows
// with the input up to the longest lexeme.

#include <CLucene.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lexer {

// Lexer token identifiers; any other identifier becomes CLucene's default type.
enum TokenId : uint32_t {
    TKN_TERMINATION = 0,
    TKN_EMAIL = 10000,
    TKN_HOSTNAME = 10001,
    TKN_NUMBER = 10002,
    TKN_NUMBER_GROUP = 10003,
    TKN_PHONENUMBER = 10004,
    TKN_PUNCTUATION = 10005,
    TKN_SPECIALCHAR = 10006,
    TKN_WORD = 10007,
};

class kxhe_lexer
{
public:
    // The first buffer's size in characters, sentinel included.
    static constexpr size_t InitialCapacity = 1024;
    // The longest lexeme: CLucene's index writer cannot take longer terms (it skips them,
    // leaking a little each time), so longer runs are cut into pieces of this length.
    static constexpr size_t MaxLexeme = 16383;

    // Throws std::invalid_argument for a null reader.
    explicit kxhe_lexer(lucene::util::Reader *input);
    kxhe_lexer(const kxhe_lexer &) = delete;
    kxhe_lexer &operator=(const kxhe_lexer &) = delete;

    // The next token; TKN_TERMINATION at the end of the input. A lexeme longer than
    // MaxLexeme is cut there and the rest scanned as new tokens.
    uint32_t receive();

    // The last token's text (not zero-terminated) and its offsets, counted in
    // characters from the start of the input without the line feeds skipped before it.
    const TCHAR *text() const { return tok_; }
    size_t textLength() const { return size_t(cur_ - tok_); }
    int32_t startOffset() const { return start_; }
    int32_t endOffset() const { return end_; }

    // Drops the reader without touching it (the reader belongs to the caller).
    void forgetReader() { input_ = nullptr; }

private:
    // Moves the unread tail to the front and reads more; 0 on success.
    int fill();
    // Copies up to `room` characters from the reader behind lim_; false at its end.
    bool readMore(size_t room);
    // Moves the scan pointers so that tok_ points at begin.
    void rebase(TCHAR *begin);

    lucene::util::Reader *input_;
    std::unique_ptr<TCHAR[]> buf_; // capacity_ characters, the sentinel among them
    size_t capacity_ = 0;
    bool filled_ = false; // the last read took all the room it was given
    TCHAR empty_ = 0;     // the sentinel before the first read
    TCHAR *tok_;
    TCHAR *cur_;
    TCHAR *mar_;
    TCHAR *lim_;
    bool eof_ = false;
    int64_t column_ = 0;
    int32_t start_ = 0;
    int32_t end_ = 0;
};

} // namespace lexer
