#pragma once
// The token types that tokenizer and filters share. A token's type is one of these
// pointers and is always compared by pointer, never by text.

#include <CLucene.h>

namespace kxtypes {

enum Index {
    Eof = 0,
    Unknown,
    Word,
    Number,
    NumberGroup,
    Apostrophe,
    Acronym,
    Company,
    Email,
    Hostname,
    EmailPart,
    SpecialChar,
    PhoneNumber,
    Punctuation,
    StopWord,
    Count
};

// "<EOF>", "<UNKNOWN>", "<WORD>", ... "<STOPWORD>", in the order of Index.
extern const TCHAR *const table[Count];

inline const TCHAR *type(Index i)
{
    return table[i];
}

// CLucene's own default type "word", given to tokens the table has no entry for.
const TCHAR *defaultType();

} // namespace kxtypes
