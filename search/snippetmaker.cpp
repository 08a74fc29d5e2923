#include "search/snippetmaker.h"

#include "analysis/kxanalyzer.h"
#include "analysis/tokentypes.h"

#include <CLucene/highlighter/Fragmenter.h>
#include <CLucene/highlighter/HighlightScorer.h>
#include <CLucene/highlighter/Highlighter.h>
#include <CLucene/highlighter/QueryScorer.h>
#include <CLucene/highlighter/QueryTermExtractor.h>
#include <CLucene/highlighter/SimpleFragmenter.h>
#include <CLucene/highlighter/SimpleHTMLFormatter.h>
#include <CLucene/highlighter/TextFragment.h>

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
using lucene::search::highlight::QueryTermExtractor;
using lucene::search::highlight::TextFragment;
using lucene::search::highlight::WeightedTerm;

SnippetHighlighter::SnippetHighlighter(const lucene::search::Query *query)
    : scorer_(new lucene::search::highlight::QueryScorer(query)),
      formatter_(new lucene::search::highlight::SimpleHTMLFormatter(L"<B>", L"</B>")),
      fragmenter_(new lucene::search::highlight::SimpleFragmenter(fragmentSize)),
      highlighter_(new Highlighter(formatter_.get(), scorer_.get()))
{
    highlighter_->setTextFragmenter(fragmenter_.get());
    highlighter_->setMaxDocBytesToAnalyze(SnippetMaker::analysisLimit);
    fullScore_ = fullScoreOf(query);
}

float SnippetHighlighter::fullScoreOf(const lucene::search::Query *query) const
{
    if (!query)
        return 0.0f;
    // The scorer's own terms: each distinct text with its highest weight. A fragment's
    // score adds the weight of each distinct term it holds in the order met, and float
    // sums depend on that order: the highest sum over every order of all terms bounds
    // every fragment (adding a positive weight never lowers a sum).
    std::map<std::wstring, float> byText;
    WeightedTerm **terms = QueryTermExtractor::getTerms(query);
    for (WeightedTerm **t = terms; t && *t; ++t) {
        float &w = byText[(*t)->getTerm()];
        w = std::max(w, (*t)->getWeight());
        delete *t;
    }
    free(terms); // CLucene allocates its arrays with calloc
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

void appendEscaped(std::wstring *out, const std::wstring &text, size_t from, size_t length)
{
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
    FragmentBuilder(Highlighter *highlighter, const std::wstring &text, float fullScore)
        : scorer_(highlighter->getFragmentScorer()), fragmenter_(highlighter->getTextFragmenter()),
          text_(text), fullScore_(fullScore)
    {
        startFragment();
        fragmenter_->start(text_.c_str());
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
        return int(std::min<size_t>(size_t(std::max(0, offset)), text_.size()));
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
    const std::wstring &text_;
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

FragmentResult SnippetMaker::bestTextFragment(Highlighter *highlighter, lucene::analysis::Analyzer *analyzer,
                                              const TCHAR *fieldName, const QString &text, float fullScore)
{
    const std::wstring wide = text.toStdWString();
    lucene::util::StringReader reader(wide.c_str(), int32_t(wide.size()), false);
    TokenStream *stream = analyzer->tokenStream(fieldName, &reader);
    FragmentResult result;
    try {
        FragmentBuilder builder(highlighter, wide, fullScore);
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

SearchSnippet SnippetMaker::bestFragment(const QStringList &candidates, lucene::analysis::Analyzer *analyzer)
{
    if (!highlighter_ || !analyzer || candidates.isEmpty())
        return {};
    FragmentResult best;
    float bestScore = -1.0f;
    for (const QString &text : candidates) {
        FragmentResult f = bestTextFragment(highlighter_, analyzer, L"text", text, fullScore_);
        if (f.score > bestScore) {
            bestScore = f.score;
            best = std::move(f);
        }
        // A text with every term cannot be beaten: ties go to the earlier text.
        if (fullScore_ > 0 && bestScore >= fullScore_)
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

QStringList SnippetMaker::candidateTexts(const lucene::document::Document *doc, const QStringList &fieldNames)
{
    QStringList texts;
    if (!doc)
        return texts;
    for (const QString &name : fieldNames) {
        if (!name.contains(QLatin1Char(':')) || startsWithIgnoringCase(name, "file:") ||
            startsWithIgnoringCase(name, "unc:") || startsWithIgnoringCase(name, "unca:") ||
            name.endsWith(QLatin1String(":Date")))
            continue;
        const std::wstring wideName = name.toStdWString();
        lucene::document::Field *field = doc->getField(wideName.c_str());
        if (!field || !field->isStored() || !field->stringValue())
            continue;
        QString text = QString::fromWCharArray(field->stringValue());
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
    const QStringList candidates = candidateTexts(doc, fieldNames);
    if (candidates.isEmpty())
        return {};
    TRXSnippetAnalyzer analyzer(caseSensitive);
    return bestFragment(candidates, &analyzer);
}
