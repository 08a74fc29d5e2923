/*
 * Separates file name masks such as "*.txt" from the other words of a search text and tests
 * documents against them. parse() drops the state of an earlier text, collects the masks outside
 * quotes and makes a regular expression of each, which matches() applies to the lower-cased
 * "base.ext" of a document. On request it also builds a CLucene query on the fields base and ext,
 * using the reader, if there is one, to look up and expand names. The filter owns that query but
 * not the reader.
 */
#include "search/filemaskfilter.h"

#include "search/queryutil.h"

#include <string>
#include <vector>

using lucene::index::Term;
using lucene::search::BooleanQuery;
using lucene::search::Query;

FileMaskFilter::FileMaskFilter(lucene::index::IndexReader *reader, const QString &text) : reader_(reader)
{
    parse(text, true);
}

FileMaskFilter::~FileMaskFilter()
{
    delete maskQuery_;
}

namespace {

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// The first occurrence of word as a whole space-separated word of text, or -1.
int indexOfWord(const QString &text, const QString &word)
{
    // Steps on by one character after a refusal: for "b.c" in "a.b.c b.c" the hit at 2 follows a
    // dot and is passed over, while the one at 6 stands alone.
    for (int at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const int end = at + word.size();
        if ((at == 0 || text.at(at - 1) == QLatin1Char(' ')) &&
            (end == text.size() || text.at(end) == QLatin1Char(' ')))
            return at;
    }
    return -1;
}

Query *termQuery(const TCHAR *field, const QString &text)
{
    const std::wstring wide = text.toStdWString();
    Term *term = _CLNEW Term(field, wide.c_str());
    Query *q = new lucene::search::TermQuery(term);
    // TermQuery holds its own reference, so this gives up the one made here.
    _CLDECDELETE(term);
    return q;
}

// A mask's pattern in Qt's wildcard syntax. A set that makes no valid pattern (a "[" never
// closed, a range written backwards) is no set: its brackets are plain characters, so the
// name the user typed still matches.
QRegularExpression maskPattern(const QString &mask)
{
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask));
    if (re.isValid())
        return re;
    QString rx;
    QString literal;
    for (const QChar c : mask) {
        if (c != QLatin1Char('*') && c != QLatin1Char('?')) {
            literal += c;
            continue;
        }
        // Escaped as runs, so that no surrogate pair is split.
        rx += QRegularExpression::escape(literal) + QLatin1String(c == QLatin1Char('*') ? "[^/]*" : "[^/]");
        literal.clear();
    }
    rx += QRegularExpression::escape(literal);
    return QRegularExpression(QRegularExpression::anchoredPattern(rx));
}

} // namespace

QString FileMaskFilter::extractMasks(QString piece)
{
    const QStringList words = piece.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString word : words) {
        // A mask is a word with exactly one dot and something besides it: "a.txt" and ".txt"
        // qualify, "." and "a.b.c" stay in the text.
        if (word.count(QLatin1Char('.')) != 1 || word.size() <= 1)
            continue;
        // Only the word itself: "a.b.c b.c" keeps "a.b.c" whole.
        const int at = indexOfWord(piece, word);
        if (at >= 0)
            piece.remove(at, word.size());
        if (word.startsWith(QLatin1Char('.')))
            word.prepend(QLatin1Char('*'));
        // matches() lower-cases the names, so the masks have to be lower case as well.
        word = word.toLower();
        maskTexts_ << word;
        const int dot = word.indexOf(QLatin1Char('.'));
        maskParts_ << qMakePair(word.left(dot), word.mid(dot + 1));
    }
    return piece;
}

void FileMaskFilter::parse(const QString &text, bool buildQuery)
{
    delete maskQuery_;
    maskQuery_ = nullptr;
    matchesNothing_ = false;
    maskTexts_.clear();
    maskParts_.clear();
    patterns_.clear();
    remainingText_.clear();
    hasMasks_ = false;
    if (isBlank(text))
        return;

    QString rest = text;
    for (;;) {
        const int open = rest.indexOf(QLatin1Char('"'));
        if (open < 0)
            break;
        if (open > 0) {
            remainingText_ += extractMasks(rest.left(open));
            rest = rest.mid(open);
        }
        const int close = rest.indexOf(QLatin1Char('"'), 1);
        if (close < 0)
            break;
        // Quoted text is copied with its quotes and not searched for masks, so a quoted "a.b"
        // stays in the text. A quote that is never closed ends the loop and is treated like plain
        // text.
        remainingText_ += rest.left(close + 1);
        rest = rest.mid(close + 1);
    }
    remainingText_ += extractMasks(rest);
    // Text of spaces alone becomes empty, by which DirectSearchTask recognizes a search by names
    // alone.
    if (isBlank(remainingText_))
        remainingText_.clear();

    // "*.*" makes all other masks pointless. hasMasks_ is set while patterns_ stays empty, which
    // matches() answers with true for every document.
    if (maskTexts_.contains(QStringLiteral("*.*"))) {
        maskTexts_.clear();
        maskParts_.clear();
        hasMasks_ = true;
    }
    // One pattern for each mask in the same order, so an index means the same mask in maskTexts_,
    // maskParts_ and patterns_; buildMaskQuery() relies on that.
    for (const QString &mask : maskTexts_)
        patterns_ << maskPattern(mask);
    if (!patterns_.isEmpty())
        hasMasks_ = true;
    if (buildQuery && hasMasks_)
        maskQuery_ = buildMaskQuery();
}

bool FileMaskFilter::matches(const lucene::document::Document *doc) const
{
    if (patterns_.isEmpty())
        return true;
    if (!doc)
        return false;
    const TCHAR *base = doc->get(L"base");
    const TCHAR *ext = doc->get(L"ext");
    if (!base || !ext)
        return false;
    const QString name =
        (QString::fromWCharArray(base) + QLatin1Char('.') + QString::fromWCharArray(ext)).toLower();
    for (const QRegularExpression &pattern : patterns_) {
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}

bool FileMaskFilter::hasAllPassMask() const
{
    // A half that starts with "*" gives no query in partQuery(), so "*a.*b" counts here too: the
    // index could not narrow it by either half.
    for (const auto &part : maskParts_) {
        if (part.first.startsWith(QLatin1Char('*')) && part.second.startsWith(QLatin1Char('*')))
            return true;
    }
    return false;
}

// Makes the index query for one half of a mask. A null result has three meanings: with none set,
// no document has such a value; with served cleared, the pattern has to test the names; with
// neither, the half was "*" and allows everything.
Query *FileMaskFilter::partQuery(const TCHAR *field, const QString &part, bool *served, bool *none)
{
    const bool wild = part.contains(QLatin1Char('*')) || part.contains(QLatin1Char('?'));
    if (!wild) {
        Query *q = termQuery(field, part);
        if (reader_ && reader_->docFreq(static_cast<lucene::search::TermQuery *>(q)->getTerm(false)) == 0) {
            delete q;
            *none = true;
            return nullptr;
        }
        return q;
    }
    if (part.startsWith(QLatin1Char('*'))) {
        // Leading wildcards are not expanded: the pattern decides. "*" alone allows all.
        if (part != QLatin1String("*"))
            *served = false;
        return nullptr;
    }
    if (!reader_) {
        *served = false;
        return nullptr;
    }
    const std::wstring wide = part.toStdWString();
    Term *term = _CLNEW Term(field, wide.c_str());
    auto *wildcard = new lucene::search::WildcardQuery(term);
    _CLDECDELETE(term);
    try {
        Query *expanded = queryutil::rewriteFully(wildcard, reader_);
        // Rewriting may return the same object or a new one; only a new one leaves the original to
        // be deleted.
        if (expanded != wildcard)
            delete wildcard;
        if (queryutil::matchesNothing(expanded)) {
            delete expanded;
            *none = true;
            return nullptr;
        }
        return expanded;
    } catch (CLuceneError &) {
        // Too many names, for instance: the pattern decides this mask.
        delete wildcard;
        *served = false;
        return nullptr;
    }
}

Query *FileMaskFilter::makeMaskQuery(const QString &base, const QString &extension, bool *served, bool *none)
{
    bool noName = false;
    Query *baseQuery = partQuery(L"base", base, served, &noName);
    Query *extQuery = partQuery(L"ext", extension, served, &noName);
    // One half without any document rules the mask out. The other half may still have made a
    // query, which has to be freed.
    if (noName) {
        delete baseQuery;
        delete extQuery;
        if (none)
            *none = true;
        return nullptr;
    }
    if (baseQuery && extQuery) {
        auto *both = new BooleanQuery();
        both->add(baseQuery, true, true, false);
        both->add(extQuery, true, true, false);
        return both;
    }
    return baseQuery ? baseQuery : extQuery;
}

Query *FileMaskFilter::buildMaskQuery()
{
    if (patterns_.isEmpty() || hasAllPassMask())
        return nullptr;
    std::vector<Query *> queries;
    std::vector<bool> served;
    for (const auto &part : maskParts_) {
        bool s = true;
        bool none = false;
        Query *q = makeMaskQuery(part.first, part.second, &s, &none);
        if (none) {
            // Decided by the index: no document has such a name.
            served.push_back(true);
            continue;
        }
        // One mask the index cannot narrow leaves the whole choice open, so the queries made so
        // far are dropped and all patterns stay for matches().
        if (!q) {
            for (Query *made : queries)
                delete made;
            return nullptr;
        }
        queries.push_back(q);
        served.push_back(s);
    }
    // No query at all for masks that name nothing in the index: CLucene leaks the scorers
    // of a boolean query whose required part finds no document.
    Query *result = nullptr;
    if (queries.empty())
        matchesNothing_ = true;
    else
        result = queries.front();
    if (queries.size() > 1) {
        auto *any = new BooleanQuery();
        size_t added = 0;
        try {
            for (; added < queries.size(); ++added)
                any->add(queries[added], true, false, false);
        } catch (CLuceneError &) {
            // More masks than clauses: the patterns decide. The failed clause is gone.
            delete any;
            // Deleting any frees the clauses it took. If the add at index 5 of 8 fails, that
            // covers 0 to 4, and this loop frees 6 and 7.
            for (size_t i = added + 1; i < queries.size(); ++i)
                delete queries[i];
            return nullptr;
        }
        result = any;
    }
    // From the back, so that a removal does not shift the indexes still to be visited.
    for (int i = int(served.size()) - 1; i >= 0; --i) {
        if (served[size_t(i)]) {
            maskTexts_.removeAt(i);
            maskParts_.removeAt(i);
            patterns_.removeAt(i);
        }
    }
    return result;
}
