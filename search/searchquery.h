#pragma once
// The query context of one search task: the word providers, the fields to search,
// the query text, and the queries built from it: parsed (with morphology, aliases or
// fuzzy terms), rewritten against an index, visualised (the words the user sees) and
// the body query over the content fields.

#include "search/kxqueryparser.h"

#include <CLucene.h>

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class KXAlternate;
class TextViewHighlighter;

class SearchQuery
{
public:
    // Step of the similarity when a fuzzy query has too many clauses.
    static constexpr double similarityStep = 0.05;

    // Neither provider is owned; the morphology adapter may be null.
    SearchQuery(KXAlternate *morphology, KXAlternate *aliases);
    ~SearchQuery();
    SearchQuery(const SearchQuery &) = delete;
    SearchQuery &operator=(const SearchQuery &) = delete;

    QString text() const { return text_; }
    void setText(const QString &text) { text_ = text; }
    QStringList fieldNames() const { return fieldNames_->toStringList(); }
    void setFieldNames(const QStringList &names);

    // Builds every query of the text. Without a reader a one-document index in memory
    // stands in, so wildcards and prefixes expand to nothing. CLucene errors are thrown:
    // too many clauses (10; message() then names the prefix or wildcard term to blame
    // unless fuzzy, which first retries with a stricter similarity) and the parser's
    // "Unrecognized char " (always with code 5). The body query is built over
    // secondFields when they are given and rewritten only against a given reader.
    void prepare(const QStringList &fields, const QStringList &secondFields,
                 lucene::index::IndexReader *reader, bool fuzzy, double similarity, bool caseSensitive);
    void clear();

    lucene::search::Query *parsedQuery() const { return parsed_.get(); }
    // The parsed query with wildcards, prefixes, ranges and fuzzy terms expanded; the
    // parsed query itself when it needed no rewriting.
    lucene::search::Query *rewrittenQuery() const { return rewritten_ ? rewritten_.get() : parsed_.get(); }
    lucene::search::Query *visualisedQuery() const { return visualised_.get(); }
    lucene::search::Query *bodyQuery() const { return body_.get(); }
    QString message() const { return message_; }
    bool caseSensitive() const { return caseSensitive_; }
    // The similarity the last fuzzy preparation used.
    double similarity() const { return similarity_; }

    // A highlighter of the prepared query for the preview's text; the caller owns it.
    TextViewHighlighter *createTextHighlighter() const;
    // The term texts of the visualised query; a phrase gives one entry, its words
    // joined by spaces. Kept aside when the query is prepared, so the window may ask
    // while the search thread prepares the next one (it then gets none).
    QSet<QString> termTexts() const;

private:
    struct QueryDeleter
    {
        void operator()(lucene::search::Query *q) const { delete q; }
    };
    using QueryPtr = std::unique_ptr<lucene::search::Query, QueryDeleter>;

    QueryPtr parse(const QStringList &fields, bool fuzzy, double similarity, bool caseSensitive,
                   KXAlternate *morphology) const;
    lucene::search::Query *morphologyRewrite(lucene::search::Query *q, KXAlternate *morphology) const;
    lucene::search::Query *fuzzyRewrite(lucene::search::Query *q, double similarity) const;
    // The first prefix or wildcard term of the text that alone exceeds the clause limit.
    QString offendingTerm(lucene::index::IndexReader *reader, bool caseSensitive) const;
    static QueryPtr rewritten(QueryPtr q, lucene::index::IndexReader *reader);
    void setTerms(QSet<QString> terms);

    KXAlternate *morphology_;
    KXAlternate *aliases_;
    std::unique_ptr<FieldNameArray> fieldNames_;
    QString text_;
    QueryPtr parsed_;
    QueryPtr rewritten_; // null when the parsed query needed no rewriting
    QueryPtr visualised_;
    QueryPtr body_;
    QString message_;
    bool caseSensitive_ = false;
    double similarity_ = 0.0;
    mutable QMutex termsLock_;
    QSet<QString> terms_; // under termsLock_
};
