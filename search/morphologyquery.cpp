/*
 * Expands one search word into a boolean query of optional clauses. rewrite() reads the term's
 * text, asks the two providers for alternatives and adds the typed word first, then the forms,
 * then the aliases. Each clause carries its role, and the alternatives get a lower boost, so a
 * match of the typed word weighs more. Copies share the provider pointers, which must therefore
 * outlive every query and clone that holds them.
 */
#include "search/morphologyquery.h"

#include "search/kxalternate.h"

#include <QStringList>

#include <cstring>
#include <string>

using lucene::index::Term;
using lucene::search::BooleanQuery;
using lucene::search::Query;
using lucene::search::TermQuery;

RoleTermQuery::RoleTermQuery(Term *term, int role) : TermQuery(term), role_(role) {}

RoleTermQuery::RoleTermQuery(const RoleTermQuery &other) : TermQuery(other), role_(other.role_) {}

RoleTermQuery::~RoleTermQuery() = default;

Query *RoleTermQuery::clone() const
{
    // Without this override a clone would be a plain TermQuery and the role would be lost.
    return new RoleTermQuery(*this);
}

MorphologyQuery::MorphologyQuery(Term *term, KXAlternate *morphology, KXAlternate *aliases)
    : TermQuery(term), morphology_(morphology), aliases_(aliases)
{
}

MorphologyQuery::MorphologyQuery(const MorphologyQuery &other)
    : TermQuery(other), morphology_(other.morphology_), aliases_(other.aliases_)
{
}

MorphologyQuery::~MorphologyQuery() = default;

const char *MorphologyQuery::getClassName()
{
    return "MorphologyQuery";
}

const char *MorphologyQuery::getObjectName() const
{
    return getClassName();
}

Query *MorphologyQuery::clone() const
{
    return new MorphologyQuery(*this);
}

// The providers are not compared: two queries for the same term and boost are equal even if their
// alternatives come from different places.
bool MorphologyQuery::equals(Query *other) const
{
    // The name check has to come before the cast, which checks nothing itself.
    if (!other || !other->instanceOf(getClassName()))
        return false;
    auto *o = static_cast<MorphologyQuery *>(other);
    return getBoost() == o->getBoost() && getTerm(false)->equals(o->getTerm(false));
}

size_t MorphologyQuery::hashCode() const
{
    // Enough for equals(), because it adds nothing to the hash that equals() ignores.
    return TermQuery::hashCode();
}

namespace {

QStringList sorted(const QSet<QString> &set)
{
    // A QSet has no fixed order; sorting gives the same clause order on each run.
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

void addClause(BooleanQuery *query, const TCHAR *field, const TCHAR *text, int role, float boost)
{
    Term *term = _CLNEW Term(field, text);
    auto *clause = new RoleTermQuery(term, role);
    // Terms are reference counted and the query has taken its own reference, so ours is dropped
    // only after the query is built.
    _CLDECDELETE(term);
    clause->setBoost(boost);
    // The flags mean: the boolean query deletes the clause, it is not required, it is not
    // prohibited. With optional clauses alone, one match is enough.
    query->add(clause, true, false, false);
}

} // namespace

Query *MorphologyQuery::rewrite(lucene::index::IndexReader *)
{
    // Borrowed: getTerm(false) adds no reference, so this pointer must not be released.
    Term *term = getTerm(false);
    const QString text = QString::fromWCharArray(term->text());
    const QStringList forms = morphology_ ? sorted(morphology_->alternatives(text)) : QStringList();
    const QStringList aliases = aliases_ ? sorted(aliases_->alternatives(text)) : QStringList();

    auto *query = new BooleanQuery();
    try {
        addClause(query, term->field(), term->text(), RoleTermQuery::Typed, 1.0f);
        // Lower-casing follows the set's removal of duplicates, so "Abc" and "abc" in one set give
        // two clauses for "abc".
        for (const QString &form : forms)
            addClause(query, term->field(), form.toLower().toStdWString().c_str(), RoleTermQuery::Form,
                      alternativeBoost);
        for (const QString &alias : aliases)
            addClause(query, term->field(), alias.toLower().toStdWString().c_str(), RoleTermQuery::Alias,
                      alternativeBoost);
    } catch (...) {
        // Adding can throw, for example at CLucene's clause limit; the clauses added so far go
        // with the query.
        delete query;
        throw;
    }
    return query;
}
