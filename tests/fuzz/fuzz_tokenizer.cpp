// libFuzzer entry for the tokenizer and the three analyzer chains; built and run by hand
// with scripts/fuzz-tokenizer, never in the test run.
//
// The first byte picks the read block size; the rest is taken as little-endian 16-bit
// units, most of them mapped onto characters the rules care about so that long and
// half-finished tokens are common.
#include "analysis/kxanalyzer.h"
#include "analysis/kxhe_lexer.h"
#include "analysis/kxtokenizer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class BlockReader : public lucene::util::Reader
{
public:
    BlockReader(const std::wstring &text, size_t block) : text_(text), block_(block) {}
    int32_t read(const TCHAR *&start, int32_t, int32_t max) override
    {
        if (pos_ >= text_.size())
            return -1;
        size_t n = std::min(text_.size() - pos_, block_);
        if (max > 0)
            n = std::min(n, size_t(max));
        start = text_.data() + pos_;
        pos_ += n;
        return int32_t(n);
    }
    int64_t skip(int64_t n) override
    {
        const size_t step = std::min(size_t(n), text_.size() - pos_);
        pos_ += step;
        return int64_t(step);
    }
    int64_t position() override { return int64_t(pos_); }
    size_t size() override { return text_.size(); }

private:
    const std::wstring &text_;
    size_t block_;
    size_t pos_ = 0;
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void drain(lucene::analysis::TokenStream *stream)
{
    lucene::analysis::Token token;
    int32_t last = 0;
    while (lucene::analysis::Token *t = stream->next(&token)) {
        check(t->startOffset() <= t->endOffset());
        check(t->termLength() <= lexer::kxhe_lexer::MaxLexeme + 16);
        if (t->getPositionIncrement() > 0) {
            check(t->startOffset() >= last);
            last = t->startOffset();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const wchar_t alphabet[] = L"aZ9._-@+()|:,#§tmNo \n\r\u00AD\u4E2D$'mailto";
    const size_t block = 1 + data[0] % 64;
    std::wstring text;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const unsigned unit = data[i] | (data[i + 1] << 8);
        text += unit < 0xF000 ? alphabet[unit % (sizeof(alphabet) / sizeof(wchar_t) - 1)] : wchar_t(unit);
    }
    {
        BlockReader reader(text, block);
        KXTokenizer tokenizer(&reader);
        drain(&tokenizer);
    }
    // Made once, as the programs make theirs once per index writer or search: building
    // their stop-word sets would otherwise take most of the time.
    static KXAnalyzer index(false);
    static TRXSnippetAnalyzer snippet(true);
    static TRXQueryVisualizerAnalyzer display(false);
    for (lucene::analysis::Analyzer *a : {static_cast<lucene::analysis::Analyzer *>(&index),
                                          static_cast<lucene::analysis::Analyzer *>(&snippet),
                                          static_cast<lucene::analysis::Analyzer *>(&display)}) {
        BlockReader reader(text, block);
        std::unique_ptr<lucene::analysis::TokenStream> stream(a->tokenStream(L"text_csf", &reader));
        drain(stream.get());
    }
    return 0;
}
