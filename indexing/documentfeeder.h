#pragma once
// Hands the walk's documents to the index on threads of their own, so that the walk
// reads the next objects while earlier ones are written: a few threads break the texts
// of queued documents into terms ahead of time, one thread writes the documents in the
// order they came. The queue is bounded by documents and by text; a document longer than
// the text bound is queued alone among such documents; its longest text is analysed
// while the writer writes it, in pieces by the idle threads, its terms passed on in
// small batches, so that they are never all held at once.

#include "indexing/indexdata.h"

#include <CLucene.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class KXAnalyzer;
class TaskState;

// The terms of one field made ahead of the writer, kept compact, replayed as a stream.
class TermBuffer : public lucene::analysis::TokenStream
{
public:
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;
    void close() override {}
    void reset() override { pos_ = 0; }

    void append(const TCHAR *text, size_t length, int32_t start, int32_t end, int32_t increment);
    size_t size() const { return count_; }
    ~TermBuffer() override;

private:
    struct Term
    {
        const TCHAR *text; // in a block, or its own allocation when longer than one
        uint32_t length;
        int32_t start;
        int32_t end;
        int32_t increment;
    };
    // Fixed blocks: no reallocation doubles a large buffer on its way up.
    static constexpr size_t kBlockChars = 16384;
    static constexpr size_t kBlockTerms = 2048;
    std::vector<std::unique_ptr<TCHAR[]>> chars_;
    size_t charsUsed_ = kBlockChars; // in the last block
    std::vector<std::unique_ptr<Term[]>> terms_;
    size_t count_ = 0;
    size_t pos_ = 0;
};

// Terms of one field on their way from the thread that analyses it to the writer, in
// batches; the analysing thread waits while a few batches are unread.
class TermPipe : public lucene::analysis::TokenStream
{
public:
    static constexpr size_t kBatchTerms = 4096;
    static constexpr size_t kMaxBatches = 8;

    // The reader's side (the writer's analysis): rethrows what ended the analysis.
    lucene::analysis::Token *next(lucene::analysis::Token *token) override;
    void close() override {}
    void reset() override {}

    // The analysing side: false once the reader gave up (the rest is not wanted).
    bool put(std::unique_ptr<TermBuffer> batch);
    // The analysis ended (failure: what it threw, or null); the field's text is no
    // longer read.
    void finish(std::exception_ptr failure);

    // The reader gives up; the analysis stops at its next batch.
    void cancel();
    // Waits until finish() was called.
    void waitFinished();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<TermBuffer>> batches_;
    std::unique_ptr<TermBuffer> current_; // being read (reader only)
    std::exception_ptr failure_;
    bool finished_ = false;
    bool cancelled_ = false;
};

// A field of a built document. Its terms may be made ahead, or while it is written: the
// writer then reads them instead of analysing the text, which the field still keeps for
// storing.
class FeedField : public lucene::document::Field
{
public:
    // Takes value, allocated with malloc().
    FeedField(const TCHAR *name, TCHAR *value, int config);
    // Waits for an analysis still reading the text into a pipe.
    ~FeedField() override;
    lucene::analysis::TokenStream *tokenStreamValue() override;
    void setTerms(TermBuffer *terms);
    void setPipe(std::shared_ptr<TermPipe> pipe);
    bool hasTerms() const { return terms_ != nullptr || pipe_ != nullptr; }

private:
    TermBuffer *terms_ = nullptr;
    std::shared_ptr<TermPipe> pipe_;
};

class DocumentFeeder
{
public:
    struct Item
    {
        lucene::document::Document *doc = nullptr;
        IndexDataCPtr index;
        // Milliseconds the document's analysis may take; -1: no limit.
        int timeLeftMs = -1;
        // Set when the analysis ahead ended the document: AddTimedOut (or -1).
        int result = -1;
        // Characters counted against the queue's bound (none for a large document).
        size_t chars = 0;
        // Longer than the bound: its longest text is analysed while it is written.
        bool large = false;
        // For a mark: more was queued behind it when the writer took it (or soon after).
        bool followed = false;
        // Replaces a stored copy of the same time and size too.
        bool replace = false;
    };
    // Writes one document (owned by the feeder) on the writer thread, in push order;
    // an analysis there obeys state (the stop flag and the document's time limit).
    using WriteFn = std::function<void(Item &item, TaskState *state)>;
    using FlagFn = std::function<bool()>;

    // Documents whose tokenized text is longer (in characters) are large; the texts of
    // the other queued documents together are no longer either.
    static constexpr size_t kMaxQueuedChars = 1 << 20;
    // Many small documents may wait behind a longer one: the text bound keeps the memory.
    static constexpr size_t kMaxQueuedDocs = 64;
    // How long the writer waits behind a mark for more to be queued.
    static constexpr int kMarkWaitMs = 5;
    // A long text is cut after the first line feed past this many characters; pieces
    // are analysed at most this many ahead of the one the writer reads.
    static constexpr size_t kPieceChars = 256 * 1024;
    static constexpr size_t kPiecesAhead = 4;

    // stopped: queued documents are dropped and analyses end; paused: the writer waits
    // before its next document. analysers: threads that make terms ahead (0: none).
    DocumentFeeder(WriteFn write, FlagFn stopped, FlagFn paused, int analysers);
    ~DocumentFeeder();
    DocumentFeeder(const DocumentFeeder &) = delete;
    DocumentFeeder &operator=(const DocumentFeeder &) = delete;

    // Queues doc (taken over) for index, waiting while the queue is full or, for a large
    // document, while another large one is queued or being written.
    void push(lucene::document::Document *doc, const IndexDataCPtr &index, int timeLeftMs, bool replace = false);
    // Waits until no large document is queued or being written.
    void waitForLarge();
    // Queues a mark that reaches the writer, with a null document, after everything
    // queued before it; never waits.
    void pushMark(const IndexDataCPtr &index);
    // Waits until every queued document is written or dropped.
    void drain();
    // Documents queued or being written.
    int pending() const;

    // Makes the terms of every tokenized field of doc under the analyzer (whose task
    // state the caller set); throws what the analysis throws.
    static void analyse(lucene::document::Document *doc, KXAnalyzer *analyzer);
    // Characters of the tokenized texts of doc.
    static size_t tokenizedChars(lucene::document::Document *doc);

    // Where a text of length characters is cut for its pieces: the start of each piece
    // after the first, each just after a line feed, about pieceChars apart. No term
    // crosses a line feed, so the pieces' terms are the whole text's.
    static std::vector<size_t> pieceStarts(const TCHAR *text, size_t length, size_t pieceChars);

private:
    struct Slot
    {
        enum State { Waiting, Analysing, Ready };
        Item item;
        State state = Waiting;
    };

    void start();
    void analyserLoop();
    // A long text cut into pieces that several threads analyse.
    struct Pieces;
    // Analyses the large document of slot while the writer writes it.
    void streamLarge(Slot *slot, KXAnalyzer *analyzer);
    // Hands the terms of field to put() in order, its pieces analysed by this thread and
    // by the idle analysers; throws what an analysis threw.
    void streamPieces(FeedField *field, KXAnalyzer *analyzer,
                      const std::function<bool(std::unique_ptr<TermBuffer>)> &put);
    // On an analyser (under mutex_): a piece the others may take, or -1.
    int freePiece() const;
    // Takes that piece and makes its terms; lock (on mutex_) is released meanwhile.
    void analysePiece(int index, KXAnalyzer *analyzer, std::unique_lock<std::mutex> &lock);
    void writerLoop();
    void dropItem(Item &item);

    WriteFn write_;
    FlagFn stopped_;
    FlagFn paused_;
    const int analysers_;

    mutable std::mutex mutex_;
    // Each waiter has its own: a change wakes only those it concerns.
    std::condition_variable workCv_;   // analysers: a document to analyse
    std::condition_variable writerCv_; // writer: the first document is ready
    std::condition_variable spaceCv_;  // push and drain: a document is done
    std::deque<std::unique_ptr<Slot>> slots_;
    size_t queuedChars_ = 0;
    int writing_ = 0;
    int large_ = 0; // large documents queued or being written
    std::shared_ptr<TermPipe> streaming_; // the large document's terms, while made
    std::shared_ptr<Pieces> pieces_;      // its longest text, while analysed in pieces
    bool quit_ = false;
    bool started_ = false;
    std::vector<std::thread> threads_;
};
