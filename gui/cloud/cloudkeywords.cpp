/*
 * Edits the query text when a word is added or taken out. Adding is plain string work; removing
 * parses the text into a query tree, builds a second tree without the matching clauses and prints
 * that one. The walk is recursive and leaves its input unchanged, and a null result means that
 * nothing is left at that level.
 */
#include "gui/cloud/cloudkeywords.h"

#include "analysis/kxanalyzer.h"
#include "search/kxqueryparser.h"
#include "search/queryutil.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>

using lucene::search::BooleanClause;
using lucene::search::BooleanQuery;
using lucene::search::PhraseQuery;
using lucene::search::Query;
using lucene::search::TermQuery;

namespace cloudkeywords {

const QString placeholderField = QStringLiteral("AC54261B5DAC4735BE067FB725DEBC0E");

QString addedText(const QString &current, const QString &keyword, bool andFlag)
{
    QString word = keyword.trimmed();
    if (word.contains(QLatin1Char(' ')))
        word = QLatin1Char('"') + word + QLatin1Char('"');
    // The quotes are already on, so the operator stays outside them: new york becomes && "new
    // york".
    if (andFlag)
        word.prepend(QLatin1String("&& "));
    return current.isEmpty() ? word : current + QLatin1Char(' ') + word;
}

bool termMatchesWord(TermQuery *q, const QString &word)
{
    // With false the term is only borrowed from the query, so there is no reference to release.
    const lucene::index::Term *term = q ? q->getTerm(false) : nullptr;
    if (!term)
        return false;
    return QString::fromWCharArray(term->text()).compare(word.trimmed(), Qt::CaseInsensitive) == 0;
}

bool phraseMatchesWords(PhraseQuery *q, const QString &words)
{
    if (!q)
        return false;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList parts = words.trimmed().toLower().split(space, Qt::SkipEmptyParts);
    lucene::index::Term **terms = q->getTerms();
    int n = 0;
    bool equal = true;
    // The loop goes on after a mismatch so that n ends as the phrase's full length. Against the
    // words new york, the phrase new york city fails at n = 2, before parts is read out of range,
    // and the phrase new fails at the end because 1 is not 2.
    for (; terms && terms[n]; ++n) {
        if (n >= parts.size() || QString::fromWCharArray(terms[n]->text()) != parts.at(n))
            equal = false;
    }
    // Frees the array only, not the terms it points to.
    _CLDELETE_ARRAY(terms);
    return equal && n == parts.size();
}

Query *queryWithoutTerm(Query *q, const QString &word)
{
    if (!q)
        return nullptr;
    if (auto *term = dynamic_cast<TermQuery *>(q))
        return termMatchesWord(term, word) ? nullptr : queryutil::copyQuery(q);
    if (auto *phrase = dynamic_cast<PhraseQuery *>(q))
        return phraseMatchesWords(phrase, word) ? nullptr : queryutil::copyQuery(q);
    if (auto *boolean = dynamic_cast<BooleanQuery *>(q)) {
        // The coord flag and the boost are carried over so that the remaining clauses keep the
        // group's scoring settings.
        auto kept = std::make_unique<BooleanQuery>(boolean->isCoordDisabled());
        kept->setBoost(boolean->getBoost());
        for (BooleanClause *clause : queryutil::clausesOf(boolean)) {
            // A null sub-query drops its clause, and true hands the new sub-query over to kept.
            if (Query *sub = queryWithoutTerm(clause->getQuery(), word))
                kept->add(sub, true, clause->isRequired(), clause->isProhibited());
        }
        // A group that lost all its clauses becomes null itself, so the level above drops it as
        // well.
        return kept->getClauseCount() ? kept.release() : nullptr;
    }
    // Fuzzy, prefix, wildcard and range queries are never removed.
    return queryutil::copyQuery(q);
}

bool removedText(const QString &current, const QString &keyword, bool caseSensitive, QString *text)
{
    if (current.trimmed().isEmpty())
        return false;
    // Held in a variable because the parser is given a raw pointer into it.
    const std::wstring field = placeholderField.toStdWString();
    TRXQueryVisualizerAnalyzer analyzer(caseSensitive);
    KXQueryParser parser(field.c_str(), &analyzer);
    std::unique_ptr<Query> parsed;
    try {
        parsed.reset(parser.parse(current));
    } catch (CLuceneError &) {
        return false;
    }
    std::unique_ptr<Query> rest(queryWithoutTerm(parsed.get(), keyword));
    QString printed;
    // When the last clause is gone, the text becomes empty and the result is still true.
    if (rest) {
        // With a null field the printout names the field before each term, which the removal below
        // relies on. The returned buffer belongs to the caller and is freed here.
        TCHAR *shown = rest->toString(nullptr);
        printed = QString::fromWCharArray(shown);
        _CLDELETE_LCARRAY(shown);
    }
    *text = printed.remove(placeholderField + QLatin1Char(':'), Qt::CaseSensitive);
    return true;
}

} // namespace cloudkeywords
