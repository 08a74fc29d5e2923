#pragma once
// The tokenizer of every analyzer: typed tokens from the generated lexer.

#include <CLucene.h>

namespace lexer {
class kxhe_lexer;
}

class KXTokenizer : public lucene::analysis::Tokenizer
{
public:
    // The reader stays the caller's. Throws std::invalid_argument for a null reader.
    explicit KXTokenizer(lucene::util::Reader *input);
    ~KXTokenizer() override;

    // The next token, or null at the end of the input.
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;
    // Forgets the reader without closing or deleting it.
    void close() override;

private:
    lexer::kxhe_lexer *lexer_;
};
