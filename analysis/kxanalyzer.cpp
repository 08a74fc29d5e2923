/*
 * Builds chains of token filters over a KXTokenizer, each stage pulling its tokens from the one
 * made before it. The index chain drops punctuation and stop words and checks the task as it goes;
 * the two others keep both and retype the stop words they find. The stop-word set and its hash
 * lookup are shared through a count of living analyzers. A chain holds a plain pointer to the
 * lookup, so it must not be used after the last analyzer is gone.
 */
#include "analysis/kxanalyzer.h"

#include "analysis/kxfilters.h"
#include "analysis/kxtokenizer.h"
#include "analysis/tokentypes.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>
#include <cwchar>

using lucene::analysis::CLTCSetList;
using lucene::analysis::TokenStream;
using lucene::util::Reader;

namespace {

// 170 distinct words: English, Russian and German, all lower case.
const TCHAR builtInStopWords[] =
    L"a an and are as at be but by for if in into is no not of on or s such t that the their then there "
    L"these they this to was will with а без более бы был была были было быть в вам вас весь во вот все "
    L"всего всех вы где да даже для до его ее если есть ещё же за здесь и из из-за или им их к как как-то "
    L"ко когда кто ли либо мне может мы на надо наш не него неё нет ни них но ну о об однако он она они "
    L"оно от очень по под при с со так также такой там те тем то того тоже той только том ты у уже хотя "
    L"чего чей чем что чтобы чьё чья эта эти это я ведь вдоль вместо вне вниз внизу внутри вокруг всегда "
    L"давай давать достаточно её иметь кроме мои мой навсегда над отчего после потому почти про снова "
    L"такие тут чего-то und oder das der dem den die";

// The set lives while any analyzer does: the first one builds it, the last one frees it.
QMutex stopWordsMutex;
// Changed under stopWordsMutex, like the two pointers below. tokenStream reads sharedLookup
// without the mutex: the analyzer it runs on is counted, so the pointer cannot change meanwhile.
int analyzerCount = 0;
CLTCSetList *sharedStopWords = nullptr;
StopWordLookup *sharedLookup = nullptr; // over sharedStopWords, made and freed with it

CLTCSetList *buildStopWords()
{
    auto *set = new CLTCSetList(true);
    const TCHAR *p = builtInStopWords;
    while (*p) {
        const TCHAR *end = std::wcschr(p, L' ');
        // The last word has no space behind it, so its length runs to the terminating zero.
        const size_t length = end ? size_t(end - p) : std::wcslen(p);
        if (length > 0) {
            // The set frees its entries with free().
            auto *word = static_cast<TCHAR *>(std::malloc((length + 1) * sizeof(TCHAR)));
            std::wmemcpy(word, p, length);
            word[length] = 0;
            // A refused duplicate stays with this function, which has to free the copy itself.
            if (!set->insert(word).second)
                std::free(word);
        }
        p += length;
        if (*p)
            ++p;
    }
    return set;
}

// True for "title_csf" and for "_csf" alone; a null name or one under four characters is never
// compared.
bool endsWithCsf(const TCHAR *fieldName)
{
    if (!fieldName)
        return false;
    const size_t n = std::wcslen(fieldName);
    return n >= 4 && std::wcscmp(fieldName + n - 4, L"_csf") == 0;
}

} // namespace

KXAnalyzer::KXAnalyzer(bool caseSensitiveFields) : caseSensitiveFields_(caseSensitiveFields)
{
    QMutexLocker lock(&stopWordsMutex);
    if (!sharedStopWords) {
        sharedStopWords = buildStopWords();
        sharedLookup = new StopWordLookup(sharedStopWords);
    }
    ++analyzerCount;
}

KXAnalyzer::~KXAnalyzer()
{
    // The kept chain points at the set; let it go first.
    setPreviousTokenStream(nullptr);
    QMutexLocker lock(&stopWordsMutex);
    if (--analyzerCount == 0) {
        // The lookup borrows the set's strings, so the two go together. The null pointers make the
        // next constructor build both anew.
        delete sharedLookup;
        sharedLookup = nullptr;
        delete sharedStopWords;
        sharedStopWords = nullptr;
    }
}

// Takes no lock, so the caller must keep an analyzer alive for as long as it uses the set.
const CLTCSetList *KXAnalyzer::stopWords()
{
    return sharedStopWords;
}

const TCHAR *KXAnalyzer::stopWordList()
{
    return builtInStopWords;
}

TokenStream *KXAnalyzer::tokenStream(const TCHAR *fieldName, Reader *reader)
{
    TokenStream *s = new KXTokenizer(reader);
    s = new SkipTypeFilter(s, true, kxtypes::type(kxtypes::Punctuation));
    // Placed behind the punctuation filter, so the task is checked once for each token requested
    // from here, not for each punctuation mark skipped.
    s = new TimeoutFilter(s, true, &taskState);
    s = new SoftHyphenRemoveFilter(s, true);
    s = new ApostropheFilter(s, true);
    s = new AcronymFilter(s, true);
    // Must come before the stop-word stage, which compares exactly with lower-case words: in a
    // case-sensitive _csf field "the" is dropped but "The" stays.
    if (!(caseSensitiveFields_ && endsWithCsf(fieldName)))
        s = new LowercaseFilter(s, true);
    s = new SemanticFilter(s, true);
    s = new NumbersFilter(s, true);
    s = new EmailFilter(s, true);
    // Last, so that the tokens added by the stages before it are tested against the stop words
    // too.
    return new StopWordFilter(s, true, sharedLookup);
}

TokenStream *KXAnalyzer::reusableTokenStream(const TCHAR *fieldName, Reader *reader)
{
    // A virtual call, so a derived analyzer gets its own chain here.
    TokenStream *s = tokenStream(fieldName, reader);
    setPreviousTokenStream(s);
    return s;
}

TRXSnippetAnalyzer::TRXSnippetAnalyzer(bool caseSensitiveFields) : KXAnalyzer(caseSensitiveFields) {}

// The field name plays no part: caseSensitiveFields_ turns lower-casing off for any field, not
// just for _csf ones.
TokenStream *TRXSnippetAnalyzer::tokenStream(const TCHAR *, Reader *reader)
{
    TokenStream *s = new KXTokenizer(reader);
    s = new SoftHyphenRemoveFilter(s, true);
    s = new ApostropheFilter(s, true);
    s = new AcronymFilter(s, true);
    if (!caseSensitiveFields_)
        s = new LowercaseFilter(s, true);
    s = new SemanticFilter(s, true);
    s = new NumbersFilter(s, true);
    s = new EmailFilter(s, true);
    return new StopWordMarker(s, true, sharedLookup);
}

TRXQueryVisualizerAnalyzer::TRXQueryVisualizerAnalyzer(bool caseSensitiveFields)
    : KXAnalyzer(caseSensitiveFields)
{
}

// Like the snippet chain but without NumbersFilter, so a number group comes out once, without its
// other spellings.
TokenStream *TRXQueryVisualizerAnalyzer::tokenStream(const TCHAR *, Reader *reader)
{
    TokenStream *s = new KXTokenizer(reader);
    s = new SoftHyphenRemoveFilter(s, true);
    s = new ApostropheFilter(s, true);
    s = new AcronymFilter(s, true);
    if (!caseSensitiveFields_)
        s = new LowercaseFilter(s, true);
    s = new SemanticFilter(s, true);
    s = new EmailFilter(s, true);
    return new StopWordMarker(s, true, sharedLookup);
}
