/*
 * Tests the documents a walk builds against a search text and reports the matches as they are
 * found. startDirectSearch() runs on the owner's thread and sets text, masks and case while no
 * walk is running. On the walker thread, startPass() then turns the text into word and pattern
 * lookups and a highlighter, or ends the walk at once if that fails. addDocument() takes one
 * document at a time through masks, words and NOT words, and emits its records. The lookups are
 * plain fields shared by both threads, so only slow_, which is atomic, may be changed during a
 * walk.
 */
#include "search/directsearchtask.h"

#include "analysis/casesetting.h"
#include "analysis/kxanalyzer.h"
#include "core/sysutils.h"
#include "indexing/lucenemodule.h"
#include "platform/priority.h"
#include "search/kxqueryparser.h"
#include "search/queryrefusal.h"
#include "search/queryutil.h"
#include "search/searchquery.h"
#include "search/snippetmaker.h"

#include <CLucene.h>

#include <QUrl>

#include <cmath>
#include <cstring>

using lucene::document::Document;
using lucene::document::Field;
using lucene::search::BooleanClause;
using lucene::search::BooleanQuery;
using lucene::search::FuzzyQuery;
using lucene::search::PhraseQuery;
using lucene::search::PrefixQuery;
using lucene::search::Query;
using lucene::search::TermQuery;
using lucene::search::WildcardQuery;

namespace {

// Fields that hold a name rather than content, compared as whole words ignoring case.
const char kNameFields[] = "path,base,ext,file:file,file:folder,outlook:name,outlookexpress:name,"
                           "lotusnotes:name,thunderbird:name,windowsmail:name,wa:file,wa:folder,"
                           "unc:file,unc:folder,unca:file,unca:folder";
// Locations of these schemes start with a drive or server element that the status path
// leaves out.
const char kPathSchemes[] = "file, wa, unc, unca";

// CLucene's wildcards: "*" any run of characters, "?" one character.
bool wildcardMatches(const QString &pattern, const QString &text)
{
    // Greedy match with one point of return: star is the last "*" seen, resume the text position
    // to retry from. "a*bc" on "abbc" first lets "*" take nothing, fails at "c" against the second
    // "b", then lets it take one "b" and matches.
    int p = 0, t = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern.at(p) == QLatin1Char('?') || pattern.at(p) == text.at(t))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            star = p++;
            resume = t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // What is left of the pattern may only be stars, which accept an empty rest: "pear*" matches
    // "pear", while "pear?" does not.
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

QString termText(const lucene::index::Term *term)
{
    return term ? QString::fromWCharArray(term->text()) : QString();
}

// The words, phrases and wildcard terms of a parsed query, apart by whether a NOT
// clause holds them.
struct QueryParts
{
    QList<QStringList> words[2]; // one word, or the words of a phrase
    QStringList patterns[2];     // as the parser keeps them (lower case)

    // Walks nested boolean queries down to their leaves. A NOT on an outer clause stays in force
    // for everything below it, even for a clause with a NOT of its own. Query types not tested for
    // here add nothing.
    void collect(Query *q, bool prohibited)
    {
        if (!q)
            return;
        const int side = prohibited ? 1 : 0;
        if (auto *b = dynamic_cast<BooleanQuery *>(q)) {
            for (BooleanClause *clause : queryutil::clausesOf(b))
                collect(clause->getQuery(), prohibited || clause->isProhibited());
        } else if (auto *t = dynamic_cast<TermQuery *>(q)) {
            // getTerm(false) lends the term without raising its reference count, so only the text
            // is copied and nothing has to be released.
            words[side] << QStringList(termText(t->getTerm(false)));
        } else if (auto *p = dynamic_cast<PhraseQuery *>(q)) {
            lucene::index::Term **terms = p->getTerms();
            QStringList phrase;
            for (lucene::index::Term **term = terms; term && *term; ++term)
                phrase << termText(*term);
            _CLDELETE_ARRAY(terms);
            if (!phrase.isEmpty())
                words[side] << phrase;
        } else if (auto *x = dynamic_cast<PrefixQuery *>(q)) {
            patterns[side] << termText(x->getPrefix(false)) + QLatin1Char('*');
        } else if (auto *w = dynamic_cast<WildcardQuery *>(q)) {
            patterns[side] << termText(w->getTerm(false));
        } else if (auto *f = dynamic_cast<FuzzyQuery *>(q)) {
            // Compared as the word itself.
            words[side] << QStringList(termText(f->getTerm(false)));
        }
    }
};

// The file-system path shown while a document is reported: "file://home/u/a.txt" gives
// "/home/u/a.txt".
QString statusPath(QString loc)
{
    loc.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (startsWithAnyWord(loc, QString::fromLatin1(kPathSchemes), Qt::CaseInsensitive)) {
        const int slash = loc.indexOf(QLatin1Char('/'));
        loc = slash < 0 ? QString() : loc.mid(slash + 1);
    }
    return QUrl::fromPercentEncoding(loc.toUtf8());
}

} // namespace

DirectSearchTask::DirectSearchTask(SearchQuery *query, QObject *parent)
    : WalkingTask(kTaskKey, parent), query_(query), masks_(nullptr, QString()),
      analyzer_(new KXAnalyzer(caseSensitiveSearchEnabled()))
{
    masks_.parse(QString(), false);
    connect(this, &WalkingTask::walkingStarted, this, &DirectSearchTask::directSearchStarted,
            Qt::DirectConnection);
    connect(this, &WalkingTask::walkingPaused, this, &DirectSearchTask::directSearchPaused,
            Qt::DirectConnection);
    connect(this, &WalkingTask::walkingResumed, this, &DirectSearchTask::directSearchResumed,
            Qt::DirectConnection);
    // The only place the end of a search is announced: once per walk.
    connect(
        this, &WalkingTask::walkingFinished, this,
        [this](WalkFinishStatus status, const QString &) { emit directSearchFinished(status); },
        Qt::DirectConnection);
}

DirectSearchTask::~DirectSearchTask()
{
    // The walker thread calls this class's virtual methods and reads its fields, so it has to be
    // gone before either is taken down.
    stopWalking();
    wait();
    // The highlighter's scorer points into the query context's query.
    highlighter_.reset();
}

// ---- control (the owner's thread)

void DirectSearchTask::startDirectSearch(const QList<vfs::VFSLoc> &locations, const QList<vfs::VFSLoc> &skip,
                                         const QString &text, bool, bool recursive, bool caseSensitive)
{
    // Everything below is read by the walker thread without a lock: a walk still running
    // ends first (it reports its own end).
    if (isRunning()) {
        stopWalking();
        wait();
    }
    clearLocations();
    for (const vfs::VFSLoc &location : locations) {
        if (!skip.contains(location))
            addLocation(location);
    }
    caseSensitive_ = caseSensitive;
    setRecursive(recursive);

    // Splits the text: "*.txt pear" gives the mask "*.txt" and the words " pear". No mask query is
    // built, since this filter has no index reader and tests documents by pattern.
    masks_.parse(text, false);
    queryText_ = masks_.hasMasks() ? masks_.remainingText() : text;
    if (query_)
        query_->setText(queryText_);

    analyzer_.reset(new KXAnalyzer(caseSensitive));
    // A stop also ends the tokenizing of a long text.
    analyzer_->taskState = taskState();

    // Starts the thread, so everything it reads has to be set above this line.
    startWalking();
    emit directSearchStarted();
}

void DirectSearchTask::stopDirectSearch()
{
    stopWalking(QString());
}

void DirectSearchTask::pauseDirectSearch()
{
    pauseWalking();
}

void DirectSearchTask::resumeDirectSearch()
{
    resumeWalking();
}

// ---- the walk (walker thread)

bool DirectSearchTask::isUnchanged(WalkLink *)
{
    return false;
}

void DirectSearchTask::setSlowedDown(bool slow)
{
    slow_ = slow;
}

void DirectSearchTask::followPace()
{
    // Read once, so that the comparison and the stored value agree even if the owner changes slow_
    // meanwhile. The priority call is made only on a change, not at every node.
    const bool slow = slow_;
    if (slow == threadSlow_)
        return;
    plat::setThisThreadPriorityClass(slow ? plat::IdlePriorityClass : plat::NormalPriorityClass);
    threadSlow_ = slow;
}

void DirectSearchTask::throttle(WalkLink *, int kind)
{
    followPace();
    if (kind == 0)
        msleep(kNodePauseMs);
}

void DirectSearchTask::endPass(WalkFinishStatus status)
{
    // A stop that came first keeps its own status.
    if (stopRequested())
        return;
    setFinishStatus(status);
    stopWalking(QString());
}

void DirectSearchTask::startPass()
{
    // A new walk's thread starts at the pace of the thread that made it.
    threadSlow_ = false;
    followPace();
    // The old highlighter goes before prepareQuery() prepares query_ again, since it points into
    // the query made last time. The lists are emptied ahead of the early returns below, so no
    // terms of an earlier search stay behind.
    highlighter_.reset();
    queryTerms_.clear();
    parserTerms_.clear();
    termSet_.clear();
    patterns_.clear();
    prohibitedWords_.clear();
    prohibitedPatterns_.clear();
    // Nothing to walk: the search ends at once, whatever its text.
    if (queuedLocations() == 0)
        return;
    // A search by file names alone needs no query.
    if (masks_.hasMasks() && queryText_.isEmpty())
        return;
    if (!query_) {
        endPass(WalkFinishStatus::Failed);
        return;
    }
    // The parser refuses a text without words; it is a search without a query.
    if (queryText_.trimmed().isEmpty()) {
        endPass(WalkFinishStatus::Aborted);
        return;
    }
    try {
        prepareQuery();
    } catch (CLuceneError &e) {
        emit searchRefused(queryrefusal::explain(queryText_));
        const char *what = e.what();
        static const char unrecognized[] = "Unrecognized char ";
        // Only the fixed start of the message is compared, as the character after it varies.
        // sizeof counts the closing zero, hence the minus 1 for 18 characters.
        if (what && std::strncmp(what, unrecognized, sizeof unrecognized - 1) == 0)
            emit beginWithAsterix();
        // collectTerms() can throw after the highlighter was made, so it is dropped here too.
        highlighter_.reset();
        endPass(WalkFinishStatus::Failed);
    } catch (...) {
        emit searchRefused(queryrefusal::explain(queryText_));
        highlighter_.reset();
        endPass(WalkFinishStatus::Failed);
    }
}

void DirectSearchTask::prepareQuery()
{
    const QStringList fields{QStringLiteral("text")};
    query_->prepare(fields, QStringList(), nullptr, false, 0.0, caseSensitive_);
    Query *q = query_->rewrittenQuery();
    if (!q) {
        endPass(WalkFinishStatus::Aborted);
        return;
    }

    // Fills queryTerms_ with the words of NOT clauses included; collectTerms() takes those out
    // again and therefore has to run after this.
    forEachToken(queryText_, [this](const QString &token) { queryTerms_ << token; });
    highlighter_.reset(new SnippetHighlighter(q));
    collectTerms();
}

void DirectSearchTask::collectTerms()
{
    // The fields ending in "_csf" keep their case.
    const QStringList fields{caseSensitive_ ? QStringLiteral("_csf") : QStringLiteral("text")};
    FieldNameArray names(fields);
    KXAnalyzer analyzer(caseSensitive_);
    KXMultiFieldQueryParser parser(names.data(), &analyzer);
    QueryParts parts;
    {
        std::unique_ptr<Query> parsed(parser.parse(queryText_));
        parts.collect(parsed.get(), false);
    }
    const QStringList written = parser.expandingTerms();

    // A word or wildcard term under NOT is no query term, unless the query also asks for
    // it elsewhere; a document holding it is not reported.
    QSet<QString> wanted, refused;
    for (const QStringList &w : qAsConst(parts.words[0]))
        for (const QString &word : w)
            wanted.insert(comparable(word));
    for (const QStringList &w : qAsConst(parts.words[1])) {
        QStringList phrase;
        for (const QString &word : w) {
            phrase << comparable(word);
            refused.insert(comparable(word));
        }
        // Kept as a sequence even when its words are also wanted: for pear -"red pear" the word
        // "pear" still counts as a hit, yet a document with "red pear" in a row is refused.
        prohibitedWords_ << phrase;
    }
    const QSet<QString> wantedPatterns(parts.patterns[0].begin(), parts.patterns[0].end());
    const QSet<QString> refusedPatterns(parts.patterns[1].begin(), parts.patterns[1].end());
    for (const QString &term : written) {
        // The patterns in parts are lower case but the written terms may not be, so the lookup
        // uses lower case while the stored form keeps its case where that matters: a
        // case-sensitive "Pear*" is looked up as "pear*" and stored as "Pear*".
        const QString lower = term.toLower();
        if (refusedPatterns.contains(lower) && !wantedPatterns.contains(lower)) {
            prohibitedPatterns_ << comparable(term);
        } else {
            parserTerms_ << term;
            patterns_ << comparable(term);
        }
    }

    // The tokens of the text include those of NOT clauses ("pear" of "-pear*").
    QStringList kept;
    for (const QString &token : qAsConst(queryTerms_)) {
        const QString c = comparable(token);
        // For apple -pear* the tokens are "apple" and "pear". The second matches the pattern
        // "pear*" under NOT and is not wanted elsewhere, so only "apple" stays in queryTerms_ and
        // reaches termSet_.
        bool out = refused.contains(c);
        for (int i = 0; !out && i < prohibitedPatterns_.size(); ++i)
            out = wildcardMatches(prohibitedPatterns_.at(i), c);
        if (out && !wanted.contains(c))
            continue;
        kept << token;
        termSet_.insert(c);
    }
    queryTerms_ = kept;
}

QString DirectSearchTask::comparable(const QString &token) const
{
    // Without case sensitivity the analyzer lower-cases every token of a text.
    return caseSensitive_ ? token : token.toLower();
}

void DirectSearchTask::forEachToken(const QString &text, const std::function<void(const QString &)> &fn) const
{
    // The reader is told not to copy its text, so this string has to stay alive until the stream
    // is closed.
    const std::wstring wide = text.toStdWString();
    lucene::util::StringReader reader(wide.c_str(), int32_t(wide.size()), false);
    const TCHAR *field = caseSensitive_ ? L"_csf" : L"";
    std::unique_ptr<lucene::analysis::TokenStream> stream(analyzer_->tokenStream(field, &reader));
    lucene::analysis::Token token;
    try {
        while (stream->next(&token))
            fn(QString::fromWCharArray(token.termBuffer(), int(std::wcslen(token.termBuffer()))));
    } catch (...) {
        try {
            stream->close();
        } catch (...) {
        }
        throw;
    }
    stream->close();
}

bool DirectSearchTask::countHits(const QString &text, int *hits, int *tokens, bool *prohibited) const
{
    // How far each phrase under NOT has matched the tokens just read.
    QVector<int> matched(prohibitedWords_.size(), 0);
    forEachToken(text, [&](const QString &token) {
        ++*tokens;
        const QString c = comparable(token);
        // Exact words are looked up first and wildcards tried only if that fails. The loop ends at
        // the first match, so a token that fits both "pear" and "pear*" counts once.
        bool hit = termSet_.contains(c);
        for (int i = 0; !hit && i < patterns_.size(); ++i)
            hit = wildcardMatches(patterns_.at(i), c);
        if (hit)
            ++*hits;
        if (!prohibited || *prohibited)
            return;
        for (int i = 0; i < prohibitedWords_.size(); ++i) {
            const QStringList &words = prohibitedWords_.at(i);
            // m is always a valid index: collect() stores no empty phrase, and once m reaches the
            // phrase's length prohibited is set, after which the test above returns before m is
            // read again.
            int &m = matched[i];
            if (words.at(m) == c)
                ++m;
            else
                m = words.at(0) == c ? 1 : 0;
            if (m == words.size()) {
                *prohibited = true;
                return;
            }
        }
        for (const QString &pattern : prohibitedPatterns_) {
            if (wildcardMatches(pattern, c)) {
                *prohibited = true;
                return;
            }
        }
    });
    return *hits > 0 && *tokens > 0;
}

double DirectSearchTask::relevanceOf(int hits, int tokens)
{
    // With 3 hits in 12 tokens the ratio is 0.25 and the result log2(1.25) * 100, about 32.2; a
    // text made of hits alone gives 100. Without tokens or hits the result is 0.01.
    const double ratio = tokens > 0 ? double(hits) / double(tokens) : 0.0;
    const double relevance = std::log2(1.0 + ratio) * 100.0;
    return relevance < 0.005 ? 0.01 : relevance;
}

SearchSnippet DirectSearchTask::makeSnippet(const QString &text) const
{
    if (!highlighter_ || text.isEmpty())
        return {};
    QString clean = text;
    for (QChar &c : clean) {
        // Line breaks and tabs are control characters too; each becomes one space, so words stay
        // apart and the length is unchanged.
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    SnippetMaker maker;
    maker.setHighlighter(highlighter_.get());
    return maker.bestFragment(QStringList(clean), analyzer_.get());
}

// Takes ownership of doc. Returns 1 only for null and 0 for everything else, whether the document
// was reported, refused or dropped by an exception.
int DirectSearchTask::addDocument(Document *doc)
{
    if (!doc)
        return 1;
    std::unique_ptr<Document> owned(doc);
    try {
        const bool masks = masks_.hasMasks();
        if (masks && !masks_.matches(doc))
            return 0;

        QString content, names, path;
        int contentHits = 0, contentTokens = 0, nameHits = 0, nameTokens = 0;
        bool prohibited = false;
        const bool words = !queryText_.isEmpty();
        if (words) {
            for (Field *field : *doc->getFields()) {
                if (!field->isIndexed() || !field->stringValue())
                    continue;
                const QString name = QString::fromWCharArray(field->name());
                const QString value = QString::fromWCharArray(field->stringValue());
                if (name.compare(QLatin1String("loc"), Qt::CaseInsensitive) == 0) {
                    path = statusPath(value);
                    continue;
                }
                if (name.endsWith(QLatin1String(":Date")) ||
                    name.startsWith(QLatin1String("loc"), Qt::CaseInsensitive) ||
                    hasWord(name, QStringLiteral("folderloc, path, base"), Qt::CaseInsensitive))
                    continue;
                if (hasWord(name, QString::fromLatin1(kNameFields), Qt::CaseInsensitive)) {
                    if (!masks)
                        names += QStringLiteral(" %1").arg(value);
                } else if (field->isTokenized()) {
                    // The leading space keeps the last word of one field and the first of the next
                    // from running together.
                    content += QStringLiteral(" %1").arg(value);
                }
            }
            countHits(content, &contentHits, &contentTokens, &prohibited);
            if (!masks && !prohibited)
                countHits(names, &nameHits, &nameTokens, &prohibited);
        }

        const bool contentHit = contentHits > 0 && contentTokens > 0;
        const bool nameHit = nameHits > 0 && nameTokens > 0;
        if (prohibited)
            return 0;
        // "*.txt" alone takes every document that passed the mask, "*.txt pear" also needs "pear"
        // in the content, and "pear" alone may be found in either the content or a name.
        if (masks ? !(contentHit || !words) : !(contentHit || nameHit))
            return 0;

        emit setDirectSearchLoc(path);

        vfs::VFSLoc loc;
        loc.setText(LuceneModule::storedText(*doc, L"loc"));
        CommonSearchResult result;
        result.mimeType = LuceneModule::storedText(*doc, L"mimetype");
        emit directSearchResultLocation(loc, result.mimeType);

        bool ok = false;
        const qint64 size = LuceneModule::storedText(*doc, L"size").toLongLong(&ok);
        result.size = ok ? size : 0;
        const QString mtime = LuceneModule::storedText(*doc, L"mtime");
        // The integer division drops the part below a second: 1234567 becomes 1234000. A missing
        // time gives 0.
        result.modifiedMs = mtime.isEmpty() ? 0 : LuceneModule::timeFromText(mtime) / 1000 * 1000;
        result.snippet = words ? makeSnippet(content) : SearchSnippet();
        // A hit in the name alone has no content hits and so gets 0.01; a search by masks alone
        // has nothing to count and gets 100.
        result.relevance = words ? relevanceOf(contentHits, contentTokens) : 100.0;
        result.pathOnly = masks ? !words : !contentHit;
        result.fromIndex = false;

        MailSearchResult mail;
        mail.subject = LuceneModule::storedText(*doc, L"Subject");
        mail.from = LuceneModule::storedText(*doc, L"From");
        mail.to = LuceneModule::storedText(*doc, L"To");
        mail.attachmentName = LuceneModule::storedText(*doc, L"Name");

        emit directSearchResult(loc, result, mail);
    } catch (...) {
        // A document that cannot be read or tested is dropped.
    }
    return 0;
}
