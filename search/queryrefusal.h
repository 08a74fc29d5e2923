#pragma once
// Why the query parser refused a text, in plain words for the user. The parser's own
// messages name token kinds and positions; these name what the user typed.

#include <QString>

namespace queryrefusal {

enum class Reason {
    Unknown,
    UnbalancedQuote,   // a quotation mark without its pair
    UnbalancedBracket, // ( [ { without its closing pair, or a closing one alone
    LeadingWildcard,   // a word that begins with * or ?
    Empty,             // no word at all (operators or punctuation alone)
};

// The first of the reasons above that the text shows, in that order; Unknown when none.
Reason reasonOf(const QString &text);
// The translated sentence for a reason (plain text, no mark-up).
QString describe(Reason reason);
// describe(reasonOf(text)).
QString explain(const QString &text);

} // namespace queryrefusal
