#pragma once
// The query text rewritten for a word of the data cloud: a word added to the query, or
// every clause that matches it taken out. Removal parses the query with the
// query-visualizer analyzer under a placeholder field and prints what is left without
// the field prefixes. The home panel runs these and then searches again.

#include <CLucene.h>

#include <QString>

namespace cloudkeywords {

// The parser's default field; printed queries carry it before every term.
extern const QString placeholderField;

// current, one space and the keyword (quoted when it holds a space, after "&& " with
// andFlag); the keyword alone when current is empty.
QString addedText(const QString &current, const QString &keyword, bool andFlag);

// The query without the clauses that match keyword. False (and text untouched) when there
// is nothing to do: an empty query, or one the parser refuses.
bool removedText(const QString &current, const QString &keyword, bool caseSensitive, QString *text);

// A new query (the caller owns it) holding the clauses of q that do not match word, or
// null when none is left. Fuzzy and other expanding queries always stay.
lucene::search::Query *queryWithoutTerm(lucene::search::Query *q, const QString &word);
// The term's text equals the trimmed word, ignoring case.
bool termMatchesWord(lucene::search::TermQuery *q, const QString &word);
// The phrase's terms, in order, are the words (trimmed, lower-cased, split at white space).
bool phraseMatchesWords(lucene::search::PhraseQuery *q, const QString &words);

} // namespace cloudkeywords
