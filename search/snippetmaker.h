#pragma once
// Snippets: the best short passage of a hit's stored texts with the query's terms in
// "<B>" and "</B>", and the tokens of that passage. The passage is cut into fragments
// and scored with CLucene's highlighter (its scorer and fragmenter); the marked-up text
// is built here, so that every piece of document text is HTML-escaped before the marks
// are added and stays short whatever the document.

#include "search/qkxsearchresult.h"

#include <CLucene.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lucene::search::highlight {
class Formatter;
class Fragmenter;
class Highlighter;
class QueryScorer;
class WeightedTerm;
} // namespace lucene::search::highlight

// The highlighter the search tasks use: a query scorer over the search query, a simple
// fragmenter of 200 characters, "<B>" and "</B>" around term groups, CLucene's default
// encoder (text unchanged; the snippet code escapes it), 51,200 characters analysed.
class SnippetHighlighter
{
public:
    static constexpr int fragmentSize = 200;

    // query: rewritten, kept by the caller while the highlighter lives.
    explicit SnippetHighlighter(const lucene::search::Query *query);
    ~SnippetHighlighter();
    SnippetHighlighter(const SnippetHighlighter &) = delete;
    SnippetHighlighter &operator=(const SnippetHighlighter &) = delete;

    lucene::search::highlight::Highlighter *highlighter() const { return highlighter_.get(); }
    // A score no fragment can exceed, reached only by fragments holding every term of
    // the query; 0 when it is not known (more than maxOrderedTerms terms).
    float fullScore() const { return fullScore_; }

private:
    static constexpr size_t maxOrderedTerms = 7;
    float fullScoreOf(const std::map<std::wstring, float> &weights) const;

    // The scorer's terms, held here for as long as the scorer (it does not own them).
    std::vector<std::unique_ptr<lucene::search::highlight::WeightedTerm>> terms_;
    std::vector<lucene::search::highlight::WeightedTerm *> termList_; // null-terminated
    std::unique_ptr<lucene::search::highlight::QueryScorer> scorer_;
    std::unique_ptr<lucene::search::highlight::Formatter> formatter_;
    std::unique_ptr<lucene::search::highlight::Fragmenter> fragmenter_;
    std::unique_ptr<lucene::search::highlight::Highlighter> highlighter_;
    float fullScore_ = 0.0f;
};

struct SnippetToken
{
    QString text;
    int startOffset = 0;
    int endOffset = 0;
    const TCHAR *type = nullptr; // one of kxtypes' strings
};

struct FragmentResult
{
    QString text; // escaped and marked up
    QList<SnippetToken> tokens;
    float score = 0.0f;
};

class SnippetMaker
{
public:
    // A term group's text is cut to this many characters, the text between two groups
    // to gapLimit; analysis stops after the group that ends beyond analysisLimit.
    static constexpr int groupTextLimit = 254;
    static constexpr int gapLimit = 100;
    static constexpr int analysisLimit = 51200;

    // The highlighter gives the scorer and the fragmenter; not owned.
    void setHighlighter(const SnippetHighlighter *highlighter)
    {
        highlighter_ = highlighter ? highlighter->highlighter() : nullptr;
        fullScore_ = highlighter ? highlighter->fullScore() : 0.0f;
    }
    lucene::search::highlight::Highlighter *highlighter() const { return highlighter_; }

    // The best fragment over the candidates; ties go to the earlier text. Empty without
    // candidates or without a highlighter.
    SearchSnippet bestFragment(const QStringList &candidates, lucene::analysis::Analyzer *analyzer);

    // The snippet of an index document: its candidate texts among fieldNames, analysed
    // by a snippet analyzer for the case option. Empty without a document or highlighter.
    SearchSnippet snippetOf(const lucene::document::Document *doc, const QStringList &fieldNames,
                            bool caseSensitive);

    // The best fragment of one text. With a fullScore above 0 the text is read only
    // until a fragment reaches it.
    static FragmentResult bestTextFragment(lucene::search::highlight::Highlighter *highlighter,
                                           lucene::analysis::Analyzer *analyzer, const TCHAR *fieldName,
                                           const QString &text, float fullScore = 0.0f);

    // The stored texts of doc that may feed a snippet: fields named "plugin:item" (not
    // "file:", "unc:", "unca:", not ":Date"), in fieldNames order, control characters
    // turned into spaces, sorted.
    static QStringList candidateTexts(const lucene::document::Document *doc, const QStringList &fieldNames);

private:
    lucene::search::highlight::Highlighter *highlighter_ = nullptr;
    float fullScore_ = 0.0f;
};
