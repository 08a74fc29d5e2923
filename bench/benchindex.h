#pragma once

#include <QString>

namespace bench {

// trovarex-bench index DIR INDEXDIR: a new index whose one location is DIR, walked by the
// agent's foreground indexing task; prints the figures. Returns an exit code.
int runIndex(const QString &dir, const QString &indexDir);

} // namespace bench
