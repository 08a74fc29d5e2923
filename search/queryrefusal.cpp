/*
 * Finds a likely reason for a refused query by scanning its characters, without parsing it.
 * reasonOf() makes one pass that notes all the faults it knows, then reports the first in a fixed
 * order of importance. describe() turns that reason into a translated sentence, and explain()
 * joins the two steps.
 */
#include "search/queryrefusal.h"

#include <QCoreApplication>
#include <QVector>

namespace queryrefusal {

namespace {

bool opens(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}

// Call only for a character that opens() accepts: anything but ( and [ gives }.
QChar closerOf(QChar c)
{
    if (c == QLatin1Char('('))
        return QLatin1Char(')');
    if (c == QLatin1Char('['))
        return QLatin1Char(']');
    return QLatin1Char('}');
}

bool closes(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
}

// Characters after which a new word begins: space and the parser's operators.
bool beforeWord(QChar c)
{
    return c.isSpace() || opens(c) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('!') || c == QLatin1Char(':') || c == QLatin1Char('"');
}

} // namespace

Reason reasonOf(const QString &text)
{
    int quotes = 0;
    bool inQuote = false;
    bool bracketFault = false;
    bool leadingWildcard = false;
    bool word = false;
    // The closers still awaited, innermost last: after "([" it holds ) and ].
    QVector<QChar> open;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The next character is skipped as well, so \" does not count as a quotation mark and \(
        // opens nothing. A backslash at the very end just ends the loop.
        if (c == QLatin1Char('\\')) {
            // An escaped character is part of a word, whatever it is.
            ++i;
            word = true;
            continue;
        }
        if (c == QLatin1Char('"')) {
            ++quotes;
            inQuote = !inQuote;
            continue;
        }
        // Tested before the phrase check below, so that words inside a phrase count: "abc" in
        // quotes has a word, an empty pair of quotes has none.
        if (c.isLetterOrNumber())
            word = true;
        // Inside a phrase, brackets and wildcards are plain text.
        if (inQuote)
            continue;
        if (opens(c)) {
            open.append(closerOf(c));
        } else if (closes(c)) {
            // A closer must match the innermost open bracket. In "([)]" the ) arrives while ] is
            // awaited, which is a fault although the counts agree.
            if (open.isEmpty() || open.last() != c)
                bracketFault = true;
            else
                open.removeLast();
        } else if ((c == QLatin1Char('*') || c == QLatin1Char('?')) && (i == 0 || beforeWord(text.at(i - 1)))) {
            // "*a" and "(*a" are caught here, while "a*" is not, because a letter comes before the
            // star.
            leadingWildcard = true;
        }
    }
    // Quotes go first because an open quote hides the brackets after it: in (a "b) the ) is read
    // as phrase text, so the bracket looks open too, but the quote is reported.
    if (quotes % 2 != 0)
        return Reason::UnbalancedQuote;
    if (bracketFault || !open.isEmpty())
        return Reason::UnbalancedBracket;
    if (leadingWildcard)
        return Reason::LeadingWildcard;
    // Reached by an empty text and by operators alone, such as "+ -". A lone "*" has already been
    // reported as a leading wildcard.
    if (!word)
        return Reason::Empty;
    return Reason::Unknown;
}

QString describe(Reason reason)
{
    switch (reason) {
    case Reason::UnbalancedQuote:
        // Context and sentence are written as literals in each call so that Qt's lupdate can
        // collect them.
        return QCoreApplication::translate("QueryRefusal",
                                           "A quotation mark has no closing pair. Close the phrase or remove the "
                                           "quotation mark.");
    case Reason::UnbalancedBracket:
        return QCoreApplication::translate("QueryRefusal",
                                           "A bracket has no pair. Close each opening bracket or remove the "
                                           "stray one.");
    case Reason::LeadingWildcard:
        return QCoreApplication::translate("QueryRefusal",
                                           "A word cannot begin with * or ?. Type at least one letter before the "
                                           "wildcard.");
    case Reason::Empty:
        return QCoreApplication::translate("QueryRefusal", "The query has no word to search for. Type a word.");
    case Reason::Unknown:
        // Leaves the switch for the general sentence below.
        break;
    }
    return QCoreApplication::translate("QueryRefusal", "The query could not be understood. Check its operators.");
}

QString explain(const QString &text)
{
    return describe(reasonOf(text));
}

} // namespace queryrefusal
