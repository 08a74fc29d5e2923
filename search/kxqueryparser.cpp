#include "search/kxqueryparser.h"

#include <QString>

#include <algorithm>

using lucene::queryParser::legacy::MultiFieldQueryParser;
using lucene::queryParser::legacy::QueryParser;
using lucene::search::Query;

FieldNameArray::FieldNameArray(const QStringList &names)
{
    names_.reserve(size_t(names.size()));
    for (const QString &name : names)
        names_.push_back(name.toStdWString());
    for (const std::wstring &name : names_)
        pointers_.push_back(name.c_str());
    pointers_.push_back(nullptr);
}

QStringList FieldNameArray::toStringList() const
{
    QStringList list;
    for (const std::wstring &name : names_)
        list << QString::fromStdWString(name);
    return list;
}

namespace queryescapes {

namespace {

// One stand-in per character of the Basic Multilingual Plane, in the supplementary private
// use area A, which no text of ours carries; the lexer takes them as term characters.
constexpr TCHAR standInBase = 0xF0000;
constexpr TCHAR standInEnd = 0x100000;

bool isStandIn(TCHAR c)
{
    return c >= standInBase && c < standInEnd;
}

TCHAR standIn(TCHAR c)
{
    // Beyond the plane nothing has a meaning to the lexer: the character stands for itself.
    return c >= 0 && c <= 0xFFFF ? TCHAR(standInBase + c) : c;
}

} // namespace

std::wstring hide(const TCHAR *text)
{
    std::wstring out;
    if (!text)
        return out;
    const auto own = [](TCHAR c) { return isStandIn(c) ? TCHAR(0xFFFD) : c; };
    const TCHAR *p = text;
    while (*p) {
        const TCHAR c = *p++;
        if (c == L'\\') {
            out.push_back(standIn(*p ? *p++ : L'\\'));
            continue;
        }
        out.push_back(own(c));
        // Phrases and ranges are read up to their closing character, backslashes and all.
        const TCHAR close = c == L'"' ? L'"' : c == L'[' ? L']' : c == L'{' ? L'}' : 0;
        if (!close)
            continue;
        while (*p) {
            const TCHAR d = *p++;
            out.push_back(own(d));
            if (d == close)
                break;
        }
    }
    return out;
}

void restore(TCHAR *text)
{
    for (TCHAR *p = text; p && *p; ++p) {
        if (isStandIn(*p))
            *p -= standInBase;
    }
}

std::wstring restored(const TCHAR *text)
{
    std::wstring out(text ? text : L"");
    restore(&out[0]);
    return out;
}

} // namespace queryescapes

namespace {

// A field name with its escapes put back, or null for the parser's default fields.
class FieldName
{
public:
    explicit FieldName(const TCHAR *field) : null_(!field), name_(queryescapes::restored(field)) {}
    const TCHAR *get() const { return null_ ? nullptr : name_.c_str(); }

private:
    bool null_;
    std::wstring name_;
};

} // namespace

KXQueryParser::KXQueryParser(const TCHAR *field, lucene::analysis::Analyzer *analyzer)
    : QueryParser(field, analyzer)
{
}

Query *KXQueryParser::parse(const TCHAR *text)
{
    const std::wstring hidden = queryescapes::hide(text);
    return QueryParser::parse(hidden.c_str());
}

Query *KXQueryParser::parse(const QString &text)
{
    const std::wstring wide = text.toStdWString();
    return parse(wide.c_str());
}

Query *KXQueryParser::GetFieldQuery(const TCHAR *field, TCHAR *queryText)
{
    queryescapes::restore(queryText);
    return QueryParser::GetFieldQuery(FieldName(field).get(), queryText);
}

Query *KXQueryParser::GetFieldQuery(const TCHAR *field, TCHAR *queryText, int32_t slop)
{
    queryescapes::restore(queryText);
    return QueryParser::GetFieldQuery(FieldName(field).get(), queryText, slop);
}

Query *KXQueryParser::ParseRangeQuery(const TCHAR *field, TCHAR *text, bool inclusive)
{
    // CLucene's own range reading removes escapes the same broken way.
    std::wstring lower, upper;
    if (!KXMultiFieldQueryParser::splitRange(text, &lower, &upper))
        return nullptr;
    return GetRangeQuery(FieldName(field).get(), lower.data(), upper.data(), inclusive);
}

Query *KXQueryParser::GetPrefixQuery(const TCHAR *field, TCHAR *termStr)
{
    queryescapes::restore(termStr);
    return QueryParser::GetPrefixQuery(FieldName(field).get(), termStr);
}

Query *KXQueryParser::GetWildcardQuery(const TCHAR *field, TCHAR *termStr)
{
    queryescapes::restore(termStr);
    return QueryParser::GetWildcardQuery(FieldName(field).get(), termStr);
}

Query *KXQueryParser::GetFuzzyQuery(const TCHAR *field, TCHAR *termStr)
{
    queryescapes::restore(termStr);
    return QueryParser::GetFuzzyQuery(FieldName(field).get(), termStr);
}

KXMultiFieldQueryParser::KXMultiFieldQueryParser(const TCHAR **fields, lucene::analysis::Analyzer *analyzer)
    : MultiFieldQueryParser(fields, analyzer)
{
}

Query *KXMultiFieldQueryParser::parse(const TCHAR *text)
{
    expandingTerms_.clear();
    loneProhibited_.clear();
    const std::wstring hidden = queryescapes::hide(text);
    // The multi-field parser's own entry expands the whole text per field and never
    // calls the hooks; the single-field entry expands each clause over the fields.
    Query *q = QueryParser::parse(hidden.c_str());
    if (q && std::find(loneProhibited_.begin(), loneProhibited_.end(), q) != loneProhibited_.end())
        q = keepProhibition(q);
    loneProhibited_.clear();
    return q;
}

Query *KXMultiFieldQueryParser::keepProhibition(Query *q)
{
    // Like any query of NOT clauses alone it matches nothing, instead of the very
    // documents the user wanted left out.
    auto *b = new lucene::search::BooleanQuery();
    b->add(q, true, false, true);
    return b;
}

void KXMultiFieldQueryParser::AddClause(std::vector<lucene::search::BooleanClause *> &clauses, int32_t conj,
                                        int32_t mods, Query *q)
{
    // A group that came back without its NOT, e.g. "(-pear) apple".
    if (q && std::find(loneProhibited_.begin(), loneProhibited_.end(), q) != loneProhibited_.end()) {
        loneProhibited_.erase(std::find(loneProhibited_.begin(), loneProhibited_.end(), q));
        q = keepProhibition(q);
    }
    QueryParser::AddClause(clauses, conj, mods, q);
    if (clauses.size() == 1 && clauses.front()->isProhibited())
        loneProhibited_.push_back(clauses.front()->getQuery());
    else if (clauses.size() == 2)
        loneProhibited_.erase(
            std::remove(loneProhibited_.begin(), loneProhibited_.end(), clauses.front()->getQuery()),
            loneProhibited_.end());
}

Query *KXMultiFieldQueryParser::parse(const QString &text)
{
    const std::wstring wide = text.toStdWString();
    return parse(wide.c_str());
}

namespace {

bool isSpace(TCHAR c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v';
}

void skipSpaces(const TCHAR *&p)
{
    while (*p && isSpace(*p))
        ++p;
}

// One bound: a quoted text up to its closing quote, or a first character of any kind
// (so a leading "-" belongs to the bound) followed by characters up to "-" or white
// space. A backslash makes the next character literal and is dropped.
void readBound(const TCHAR *&p, std::wstring *bound)
{
    bound->clear();
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') {
            if (*p == L'\\' && p[1])
                ++p;
            bound->push_back(*p++);
        }
        if (*p == L'"')
            ++p;
        return;
    }
    bool first = true;
    while (*p) {
        if (*p == L'\\') {
            if (!p[1])
                break;
            ++p;
        } else if (isSpace(*p) || (*p == L'-' && !first)) {
            break;
        }
        bound->push_back(*p++);
        first = false;
    }
}

} // namespace

bool KXMultiFieldQueryParser::splitRange(const TCHAR *text, std::wstring *lower, std::wstring *upper)
{
    if (!text || !*text)
        return false;
    const TCHAR *p = text;
    skipSpaces(p);
    if (!*p)
        return false;
    readBound(p, lower);
    skipSpaces(p);
    if (p[0] == L'T' && p[1] == L'O' && isSpace(p[2]))
        p += 2;
    else if (*p == L'-')
        ++p;
    else
        return false;
    skipSpaces(p);
    if (!*p)
        return false;
    readBound(p, upper);
    return true;
}

Query *KXMultiFieldQueryParser::GetFieldQuery(const TCHAR *field, TCHAR *queryText)
{
    queryescapes::restore(queryText);
    return MultiFieldQueryParser::GetFieldQuery(FieldName(field).get(), queryText);
}

Query *KXMultiFieldQueryParser::GetFieldQuery(const TCHAR *field, TCHAR *queryText, int32_t slop)
{
    queryescapes::restore(queryText);
    return MultiFieldQueryParser::GetFieldQuery(FieldName(field).get(), queryText, slop);
}

Query *KXMultiFieldQueryParser::ParseRangeQuery(const TCHAR *field, TCHAR *text, bool inclusive)
{
    std::wstring lower, upper;
    if (!splitRange(text, &lower, &upper))
        return nullptr;
    return GetRangeQuery(FieldName(field).get(), lower.data(), upper.data(), inclusive);
}

std::wstring KXMultiFieldQueryParser::expandedTerm(const TCHAR *termStr) const
{
    QString term = QString::fromWCharArray(termStr);
    // CLucene lower-cases through towlower, which leaves Cyrillic alone under "C".
    if (getLowercaseExpandedTerms())
        term = term.toLower();
    return term.toStdWString();
}

Query *KXMultiFieldQueryParser::GetRangeQuery(const TCHAR *field, TCHAR *part1, TCHAR *part2, bool inclusive)
{
    std::wstring lower = expandedTerm(part1), upper = expandedTerm(part2);
    return MultiFieldQueryParser::GetRangeQuery(field, lower.data(), upper.data(), inclusive);
}

Query *KXMultiFieldQueryParser::GetPrefixQuery(const TCHAR *field, TCHAR *termStr)
{
    queryescapes::restore(termStr);
    const FieldName name(field);
    field = name.get();
    expandingTerms_ << QString::fromWCharArray(termStr) + QLatin1Char('*');
    std::wstring term = expandedTerm(termStr);
    return MultiFieldQueryParser::GetPrefixQuery(field, term.data());
}

Query *KXMultiFieldQueryParser::GetWildcardQuery(const TCHAR *field, TCHAR *termStr)
{
    queryescapes::restore(termStr);
    const FieldName name(field);
    field = name.get();
    expandingTerms_ << QString::fromWCharArray(termStr);
    std::wstring term = expandedTerm(termStr);
    return MultiFieldQueryParser::GetWildcardQuery(field, term.data());
}

Query *KXMultiFieldQueryParser::GetFuzzyQuery(const TCHAR *field, TCHAR *termStr)
{
    queryescapes::restore(termStr);
    const FieldName name(field);
    field = name.get();
    std::wstring term = expandedTerm(termStr);
    return MultiFieldQueryParser::GetFuzzyQuery(field, term.data());
}
