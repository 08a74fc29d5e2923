#pragma once
// Term queries that carry a word's alternatives. The query builder puts a
// MorphologyQuery in place of every plain term; rewriting it gives a boolean query of
// RoleTermQuery clauses: the word as typed, its forms and its aliases.

#include <CLucene.h>

class KXAlternate;

// A term query that remembers why it is there; scores as a plain term query and keeps
// the term query's name, so CLucene's term extraction and equality take it as one.
class RoleTermQuery : public lucene::search::TermQuery
{
public:
    enum Role { Typed = 0, Form = 1, Alias = 2 };

    RoleTermQuery(lucene::index::Term *term, int role);
    ~RoleTermQuery() override;

    int role() const { return role_; }
    lucene::search::Query *clone() const override;

protected:
    RoleTermQuery(const RoleTermQuery &other);

private:
    int role_;
};

class MorphologyQuery : public lucene::search::TermQuery
{
public:
    // Boost of the clauses of forms and aliases; the typed word keeps 1.0.
    static constexpr float alternativeBoost = 0.895f;

    // Either provider may be null. Neither is owned.
    MorphologyQuery(lucene::index::Term *term, KXAlternate *morphology, KXAlternate *aliases);
    ~MorphologyQuery() override;

    static const char *getClassName();
    const char *getObjectName() const override;
    // The boolean query of role clauses; the reader is not used.
    lucene::search::Query *rewrite(lucene::index::IndexReader *reader) override;
    lucene::search::Query *clone() const override;
    bool equals(lucene::search::Query *other) const override;
    size_t hashCode() const override;

    KXAlternate *morphology() const { return morphology_; }
    KXAlternate *aliases() const { return aliases_; }

protected:
    MorphologyQuery(const MorphologyQuery &other);

private:
    KXAlternate *morphology_;
    KXAlternate *aliases_;
};
