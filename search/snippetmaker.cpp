#include "search/snippetmaker.h"

#include "analysis/kxanalyzer.h"
#include "analysis/tokentypes.h"

#include <CLucene/highlighter/Fragmenter.h>
#include <CLucene/highlighter/HighlightScorer.h>
#include <CLucene/highlighter/Highlighter.h>
#include <CLucene/highlighter/QueryScorer.h>
#include <CLucene/highlighter/SimpleFragmenter.h>
#include <CLucene/highlighter/SimpleHTMLFormatter.h>
#include <CLucene/highlighter/TextFragment.h>
#include <CLucene/highlighter/WeightedTerm.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

using lucene::analysis::Token;
using lucene::analysis::TokenStream;
using lucene::search::highlight::Highlighter;
using lucene::search::highlight::TextFragment;
using lucene::search::highlight::WeightedTerm;

namespace {

// The terms of a query as the highlighter's own extractor finds them (the terms of every
// clause not prohibited, each text at its highest boost), found here instead: the
// extractor leaks each term it meets again at the same boost (the same word over several
// fields), a few kilobytes every search.
void addTerms(const lucene::search::Query *query, std::map<std::wstring, float> *weights)
{
    if (query->instanceOf(lucene::search::BooleanQuery::getClassName())) {
        const auto *boolean = static_cast<const lucene::search::BooleanQuery *>(query);
        std::vector<lucene::search::BooleanClause *> clauses(boolean->getClauseCount());
        boolean->getClauses(clauses.data());
        for (const lucene::search::BooleanClause *clause : clauses) {
            if (!clause->isProhibited())
                addTerms(clause->getQuery(), weights);
        }
        return;
    }
    lucene::search::TermSet terms;
    query->extractTerms(&terms);
    const float boost = query->getBoost();
    for (lucene::index::Term *term : terms) {
        const auto added = weights->emplace(term->text(), boost);
        if (!added.second)
            added.first->second = std::max(added.first->second, boost);
        _CLDECDELETE(term);
    }
}

} // namespace

SnippetHighlighter::SnippetHighlighter(const lucene::search::Query *query)
    : formatter_(new lucene::search::highlight::SimpleHTMLFormatter(L"<B>", L"</B>")),
      fragmenter_(new lucene::search::highlight::SimpleFragmenter(fragmentSize))
{
    std::map<std::wstring, float> weights;
    if (query)
        addTerms(query, &weights);
    for (const auto &t : weights) {
        terms_.emplace_back(new WeightedTerm(t.second, t.first.c_str()));
        termList_.push_back(terms_.back().get());
    }
    termList_.push_back(nullptr);
    scorer_.reset(new lucene::search::highlight::QueryScorer(termList_.data()));
    highlighter_.reset(new Highlighter(formatter_.get(), scorer_.get()));
    highlighter_->setTextFragmenter(fragmenter_.get());
    highlighter_->setMaxDocBytesToAnalyze(SnippetMaker::analysisLimit);
    fullScore_ = fullScoreOf(weights);
}

float SnippetHighlighter::fullScoreOf(const std::map<std::wstring, float> &byText) const
{
    // A fragment's score adds the weight of each distinct term it holds in the order
    // met, and float sums depend on that order: the highest sum over every order of all
    // terms bounds every fragment (adding a positive weight never lowers a sum).
    std::vector<float> weights;
    for (const auto &t : byText) {
        if (!(t.second > 0.0f))
            return 0.0f;
        weights.push_back(t.second);
    }
    if (weights.empty() || weights.size() > maxOrderedTerms)
        return 0.0f;
    std::sort(weights.begin(), weights.end());
    if (weights.back() != scorer_->getMaxTermWeight())
        return 0.0f; // not the scorer's terms after all
    float full = 0.0f;
    do {
        float sum = 0.0f;
        for (float w : weights)
            sum += w;
        full = std::max(full, sum);
    } while (std::next_permutation(weights.begin(), weights.end()));
    return full;
}

SnippetHighlighter::~SnippetHighlighter()
{
    highlighter_.reset();
}

namespace {

// The UTF-16 units of a text: a QString's own, or a stored field's characters as
// QString::fromWCharArray would make them (values of 0x10000 and up as two units, even
// those outside Unicode) with control characters made spaces, made as they are read.
class Units
{
public:
    static Units of(const QString &text)
    {
        Units u;
        u.q_ = text.utf16();
        u.qEnd_ = u.q_ + text.size();
        return u;
    }
    static Units ofStored(const TCHAR *text)
    {
        Units u;
        u.w_ = text;
        u.wEnd_ = text + std::wcslen(text);
        return u;
    }

    bool next(ushort *unit)
    {
        if (q_) {
            if (q_ == qEnd_)
                return false;
            *unit = *q_++;
            return true;
        }
        if (hasLow_) {
            hasLow_ = false;
            *unit = spaced(low_);
            return true;
        }
        if (w_ == wEnd_)
            return false;
        const uint32_t c = uint32_t(*w_++);
        if (c >= 0x10000) {
            *unit = spaced(ushort((c >> 10) + 0xD7C0));
            low_ = ushort(c % 0x400 + 0xDC00);
            hasLow_ = true;
        } else {
            *unit = spaced(ushort(c));
        }
        return true;
    }

    // QString's order: unit by unit, a text before those it begins.
    static bool less(Units a, Units b)
    {
        for (;;) {
            ushort x = 0;
            ushort y = 0;
            const bool moreA = a.next(&x);
            const bool moreB = b.next(&y);
            if (!moreA || !moreB)
                return moreB;
            if (x != y)
                return x < y;
        }
    }

private:
    static ushort spaced(ushort unit)
    {
        return QChar::category(uint(unit)) == QChar::Other_Control ? ushort(' ') : unit;
    }

    const ushort *q_ = nullptr;
    const ushort *qEnd_ = nullptr;
    const TCHAR *w_ = nullptr;
    const TCHAR *wEnd_ = nullptr;
    ushort low_ = 0;
    bool hasLow_ = false;
};

// A text's characters as QString::toStdWString gives them (a lone surrogate becomes
// U+FFFD), decoded only as far as they are read: the analysis reads a long text's first
// part alone, so the rest is never copied.
class DecodedText
{
public:
    explicit DecodedText(Units units) : units_(units) {}

    // The characters decoded so far, at least n of them unless the text is shorter.
    const std::wstring &upTo(size_t n)
    {
        while (text_.size() < n && decodeOne(&units_, &peeked_, &text_))
            ;
        return text_;
    }
    const std::wstring &decoded() const { return text_; }

    // The whole text's length, counted without keeping the rest.
    size_t length()
    {
        if (!lengthKnown_) {
            Units rest = units_;
            Peek peeked = peeked_;
            size_t count = text_.size();
            while (decodeOne(&rest, &peeked, nullptr))
                ++count;
            length_ = count;
            lengthKnown_ = true;
        }
        return length_;
    }

private:
    struct Peek
    {
        ushort unit = 0;
        bool held = false;
    };

    static bool nextUnit(Units *units, Peek *peeked, ushort *unit)
    {
        if (peeked->held) {
            peeked->held = false;
            *unit = peeked->unit;
            return true;
        }
        return units->next(unit);
    }

    static bool decodeOne(Units *units, Peek *peeked, std::wstring *out)
    {
        ushort u = 0;
        if (!nextUnit(units, peeked, &u))
            return false;
        TCHAR c = TCHAR(u);
        if (QChar::isHighSurrogate(u)) {
            ushort v = 0;
            const bool more = nextUnit(units, peeked, &v);
            if (more && QChar::isLowSurrogate(v)) {
                c = TCHAR(QChar::surrogateToUcs4(u, v));
            } else {
                if (more) {
                    peeked->unit = v; // the start of the next character
                    peeked->held = true;
                }
                c = TCHAR(QChar::ReplacementCharacter);
            }
        } else if (QChar::isLowSurrogate(u)) {
            c = TCHAR(QChar::ReplacementCharacter);
        }
        if (out)
            out->push_back(c);
        return true;
    }

    Units units_;
    Peek peeked_;
    std::wstring text_;
    size_t length_ = 0;
    bool lengthKnown_ = false;
};

// The analyzer's input: the decoded text, decoded as the tokenizer asks for it.
class DecodedReader : public lucene::util::Reader
{
public:
    explicit DecodedReader(DecodedText *text) : text_(text) {}

    int32_t read(const TCHAR *&start, int32_t, int32_t max) override
    {
        const std::wstring &have = text_->upTo(pos_ + size_t(std::max(max, 1)));
        if (have.size() <= pos_)
            return -1;
        const size_t n = std::min(have.size() - pos_, size_t(std::max(max, 1)));
        start = have.data() + pos_;
        pos_ += n;
        return int32_t(n);
    }
    int64_t skip(int64_t count) override
    {
        if (count <= 0)
            return 0;
        const size_t have = text_->upTo(pos_ + size_t(count)).size();
        const size_t n = std::min(have - std::min(have, pos_), size_t(count));
        pos_ += n;
        return int64_t(n);
    }
    int64_t position() override { return int64_t(pos_); }
    size_t size() override { return text_->length(); }

private:
    DecodedText *text_;
    size_t pos_ = 0;
};

void appendEscaped(std::wstring *out, DecodedText &source, size_t from, size_t length)
{
    const std::wstring &text = source.upTo(from + length);
    const size_t end = std::min(text.size(), from + length);
    for (size_t i = from; i < end; ++i) {
        switch (text[i]) {
        case L'&':
            out->append(L"&amp;");
            break;
        case L'<':
            out->append(L"&lt;");
            break;
        case L'>':
            out->append(L"&gt;");
            break;
        default:
            out->push_back(text[i]);
        }
    }
}

// The fragments of one text while it is cut. Only the fragment being read and the best
// one so far are kept, as offsets and term texts in flat buffers: the marked-up text and
// the token strings are made for the best fragment alone, when the text is done.
class FragmentBuilder
{
public:
    FragmentBuilder(Highlighter *highlighter, DecodedText &text, float fullScore)
        : scorer_(highlighter->getFragmentScorer()), fragmenter_(highlighter->getTextFragmenter()),
          text_(text), fullScore_(fullScore)
    {
        startFragment();
        fragmenter_->start(text_.decoded().c_str());
    }

    void add(const Token &token)
    {
        if (groupTokens_ > 0 && token.startOffset() >= groupEnd_) {
            flushGroup();
            if (fragmenter_->isNewFragment(&token)) {
                endFragment();
                if (complete_)
                    return;
                startFragment();
            }
        }
        Piece t;
        t.start = clamp(token.startOffset());
        t.end = std::max(t.start, clamp(token.endOffset()));
        t.type = token.type();
        const TCHAR *term = token.termBuffer();
        t.textAt = current_.terms.size();
        t.textLength = std::wcslen(term);
        current_.terms.append(term, t.textLength);
        if (groupTokens_ == 0) {
            groupStart_ = t.start;
            groupEnd_ = t.end;
        } else {
            groupStart_ = std::min(groupStart_, t.start);
            groupEnd_ = std::max(groupEnd_, t.end);
        }
        ++groupTokens_;
        groupScore_ += scorer_->getTokenScore(const_cast<Token *>(&token));
        current_.tokens.push_back(t);
    }

    // True once no more text can change the result: past the analysis limit, or a
    // fragment has every term of the query (a later one could at best tie, and ties go
    // to the earlier one).
    bool analysedEnough() const { return complete_ || lastEnd_ > SnippetMaker::analysisLimit; }

    FragmentResult finish()
    {
        if (!complete_) {
            current_.score = scorer_->getFragmentScore();
            if (groupTokens_ > 0)
                flushGroup();
            keepIfBest();
        }
        FragmentResult result;
        std::wstring text;
        for (const Group &g : best_.groups) {
            if (g.start > g.gapFrom)
                appendEscaped(&text, text_, size_t(g.gapFrom),
                              std::min<size_t>(size_t(g.start - g.gapFrom), SnippetMaker::gapLimit));
            if (g.marked)
                text.append(L"<B>");
            appendEscaped(&text, text_, size_t(g.start),
                          std::min<size_t>(size_t(std::max(g.start, g.end) - g.start), SnippetMaker::groupTextLimit));
            if (g.marked)
                text.append(L"</B>");
        }
        result.text = QString::fromStdWString(text);
        // Tokens of a group still open when the text ended belong to no fragment's text.
        const size_t kept = std::min(best_.tokens.size(), best_.flushedTokens);
        result.tokens.reserve(int(kept));
        for (size_t i = 0; i < kept; ++i) {
            const Piece &p = best_.tokens[i];
            SnippetToken t;
            t.startOffset = p.start;
            t.endOffset = p.end;
            t.type = p.type;
            t.text = QString::fromWCharArray(best_.terms.data() + p.textAt, int(p.textLength));
            result.tokens.append(std::move(t));
        }
        result.score = best_.score;
        return result;
    }

private:
    int clamp(int32_t offset) const
    {
        // Offsets past what was decoded are past what the tokenizer read: only those
        // need the whole text's length.
        const size_t at = size_t(std::max(0, offset));
        return int(at <= text_.decoded().size() ? at : std::min(at, text_.length()));
    }

    struct Piece
    {
        int start = 0;
        int end = 0;
        const TCHAR *type = nullptr;
        size_t textAt = 0; // in Fragment::terms
        size_t textLength = 0;
    };
    struct Group
    {
        int gapFrom = 0; // the end of the group before
        int start = 0;
        int end = 0;
        bool marked = false;
    };
    struct Fragment
    {
        std::vector<Group> groups;
        std::vector<Piece> tokens;
        size_t flushedTokens = 0; // tokens of the groups in `groups`
        std::wstring terms;
        float score = 0.0f;
        bool empty = true;

        void clear()
        {
            groups.clear();
            tokens.clear();
            flushedTokens = 0;
            terms.clear();
            score = 0.0f;
        }
    };

    void startFragment()
    {
        current_.clear();
        scored_.reset(new TextFragment(0, int32_t(fragments_++)));
        scorer_->startFragment(scored_.get());
    }

    void endFragment()
    {
        current_.score = scorer_->getFragmentScore();
        keepIfBest();
        if (fullScore_ > 0 && best_.score >= fullScore_)
            complete_ = true;
    }

    // Of equal scores the earlier fragment stays.
    void keepIfBest()
    {
        if (best_.empty || current_.score > best_.score) {
            std::swap(best_, current_);
            best_.empty = false;
        }
    }

    void flushGroup()
    {
        Group g;
        g.gapFrom = lastEnd_;
        g.start = groupStart_;
        g.end = groupEnd_;
        g.marked = groupScore_ > 0;
        current_.groups.push_back(g);
        current_.flushedTokens = current_.tokens.size();
        lastEnd_ = groupEnd_;
        groupTokens_ = 0;
        groupScore_ = 0.0f;
    }

    lucene::search::highlight::HighlightScorer *scorer_;
    lucene::search::highlight::Fragmenter *fragmenter_;
    DecodedText &text_;
    const float fullScore_;
    std::unique_ptr<TextFragment> scored_; // what the scorer is told of
    int fragments_ = 0;
    Fragment current_;
    Fragment best_;
    int groupTokens_ = 0;
    int groupStart_ = 0;
    int groupEnd_ = 0;
    float groupScore_ = 0.0f;
    int lastEnd_ = 0;
    bool complete_ = false;
};

bool isWordType(const TCHAR *type)
{
    return type == kxtypes::type(kxtypes::Word) || type == kxtypes::type(kxtypes::StopWord);
}

bool startsWithIgnoringCase(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

namespace {

FragmentResult fragmentOf(Highlighter *highlighter, lucene::analysis::Analyzer *analyzer, const TCHAR *fieldName,
                          DecodedText &text, float fullScore)
{
    DecodedReader reader(&text);
    TokenStream *stream = analyzer->tokenStream(fieldName, &reader);
    FragmentResult result;
    try {
        FragmentBuilder builder(highlighter, text, fullScore);
        Token token;
        while (stream->next(&token)) {
            builder.add(token);
            if (builder.analysedEnough())
                break;
        }
        result = builder.finish();
    } catch (...) {
        try {
            stream->close();
        } catch (...) {
        }
        delete stream;
        throw;
    }
    stream->close();
    delete stream;
    return result;
}

// The best fragment of the texts in order; ties go to the earlier text.
SearchSnippet bestOf(const std::vector<Units> &texts, Highlighter *highlighter, float fullScore,
                     lucene::analysis::Analyzer *analyzer)
{
    FragmentResult best;
    float bestScore = -1.0f;
    for (const Units &units : texts) {
        DecodedText text(units);
        FragmentResult f = fragmentOf(highlighter, analyzer, L"text", text, fullScore);
        if (f.score > bestScore) {
            bestScore = f.score;
            best = std::move(f);
        }
        // A text with every term cannot be beaten: ties go to the earlier text.
        if (fullScore > 0 && bestScore >= fullScore)
            break;
    }
    SearchSnippet snippet;
    snippet.text = best.text;
    bool inRun = false;
    for (const SnippetToken &t : best.tokens) {
        const bool word = isWordType(t.type);
        // Of a run of tokens that are neither words nor stop words only the first stays.
        if (!word && inRun)
            continue;
        inRun = !word;
        snippet.tokens << t.text;
        snippet.tokenTypes << (t.type ? QString::fromWCharArray(t.type) : QString());
    }
    return snippet;
}

// The stored fields of doc that may feed a snippet, in fieldNames order.
std::vector<const TCHAR *> candidateFields(const lucene::document::Document *doc, const QStringList &fieldNames)
{
    std::vector<const TCHAR *> texts;
    for (const QString &name : fieldNames) {
        if (!name.contains(QLatin1Char(':')) || startsWithIgnoringCase(name, "file:") ||
            startsWithIgnoringCase(name, "unc:") || startsWithIgnoringCase(name, "unca:") ||
            name.endsWith(QLatin1String(":Date")))
            continue;
        const std::wstring wideName = name.toStdWString();
        lucene::document::Field *field = doc->getField(wideName.c_str());
        if (!field || !field->isStored() || !field->stringValue())
            continue;
        texts.push_back(field->stringValue());
    }
    return texts;
}

} // namespace

FragmentResult SnippetMaker::bestTextFragment(Highlighter *highlighter, lucene::analysis::Analyzer *analyzer,
                                              const TCHAR *fieldName, const QString &text, float fullScore)
{
    DecodedText decoded(Units::of(text));
    return fragmentOf(highlighter, analyzer, fieldName, decoded, fullScore);
}

SearchSnippet SnippetMaker::bestFragment(const QStringList &candidates, lucene::analysis::Analyzer *analyzer)
{
    if (!highlighter_ || !analyzer || candidates.isEmpty())
        return {};
    std::vector<Units> texts;
    texts.reserve(size_t(candidates.size()));
    for (const QString &text : candidates)
        texts.push_back(Units::of(text));
    return bestOf(texts, highlighter_, fullScore_, analyzer);
}

QStringList SnippetMaker::candidateTexts(const lucene::document::Document *doc, const QStringList &fieldNames)
{
    QStringList texts;
    if (!doc)
        return texts;
    for (const TCHAR *stored : candidateFields(doc, fieldNames)) {
        QString text = QString::fromWCharArray(stored);
        for (QChar &c : text) {
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        }
        texts << text;
    }
    texts.sort();
    return texts;
}

SearchSnippet SnippetMaker::snippetOf(const lucene::document::Document *doc, const QStringList &fieldNames,
                                      bool caseSensitive)
{
    if (!doc || !highlighter_)
        return {};
    // The candidates as candidateTexts makes them, read in place: a stored text is whole
    // (four bytes a character), and copies of it as a QString and back were the largest
    // blocks of a search.
    std::vector<Units> texts;
    for (const TCHAR *text : candidateFields(doc, fieldNames))
        texts.push_back(Units::ofStored(text));
    if (texts.empty())
        return {};
    std::sort(texts.begin(), texts.end(), Units::less);
    TRXSnippetAnalyzer analyzer(caseSensitive);
    return bestOf(texts, highlighter_, fullScore_, &analyzer);
}
