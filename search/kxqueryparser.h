#pragma once
// CLucene's multi-field query parser (the 0.9-era one, whose error texts the search
// relies on) with our own reading of range texts, lower-casing that does not depend
// on the C locale, and a record of the prefix and wildcard terms it met.

#include <CLucene.h>
#include <CLucene/queryParser/legacy/MultiFieldQueryParser.h>

#include <QStringList>

#include <string>
#include <vector>

// An owned, null-terminated array of wide field names for CLucene.
class FieldNameArray
{
public:
    FieldNameArray() { pointers_.push_back(nullptr); }
    explicit FieldNameArray(const QStringList &names);
    FieldNameArray(const FieldNameArray &) = delete;
    FieldNameArray &operator=(const FieldNameArray &) = delete;

    const TCHAR **data() { return pointers_.data(); }
    bool isEmpty() const { return names_.empty(); }
    QStringList toStringList() const;

private:
    std::vector<std::wstring> names_;
    std::vector<const TCHAR *> pointers_;
};

// CLucene's parser takes the backslash out of an escaped character by copying the rest of
// the term over itself with wcscpy, which garbles overlapping text ("new\ york*" became
// "new orrk*"). Our parsers hand it a text where each escaped character is one stand-in
// character without a backslash, and put the character back in every hook that receives
// a term or a field name.
namespace queryescapes {
// Outside phrases and ranges (which CLucene reads whole), "\x" becomes the stand-in of x;
// a backslash at the end stands for itself. Characters that are stand-ins themselves
// become U+FFFD, so every stand-in in the result is one of ours.
std::wstring hide(const TCHAR *text);
// The stand-ins of text replaced by their characters, in place (the length stays).
void restore(TCHAR *text);
std::wstring restored(const TCHAR *text);
} // namespace queryescapes

// CLucene's single-field parser with the escape handling above; for texts read back to the
// user, where every term is of the one field.
class KXQueryParser : public lucene::queryParser::legacy::QueryParser
{
public:
    KXQueryParser(const TCHAR *field, lucene::analysis::Analyzer *analyzer);

    lucene::search::Query *parse(const TCHAR *text) override;
    lucene::search::Query *parse(const QString &text);

protected:
    lucene::search::Query *GetFieldQuery(const TCHAR *field, TCHAR *queryText) override;
    lucene::search::Query *GetFieldQuery(const TCHAR *field, TCHAR *queryText, int32_t slop) override;
    lucene::search::Query *ParseRangeQuery(const TCHAR *field, TCHAR *text, bool inclusive) override;
    lucene::search::Query *GetPrefixQuery(const TCHAR *field, TCHAR *termStr) override;
    lucene::search::Query *GetWildcardQuery(const TCHAR *field, TCHAR *termStr) override;
    lucene::search::Query *GetFuzzyQuery(const TCHAR *field, TCHAR *termStr) override;
};

class KXMultiFieldQueryParser : public lucene::queryParser::legacy::MultiFieldQueryParser
{
public:
    // fields: null-terminated; kept by the caller while the parser lives.
    KXMultiFieldQueryParser(const TCHAR **fields, lucene::analysis::Analyzer *analyzer);

    // Parses clause by clause, so that the range, prefix and wildcard hooks run. Null for
    // a text without a query; CLucene errors are thrown.
    lucene::search::Query *parse(const TCHAR *text) override;
    lucene::search::Query *parse(const QString &text);

    // The prefix terms (with their trailing "*") and wildcard terms of the last parse,
    // as written, in text order.
    const QStringList &expandingTerms() const { return expandingTerms_; }

    // Splits a range text into its two bounds: "a TO c", "a - c", "a-c", "-1 TO 5",
    // "\"x y\" TO z". False when it is not a range.
    static bool splitRange(const TCHAR *text, std::wstring *lower, std::wstring *upper);

protected:
    void AddClause(std::vector<lucene::search::BooleanClause *> &clauses, int32_t conj, int32_t mods,
                   lucene::search::Query *q) override;
    lucene::search::Query *GetFieldQuery(const TCHAR *field, TCHAR *queryText) override;
    lucene::search::Query *GetFieldQuery(const TCHAR *field, TCHAR *queryText, int32_t slop) override;
    lucene::search::Query *ParseRangeQuery(const TCHAR *field, TCHAR *text, bool inclusive) override;
    lucene::search::Query *GetRangeQuery(const TCHAR *field, TCHAR *part1, TCHAR *part2,
                                         bool inclusive) override;
    lucene::search::Query *GetPrefixQuery(const TCHAR *field, TCHAR *termStr) override;
    lucene::search::Query *GetWildcardQuery(const TCHAR *field, TCHAR *termStr) override;
    lucene::search::Query *GetFuzzyQuery(const TCHAR *field, TCHAR *termStr) override;

private:
    // termStr lower-cased by Unicode rules when the parser lower-cases expanded terms.
    std::wstring expandedTerm(const TCHAR *termStr) const;

    // A query alone in its clause list with a NOT: CLucene's parser hands such a query
    // back without the NOT, so it is put back in a boolean query of its own.
    static lucene::search::Query *keepProhibition(lucene::search::Query *q);

    QStringList expandingTerms_;
    // Queries that are, so far, the only clause of their list and prohibited.
    std::vector<lucene::search::Query *> loneProhibited_;
};
