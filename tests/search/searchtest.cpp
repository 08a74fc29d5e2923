/*
 * Builds a small CLucene index in memory and runs queries on it. Documents go in through one
 * writer; the first call for the reader, direct or through search, closes that writer for good and
 * opens the index. So add everything before the first search: after it there is no writer left to
 * add to.
 */
#include "tests/search/searchtest.h"

#include "analysis/kxanalyzer.h"

#include <cstdlib>
#include <string>

namespace searchtest {

MemoryIndex::MemoryIndex() : analyzer_(new KXAnalyzer(true))
{
    writer_ = new lucene::index::IndexWriter(&dir_, analyzer_.get(), true);
}

MemoryIndex::~MemoryIndex()
{
    if (writer_) {
        writer_->close();
        delete writer_;
    }
    if (reader_) {
        reader_->close();
        delete reader_;
    }
    dir_.close();
}

void MemoryIndex::add(const Fields &fields)
{
    using lucene::document::Field;
    lucene::document::Document doc;
    for (const auto &f : fields) {
        // These fields become a single term each, so only the exact whole value matches them.
        const bool whole = f.first == "base" || f.first == "ext" || f.first.startsWith("loc");
        const std::wstring name = f.first.toStdWString(), value = f.second.toStdWString();
        doc.add(*new Field(name.c_str(), value.c_str(),
                           Field::STORE_YES | (whole ? Field::INDEX_UNTOKENIZED : Field::INDEX_TOKENIZED)));
    }
    writer_->addDocument(&doc);
}

lucene::index::IndexReader *MemoryIndex::reader()
{
    // The writer must be closed first, so that its buffered documents are in the directory when
    // the reader opens.
    if (writer_) {
        writer_->close();
        delete writer_;
        writer_ = nullptr;
    }
    if (!reader_)
        reader_ = lucene::index::IndexReader::open(&dir_);
    return reader_;
}

QStringList MemoryIndex::search(lucene::search::Query *query, const wchar_t *field)
{
    lucene::search::IndexSearcher searcher(reader());
    QStringList values;
    lucene::search::Hits *hits = searcher.search(query);
    for (size_t i = 0; i < hits->length(); ++i) {
        const TCHAR *v = hits->doc(int32_t(i)).get(field);
        // A hit without the field gives an empty string, which keeps one entry per hit.
        values << (v ? QString::fromWCharArray(v) : QString());
    }
    delete hits;
    searcher.close();
    return values;
}

QString queryText(const lucene::search::Query *query)
{
    if (!query)
        return QStringLiteral("(none)");
    TCHAR *text = query->toString();
    const QString s = QString::fromWCharArray(text);
    free(text);
    return s;
}

} // namespace searchtest
