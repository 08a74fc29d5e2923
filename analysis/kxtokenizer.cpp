/*
 * Adapts the lexer to CLucene's Tokenizer: each next() takes one lexeme, puts its text and offsets
 * into the caller's token and turns its numeric id into a shared type pointer. The reader belongs
 * to the caller, yet the base class and the lexer both point at it, so close() clears both
 * pointers.
 */
#include "analysis/kxtokenizer.h"

#include "analysis/kxhe_lexer.h"
#include "analysis/tokentypes.h"

namespace {

const TCHAR *typeOf(uint32_t id)
{
    switch (id) {
    case lexer::TKN_EMAIL:
        return kxtypes::type(kxtypes::Email);
    case lexer::TKN_HOSTNAME:
        return kxtypes::type(kxtypes::Hostname);
    case lexer::TKN_NUMBER:
        return kxtypes::type(kxtypes::Number);
    case lexer::TKN_NUMBER_GROUP:
        return kxtypes::type(kxtypes::NumberGroup);
    case lexer::TKN_PHONENUMBER:
        return kxtypes::type(kxtypes::PhoneNumber);
    case lexer::TKN_PUNCTUATION:
        return kxtypes::type(kxtypes::Punctuation);
    case lexer::TKN_SPECIALCHAR:
        return kxtypes::type(kxtypes::SpecialChar);
    case lexer::TKN_WORD:
        return kxtypes::type(kxtypes::Word);
    // Filters that look for a particular kxtypes entry let these tokens through unchanged.
    default:
        return kxtypes::defaultType();
    }
}

} // namespace

KXTokenizer::KXTokenizer(lucene::util::Reader *input)
    : lucene::analysis::Tokenizer(input), lexer_(new lexer::kxhe_lexer(input))
{
}

KXTokenizer::~KXTokenizer()
{
    delete lexer_;
    // The reader is not ours: keep the base from touching it.
    input = nullptr;
}

lucene::analysis::Token *KXTokenizer::next(lucene::analysis::Token *token)
{
    const uint32_t id = lexer_->receive();
    // At the end of input the caller's token is left as it was.
    if (id == lexer::TKN_TERMINATION)
        return nullptr;
    // The same token may come back with an increment of 0 from a filter's queue; clearing resets
    // it.
    token->clear();
    token->setText(lexer_->text(), int32_t(lexer_->textLength()));
    token->setStartOffset(lexer_->startOffset());
    token->setEndOffset(lexer_->endOffset());
    token->setType(typeOf(id));
    return token;
}

void KXTokenizer::close()
{
    lexer_->forgetReader();
    input = nullptr;
}
