#pragma once
// The records that carry one search hit: CommonSearchResult and MailSearchResult
// travel from the search threads in queued signals; QKXSearchEngineResult is the
// shared, copy-on-write record the engine hands to the result pages.

#include "core/metatypes.h"
#include "core/vfsloc.h"

#include <QDateTime>
#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

// The best fragment of a hit: marked-up text and the tokens it is made of.
struct SearchSnippet
{
    QString text;           // escaped text, term groups in "<B>" and "</B>"
    QStringList tokens;     // token texts in text order
    QStringList tokenTypes; // parallel to tokens: "<WORD>", "<STOPWORD>", ...

    SearchSnippet() = default;
    SearchSnippet(const QString &text, const QStringList &tokens, const QStringList &tokenTypes)
        : text(text), tokens(tokens), tokenTypes(tokenTypes)
    {
    }
    bool isEmpty() const { return text.isEmpty() && tokens.isEmpty(); }
};

struct CommonSearchResult
{
    QString mimeType;
    qint64 size = 0;
    qint64 modifiedMs = 0;  // ms since 1970 UTC; 0 = no time
    double relevance = 0.0; // percent of the best hit, 0 to 100
    bool pathOnly = false;  // matched in path, name or location fields only
    SearchSnippet snippet;
    bool fromIndex = true; // false for hits of the direct search
};

struct MailSearchResult
{
    QString from;
    QString to;
    QString subject;
    QString attachmentName;

    bool isEmpty() const
    {
        return from.isEmpty() && to.isEmpty() && subject.isEmpty() && attachmentName.isEmpty();
    }
};

class QKXSearchEngineResultData : public QSharedData
{
public:
    QString mimeType;
    vfs::VFSLoc location;
    bool pathOnly = false;
    SearchSnippet snippet;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    double relevance = 0.0;
    bool isMail = false;
    QString subject;
    QString from;
    QString to;
    QString attachmentName;
    bool isNull = true;
    bool fromIndex = true;
};

class QKXSearchEngineResult
{
public:
    // A null result.
    QKXSearchEngineResult();
    // A file result.
    QKXSearchEngineResult(const vfs::VFSLoc &location, const QString &mimeType, qint64 size,
                          qint64 modifiedMs, double relevance, bool pathOnly, const SearchSnippet &snippet,
                          bool fromIndex);
    // A mail result.
    QKXSearchEngineResult(const vfs::VFSLoc &location, const QString &mimeType, qint64 size,
                          qint64 modifiedMs, double relevance, bool pathOnly, const QString &subject,
                          const QString &from, const QString &to, const QString &attachmentName,
                          const SearchSnippet &snippet, bool fromIndex);
    // A mail result when any mail text is set, else a file result.
    static QKXSearchEngineResult fromHit(const vfs::VFSLoc &location, const CommonSearchResult &common,
                                         const MailSearchResult &mail);

    vfs::VFSLoc location() const { return d->location; }
    QString mimeType() const { return d->mimeType; }
    bool pathOnly() const { return d->pathOnly; }
    SearchSnippet snippet() const { return d->snippet; }
    qint64 size() const { return d->size; }
    qint64 modifiedMs() const { return d->modifiedMs; }
    double relevance() const { return d->relevance; }
    bool isMail() const { return d->isMail; }
    QString subject() const { return d->subject; }
    QString from() const { return d->from; }
    QString to() const { return d->to; }
    QString attachmentName() const { return d->attachmentName; }
    bool isNull() const { return d->isNull; }
    bool fromIndex() const { return d->fromIndex; }

    // Whole seconds of modifiedMs, UTC; invalid when there is no time.
    QDateTime dateTime() const;

    // Writers detach first, so other handles keep their values.
    void setLocation(const vfs::VFSLoc &location) { d->location = location; }
    void setMimeType(const QString &mimeType) { d->mimeType = mimeType; }
    void setPathOnly(bool pathOnly) { d->pathOnly = pathOnly; }
    void setSnippet(const SearchSnippet &snippet) { d->snippet = snippet; }
    void setSize(qint64 size) { d->size = size; }
    void setModifiedMs(qint64 ms) { d->modifiedMs = ms; }
    void setRelevance(double relevance) { d->relevance = relevance; }
    void setSubject(const QString &text) { d->subject = text; }
    void setFrom(const QString &text) { d->from = text; }
    void setTo(const QString &text) { d->to = text; }
    void setAttachmentName(const QString &text) { d->attachmentName = text; }
    void setFromIndex(bool fromIndex) { d->fromIndex = fromIndex; }

    // Whether two handles share one data block (for the copy-on-write rule).
    bool sharesDataWith(const QKXSearchEngineResult &other) const { return d == other.d; }

private:
    QSharedDataPointer<QKXSearchEngineResultData> d;
};

Q_DECLARE_METATYPE(SearchSnippet)
Q_DECLARE_METATYPE(CommonSearchResult)
Q_DECLARE_METATYPE(MailSearchResult)
Q_DECLARE_METATYPE(QKXSearchEngineResult)

namespace search {
// Registers the record types under their names.
bool registerSearchResultTypes();
} // namespace search

namespace {
[[maybe_unused]] const bool kSearchResultTypes = search::registerSearchResultTypes();
} // namespace
