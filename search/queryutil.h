#pragma once
// Query helpers that keep clear of CLucene 2.3's own copying and rewriting of boolean
// queries: those leak when a clause limit is hit mid-way, a fuzzy query's copy leaks its
// term, and a wildcard query's copy forgets that it holds a wildcard.

#include <CLucene.h>

#include <vector>

namespace queryutil {

std::vector<lucene::search::BooleanClause *> clausesOf(lucene::search::BooleanQuery *q);

// A boolean query of NOT clauses alone (or of none): it can match nothing, and CLucene
// leaks its scorers when asked to run one.
bool matchesNothing(lucene::search::Query *q);

// A deep copy the caller owns.
lucene::search::Query *copyQuery(lucene::search::Query *q);

// q rewritten against reader until it stays the same: q itself when it needed no
// rewriting, else a new query the caller owns. CLucene errors are thrown (too many
// clauses, for one) with nothing of ours left behind.
lucene::search::Query *rewriteFully(lucene::search::Query *q, lucene::index::IndexReader *reader);

} // namespace queryutil
