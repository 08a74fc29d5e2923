#pragma once
// File-name masks among the search words ("report.pdf", "*.doc", ".xls"): taken out of
// the text, turned into wildcard patterns over a document's name and, for the indexed
// search, into a query over the index fields "base" and "ext".

#include <CLucene.h>

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class FileMaskFilter
{
public:
    // reader (not owned, may be null) expands the wildcard parts of masks. Parses text
    // with the query built.
    FileMaskFilter(lucene::index::IndexReader *reader, const QString &text);
    ~FileMaskFilter();
    FileMaskFilter(const FileMaskFilter &) = delete;
    FileMaskFilter &operator=(const FileMaskFilter &) = delete;

    void setReader(lucene::index::IndexReader *reader) { reader_ = reader; }

    // Rebuilds everything from a search text. Masks inside a closed pair of double
    // quotes stay in the text.
    void parse(const QString &text, bool buildQuery);
    // Whether the document's stored "base" and "ext" pass the patterns left after the
    // mask query took the masks it decides alone. Without patterns every document passes.
    bool matches(const lucene::document::Document *doc) const;

    // The query of all masks (any mask qualifies), or null when some mask cannot be put
    // as a query; removes the masks the query alone decides.
    lucene::search::Query *buildMaskQuery();
    // The query of one mask on "base" and "ext", or null. *served becomes false when
    // the index query does not decide the mask alone (a part left out); *none becomes
    // true (and null is returned) when the index holds no name the mask could match.
    lucene::search::Query *makeMaskQuery(const QString &base, const QString &extension, bool *served,
                                         bool *none = nullptr);
    // Some mask has a base and an extension that both begin with "*".
    bool hasAllPassMask() const;

    bool hasMasks() const { return hasMasks_; }
    // Every mask was decided by the index as naming no document: there is nothing to find.
    bool matchesNothing() const { return matchesNothing_; }
    QString remainingText() const { return remainingText_; }
    // Owned by the filter, valid until the next parse.
    lucene::search::Query *maskQuery() const { return maskQuery_; }
    QStringList maskTexts() const { return maskTexts_; }
    QList<QPair<QString, QString>> maskParts() const { return maskParts_; }
    QList<QRegularExpression> patterns() const { return patterns_; }

private:
    // Takes the masks out of a piece of text outside quotes; returns the rest.
    QString extractMasks(QString piece);
    // One part of a mask on a field; null when there is none.
    // *none becomes true when the index holds no name the part could match.
    lucene::search::Query *partQuery(const TCHAR *field, const QString &part, bool *served, bool *none);

    lucene::index::IndexReader *reader_;
    QStringList maskTexts_;
    QList<QPair<QString, QString>> maskParts_;
    bool hasMasks_ = false;
    bool matchesNothing_ = false;
    lucene::search::Query *maskQuery_ = nullptr;
    QList<QRegularExpression> patterns_;
    QString remainingText_;
};
