// Token rules of the tokenizer; re2c turns this file into kxhe_lexer.cpp at build time.
#include "analysis/kxhe_lexer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace lexer {

/*!include:re2c "letterclass.re" */

kxhe_lexer::kxhe_lexer(lucene::util::Reader *input) : input_(input)
{
    if (!input)
        throw std::invalid_argument("kxhe_lexer: no input reader");
    // No buffer until the first read: an empty field costs nothing, a short one little.
    tok_ = cur_ = mar_ = lim_ = &empty_;
}

bool kxhe_lexer::readMore(size_t room)
{
    if (!input_)
        return false;
    const TCHAR *got = nullptr;
    const int32_t n = input_->read(got, 1, int32_t(room));
    if (n <= 0 || !got)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        TCHAR c = got[i];
        // 1 and 2 are the scanner's own markers in the format the rules came from;
        // anything outside Unicode would confuse the class tests.
        if (c == 1 || c == 2 || c < 0 || c > 0x10FFFF)
            c = 0xFFFD;
        lim_[i] = c;
    }
    lim_ += n;
    return true;
}

int kxhe_lexer::fill()
{
    if (eof_)
        return 1;
    const size_t used = size_t(lim_ - tok_);
    if (used >= MaxLexeme)
        return 2; // the lexeme (or its look-ahead) is as long as it may be: it ends here
    // Never more than MaxLexeme past the token's start, so no lexeme grows longer.
    const size_t wanted = MaxLexeme - used;
    // The buffer starts small and doubles while the input keeps filling it, up to the
    // longest lexeme and its sentinel; its contents are never cleared, only written.
    const size_t free = capacity_ > used ? capacity_ - 1 - used : 0;
    if (capacity_ < MaxLexeme + 1 && (free == 0 || (free < wanted && filled_))) {
        const size_t grown = std::min(MaxLexeme + 1, std::max(InitialCapacity, 2 * capacity_));
        std::unique_ptr<TCHAR[]> bigger(new TCHAR[grown]);
        std::copy(tok_, lim_, bigger.get());
        buf_ = std::move(bigger);
        capacity_ = grown;
        rebase(buf_.get());
    } else if (tok_ != buf_.get()) {
        std::memmove(buf_.get(), tok_, used * sizeof(TCHAR));
        rebase(buf_.get());
    }
    const size_t room = std::min(wanted, capacity_ - 1 - used);
    const TCHAR *before = lim_;
    if (!readMore(room))
        eof_ = true;
    filled_ = size_t(lim_ - before) == room;
    *lim_ = 0;
    return eof_ ? 1 : 0;
}

void kxhe_lexer::rebase(TCHAR *begin)
{
    // tok_ is the earliest pointer still needed; a marker left from an earlier token is
    // not read again before it is set.
    cur_ = begin + (cur_ - tok_);
    mar_ = mar_ < tok_ ? begin : begin + (mar_ - tok_);
    lim_ = begin + (lim_ - tok_);
    tok_ = begin;
}

uint32_t kxhe_lexer::receive()
{
    for (;;) {
        tok_ = cur_;
        uint32_t id = TKN_TERMINATION;
        /*!re2c
            re2c:api:style = free-form;
            re2c:define:YYCTYPE = TCHAR;
            re2c:define:YYCURSOR = cur_;
            re2c:define:YYMARKER = mar_;
            re2c:define:YYLIMIT = lim_;
            re2c:define:YYFILL = "fill() == 0";
            re2c:eof = 0;

            digit = [0-9];
            alnum = [A-Za-z0-9];
            shy = [\u00AD];
            atext = [A-Za-z0-9!#$%&'*+\-/=?^_`{|}~];
            currency = [$\u00A2-\u00A5\u060B\u09F2\u09F3\u0AF1\u0BF9\u0E3F\u17DB\u20A0-\u20B5\uFDFC\uFE69\uFF04\uFFE0\uFFE1\uFFE5\uFFE6];
            label = alnum+ ("-" alnum+)*;
            tld = "biz" | "ch" | "com" | "de" | "dk" | "es" | "fr" | "gov" | "it" | "jp"
                | "net" | "no" | "org" | "ru" | "se" | "su";
            local = atext+ ("." atext+)*;

            // SPECIALCHAR comes first: it wins the one tie, "tm" against WORD.
            specialchar = [#%&@\u00A7\u00A9\u00AE\u2116\u2122] | currency
                | "\u00A7\u00A7" | "\u2116\u2116" | "(c)" | "(C)" | "(r)" | "(R)" | "tm" | "No." | "Nr.";
            specialchar { id = TKN_SPECIALCHAR; goto token; }

            letter (letter | digit | shy)* { id = TKN_WORD; goto token; }
            digit+ { id = TKN_NUMBER; goto token; }
            [+\-]? digit+ ([.,] digit+)+ { id = TKN_NUMBER_GROUP; goto token; }
            "+"? digit{0,3} "(" digit+ ")" digit{3} "-" (digit{4} | digit{2} "-" digit{2})
                { id = TKN_PHONENUMBER; goto token; }
            [!()*,.:;=?_|] { id = TKN_PUNCTUATION; goto token; }
            label ("." label)* "." tld { id = TKN_HOSTNAME; goto token; }
            "mailto:"? local "@" label ("." label)* "." tld { id = TKN_EMAIL; goto token; }

            // Everything else is skipped one character at a time; a skipped line feed
            // does not count in the offsets.
            "\n" { continue; }
            * { ++column_; continue; }
            $ { start_ = end_ = int32_t(column_); return TKN_TERMINATION; }
        */
    token:
        start_ = int32_t(column_);
        column_ += cur_ - tok_;
        end_ = int32_t(column_);
        return id;
    }
}

} // namespace lexer
