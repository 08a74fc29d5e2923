#pragma once
// Marks of the current query in a previewed text: every query word (with its forms and
// aliases) and every query phrase, also across block boundaries. The matches are found
// once over all blocks on the text view's reader thread; the GUI thread asks for the
// spans of one block, the scroll-bar marks and the neighbours of a match, also while
// that pass runs: the results go in under a lock once the pass ends. The same pass
// collects the text's e-mail addresses, host names and phone numbers.

#include <CLucene.h>

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

struct HighlightPhrase
{
    QStringList words;
    int slop = 0;
};

// Offsets are UTF-16 positions within their block; the end is exclusive.
struct HighlightMatch
{
    int startBlock = 0;
    int startOffset = 0;
    int endBlock = 0;
    int endOffset = 0;
};

struct HighlightSpan
{
    int start = 0;
    int end = 0;
    bool continuation = false; // the match began in an earlier block
};

class TextViewHighlighter
{
public:
    // A highlighter over a snippet analyzer with the case flag; the term query already
    // holds the forms and aliases.
    static TextViewHighlighter *create(lucene::search::Query *query, lucene::search::Query *termQuery,
                                       bool caseSensitive);

    // Neither query is owned, and neither is used after construction; the analyzer is.
    TextViewHighlighter(lucene::search::Query *query, lucene::search::Query *termQuery,
                        lucene::analysis::Analyzer *analyzer);
    ~TextViewHighlighter();
    TextViewHighlighter(const TextViewHighlighter &) = delete;
    TextViewHighlighter &operator=(const TextViewHighlighter &) = delete;

    // Appends the matches of the blocks; a non-zero stop flag ends the pass before the
    // next token. Returns the number of matches appended.
    int matchText(const QStringList &blocks, const std::atomic<char> *stop = nullptr);

    // The painted spans of one block, by start, overlaps joined.
    QList<HighlightSpan> matchesInBlock(int block, const QStringList &blocks) const;
    // Pixel rows between top and bottom for the scroll bar's marks.
    QList<int> markPositions(int top, int bottom) const;
    // The match after (before) the given one; false leaves the arguments as they were.
    bool nextMatch(int &startBlock, int &startOffset, int &endBlock, int &endOffset) const;
    bool previousMatch(int &startBlock, int &startOffset, int &endBlock, int &endOffset) const;

    // Fixed at construction.
    const QSet<QString> &terms() const { return terms_; }
    const QList<HighlightPhrase> &phrases() const { return phrases_; }
    int windowSize() const { return windowSize_; }
    // Copies: a pass may be adding to them.
    QList<HighlightMatch> matches() const;
    int blockCount() const;
    QSet<QString> emails() const;
    QSet<QString> hostNames() const;
    QSet<QString> phoneNumbers() const;

private:
    void collectQuery(const lucene::search::Query *q);
    void collectTermQuery(const lucene::search::Query *q);

    QSet<QString> terms_;
    QList<HighlightPhrase> phrases_;
    // Guards what matchText fills: the matches, the entity sets and the block count.
    mutable QMutex lock_;
    QSet<QString> emails_;
    QSet<QString> hostNames_;
    QSet<QString> phoneNumbers_;
    int windowSize_ = 0;
    std::unique_ptr<lucene::analysis::Analyzer> analyzer_;
    QList<HighlightMatch> matches_;
    int blockCount_ = 0;
};
