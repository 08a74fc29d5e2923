#include "indexing/documentfeeder.h"

#include "analysis/casesetting.h"
#include "analysis/kxanalyzer.h"
#include "core/exceptions.h"
#include "platform/priority.h"
#include "vfs/vfsplugin.h"

#include <QElapsedTimer>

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
        if (charsUsed_ + length + 1 > kBlockChars) {
            chars_.emplace_back(new TCHAR[kBlockChars]);
            charsUsed_ = 0;
        }
        copy = chars_.back().get() + charsUsed_;
        charsUsed_ += length + 1;
    }
    std::wmemcpy(copy, text, length);
    copy[length] = 0;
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
        if (current_) {
            if (Token *t = current_->next(token))
                return t;
            current_.reset();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return !batches_.empty() || finished_; });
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
        pipe_->waitFinished();
    }
    delete terms_;
}

TokenStream *FeedField::tokenStreamValue()
{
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
    AheadState(const DocumentFeeder::FlagFn &stopped, int timeLeftMs)
        : stopped_(stopped), limit_(timeLeftMs), timedOut_(timeLeftMs == 0)
    {
        timer_.start();
    }
    bool isStopped() override { return stopped_(); }
    // Time spent waiting for the writer is not the analysis's.
    void extend(qint64 ms)
    {
        if (limit_ >= 0)
            limit_ += ms;
    }
    // Asked for every term: the clock is read for every 256th.
    bool isTimedOut() override
    {
        if (limit_ < 0)
            return false;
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

// Runs the analyzer over field's text, handing the terms to take() in batches of at most
// batchTerms, the last one possibly empty; stops when take() answers false.
template <typename Take>
void analyseField(FeedField *field, KXAnalyzer *analyzer, size_t batchTerms, Take take)
{
    const TCHAR *text = field->stringValue();
    lucene::util::StringReader reader(text, int32_t(std::wcslen(text)), false);
    std::unique_ptr<TokenStream> stream(analyzer->tokenStream(field->name(), &reader));
    std::unique_ptr<TermBuffer> terms(new TermBuffer);
    Token token;
    while (stream->next(&token)) {
        terms->append(token.termBuffer(), token.termLength(), token.startOffset(), token.endOffset(),
                      token.getPositionIncrement());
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
    analyseField(field, analyzer, SIZE_MAX, [field](std::unique_ptr<TermBuffer> terms) {
        field->setTerms(terms.release());
        return true;
    });
}

} // namespace

void DocumentFeeder::analyse(Document *doc, KXAnalyzer *analyzer)
{
    for (Field *field : *doc->getFields()) {
        FeedField *feed = feedFieldOf(field);
        if (!feed || feed->hasTerms())
            continue;
        analyseWhole(feed, analyzer);
    }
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

void DocumentFeeder::push(Document *doc, const IndexDataCPtr &index, int timeLeftMs)
{
    const size_t length = tokenizedChars(doc);
    const bool large = length > kMaxQueuedChars;
    const size_t chars = large ? 0 : length;
    std::unique_ptr<Slot> slot(new Slot);
    slot->item.doc = doc;
    slot->item.index = index;
    slot->item.timeLeftMs = timeLeftMs;
    slot->item.chars = chars;
    slot->item.large = large;
    if (large && analysers_ == 0)
        slot->state = Slot::Ready; // the writer analyses it
    std::unique_lock<std::mutex> lock(mutex_);
    start();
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
    spaceCv_.wait(lock, [&] { return slots_.empty() && writing_ == 0; });
}

int DocumentFeeder::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(slots_.size()) + writing_;
}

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
        workCv_.wait(lock, [&] {
            if (quit_)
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
            analyseField(longest, analyzer, TermPipe::kBatchTerms, [&](std::unique_ptr<TermBuffer> terms) {
                QElapsedTimer waited;
                waited.start();
                const bool wanted = pipe->put(std::move(terms));
                state.extend(waited.elapsed());
                return wanted;
            });
        } catch (...) {
            failure = std::current_exception();
        }
        pipe->finish(failure);
        std::lock_guard<std::mutex> lock(mutex_);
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
            return quit_ || (!slots_.empty() && (slots_.front()->state == Slot::Ready || analysers_ == 0 ||
                                                 (slots_.front()->state == Slot::Waiting && stopped_())));
        });
        if (quit_)
            return;
        std::unique_ptr<Slot> slot = std::move(slots_.front());
        slots_.pop_front();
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
            lock.lock();
            const bool quit = quit_;
            lock.unlock();
            if (quit)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!stopped_()) {
            try {
                AheadState state(stopped_, slot->item.timeLeftMs);
                write_(slot->item, &state);
            } catch (...) {
                // An index error costs this document, not the run.
            }
        }
        dropItem(slot->item);
        lock.lock();
        --writing_;
        queuedChars_ -= slot->item.chars;
        if (slot->item.large)
            --large_;
        spaceCv_.notify_all();
    }
}
