/*
 * Marks query words and phrases in a text by sliding a window of tokens over its blocks. The
 * constructor flattens the two queries into a set of single terms and a sorted phrase list, and
 * from the phrases derives how many tokens the window must hold. matchText then tests every token
 * as the possible start of a match and merges its results under the lock. The other methods read
 * that list and depend on its order: by start, then by end.
 */
#include "search/textviewhighlighter.h"

#include "analysis/kxanalyzer.h"
#include "analysis/tokentypes.h"
#include "search/queryutil.h"

#include <QMutexLocker>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

using namespace lucene::search;
using lucene::analysis::Token;
using lucene::analysis::TokenStream;

namespace {

// One token with its place in the text. The block index lets a phrase start in one block and end
// in another. Only the type pointer is kept, and matchText compares it by address with the
// pointers from kxtypes, so it must be one of those strings.
struct TokenRecord
{
    QString text;
    const TCHAR *type = nullptr;
    int start = 0;
    int end = 0;
    int block = 0;
};

QString termText(const lucene::index::Term *t)
{
    return t ? QString::fromWCharArray(t->text()) : QString();
}

// Orders by start, then by end. A match is never less than itself, so nextMatch and previousMatch
// step past the match they are given.
bool matchLess(const HighlightMatch &a, const HighlightMatch &b)
{
    if (a.startBlock != b.startBlock)
        return a.startBlock < b.startBlock;
    if (a.startOffset != b.startOffset)
        return a.startOffset < b.startOffset;
    if (a.endBlock != b.endBlock)
        return a.endBlock < b.endBlock;
    return a.endOffset < b.endOffset;
}

// Puts equal phrases next to each other, which std::unique needs to drop repeats. Slop decides
// first, then the words, then length: "a b" with slop 0 comes before "a b c" with slop 0, and both
// before "a" with slop 2.
bool phraseLess(const HighlightPhrase &a, const HighlightPhrase &b)
{
    if (a.slop != b.slop)
        return a.slop < b.slop;
    const int n = std::min(a.words.size(), b.words.size());
    for (int i = 0; i < n; ++i) {
        const int c = a.words.at(i).compare(b.words.at(i), Qt::CaseSensitive);
        if (c != 0)
            return c < 0;
    }
    return a.words.size() < b.words.size();
}

// Must agree with phraseLess: two phrases are equal here exactly when neither sorts before the
// other.
bool samePhrase(const HighlightPhrase &a, const HighlightPhrase &b)
{
    return a.slop == b.slop && a.words == b.words;
}

// The analyzer's tokens of one block, with offsets turned from the analyzer's characters
// (UTF-32 here) into UTF-16 positions of the block.
void tokenizeBlock(lucene::analysis::Analyzer *analyzer, const QString &block, int index,
                   std::deque<TokenRecord> &out)
{
    const std::wstring wide = block.toStdWString();
    std::vector<int> utf16;
    // The sizes differ only if the block has characters outside the 16-bit range, and only then is
    // a table built. For a block of "a", one such character and "b", the table is 0, 1, 3, 4, so a
    // token on "b" at 2 to 3 becomes 3 to 4.
    if (int(wide.size()) != block.size()) {
        // The extra entry maps an end offset equal to the text's length.
        utf16.resize(wide.size() + 1);
        int pos = 0;
        for (size_t i = 0; i < wide.size(); ++i) {
            utf16[i] = pos;
            pos += wide[i] > 0xFFFF ? 2 : 1;
        }
        utf16[wide.size()] = pos;
    }
    const auto toUtf16 = [&](int32_t off) {
        const int clamped = std::max(0, std::min(int(off), int(wide.size())));
        return utf16.empty() ? clamped : utf16[size_t(clamped)];
    };
    // The last argument asks the reader not to copy the text, so wide has to outlive both the
    // reader and the stream.
    lucene::util::StringReader reader(wide.c_str(), int32_t(wide.size()), false);
    std::unique_ptr<TokenStream> stream(analyzer->tokenStream(_T(""), &reader));
    Token token;
    try {
        while (stream->next(&token)) {
            TokenRecord r;
            r.text = QString::fromWCharArray(token.termBuffer(), int(std::wcslen(token.termBuffer())));
            r.type = token.type();
            r.start = toUtf16(token.startOffset());
            r.end = std::max(r.start, toUtf16(token.endOffset()));
            r.block = index;
            out.push_back(r);
        }
    } catch (...) {
        // The stream is closed on this path too. Tokens already added stay in out, but the
        // exception also ends matchText before it stores anything.
        stream->close();
        throw;
    }
    stream->close();
}

// Number of window tokens the phrase covers at the window's start, 0 for no match.
int phraseMatch(const HighlightPhrase &phrase, const std::deque<TokenRecord> &window)
{
    const int words = phrase.words.size();
    if (words == 0 || int(window.size()) < words)
        return 0;
    // Without slop the words must follow each other from the first token on, compared without
    // regard to case.
    if (phrase.slop == 0) {
        for (int i = 0; i < words; ++i) {
            if (window[size_t(i)].text.compare(phrase.words.at(i), Qt::CaseInsensitive) != 0)
                return 0;
        }
        return words;
    }
    // With slop the words may come in any order. A word is struck off once for each token found,
    // so a word that occurs twice in the phrase needs two tokens. For "annual report" with slop 1
    // and the tokens "report the annual", "report" is struck, "the" is skipped, "annual" is
    // struck, and the result is 3.
    QStringList left;
    for (const QString &w : phrase.words)
        left << w.toLower();
    const int span = std::min(int(window.size()), words + phrase.slop);
    for (int i = 0; i < span; ++i) {
        const int at = left.indexOf(window[size_t(i)].text.toLower());
        if (at < 0) {
            // The first token has to be a word of the phrase. Otherwise the same occurrence would
            // also be reported from the tokens in front of it.
            if (i == 0)
                return 0;
            continue;
        }
        left.removeAt(at);
        if (left.isEmpty())
            return i + 1;
    }
    return 0;
}

} // namespace

// The caller owns the result. The case flag reaches the analyzer only; phraseMatch ignores case
// whatever its value.
TextViewHighlighter *TextViewHighlighter::create(Query *query, Query *termQuery, bool caseSensitive)
{
    return new TextViewHighlighter(query, termQuery, new TRXSnippetAnalyzer(caseSensitive));
}

TextViewHighlighter::TextViewHighlighter(Query *query, Query *termQuery, lucene::analysis::Analyzer *analyzer)
    : analyzer_(analyzer)
{
    collectQuery(query);
    collectTermQuery(termQuery);
    std::sort(phrases_.begin(), phrases_.end(), phraseLess);
    phrases_.erase(std::unique(phrases_.begin(), phrases_.end(), samePhrase), phrases_.end());
    // The window must hold the longest stretch a phrase may cover: three words with slop 2 need 5
    // tokens. Without phrases it stays 0.
    for (const HighlightPhrase &p : phrases_)
        windowSize_ = std::max(windowSize_, int(p.words.size()) + p.slop);
}

TextViewHighlighter::~TextViewHighlighter() = default;

// Walks boolean queries down to their leaves. Query types not named here add nothing.
void TextViewHighlighter::collectQuery(const Query *q)
{
    if (!q)
        return;
    if (auto *p = dynamic_cast<const PhraseQuery *>(q)) {
        HighlightPhrase phrase;
        lucene::index::Term **terms = p->getTerms();
        for (lucene::index::Term **t = terms; t && *t; ++t)
            phrase.words << termText(*t);
        // The words have been copied by now. Only the array is freed; the terms in it stay with
        // the query.
        _CLDELETE_ARRAY(terms);
        phrase.slop = int(p->getSlop());
        phrases_.append(phrase);
    } else if (auto *t = dynamic_cast<const TermQuery *>(q)) {
        terms_.insert(termText(t->getTerm(false)));
    } else if (auto *f = dynamic_cast<const FuzzyQuery *>(q)) {
        terms_.insert(termText(f->getTerm(false)));
    } else if (auto *b = dynamic_cast<const BooleanQuery *>(q)) {
        for (BooleanClause *clause : queryutil::clausesOf(const_cast<BooleanQuery *>(b)))
            collectQuery(clause->getQuery());
    }
}

// Adds single terms to the same set as collectQuery, where repeats collapse. Phrases inside this
// query are passed over.
void TextViewHighlighter::collectTermQuery(const Query *q)
{
    if (!q)
        return;
    if (auto *t = dynamic_cast<const TermQuery *>(q)) {
        terms_.insert(termText(t->getTerm(false)));
    } else if (auto *b = dynamic_cast<const BooleanQuery *>(q)) {
        for (BooleanClause *clause : queryutil::clausesOf(const_cast<BooleanQuery *>(b)))
            collectTermQuery(clause->getQuery());
    }
}

int TextViewHighlighter::matchText(const QStringList &blocks, const std::atomic<char> *stop)
{
    // At least one token must be loaded, or a query without phrases would end the pass before its
    // first token.
    const int window = std::max(1, windowSize_);
    const TCHAR *email = kxtypes::type(kxtypes::Email);
    const TCHAR *host = kxtypes::type(kxtypes::Hostname);
    const TCHAR *phone = kxtypes::type(kxtypes::PhoneNumber);

    std::deque<TokenRecord> tokens;
    int nextBlock = 0;
    bool first = true;
    // Gathered apart and handed over at the end, so that readers never wait on the pass.
    QList<HighlightMatch> found;
    QSet<QString> emails, hostNames, phoneNumbers;
    for (;;) {
        // A stopped pass still sorts and merges what it has found so far.
        if (stop && stop->load() != 0)
            break;
        // Advance: drop the first token (not on the first step), then fill whole blocks.
        if (!first && !tokens.empty())
            tokens.pop_front();
        first = false;
        // Blocks are read whole, so the deque may hold more than the window needs. Blocks without
        // tokens are passed over, and an empty deque after this loop means the end of the text.
        while (int(tokens.size()) < window && nextBlock < blocks.size()) {
            tokenizeBlock(analyzer_.get(), blocks.at(nextBlock), nextBlock, tokens);
            ++nextBlock;
        }
        if (tokens.empty())
            break;

        const TokenRecord &head = tokens.front();
        if (head.type == email)
            emails.insert(head.text);
        else if (head.type == host)
            hostNames.insert(head.text);
        else if (head.type == phone)
            phoneNumbers.insert(head.text);

        // Several phrases may match at one token, and each gives its own match. Overlaps are
        // joined only when matchesInBlock builds the spans.
        for (const HighlightPhrase &p : phrases_) {
            const int n = phraseMatch(p, tokens);
            if (n > 0) {
                const TokenRecord &last = tokens[size_t(n - 1)];
                found.append({head.block, head.start, last.block, last.end});
            }
        }
        // Unlike the phrase comparison, this lookup is exact, including case.
        if (terms_.contains(head.text))
            found.append({head.block, head.start, head.block, head.end});
    }
    std::stable_sort(found.begin(), found.end(), matchLess);
    QMutexLocker lock(&lock_);
    emails_.unite(emails);
    hostNames_.unite(hostNames);
    phoneNumbers_.unite(phoneNumbers);
    if (matches_.isEmpty()) {
        matches_ = found;
    } else {
        // Matches of an earlier pass are kept, so the joined list has to be sorted again for the
        // methods that rely on its order.
        matches_.append(found);
        std::stable_sort(matches_.begin(), matches_.end(), matchLess);
    }
    blockCount_ = blocks.size();
    return found.size();
}

QList<HighlightMatch> TextViewHighlighter::matches() const
{
    // The copy to return is made before the lock is released; the other getters work the same way.
    QMutexLocker lock(&lock_);
    return matches_;
}

int TextViewHighlighter::blockCount() const
{
    QMutexLocker lock(&lock_);
    return blockCount_;
}

QSet<QString> TextViewHighlighter::emails() const
{
    QMutexLocker lock(&lock_);
    return emails_;
}

QSet<QString> TextViewHighlighter::hostNames() const
{
    QMutexLocker lock(&lock_);
    return hostNames_;
}

QSet<QString> TextViewHighlighter::phoneNumbers() const
{
    QMutexLocker lock(&lock_);
    return phoneNumbers_;
}

QList<HighlightSpan> TextViewHighlighter::matchesInBlock(int block, const QStringList &blocks) const
{
    QList<HighlightSpan> spans;
    QMutexLocker lock(&lock_);
    if (matches_.isEmpty() || block < 0 || block >= blocks.size())
        return spans;
    int i = 0;
    while (i < matches_.size() && matches_.at(i).startBlock < block)
        ++i;
    // When every match starts before this block, the last one may still run into it, so the search
    // begins there.
    if (i == matches_.size())
        i = matches_.size() - 1;
    // Matches that began earlier but reach this block are taken in as well.
    while (i > 0 && matches_.at(i - 1).endBlock >= block)
        --i;

    const int length = blocks.at(block).size();
    for (; i < matches_.size() && matches_.at(i).startBlock <= block; ++i) {
        const HighlightMatch &m = matches_.at(i);
        if (m.endBlock < block)
            continue;
        HighlightSpan s;
        // A match from block 2, offset 40, to block 4, offset 6, gives 40 to the end in block 2,
        // the whole of block 3, and 0 to 6 in block 4. The last two are continuations.
        s.continuation = m.startBlock != block;
        s.start = s.continuation ? 0 : m.startOffset;
        s.end = m.endBlock == block ? m.endOffset : length;
        // Insert in (start, end) order, joining overlapping spans.
        int at = 0;
        while (at < spans.size()
               && (spans.at(at).start < s.start || (spans.at(at).start == s.start && spans.at(at).end < s.end)))
            ++at;
        // Spans that only touch stay apart: 0 to 5 and 5 to 9 remain two, while 0 to 10 and 5 to
        // 12 become 0 to 12. The joined span keeps the continuation flag of the earlier one.
        if (at > 0 && spans.at(at - 1).end > s.start) {
            --at;
            spans[at].end = std::max(spans.at(at).end, s.end);
        } else {
            spans.insert(at, s);
        }
        // The new or widened span may now reach over its followers, which are absorbed one by one.
        while (at + 1 < spans.size() && spans.at(at + 1).start < spans.at(at).end) {
            spans[at].end = std::max(spans.at(at).end, spans.at(at + 1).end);
            spans.removeAt(at + 1);
        }
    }
    return spans;
}

QList<int> TextViewHighlighter::markPositions(int top, int bottom) const
{
    QList<int> rows;
    QMutexLocker lock(&lock_);
    if (top >= bottom || blockCount_ <= 0)
        return rows;
    // The first block maps to top and the last to bottom. A single block counts as two to avoid
    // dividing by zero. With top 0, bottom 100 and 11 blocks, block 3 lands on row 30. The 64-bit
    // type keeps the product from overflowing in long texts.
    const qint64 count = blockCount_ == 1 ? 2 : blockCount_;
    const qint64 h = bottom - top;
    for (const HighlightMatch &m : matches_) {
        const int from = int(top + h * m.startBlock / (count - 1));
        const int to = int(top + h * m.endBlock / (count - 1));
        for (int row = from; row <= to; ++row) {
            if (rows.isEmpty() || rows.last() != row)
                rows.append(row);
        }
    }
    return rows;
}

bool TextViewHighlighter::nextMatch(int &startBlock, int &startOffset, int &endBlock, int &endOffset) const
{
    // Copied first, as the arguments are also the output. The position need not be a match: from
    // an empty range at block 2, offset 10, a match starting right there is found.
    const HighlightMatch given{startBlock, startOffset, endBlock, endOffset};
    QMutexLocker lock(&lock_);
    for (const HighlightMatch &m : matches_) {
        if (matchLess(given, m)) {
            startBlock = m.startBlock;
            startOffset = m.startOffset;
            endBlock = m.endBlock;
            endOffset = m.endOffset;
            return true;
        }
    }
    return false;
}

bool TextViewHighlighter::previousMatch(int &startBlock, int &startOffset, int &endBlock, int &endOffset) const
{
    // The same empty range at block 2, offset 10, finds only matches that start before it, even if
    // they end after it.
    const HighlightMatch given{startBlock, startOffset, endBlock, endOffset};
    QMutexLocker lock(&lock_);
    for (int i = matches_.size() - 1; i >= 0; --i) {
        const HighlightMatch &m = matches_.at(i);
        if (matchLess(m, given)) {
            startBlock = m.startBlock;
            startOffset = m.startOffset;
            endBlock = m.endBlock;
            endOffset = m.endOffset;
            return true;
        }
    }
    return false;
}
