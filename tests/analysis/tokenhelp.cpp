/*
 * Feeds text to a token stream and turns what comes out into values that tests can compare.
 * tokenize puts KXTokenizer over a string reader and passes it to drain, whose list show renders
 * as one line. ChunkReader can replace the string reader to force small reads.
 */
#include "tests/analysis/tokenhelp.h"

#include "analysis/kxtokenizer.h"

#include <algorithm>

namespace tokenhelp {

int32_t ChunkReader::read(const TCHAR *&start, int32_t, int32_t max)
{
    if (pos_ >= text_.size())
        return -1;
    size_t n = std::min(text_.size() - pos_, chunk_);
    // A max of 0 or less sets no limit; min is ignored, so a read may return fewer characters than
    // asked for.
    if (max > 0)
        n = std::min(n, size_t(max));
    start = text_.data() + pos_;
    pos_ += n;
    return int32_t(n);
}

int64_t ChunkReader::skip(int64_t n)
{
    const size_t step = std::min(size_t(n), text_.size() - pos_);
    pos_ += step;
    return int64_t(step);
}

std::vector<Tok> drain(lucene::analysis::TokenStream *stream)
{
    std::vector<Tok> out;
    lucene::analysis::Token token;
    while (lucene::analysis::Token *t = stream->next(&token)) {
        std::wstring type = t->type();
        if (type.size() > 2 && type.front() == L'<')
            type = type.substr(1, type.size() - 2);
        // Text is copied because the next call overwrites the shared Token.
        out.push_back({type, std::wstring(t->termBuffer(), t->termLength()), t->startOffset(), t->endOffset(),
                       t->getPositionIncrement()});
    }
    return out;
}

std::wstring show(const std::vector<Tok> &tokens, bool offsets)
{
    std::wstring s;
    for (const Tok &t : tokens) {
        if (!s.empty())
            s += L' ';
        s += t.type + L"«" + t.text + L"»";
        if (offsets)
            s += std::to_wstring(t.start) + L"-" + std::to_wstring(t.end);
    }
    return s;
}

std::vector<Tok> tokenize(const std::wstring &text)
{
    lucene::util::StringReader reader(text.c_str(), int32_t(text.size()), true);
    KXTokenizer tokenizer(&reader);
    return drain(&tokenizer);
}

} // namespace tokenhelp
