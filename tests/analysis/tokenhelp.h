#pragma once
// Runs a token stream to its end and prints every token as "TYPE«text»start-end".

#include <CLucene.h>

#include <string>
#include <vector>

namespace tokenhelp {

struct Tok
{
    std::wstring type; // the table's text without the angle brackets, or "word"
    std::wstring text;
    int start, end, increment;
};

// A reader over a text that hands out at most `chunk` characters per read, and may
// hold U+0000 (CLucene's string reader stops there).
class ChunkReader : public lucene::util::Reader
{
public:
    ChunkReader(std::wstring text, size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
    int32_t read(const TCHAR *&start, int32_t min, int32_t max) override;
    int64_t skip(int64_t n) override;
    int64_t position() override { return int64_t(pos_); }
    size_t size() override { return text_.size(); }

private:
    std::wstring text_;
    size_t chunk_;
    size_t pos_ = 0;
};

// Pulls every token; the stream is not deleted.
std::vector<Tok> drain(lucene::analysis::TokenStream *stream);

// "WORD«hello»0-5 WORD«world»6-11"; with offsets false the "start-end" parts are left out.
std::wstring show(const std::vector<Tok> &tokens, bool offsets = true);

// Tokenizes with KXTokenizer alone.
std::vector<Tok> tokenize(const std::wstring &text);

} // namespace tokenhelp
