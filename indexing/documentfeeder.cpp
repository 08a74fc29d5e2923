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

// ---- FeedField

FeedField::FeedField(const TCHAR *name, TCHAR *value, int config) : Field(name, value, config, false) {}

FeedField::~FeedField()
{
    delete terms_;
}

TokenStream *FeedField::tokenStreamValue()
{
    return terms_ ? terms_ : Field::tokenStreamValue();
}

void FeedField::setTerms(TermBuffer *terms)
{
    delete terms_;
    terms_ = terms;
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
    const int limit_;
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

void DocumentFeeder::analyse(Document *doc, KXAnalyzer *analyzer)
{
    for (Field *field : *doc->getFields()) {
        FeedField *feed = feedFieldOf(field);
        if (!feed || feed->hasTerms())
            continue;
        const TCHAR *text = feed->stringValue();
        lucene::util::StringReader reader(text, int32_t(std::wcslen(text)), false);
        std::unique_ptr<TokenStream> stream(analyzer->tokenStream(feed->name(), &reader));
        std::unique_ptr<TermBuffer> terms(new TermBuffer);
        Token token;
        while (stream->next(&token))
            terms->append(token.termBuffer(), token.termLength(), token.startOffset(), token.endOffset(),
                          token.getPositionIncrement());
        stream->close();
        feed->setTerms(terms.release());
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
    if (large)
        slot->state = Slot::Ready; // terms made ahead would be held all at once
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
    if (!large)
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
