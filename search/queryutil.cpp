/*
 * Rewrites and copies CLucene queries with clear ownership. rewriteFully() repeats rewriteStep()
 * until a step returns its own argument; for a boolean query the step calls rewriteFully() on each
 * clause, so the two recurse down the tree. Getting the same pointer back means "unchanged and
 * still owned by its old owner", while any other pointer is a new query for the caller to delete.
 * Clauses kept as they are get copied with copyQuery(), so old and new boolean queries share no
 * clause.
 */
#include "search/queryutil.h"

#include <memory>

using lucene::index::IndexReader;
using lucene::index::Term;
using lucene::search::BooleanClause;
using lucene::search::BooleanQuery;
using lucene::search::FuzzyQuery;
using lucene::search::Query;
using lucene::search::WildcardQuery;

namespace queryutil {

namespace {

struct QueryDeleter
{
    void operator()(Query *q) const { delete q; }
};
using QueryPtr = std::unique_ptr<Query, QueryDeleter>;

// A new boolean query like b, without clauses.
BooleanQuery *emptyLike(BooleanQuery *b)
{
    auto *result = new BooleanQuery(b->isCoordDisabled());
    result->setBoost(b->getBoost());
    return result;
}

// Adds q (owned from now on, also when adding fails) as a clause like c.
void addLike(BooleanQuery *to, Query *q, const BooleanClause *c)
{
    to->add(q, true, c->isRequired(), c->isProhibited());
}

// One rewriting step: q itself when nothing changed, else a new query.
Query *rewriteStep(Query *q, IndexReader *reader)
{
    auto *b = dynamic_cast<BooleanQuery *>(q);
    if (!b)
        return q->rewrite(reader);
    const std::vector<BooleanClause *> clauses = clausesOf(b);
    // A single NOT clause must stay wrapped: unwrapping it would turn "not a" into "a".
    if (clauses.size() == 1 && !clauses[0]->isProhibited()) {
        // One clause stands for the whole query.
        Query *sub = clauses[0]->getQuery();
        Query *result = rewriteFully(sub, reader);
        // An unchanged sub still belongs to q. The copy gives the caller something to own and
        // keeps the boost below from altering the original.
        if (result == sub)
            result = copyQuery(sub);
        // The wrapper's boost would vanish with it, so it is multiplied in: 2.0 around a clause of
        // 0.5 gives 1.0.
        if (b->getBoost() != 1.0f)
            result->setBoost(b->getBoost() * result->getBoost());
        return result;
    }
    // Holds only the clauses that changed; an empty slot means "copy the old one". If a later
    // clause throws, the rewritten ones are freed here.
    std::vector<QueryPtr> subs(clauses.size());
    bool changed = false;
    for (size_t i = 0; i < clauses.size(); ++i) {
        Query *sub = clauses[i]->getQuery();
        Query *r = rewriteFully(sub, reader);
        if (r != sub) {
            subs[i].reset(r);
            changed = true;
        }
    }
    // Returning q itself is what ends the loop in rewriteFully(). A query without clauses ends
    // here too.
    if (!changed)
        return q;
    QueryPtr result(emptyLike(b));
    for (size_t i = 0; i < clauses.size(); ++i) {
        // release() passes the query on to addLike(), so it has one owner at a time.
        Query *sub = subs[i] ? subs[i].release() : copyQuery(clauses[i]->getQuery());
        addLike(static_cast<BooleanQuery *>(result.get()), sub, clauses[i]);
    }
    return result.release();
}

} // namespace

bool matchesNothing(Query *q)
{
    // Null and other kinds of query count as able to match.
    if (!q || !q->instanceOf(BooleanQuery::getClassName()))
        return false;
    // Only the top level is examined: a nested query that matches nothing still counts as a clause
    // that may match.
    for (BooleanClause *c : clausesOf(static_cast<BooleanQuery *>(q)))
        if (!c->isProhibited())
            return false;
    return true;
}

std::vector<BooleanClause *> clausesOf(BooleanQuery *q)
{
    // The extra slot gives getClauses() a real buffer even when there are no clauses. The pointers
    // are borrowed and last only as long as q and its clauses.
    std::vector<BooleanClause *> clauses(q->getClauseCount() + 1, nullptr);
    q->getClauses(clauses.data());
    clauses.resize(q->getClauseCount());
    return clauses;
}

Query *copyQuery(Query *q)
{
    if (!q)
        return nullptr;
    if (auto *f = dynamic_cast<FuzzyQuery *>(q)) {
        Term *term = _CLNEW Term(f->getTerm(false)->field(), f->getTerm(false)->text());
        auto *copy = new FuzzyQuery(term, f->getMinSimilarity(), f->getPrefixLength());
        // The new query holds its own reference by now.
        _CLDECDELETE(term);
        copy->setBoost(f->getBoost());
        return copy;
    }
    if (auto *w = dynamic_cast<WildcardQuery *>(q)) {
        // CLucene's copy of a wildcard query leaves its "has a wildcard" flag unset, so
        // the copy would often look for the pattern as a plain word.
        auto *copy = new WildcardQuery(w->getTerm(false));
        copy->setBoost(w->getBoost());
        return copy;
    }
    // Clauses are copied through this function, so fuzzy and wildcard queries get their special
    // treatment at any depth.
    if (auto *b = dynamic_cast<BooleanQuery *>(q)) {
        QueryPtr copy(emptyLike(b));
        for (BooleanClause *c : clausesOf(b))
            addLike(static_cast<BooleanQuery *>(copy.get()), copyQuery(c->getQuery()), c);
        return copy.release();
    }
    return q->clone();
}

Query *rewriteFully(Query *q, IndexReader *reader)
{
    Query *current = q;
    try {
        // One step may give a query that can be rewritten again. A MorphologyQuery without
        // alternatives becomes a boolean query of one clause, then a copy of that clause, which
        // the next step returns unchanged.
        for (Query *next = rewriteStep(current, reader); next != current;
             next = rewriteStep(current, reader)) {
            // Only the stages in between are ours to delete; q stays the caller's.
            if (current != q)
                delete current;
            current = next;
        }
    } catch (...) {
        // If a step throws, current is still the last finished stage.
        if (current != q)
            delete current;
        throw;
    }
    return current;
}

} // namespace queryutil
