/*
 * Fills the shared data block of a search result and reads its time back. Both value constructors
 * end in the same file-result setup, and the mail one then adds its texts; fromHit() chooses
 * between them from the two records of a hit. The registration function makes the record types
 * known to Qt's meta-type system by name.
 */
#include "search/qkxsearchresult.h"

QKXSearchEngineResult::QKXSearchEngineResult() : d(new QKXSearchEngineResultData) {}

QKXSearchEngineResult::QKXSearchEngineResult(const vfs::VFSLoc &location, const QString &mimeType,
                                             qint64 size, qint64 modifiedMs, double relevance, bool pathOnly,
                                             const SearchSnippet &snippet, bool fromIndex)
    : d(new QKXSearchEngineResultData)
{
    d->location = location;
    d->mimeType = mimeType;
    d->size = size;
    d->modifiedMs = modifiedMs;
    d->relevance = relevance;
    d->pathOnly = pathOnly;
    d->snippet = snippet;
    d->fromIndex = fromIndex;
    // Only this constructor clears the null mark. The setters leave it alone, so a default-built
    // result stays null however many fields are set.
    d->isNull = false;
}

QKXSearchEngineResult::QKXSearchEngineResult(const vfs::VFSLoc &location, const QString &mimeType,
                                             qint64 size, qint64 modifiedMs, double relevance, bool pathOnly,
                                             const QString &subject, const QString &from, const QString &to,
                                             const QString &attachmentName, const SearchSnippet &snippet,
                                             bool fromIndex)
    : QKXSearchEngineResult(location, mimeType, size, modifiedMs, relevance, pathOnly, snippet, fromIndex)
{
    // Set here and nowhere else: setSubject() and the like do not turn a file result into a mail
    // result.
    d->isMail = true;
    d->subject = subject;
    d->from = from;
    d->to = to;
    d->attachmentName = attachmentName;
}

QKXSearchEngineResult QKXSearchEngineResult::fromHit(const vfs::VFSLoc &location, const CommonSearchResult &c,
                                                     const MailSearchResult &m)
{
    // One filled field is enough for a mail result, for example an attachment name without a
    // sender.
    if (m.isEmpty())
        return QKXSearchEngineResult(location, c.mimeType, c.size, c.modifiedMs, c.relevance, c.pathOnly,
                                     c.snippet, c.fromIndex);
    return QKXSearchEngineResult(location, c.mimeType, c.size, c.modifiedMs, c.relevance, c.pathOnly,
                                 m.subject, m.from, m.to, m.attachmentName, c.snippet, c.fromIndex);
}

QDateTime QKXSearchEngineResult::dateTime() const
{
    // Zero stands for "no time", so a file dated exactly 1970-01-01 00:00:00 UTC also has none.
    if (d->modifiedMs == 0)
        return QDateTime();
    // The integer division drops the milliseconds: 1999 gives second 1.
    return QDateTime::fromSecsSinceEpoch(d->modifiedMs / 1000, Qt::UTC);
}

namespace search {

bool registerSearchResultTypes()
{
    trx::registerType<QKXSearchEngineResult>("QKXSearchEngineResult");
    trx::registerType<CommonSearchResult>("CommonSearchResult");
    trx::registerType<MailSearchResult>("MailSearchResult");
    trx::registerType<SearchSnippet>("SearchSnippet");
    // The result lets the header call this from the initialiser of a constant. That constant is
    // local to each source file including the header, so the registration runs once for each of
    // them.
    return true;
}

} // namespace search
