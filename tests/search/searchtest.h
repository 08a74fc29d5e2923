#pragma once
// Helpers of the search tests: a small index in memory and readable QString output.

#include <CLucene.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace searchtest {

using Fields = std::vector<std::pair<QString, QString>>;

// An index in memory written through the index analyzer. Fields named "base", "ext"
// and "loc..." are stored whole, all others stored and tokenized.
class MemoryIndex
{
public:
    MemoryIndex();
    ~MemoryIndex();
    void add(const Fields &fields);
    // Closes the writer on first use.
    lucene::index::IndexReader *reader();
    // The hits of a query, as the stored values of field.
    QStringList search(lucene::search::Query *query, const wchar_t *field);

private:
    lucene::store::RAMDirectory dir_;
    std::unique_ptr<lucene::analysis::Analyzer> analyzer_;
    lucene::index::IndexWriter *writer_ = nullptr;
    lucene::index::IndexReader *reader_ = nullptr;
};

// Text of a query as CLucene writes it.
QString queryText(const lucene::search::Query *query);

} // namespace searchtest
