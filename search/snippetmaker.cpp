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

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

using lucene::analysis::Token;
using lucene::analysis::TokenStream;
using lucene::search::highlight::Highlighter;
using lucene::search::highlight::TextFragment;

namespace {

} // namespace

SnippetHighlighter::SnippetHighlighter(const lucene::search::Query *query)
    : scorer_(new lucene::search::highlight::QueryScorer(query)),
      formatter_(new lucene::search::highlight::SimpleHTMLFormatter(L"<B>", L"</B>")),
      fragmenter_(new lucene::search::highlight::SimpleFragmenter(fragmentSize)),
      highlighter_(new Highlighter(formatter_.get(), scorer_.get()))
{
    highlighter_->setTextFragmenter(fragmenter_.get());
    highlighter_->setMaxDocBytesToAnalyze(SnippetMaker::analysisLimit);
}

SnippetHighlighter::~SnippetHighlighter()
{
    highlighter_.reset();
}

namespace {

struct TokenGroupText
{
    std::vector<SnippetToken> tokens;
    float totalScore = 0.0f;
    int start = 0;
    int end = 0;

    bool isEmpty() const { return tokens.empty(); }
    bool isDistinct(const Token &t) const { return t.startOffset() >= end; }
    void add(SnippetToken token, float score)
    {
        if (tokens.empty()) {
            start = token.startOffset;
            end = token.endOffset;
        } else {
            start = std::min(start, token.startOffset);
            end = std::max(end, token.endOffset);
        }
        totalScore += score;
        tokens.push_back(std::move(token));
    }
    void clear()
    {
        tokens.clear();
        totalScore = 0.0f;
    }
};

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

// The fragments of one text while it is cut: the marked-up buffer, the fragments over
// it and the tokens of each fragment's term groups.
class FragmentBuilder
{
public:
    FragmentBuilder(Highlighter *highlighter, const std::wstring &text)
        : scorer_(highlighter->getFragmentScorer()), fragmenter_(highlighter->getTextFragmenter()),
          text_(text)
    {
        startFragment();
        fragmenter_->start(text_.c_str());
    }

    void add(const Token &token)
    {
        if (!group_.isEmpty() && group_.isDistinct(token)) {
            flushGroup();
            if (fragmenter_->isNewFragment(&token)) {
                endFragment();
                startFragment();
            }
            group_.clear();
        }
        SnippetToken t;
        t.startOffset = clamp(token.startOffset());
        t.endOffset = std::max(t.startOffset, clamp(token.endOffset()));
        t.text = QString::fromWCharArray(token.termBuffer(), int(std::wcslen(token.termBuffer())));
        t.type = token.type();
        group_.add(std::move(t), scorer_->getTokenScore(const_cast<Token *>(&token)));
    }

    bool analysedEnough() const { return lastEnd_ > SnippetMaker::analysisLimit; }

    FragmentResult finish()
    {
        Fragment &last = fragments_.back();
        last.scored->setScore(scorer_->getFragmentScore());
        if (!group_.isEmpty())
            flushGroup();
        last.end = buffer_.size();

        // With one fragment wanted the best one stays; of equal scores the earliest.
        size_t best = 0;
        for (size_t i = 1; i < fragments_.size(); ++i) {
            if (fragments_[i].scored->getScore() > fragments_[best].scored->getScore())
                best = i;
        }
        const Fragment &f = fragments_[best];
        FragmentResult result;
        result.text = QString::fromStdWString(buffer_.substr(f.start, f.end - f.start));
        result.tokens = f.tokens;
        result.score = f.scored->getScore();
        return result;
    }

private:
    int clamp(int32_t offset) const
    {
        return int(std::min<size_t>(size_t(std::max(0, offset)), text_.size()));
    }

    struct Fragment
    {
        std::unique_ptr<TextFragment> scored; // what the scorer is told of
        size_t start = 0;                     // in buffer_
        size_t end = 0;
        QList<SnippetToken> tokens;
    };

    void startFragment()
    {
        Fragment f;
        f.start = buffer_.size();
        f.scored.reset(new TextFragment(int32_t(f.start), int32_t(fragments_.size())));
        fragments_.push_back(std::move(f));
        scorer_->startFragment(fragments_.back().scored.get());
    }

    void endFragment()
    {
        Fragment &f = fragments_.back();
        f.scored->setScore(scorer_->getFragmentScore());
        f.end = buffer_.size();
        f.scored->setTextEndPos(int32_t(f.end));
    }

    void flushGroup()
    {
        const size_t start = size_t(group_.start);
        const size_t end = size_t(std::max(group_.start, group_.end));
        std::wstring marked;
        appendEscaped(&marked, text_, start, std::min<size_t>(end - start, SnippetMaker::groupTextLimit));
        if (group_.totalScore > 0)
            marked = L"<B>" + marked + L"</B>";
        if (group_.start > lastEnd_)
            appendEscaped(&buffer_, text_, size_t(lastEnd_),
                          std::min<size_t>(start - size_t(lastEnd_), SnippetMaker::gapLimit));
        buffer_.append(marked);
        lastEnd_ = group_.end;
        for (SnippetToken &t : group_.tokens)
            fragments_.back().tokens.append(t);
    }

    lucene::search::highlight::HighlightScorer *scorer_;
    lucene::search::highlight::Fragmenter *fragmenter_;
    const std::wstring &text_;
    std::wstring buffer_;
    std::vector<Fragment> fragments_;
    TokenGroupText group_;
    int lastEnd_ = 0;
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
                                              const TCHAR *fieldName, const QString &text)
{
    const std::wstring wide = text.toStdWString();
    lucene::util::StringReader reader(wide.c_str(), int32_t(wide.size()), false);
    TokenStream *stream = analyzer->tokenStream(fieldName, &reader);
    FragmentResult result;
    try {
        FragmentBuilder builder(highlighter, wide);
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
        FragmentResult f = bestTextFragment(highlighter_, analyzer, L"text", text);
        if (f.score > bestScore) {
            bestScore = f.score;
            best = std::move(f);
        }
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
