#pragma once
// Runs the merges an index writer asks for on a thread of its own, so that the thread
// adding documents goes on while older segments are merged. The writer chooses the
// merges as before. Owned by the writer.
//
// CLucene's wait for running merges deadlocks (its condition wait skips the bookkeeping
// of its own recursive mutex), so the writer must never find a merge running when it
// closes: call setInline(true) before closing it; from then on merges run in the
// caller, as they would without this scheduler.

#include <CLucene.h>
#include <CLucene/index/MergePolicy.h>
#include <CLucene/index/MergeScheduler.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class BackgroundMergeScheduler : public lucene::index::MergeScheduler
{
public:
    BackgroundMergeScheduler() = default;
    ~BackgroundMergeScheduler() override;
    BackgroundMergeScheduler(const BackgroundMergeScheduler &) = delete;
    BackgroundMergeScheduler &operator=(const BackgroundMergeScheduler &) = delete;

    // Called by the writer after it has queued merges: wakes the merge thread.
    void merge(lucene::index::IndexWriter *writer) override;
    // Called by the writer's close once no merge is queued or running.
    void close() override;
    // On: waits for the merge thread to be idle; later merges run in the thread that
    // asks for them, until it is turned off.
    void setInline(bool on);
    // Waits until no merge runs on the merge thread.
    void waitIdle();

    const char *getObjectName() const override { return getClassName(); }
    static const char *getClassName() { return "BackgroundMergeScheduler"; }

    // Merges that ended with an error since the scheduler was made.
    int failedMerges() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    lucene::index::IndexWriter *writer_ = nullptr;
    bool requested_ = false;
    bool busy_ = false;
    bool inline_ = false;
    bool quit_ = false;
    int failed_ = 0;
    std::thread thread_;
};
