#pragma once

#include <QStringList>

namespace bench {

// trovarex-bench query INDEXDIR QUERY...: runs each query through the index search task
// as the search program does; prints the hits, the best ones and the latencies. Returns
// an exit code.
int runQueries(const QString &indexDir, const QStringList &queries);

} // namespace bench
