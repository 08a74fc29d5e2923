/*
 * Documents pass through a bounded queue from the calling thread to one writer thread, while
 * analyser threads turn their text into terms ahead of it. push() adds a slot, an analyser
 * normally moves it from Waiting through Analysing to Ready, and the writer takes slots from the
 * front only, so the push order holds. Small documents get their terms as complete buffers; for a
 * large one the longest field gets a pipe, which is filled while the writer reads it. The feeder's
 * mutex guards slots, counters and piece states.
 */
#include "indexing/documentfeeder.h"

#include "analysis/casesetting.h"
#include "analysis/kxanalyzer.h"
#include "core/exceptions.h"
#include "platform/priority.h"
#include "vfs/vfsplugin.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cwchar>

using lucene::analysis::Token;
using lucene::analysis::TokenStream;
using lucene::document::Document;
using lucene::document::Field;

// ---- TermBuffer

TermBuffer::~TermBuffer()
{
    // Terms longer than a block own their text.
    for (size_t i = 0; i < count_; ++i) {
        const Term &t = terms_[i / kBlockTerms][i % kBlockTerms];
        // Must stay the same test as in append(): with blocks of 16384, a term of 16383 characters
        // still lies in a block, and one of 16384 has its own array. If the two differed, text
        // would leak or the inside of a block would be freed.
        if (t.length + 1 > kBlockChars)
            delete[] t.text;
    }
}

void TermBuffer::append(const TCHAR *text, size_t length, int32_t start, int32_t end, int32_t increment)
{
    TCHAR *copy;
    if (length + 1 > kBlockChars) {
        copy = new TCHAR[length + 1];
    } else {
        // charsUsed_ starts equal to kBlockChars, so the first short term opens a block here. A
        // term is never split: the rest of the old block stays unused. Blocks do not move once
        // made, so the pointers kept in terms_ stay valid.
        if (charsUsed_ + length + 1 > kBlockChars) {
            chars_.emplace_back(new TCHAR[kBlockChars]);
            charsUsed_ = 0;
        }
        copy = chars_.back().get() + charsUsed_;
        charsUsed_ += length + 1;
    }
    std::wmemcpy(copy, text, length);
    copy[length] = 0;
    // True at counts 0, 2048, 4096 and so on, which makes back() the same block that next() finds
    // with pos_ / kBlockTerms.
    if (count_ % kBlockTerms == 0)
        terms_.emplace_back(new Term[kBlockTerms]);
    terms_.back()[count_ % kBlockTerms] = Term{copy, uint32_t(length), start, end, increment};
    ++count_;
}

Token *TermBuffer::next(Token *token)
{
    if (pos_ >= count_)
        return nullptr;
    const Term &t = terms_[pos_ / kBlockTerms][pos_ % kBlockTerms];
    ++pos_;
    token->setText(t.text, int32_t(t.length));
    token->setStartOffset(t.start);
    token->setEndOffset(t.end);
    token->setPositionIncrement(t.increment);
    return token;
}

// ---- TermPipe

Token *TermPipe::next(Token *token)
{
    for (;;) {
        // Only the reading thread touches current_, so the terms inside a batch are replayed
        // without the lock; the mutex is taken once per batch.
        if (current_) {
            if (Token *t = current_->next(token))
                return t;
            current_.reset();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return !batches_.empty() || finished_; });
        // Empty here means that finished_ is set. Batches queued before a failure are therefore
        // handed out first, and the failure is thrown when they run out, again on each later call.
        if (batches_.empty()) {
            if (failure_)
                std::rethrow_exception(failure_);
            return nullptr;
        }
        current_ = std::move(batches_.front());
        batches_.pop_front();
        lock.unlock();
        cv_.notify_all();
    }
}

bool TermPipe::put(std::unique_ptr<TermBuffer> batch)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A cancel wakes a blocked put() and wins even when there is room; the batch is then destroyed
    // with the parameter. With 8 batches of 4096 terms, at most 32768 terms wait here, besides the
    // batch being replayed.
    cv_.wait(lock, [&] { return cancelled_ || batches_.size() < kMaxBatches; });
    if (cancelled_)
        return false;
    batches_.push_back(std::move(batch));
    lock.unlock();
    cv_.notify_all();
    return true;
}

void TermPipe::finish(std::exception_ptr failure)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cut short by a cancel: a reader still there must not take the rest for the end.
        if (!failure && cancelled_)
            failure = std::make_exception_ptr(except::AbortExcept());
        failure_ = failure;
        finished_ = true;
    }
    cv_.notify_all();
}

void TermPipe::cancel()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
    }
    cv_.notify_all();
}

void TermPipe::waitFinished()
{
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return finished_; });
}

// ---- FeedField

FeedField::FeedField(const TCHAR *name, TCHAR *value, int config) : Field(name, value, config, false) {}

FeedField::~FeedField()
{
    if (pipe_) {
        // The analysis reads this field's text until it finishes.
        pipe_->cancel();
        // The cancel has to come first: an analysis blocked in put() on a full pipe would
        // otherwise never reach finish(), and this wait would not end.
        pipe_->waitFinished();
    }
    delete terms_;
}

TokenStream *FeedField::tokenStreamValue()
{
    // Complete terms win over a pipe, and the field keeps ownership of both. With neither, the
    // field behaves as a plain one and its text is left to the writer.
    if (terms_)
        return terms_;
    if (pipe_)
        return pipe_.get();
    return Field::tokenStreamValue();
}

void FeedField::setTerms(TermBuffer *terms)
{
    delete terms_;
    terms_ = terms;
}

void FeedField::setPipe(std::shared_ptr<TermPipe> pipe)
{
    pipe_ = std::move(pipe);
}

// ---- DocumentFeeder

namespace {

// Stop and time limit of one document analysed ahead.
class AheadState final : public TaskState
{
public:
    // Keeps a reference to stopped, which must outlive this object; the feeder passes its own
    // member. A limit of 0 counts as timed out from the first question, a negative one means no
    // limit.
    AheadState(const DocumentFeeder::FlagFn &stopped, int timeLeftMs)
        : stopped_(stopped), limit_(timeLeftMs), timedOut_(timeLeftMs == 0)
    {
        timer_.start();
    }
    bool isStopped() override { return stopped_(); }
    // Time spent waiting for the writer is not the analysis's.
    void extend(qint64 ms)
    {
        // A negative limit has to stay negative: adding 5 ms to -1 would turn "no limit" into a
        // limit of 4 ms.
        if (limit_ >= 0)
            limit_ += ms;
    }
    // Reads the clock.
    bool pastLimit() const { return limit_ >= 0 && timer_.elapsed() >= limit_; }
    // Asked for every term: the clock is read for every 256th.
    bool isTimedOut() override
    {
        if (limit_ < 0)
            return false;
        // Calls 256, 512 and so on read the clock; the calls between repeat the last answer. A
        // limit that passes at call 257 is therefore noticed at call 512.
        if ((++calls_ & 255u) == 0)
            timedOut_ = timer_.elapsed() >= limit_;
        return timedOut_;
    }

private:
    const DocumentFeeder::FlagFn &stopped_;
    qint64 limit_;
    QElapsedTimer timer_;
    unsigned calls_ = 0;
    bool timedOut_ = false;
};

// A field whose terms are made ahead: tokenized text of a field built by the walk.
FeedField *feedFieldOf(Field *field)
{
    // Fields of another class come out of the cast as null, so they are neither counted by
    // tokenizedChars() nor analysed ahead.
    if (!field || !field->isIndexed() || !field->isTokenized() || !field->stringValue())
        return nullptr;
    return dynamic_cast<FeedField *>(field);
}

} // namespace

DocumentFeeder::DocumentFeeder(WriteFn write, FlagFn stopped, FlagFn paused, int analysers)
    : write_(std::move(write)), stopped_(std::move(stopped)), paused_(std::move(paused)),
      analysers_(analysers < 0 ? 0 : analysers)
{
}

// Documents still queued are dropped, not written. quit_ is set under the mutex so that no thread
// misses it between its test and its wait. The items are dropped only after the joins, since until
// then an analyser may hold a pointer into a slot.
DocumentFeeder::~DocumentFeeder()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        if (streaming_)
            streaming_->cancel(); // its analyser waits for a writer that has ended
    }
    workCv_.notify_all();
    writerCv_.notify_all();
    spaceCv_.notify_all();
    for (std::thread &t : threads_)
        t.join();
    for (auto &slot : slots_)
        dropItem(slot->item);
}

size_t DocumentFeeder::tokenizedChars(Document *doc)
{
    size_t n = 0;
    if (!doc)
        return 0;
    for (Field *field : *doc->getFields()) {
        if (feedFieldOf(field))
            n += std::wcslen(field->stringValue());
    }
    return n;
}

namespace {

// Runs the analyzer of field over text, handing the terms to take() in batches of at most
// batchTerms, the last one possibly empty; stops when take() answers false. offset is
// added to the terms' offsets.
template <typename Take>
void analyseText(const TCHAR *field, const TCHAR *text, size_t length, int32_t offset, KXAnalyzer *analyzer,
                 size_t batchTerms, Take take)
{
    // The reader works on the caller's text without copying it, so text must stay valid until the
    // stream is gone.
    lucene::util::StringReader reader(text, int32_t(length), false);
    std::unique_ptr<TokenStream> stream(analyzer->tokenStream(field, &reader));
    std::unique_ptr<TermBuffer> terms(new TermBuffer);
    Token token;
    while (stream->next(&token)) {
        terms->append(token.termBuffer(), token.termLength(), token.startOffset() + offset,
                      token.endOffset() + offset, token.getPositionIncrement());
        if (terms->size() >= batchTerms) {
            if (!take(std::move(terms)))
                return;
            terms.reset(new TermBuffer);
        }
    }
    stream->close();
    take(std::move(terms));
}

// Makes all the terms of field at once.
void analyseWhole(FeedField *field, KXAnalyzer *analyzer)
{
    const TCHAR *text = field->stringValue();
    // A batch size of SIZE_MAX is never reached, so the callback runs once, with everything. A
    // text without terms still gets an empty buffer, which makes hasTerms() true and spares a
    // second analysis. If the analysis throws, the field is left without terms.
    analyseText(field->name(), text, std::wcslen(text), 0, analyzer, SIZE_MAX, [field](std::unique_ptr<TermBuffer> terms) {
        field->setTerms(terms.release());
        return true;
    });
}

} // namespace

// Each search begins pieceChars past the last cut and goes on to the next line feed. For
// "aaaa\nbb\ncc" and pieceChars 2, the line feeds at 4 and 7 give the starts 5 and 8; the 2
// characters left are not cut again. A short text, or one without a later line feed, gives an
// empty list, meaning one piece.
std::vector<size_t> DocumentFeeder::pieceStarts(const TCHAR *text, size_t length, size_t pieceChars)
{
    std::vector<size_t> starts;
    pieceChars = std::max<size_t>(pieceChars, 1);
    size_t at = 0;
    while (length - at > pieceChars) {
        const TCHAR *lineFeed = std::wmemchr(text + at + pieceChars, L'\n', length - at - pieceChars);
        if (!lineFeed)
            break;
        at = size_t(lineFeed - text) + 1;
        // A line feed that ends the text makes no cut, as the piece after it would be empty.
        if (at >= length)
            break;
        starts.push_back(at);
    }
    return starts;
}

void DocumentFeeder::analyse(Document *doc, KXAnalyzer *analyzer)
{
    for (Field *field : *doc->getFields()) {
        FeedField *feed = feedFieldOf(field);
        if (!feed || feed->hasTerms())
            continue;
        analyseWhole(feed, analyzer);
    }
}

// ---- pieces of a long text

struct DocumentFeeder::Pieces
{
    // begin, end and offset are fixed before the pieces are shared; state, batches and failure
    // change under the feeder's mutex. The vector must not grow after sharing, because threads
    // hold references to its elements.
    struct Piece
    {
        enum State { Free, Taken, Done };
        size_t begin = 0;
        size_t end = 0;
        int32_t offset = 0; // added to its terms' offsets
        State state = Free;
        std::vector<std::unique_ptr<TermBuffer>> batches; // made by another thread
        std::exception_ptr failure;
    };
    const TCHAR *text = nullptr;
    const TCHAR *field = nullptr;
    std::vector<Piece> pieces;
    // Under the feeder's mutex: the piece being handed on, and the pieces analysed by
    // other threads.
    size_t fed = 0;
    int working = 0;
    // Set under the feeder's mutex, but analysePiece() reads it between batches without that
    // mutex, hence atomic.
    std::atomic<bool> closed{false}; // no more pieces are wanted
    std::condition_variable doneCv;  // a piece is done

    // Makes the terms of piece i, in batches of TermPipe::kBatchTerms (see analyseText).
    template <typename Take>
    void analyse(size_t i, KXAnalyzer *analyzer, Take take) const
    {
        const Piece &piece = pieces[i];
        analyseText(field, text + piece.begin, piece.end - piece.begin, piece.offset, analyzer,
                    TermPipe::kBatchTerms, take);
    }
};

int DocumentFeeder::freePiece() const
{
    if (!pieces_ || pieces_->closed)
        return -1;
    // The window is the piece being handed on and the kPiecesAhead after it: with fed at 2, pieces
    // 2 to 6 may be taken. It bounds how many finished terms pile up in memory.
    const size_t last = std::min(pieces_->pieces.size(), pieces_->fed + kPiecesAhead + 1);
    for (size_t i = pieces_->fed; i < last; ++i) {
        if (pieces_->pieces[i].state == Pieces::Piece::Free)
            return int(i);
    }
    return -1;
}

void DocumentFeeder::analysePiece(int index, KXAnalyzer *analyzer, std::unique_lock<std::mutex> &lock)
{
    // An own reference, because the streaming thread may reset pieces_ while this one works
    // unlocked. Counting in working before the unlock makes streamPieces() wait for this piece
    // before the text can go.
    const std::shared_ptr<Pieces> pieces = pieces_;
    Pieces::Piece &piece = pieces->pieces[size_t(index)];
    piece.state = Pieces::Piece::Taken;
    ++pieces->working;
    lock.unlock();
    std::vector<std::unique_ptr<TermBuffer>> batches;
    std::exception_ptr failure;
    AheadState state(stopped_, -1); // the streaming thread keeps the time
    analyzer->taskState = &state;
    try {
        pieces->analyse(size_t(index), analyzer, [&](std::unique_ptr<TermBuffer> terms) {
            if (terms->size() > 0)
                batches.push_back(std::move(terms));
            return !pieces->closed;
        });
    } catch (...) {
        // Kept instead of thrown, so that streamPieces() meets it in text order, after the terms
        // of the earlier pieces were handed on.
        failure = std::current_exception();
    }
    analyzer->taskState = nullptr;
    lock.lock();
    piece.batches = std::move(batches);
    piece.failure = failure;
    piece.state = Pieces::Piece::Done;
    --pieces->working;
    pieces->doneCv.notify_all();
}

void DocumentFeeder::streamPieces(FeedField *field, KXAnalyzer *analyzer,
                                  const std::function<bool(std::unique_ptr<TermBuffer>)> &put)
{
    const TCHAR *text = field->stringValue();
    const size_t length = std::wcslen(text);
    // With a single analyser, this thread is that analyser and nobody is left to share pieces
    // with, so the text goes through uncut.
    const std::vector<size_t> starts = analysers_ > 1 ? pieceStarts(text, length, kPieceChars) : std::vector<size_t>();
    if (starts.empty()) {
        analyseText(field->name(), text, length, 0, analyzer, TermPipe::kBatchTerms, put);
        return;
    }
    auto pieces = std::make_shared<Pieces>();
    pieces->text = text;
    pieces->field = field->name();
    size_t begin = 0;
    size_t lineFeeds = 0;
    for (size_t i = 0; i <= starts.size(); ++i) {
        Pieces::Piece piece;
        piece.begin = begin;
        // Each offset is the piece's start less the line feeds before it: starts 5 and 8 in
        // "aaaa\nbb\ncc" give the offsets 0, 4 and 6.
        piece.end = i < starts.size() ? starts[i] : length;
        // The tokenizer does not count line feeds in its offsets.
        piece.offset = int32_t(begin - lineFeeds);
        lineFeeds += size_t(std::count(text + piece.begin, text + piece.end, L'\n'));
        begin = piece.end;
        pieces->pieces.push_back(std::move(piece));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pieces_ = pieces;
    }
    workCv_.notify_all();

    std::exception_ptr failure;
    try {
        for (size_t i = 0; i < pieces->pieces.size(); ++i) {
            Pieces::Piece &piece = pieces->pieces[i];
            std::unique_lock<std::mutex> lock(mutex_);
            // Moving fed on slides the window of freePiece() by one. The Free test below happens
            // under the same lock, so a piece cannot be taken twice.
            pieces->fed = i;
            workCv_.notify_all(); // one more piece may be taken
            if (piece.state == Pieces::Piece::Free) {
                // Nobody took it: this thread analyses it straight into the pipe.
                piece.state = Pieces::Piece::Taken;
                lock.unlock();
                bool wanted = true;
                pieces->analyse(i, analyzer, [&](std::unique_ptr<TermBuffer> terms) { return wanted = put(std::move(terms)); });
                if (!wanted)
                    break;
                continue;
            }
            // Another thread has this piece. Later pieces may be done already, but waiting here
            // keeps the terms in text order.
            pieces->doneCv.wait(lock, [&] { return piece.state == Pieces::Piece::Done; });
            std::vector<std::unique_ptr<TermBuffer>> batches = std::move(piece.batches);
            const std::exception_ptr pieceFailure = piece.failure;
            lock.unlock();
            if (pieceFailure)
                std::rethrow_exception(pieceFailure);
            bool wanted = true;
            for (auto &terms : batches) {
                if (!(wanted = put(std::move(terms))))
                    break;
            }
            if (!wanted)
                break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The text is read until the last piece taken is done.
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Closing first makes the threads still at work stop at their next batch, which keeps the
        // wait short. Failures are rethrown only afterwards, because the caller then calls
        // finish(), and that allows the field and its text to be destroyed.
        pieces->closed = true;
        pieces->doneCv.wait(lock, [&] { return pieces->working == 0; });
        if (pieces_ == pieces)
            pieces_.reset();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void DocumentFeeder::start()
{
    // Under mutex_.
    if (started_)
        return;
    started_ = true;
    threads_.emplace_back([this] { writerLoop(); });
    for (int i = 0; i < analysers_; ++i)
        threads_.emplace_back([this] { analyserLoop(); });
}

void DocumentFeeder::push(Document *doc, const IndexDataCPtr &index, int timeLeftMs, bool replace)
{
    const size_t length = tokenizedChars(doc);
    const bool large = length > kMaxQueuedChars;
    const size_t chars = large ? 0 : length;
    std::unique_ptr<Slot> slot(new Slot);
    slot->item.doc = doc;
    slot->item.index = index;
    slot->item.timeLeftMs = timeLeftMs;
    slot->item.replace = replace;
    slot->item.chars = chars;
    slot->item.large = large;
    if (large && analysers_ == 0)
        slot->state = Slot::Ready; // the writer analyses it
    std::unique_lock<std::mutex> lock(mutex_);
    start();
    // The document being written counts too. With 900000 characters queued, a document of 200000
    // waits, as the sum passes 1048576. An empty queue accepts whatever comes, and a large
    // document adds no characters but waits for the previous large one.
    spaceCv_.wait(lock, [&] {
        const size_t queued = slots_.size() + size_t(writing_);
        if (large && large_ > 0)
            return false;
        return queued == 0 || (queued < kMaxQueuedDocs && queuedChars_ + chars <= kMaxQueuedChars);
    });
    queuedChars_ += chars;
    if (large)
        ++large_;
    slots_.push_back(std::move(slot));
    lock.unlock();
    workCv_.notify_one();
    writerCv_.notify_one();
}

void DocumentFeeder::waitForLarge()
{
    std::unique_lock<std::mutex> lock(mutex_);
    spaceCv_.wait(lock, [&] { return large_ == 0; });
}

// The slot starts as Ready, so analysers, which look for Waiting ones, pass over its null
// document.
void DocumentFeeder::pushMark(const IndexDataCPtr &index)
{
    std::unique_ptr<Slot> slot(new Slot);
    slot->item.index = index;
    slot->state = Slot::Ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        start();
        slots_.push_back(std::move(slot));
    }
    writerCv_.notify_one();
}

void DocumentFeeder::drain()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A slot being written has left slots_ already, so both conditions are needed.
    spaceCv_.wait(lock, [&] { return slots_.empty() && writing_ == 0; });
}

int DocumentFeeder::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(slots_.size()) + writing_;
}

// Must be called without mutex_: deleting the document destroys its fields, and a field with a
// pipe waits for its analysis, which itself needs mutex_ to end.
void DocumentFeeder::dropItem(Item &item)
{
    if (item.doc)
        _CLDELETE(item.doc);
    item.doc = nullptr;
    item.index = IndexDataCPtr();
}

void DocumentFeeder::analyserLoop()
{
    plat::applyPriorityClassToThisThread();
    KXAnalyzer analyzer(caseSensitiveSearchEnabled());
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Slot *work = nullptr;
        int piece = -1;
        // The test also picks the work, setting piece or work under the lock that is still held
        // after the wait, so the choice cannot go stale. Slots are searched from the front, since
        // the writer needs the oldest first.
        workCv_.wait(lock, [&] {
            if (quit_)
                return true;
            // A piece of the long text the writer is reading comes first.
            if ((piece = freePiece()) >= 0)
                return true;
            for (auto &slot : slots_) {
                if (slot->state == Slot::Waiting) {
                    work = slot.get();
                    return true;
                }
            }
            return false;
        });
        if (quit_)
            return;
        if (piece >= 0) {
            analysePiece(piece, &analyzer, lock);
            continue;
        }
        // This state keeps other analysers away and the writer from popping the slot, so work
        // stays valid while the lock is released.
        work->state = Slot::Analysing;
        Item &item = work->item;
        lock.unlock();
        if (item.large) {
            streamLarge(work, &analyzer);
            lock.lock();
            continue;
        }
        if (!stopped_()) {
            AheadState state(stopped_, item.timeLeftMs);
            analyzer.taskState = &state;
            try {
                analyse(item.doc, &analyzer);
            } catch (const except::TimeoutExcept &) {
                item.result = 3; // LuceneModule::AddTimedOut
            } catch (...) {
                // A stop drops the document; anything else is tried again by the writer.
            }
            analyzer.taskState = nullptr;
        }
        lock.lock();
        work->state = Slot::Ready;
        writerCv_.notify_one();
    }
}

void DocumentFeeder::streamLarge(Slot *slot, KXAnalyzer *analyzer)
{
    Item &item = slot->item;
    FeedField *longest = nullptr;
    size_t longestChars = 0;
    for (Field *field : *item.doc->getFields()) {
        FeedField *feed = feedFieldOf(field);
        if (!feed || feed->hasTerms())
            continue;
        const size_t n = std::wcslen(feed->stringValue());
        if (n > longestChars) {
            longest = feed;
            longestChars = n;
        }
    }
    std::shared_ptr<TermPipe> pipe;
    // One state covers the short texts and the streaming, so they share the document's time limit.
    AheadState state(stopped_, item.timeLeftMs);
    analyzer->taskState = &state;
    if (longest && !stopped_()) {
        try {
            // The short texts whole, first; another long one is left to the writer.
            for (Field *field : *item.doc->getFields()) {
                FeedField *feed = feedFieldOf(field);
                if (!feed || feed == longest || feed->hasTerms() || std::wcslen(feed->stringValue()) > kMaxQueuedChars)
                    continue;
                analyseWhole(feed, analyzer);
            }
            pipe = std::make_shared<TermPipe>();
            // The pipe has to be in place before the slot becomes Ready, or the writer would find
            // no terms and analyse the long text itself.
            longest->setPipe(pipe);
        } catch (const except::TimeoutExcept &) {
            item.result = 3; // LuceneModule::AddTimedOut
        } catch (...) {
            // A stop drops the document; anything else is tried again by the writer.
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pipe) {
            // The destructor may have run its cancel before streaming_ was set; this pipe would
            // then wait for a reader that never comes.
            if (quit_)
                pipe->cancel();
            streaming_ = pipe;
        }
        slot->state = Slot::Ready;
    }
    writerCv_.notify_one();
    // From here on the slot may be written and gone; the field waits for finish().
    if (pipe) {
        std::exception_ptr failure;
        try {
            streamPieces(longest, analyzer, [&](std::unique_ptr<TermBuffer> terms) {
                // While this thread hands on pieces made by others, its own analysis does
                // not look at the clock.
                if (state.pastLimit())
                    throw except::TimeoutExcept();
                QElapsedTimer waited;
                waited.start();
                const bool wanted = pipe->put(std::move(terms));
                // With a limit of 1000 ms, 300 ms spent blocked in put() move it to 1300. Waiting
                // for pieces made by other threads is not given back.
                state.extend(waited.elapsed());
                return wanted;
            });
        } catch (...) {
            failure = std::current_exception();
        }
        // Reached on success and failure alike: the writer and the field's destructor both wait
        // for it. The field may be gone right after, so longest must not be used below.
        pipe->finish(failure);
        std::lock_guard<std::mutex> lock(mutex_);
        // After finish() the writer may drop this document and admit the next large one, whose
        // pipe another analyser may already have stored here; that one must be kept.
        if (streaming_ == pipe)
            streaming_.reset();
    }
    analyzer->taskState = nullptr;
}

void DocumentFeeder::writerLoop()
{
    plat::applyPriorityClassToThisThread();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        writerCv_.wait(lock, [&] {
            // Only the front slot counts, even if later ones are ready. A stop lets Waiting slots
            // through to be dropped, but not one being analysed, whose analyser still uses it.
            return quit_ || (!slots_.empty() && (slots_.front()->state == Slot::Ready || analysers_ == 0 ||
                                                 (slots_.front()->state == Slot::Waiting && stopped_())));
        });
        if (quit_)
            return;
        std::unique_ptr<Slot> slot = std::move(slots_.front());
        slots_.pop_front();
        // Counted before the lock is released, so that drain() and pending() do not take the
        // popped slot for finished.
        ++writing_;
        if (!slot->item.doc && slots_.empty()) {
            // The walk's next object mostly comes within a few milliseconds: waiting that
            // long lets the ends of locations share a flush.
            writerCv_.wait_for(lock, std::chrono::milliseconds(kMarkWaitMs),
                               [&] { return quit_ || !slots_.empty(); });
        }
        slot->item.followed = !slots_.empty();
        lock.unlock();
        // A pause holds the writer before its next document.
        while (paused_() && !stopped_()) {
            // quit_ is looked at every 50 ms, so that a pause cannot hold up the destructor's
            // join.
            lock.lock();
            const bool quit = quit_;
            lock.unlock();
            if (quit)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!stopped_()) {
            try {
                // A new state with the full timeLeftMs: time used by an analysis ahead is not
                // deducted here.
                AheadState state(stopped_, slot->item.timeLeftMs);
                write_(slot->item, &state);
            } catch (...) {
                // An index error costs this document, not the run.
            }
        }
        dropItem(slot->item);
        lock.lock();
        // The counters fall only after the document is freed, so the bounds in push() cover its
        // memory, and large_ drops only once its streaming analysis has finished.
        --writing_;
        queuedChars_ -= slot->item.chars;
        if (slot->item.large)
            --large_;
        spaceCv_.notify_all();
    }
}
