/*
 * Defines each type text once, giving it a single address in the program, which the pointer
 * comparisons in the filters rely on.
 */
#include "analysis/tokentypes.h"

namespace kxtypes {

namespace {
const TCHAR eofText[] = L"<EOF>";
const TCHAR unknownText[] = L"<UNKNOWN>";
const TCHAR wordText[] = L"<WORD>";
const TCHAR numberText[] = L"<NUMBER>";
const TCHAR numberGroupText[] = L"<NUMBER_GROUP>";
const TCHAR apostropheText[] = L"<APOSTROPHE>";
const TCHAR acronymText[] = L"<ACRONYM>";
const TCHAR companyText[] = L"<COMPANY>";
const TCHAR emailText[] = L"<EMAIL>";
const TCHAR hostnameText[] = L"<HOSTNAME>";
const TCHAR emailPartText[] = L"<EMAILPART>";
const TCHAR specialCharText[] = L"<SPECIALCHAR>";
const TCHAR phoneNumberText[] = L"<PHONENUMBER>";
const TCHAR punctuationText[] = L"<PUNCTUATION>";
const TCHAR stopWordText[] = L"<STOPWORD>";
} // namespace

// The order must follow Index, since type() uses the enum value as the subscript: Word is 2 and
// picks wordText. An entry missing here would shift the later ones and leave a null pointer at the
// end.
const TCHAR *const table[Count] = {
    eofText,        unknownText,     wordText,        numberText,      numberGroupText,
    apostropheText, acronymText,     companyText,     emailText,       hostnameText,
    emailPartText,  specialCharText, phoneNumberText, punctuationText, stopWordText,
};

const TCHAR *defaultType()
{
    return lucene::analysis::Token::getDefaultType();
}

} // namespace kxtypes
