// libFuzzer entry for file-name masks: an index's file filter (include and exclude mask
// texts, then names matched against them) and the masks taken out of a search text (their
// query built, then names matched). Built and run by hand with scripts/fuzz (target
// filemask), never in the test run. The first byte picks the kind; the rest is UTF-8
// lines: for a filter, include text, exclude text, then names; for a search, the text,
// then names as "base.ext".
#include "core/filefiltermask.h"
#include "search/filemaskfilter.h"

#include <CLucene.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

using lucene::document::Document;
using lucene::document::Field;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1)).split(QLatin1Char('\n'));
    int matched = 0;
    if (data[0] & 1) {
        FileMaskFilter filter(nullptr, lines.value(0));
        filter.hasAllPassMask();
        // Every mask must make a pattern that can match: an invalid one matches nothing.
        // Text with a lone surrogate (Qt decodes encoded surrogates so) has no pattern.
        const bool wellFormed = QStringView(lines.value(0)).isValidUtf16();
        for (const QRegularExpression &pattern : filter.patterns())
            if (wellFormed && !pattern.isValid()) {
                fprintf(stderr, "invalid pattern %s: %s\n", qPrintable(pattern.pattern()),
                        qPrintable(pattern.errorString()));
                __builtin_trap();
            }
        for (int i = 1; i < lines.size() && i < 64; ++i) {
            const QString &name = lines.at(i);
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            auto doc = std::make_unique<Document>();
            doc->add(*new Field(L"base", name.left(dot).toStdWString().c_str(),
                                Field::STORE_YES | Field::INDEX_UNTOKENIZED));
            if (dot >= 0)
                doc->add(*new Field(L"ext", name.mid(dot + 1).toStdWString().c_str(),
                                    Field::STORE_YES | Field::INDEX_UNTOKENIZED));
            matched += filter.matches(doc.get());
        }
    } else {
        FileFilterMask mask(FileFilterMask::Custom);
        mask.setIncludeText(lines.value(0));
        mask.setExcludeText(lines.value(1));
        mask.includeText();
        mask.excludeText();
        for (int i = 2; i < lines.size() && i < 64; ++i)
            matched += mask.matches(lines.at(i));
        FileFilterMask other;
        other.setId(lines.value(0));
        other.id();
        other.displayName();
    }
    return matched < 0 ? 1 : 0;
}
