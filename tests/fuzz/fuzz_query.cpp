// libFuzzer entry for the query parser and everything built from a search text (parsed,
// visualised and body queries, file-name masks taken out first as the search task does,
// and the single-field parse that reads a query back);
// built and run by hand with scripts/fuzz (target query), never in the test run. The
// first byte picks fuzzy and case-sensitive search, the rest is the UTF-8 search text.
// The parser's own errors are CLucene errors; anything else escaping is a fault.
#include "analysis/kxanalyzer.h"
#include "search/filemaskfilter.h"
#include "search/kxqueryparser.h"
#include "search/searchquery.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// CLucene's parser leaks the token it was reading when it refuses a character, and its
// rewrites leak past the clause limit (the search tests list them by frame). Its library
// has no frame pointers, so frames inside it are only seen with the slow unwinder, far
// too slow here: blocks CLucene allocates itself are not reported.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libclucene-core.so\nleak:wcsdup\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const bool fuzzy = data[0] & 1;
    const bool caseSensitive = data[0] & 2;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));

    FileMaskFilter masks(nullptr, text);
    masks.hasAllPassMask();
    SearchQuery query(nullptr, nullptr);
    query.setText(masks.hasMasks() ? masks.remainingText() : text);
    try {
        query.prepare({QStringLiteral("c:text"), QStringLiteral("name")}, {QStringLiteral("c:text")}, nullptr,
                      fuzzy, 0.5, caseSensitive);
        query.termTexts();
        if (lucene::search::Query *q = query.visualisedQuery()) {
            TCHAR *shown = q->toString();
            _CLDELETE_LCARRAY(shown);
        }
    } catch (CLuceneError &) {
    }
    // The single-field parser that reads a query back for the data cloud's keywords.
    try {
        TRXQueryVisualizerAnalyzer analyzer(caseSensitive);
        KXQueryParser parser(L"f", &analyzer);
        std::unique_ptr<lucene::search::Query> q(parser.parse(text));
        if (q) {
            TCHAR *shown = q->toString(nullptr);
            _CLDELETE_LCARRAY(shown);
        }
    } catch (CLuceneError &) {
    }
    const std::wstring wide = text.toStdWString();
    std::wstring lower, upper;
    KXMultiFieldQueryParser::splitRange(wide.c_str(), &lower, &upper);
    return 0;
}
