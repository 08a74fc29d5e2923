/*
 * Turns the text of one search into the queries a search task runs and the words the window shows.
 * prepare() drives it: the parsed tree is rebuilt with morphology or fuzzy queries in place of
 * plain terms, then expanded against an index. A second parse with another analyzer gives the
 * visualised query, whose words are collected into the term set. Rebuilding makes a new tree and
 * leaves the parser's to be freed. Only the term set is guarded by a lock; the queries themselves
 * are not.
 */
#include "search/searchquery.h"

#include "search/textviewhighlighter.h"

#include "analysis/kxanalyzer.h"
#include "search/morphologyquery.h"
#include "search/queryutil.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <vector>

using lucene::index::IndexReader;
using lucene::index::Term;
using lucene::search::BooleanClause;
using lucene::search::BooleanQuery;
using lucene::search::FuzzyQuery;
using lucene::search::PhraseQuery;
using lucene::search::Query;
using lucene::search::TermQuery;

namespace {

// Boost of a fuzzy query the user wrote ("word~") among morphology queries.
constexpr float writtenFuzzyBoost = 0.113f;

// CLucene 2.3 builds process-wide tables lazily while a writer opens; two threads
// opening writers at once race on them (one copy is lost).
QMutex writerOpenMutex;

// An index of one empty document in memory: every query can be rewritten against it,
// and wildcards, prefixes and fuzzy terms expand to nothing.
class EmptyIndex
{
public:
    EmptyIndex()
    {
        QMutexLocker lock(&writerOpenMutex);
        auto *writer = new lucene::index::IndexWriter(&dir_, &analyzer_, true);
        try {
            lucene::document::Document doc;
            writer->addDocument(&doc);
            writer->close();
        } catch (...) {
            // The destructor does not run when the constructor throws, so the writer must go here.
            delete writer;
            throw;
        }
        delete writer;
        reader_ = IndexReader::open(&dir_);
    }
    ~EmptyIndex()
    {
        reader_->close();
        delete reader_;
        dir_.close();
    }
    IndexReader *reader() const { return reader_; }

private:
    lucene::store::RAMDirectory dir_;
    lucene::analysis::SimpleAnalyzer analyzer_;
    IndexReader *reader_ = nullptr;
};

Term *newTerm(const Term *like)
{
    return _CLNEW Term(like->field(), like->text());
}

// Builds a term's replacement through make, which gets a fresh Term with the same field and text.
// Our reference is dropped whether make succeeds or throws, so the query it returns must hold its
// own.
template <class Make> Query *replaceTerm(const TermQuery *q, Make make)
{
    Term *term = newTerm(q->getTerm(false));
    Query *replacement = nullptr;
    try {
        replacement = make(term);
    } catch (...) {
        _CLDECDELETE(term);
        throw;
    }
    _CLDECDELETE(term);
    return replacement;
}

// Swaps each clause's query and keeps its flags: for "+a -b" the result still requires a's
// replacement and prohibits b's. Clauses without a query, or whose rewrite gives null, are left
// out. The result owns its sub-queries, so deleting it on a throw frees those already added.
template <class Rewrite> Query *rebuildBoolean(BooleanQuery *q, Rewrite rewrite)
{
    auto *result = new BooleanQuery();
    try {
        for (BooleanClause *clause : queryutil::clausesOf(q)) {
            if (!clause->getQuery())
                continue;
            if (Query *sub = rewrite(clause->getQuery()))
                result->add(sub, true, clause->isRequired(), clause->isProhibited());
        }
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

// Expects a rewritten tree, in which wildcards have become plain terms. Kinds other than term,
// boolean and phrase add nothing.
void collectTerms(const Query *q, QSet<QString> *texts)
{
    if (!q)
        return;
    if (auto *t = dynamic_cast<const TermQuery *>(q)) {
        texts->insert(QString::fromWCharArray(t->getTerm(false)->text()));
    } else if (auto *b = dynamic_cast<const BooleanQuery *>(q)) {
        for (BooleanClause *clause : queryutil::clausesOf(const_cast<BooleanQuery *>(b)))
            collectTerms(clause->getQuery(), texts);
    } else if (auto *p = dynamic_cast<const PhraseQuery *>(q)) {
        // getTerms() returns a new array ended by null: the array is ours to delete, the terms in
        // it are not.
        Term **terms = p->getTerms();
        QStringList words;
        for (Term **t = terms; t && *t; ++t)
            words << QString::fromWCharArray((*t)->text());
        _CLDELETE_ARRAY(terms);
        texts->insert(words.join(QLatin1Char(' ')));
    }
}

} // namespace

SearchQuery::SearchQuery(KXAlternate *morphology, KXAlternate *aliases)
    : morphology_(morphology), aliases_(aliases), fieldNames_(new FieldNameArray)
{
}

SearchQuery::~SearchQuery() = default;

void SearchQuery::setFieldNames(const QStringList &names)
{
    fieldNames_.reset(new FieldNameArray(names));
}

void SearchQuery::clear()
{
    rewritten_.reset();
    parsed_.reset();
    visualised_.reset();
    body_.reset();
    fieldNames_.reset(new FieldNameArray);
    text_.clear();
    setTerms({});
}

void SearchQuery::setTerms(QSet<QString> terms)
{
    QMutexLocker lock(&termsLock_);
    terms_.swap(terms);
}

// Takes over q. rewriteFully() may return q itself; only a different result replaces, and so
// frees, the old query.
SearchQuery::QueryPtr SearchQuery::rewritten(QueryPtr q, IndexReader *reader)
{
    if (!q)
        return q;
    Query *r = queryutil::rewriteFully(q.get(), reader);
    if (r != q.get())
        q.reset(r);
    return q;
}

// Each plain term becomes a MorphologyQuery, boolean queries are rebuilt clause by clause, and the
// rest is copied. In a case-sensitive search morphology is null, while the aliases are still
// passed on.
Query *SearchQuery::morphologyRewrite(Query *q, KXAlternate *morphology) const
{
    if (!q)
        return nullptr;
    // Tested ahead of the plain term, so that a role term is cloned as it stands and not expanded.
    if (dynamic_cast<RoleTermQuery *>(q))
        return q->clone();
    if (auto *t = dynamic_cast<TermQuery *>(q))
        return replaceTerm(t, [&](Term *term) { return new MorphologyQuery(term, morphology, aliases_); });
    if (auto *b = dynamic_cast<BooleanQuery *>(q))
        return rebuildBoolean(b, [&](Query *sub) { return morphologyRewrite(sub, morphology); });
    Query *copy = queryutil::copyQuery(q);
    if (q->instanceOf(FuzzyQuery::getClassName()))
        copy->setBoost(writtenFuzzyBoost);
    return copy;
}

// Only plain terms turn fuzzy; phrases and wildcards are copied as written. The prefix length 0
// lets a word differ from its first letter on.
Query *SearchQuery::fuzzyRewrite(Query *q, double similarity) const
{
    if (!q)
        return nullptr;
    if (dynamic_cast<RoleTermQuery *>(q))
        return q->clone();
    if (auto *t = dynamic_cast<TermQuery *>(q))
        return replaceTerm(t, [&](Term *term) { return new FuzzyQuery(term, float(similarity), 0); });
    if (auto *b = dynamic_cast<BooleanQuery *>(q))
        return rebuildBoolean(b, [&](Query *sub) { return fuzzyRewrite(sub, similarity); });
    return queryutil::copyQuery(q);
}

// Null when there are no fields or the parser returns no query. The parser's tree dies with raw;
// the result is a separate tree built from it.
SearchQuery::QueryPtr SearchQuery::parse(const QStringList &fields, bool fuzzy, double similarity,
                                         bool caseSensitive, KXAlternate *morphology) const
{
    if (fields.isEmpty())
        return nullptr;
    FieldNameArray names(fields);
    KXAnalyzer analyzer(caseSensitive);
    KXMultiFieldQueryParser parser(names.data(), &analyzer);
    QueryPtr raw(parser.parse(text_));
    if (!raw)
        return nullptr;
    return QueryPtr(fuzzy ? fuzzyRewrite(raw.get(), similarity) : morphologyRewrite(raw.get(), morphology));
}

void SearchQuery::prepare(const QStringList &fields, const QStringList &secondFields, IndexReader *reader,
                          bool fuzzy, double similarity, bool caseSensitive)
{
    caseSensitive_ = caseSensitive;
    setTerms({});
    rewritten_.reset();
    body_.reset();
    parsed_.reset();
    visualised_.reset();
    message_.clear();
    setFieldNames(fields);
    KXAlternate *morphology = caseSensitive ? nullptr : morphology_;

    {
        std::unique_ptr<EmptyIndex> empty;
        if (!reader)
            empty.reset(new EmptyIndex);
        IndexReader *against = reader ? reader : empty->reader();
        for (;;) {
            similarity_ = similarity;
            try {
                parsed_ = parse(fields, fuzzy, similarity, caseSensitive, morphology);
                if (parsed_) {
                    Query *r = queryutil::rewriteFully(parsed_.get(), against);
                    if (r != parsed_.get())
                        rewritten_.reset(r);
                }
                // Parsed without the morphology or fuzzy step, so the words shown come from the
                // user's text and its expanded wildcards.
                if (!fields.isEmpty()) {
                    TRXQueryVisualizerAnalyzer analyzer(caseSensitive);
                    KXMultiFieldQueryParser parser(fieldNames_->data(), &analyzer);
                    visualised_ = rewritten(QueryPtr(parser.parse(text_)), against);
                }
                QSet<QString> terms;
                collectTerms(visualised_.get(), &terms);
                setTerms(std::move(terms));
                break;
            } catch (CLuceneError &e) {
                rewritten_.reset();
                parsed_.reset();
                visualised_.reset();
                if (e.number() == CL_ERR_TooManyClauses) {
                    if (fuzzy) {
                        // A stricter similarity matches fewer words and so needs fewer clauses.
                        // From 0.9 the next try is at 0.95; the one after would reach 1.0, so the
                        // error goes to the caller.
                        similarity += similarityStep;
                        if (similarity < 1.0)
                            continue;
                        throw;
                    }
                    message_ = offendingTerm(against, caseSensitive);
                    throw;
                }
                // Compared without its closing zero: the first 18 characters must match, and
                // whatever character follows is accepted.
                static const char unrecognized[] = "Unrecognized char ";
                const char *what = e.what();
                if (what && std::strncmp(what, unrecognized, sizeof unrecognized - 1) == 0)
                    throw CLuceneError(CL_ERR_Parse, what, false);
                throw;
            }
        }
    }

    // Uses the similarity the loop ended with, which may be higher than the one passed in. An
    // error here reaches the caller directly, without the retry above.
    if (!secondFields.isEmpty()) {
        body_ = parse(secondFields, fuzzy, similarity, caseSensitive, morphology);
        if (reader)
            body_ = rewritten(std::move(body_), reader);
    }
}

// Parses the whole text once just to learn which terms expand, then parses and rewrites each alone
// over the same fields until one exceeds the limit. Empty when no single term does, for example
// when only their sum is too large.
QString SearchQuery::offendingTerm(IndexReader *reader, bool caseSensitive) const
{
    if (fieldNames_->isEmpty())
        return {};
    KXAnalyzer analyzer(caseSensitive);
    QStringList terms;
    {
        KXMultiFieldQueryParser parser(fieldNames_->data(), &analyzer);
        try {
            QueryPtr(parser.parse(text_));
        } catch (CLuceneError &) {
            // The terms met before the error still count.
        }
        terms = parser.expandingTerms();
    }
    for (const QString &term : terms) {
        KXMultiFieldQueryParser parser(fieldNames_->data(), &analyzer);
        try {
            QueryPtr q(parser.parse(term));
            if (q)
                rewritten(std::move(q), reader);
        } catch (CLuceneError &e) {
            if (e.number() == CL_ERR_TooManyClauses)
                return term;
        }
    }
    return {};
}

TextViewHighlighter *SearchQuery::createTextHighlighter() const
{
    return TextViewHighlighter::create(parsedQuery(), rewrittenQuery(), caseSensitive_);
}

// Returns a copy, so the caller can use it after the lock is gone.
QSet<QString> SearchQuery::termTexts() const
{
    QMutexLocker lock(&termsLock_);
    return terms_;
}
