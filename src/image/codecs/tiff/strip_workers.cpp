#include "image/codecs/tiff/strip_workers.h"

namespace reelpost::image {

StripWorkers::StripWorkers(size_t strips, unsigned threads, Decode decode)
    : decode_(std::move(decode)), end_(strips), outcomes_(strips), done_(strips) {
    try {
        for (unsigned worker = 0; worker < threads; ++worker) threads_.emplace_back(&StripWorkers::Work, this, worker);
    } catch (...) {
        Stop();
        throw;
    }
}

void StripWorkers::Work(unsigned worker) {
    std::unique_lock lock(lock_);
    while (next_ < end_) {
        const size_t strip = next_++;
        lock.unlock();
        Outcome outcome;
        try {
            decode_(strip, worker, outcome.rows_stored);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        lock.lock();
        outcomes_[strip] = std::move(outcome);
        done_[strip] = true;
        finished_.notify_all();
    }
}

StripWorkers::Outcome StripWorkers::Wait(size_t strip) {
    std::unique_lock lock(lock_);
    finished_.wait(lock, [&] { return done_[strip]; });
    return outcomes_[strip];
}

size_t StripWorkers::Stop() {
    {
        const std::lock_guard lock(lock_);
        end_ = next_;
    }
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    return end_;
}

}  // namespace reelpost::image
