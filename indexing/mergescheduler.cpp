/*
 * Requests to merge set one flag under mutex_, and a thread started by the first of them drains
 * the writer's queue. The same loop runs in the caller when merging is inline or the scheduler was
 * closed. The mutex is not held during a merge.
 */
#include "indexing/mergescheduler.h"

using lucene::index::IndexWriter;
using lucene::index::MergePolicy;

BackgroundMergeScheduler::~BackgroundMergeScheduler()
{
    close();
}

namespace {

void runMerges(IndexWriter *writer, int *failed, std::mutex *mutex)
{
    // A merge queued after the last look comes with another request: none is missed.
    while (MergePolicy::OneMerge *next = writer->getNextMerge()) {
        try {
            writer->merge(next);
        } catch (...) {
            // The writer has put the merge aside; its segments stay as they were.
            std::lock_guard<std::mutex> l(*mutex);
            ++*failed;
        }
    }
}

} // namespace

void BackgroundMergeScheduler::merge(IndexWriter *writer)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (inline_ || quit_) {
        // Released first, since runMerges locks this non-recursive mutex to count a failure.
        lock.unlock();
        runMerges(writer, &failed_, &mutex_);
        return;
    }
    writer_ = writer;
    requested_ = true;
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void BackgroundMergeScheduler::setInline(bool on)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Set before the wait, which releases the mutex, so the thread cannot start another pass
    // meanwhile.
    inline_ = on;
    if (on)
        idle_.wait(lock, [this] { return !busy_; });
    else if (requested_)
        wake_.notify_one(); // asked for before: the thread takes them now
}

void BackgroundMergeScheduler::waitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // While inline, a pending request does not count: the thread will not take it.
    idle_.wait(lock, [this] { return quit_ || (!busy_ && (!requested_ || inline_)); });
}

void BackgroundMergeScheduler::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        wake_.notify_one();
    }
    // A thread cannot join itself; after a join, a second close skips this.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

int BackgroundMergeScheduler::failedMerges() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

void BackgroundMergeScheduler::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return (requested_ && !inline_) || quit_; });
        if (quit_)
            return;
        // Cleared before the pass, so requests arriving during it are kept; three of them make one
        // more pass.
        requested_ = false;
        busy_ = true;
        IndexWriter *writer = writer_;
        lock.unlock();
        runMerges(writer, &failed_, &mutex_);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}
