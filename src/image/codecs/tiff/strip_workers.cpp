#include "image/codecs/tiff/strip_workers.h"

#include <system_error>

namespace reelpost::image {

StripWorkers::StripWorkers(size_t strips, unsigned threads, Decode decode)
    : decode_(std::move(decode)), end_(strips), outcomes_(strips), done_(strips), caller_(threads - 1) {
    threads_.reserve(caller_);
    try {
        for (unsigned worker = 0; worker < caller_; ++worker) threads_.emplace_back(&StripWorkers::Work, this, worker);
    } catch (const std::system_error&) {
        // Threads that cannot be had leave their strips to the others, the caller's thread at least.
    } catch (...) {
        Stop();
        throw;
    }
}

bool StripWorkers::DecodeNext(std::unique_lock<std::mutex>& lock, unsigned worker) {
    if (next_ >= end_) return false;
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
    return true;
}

void StripWorkers::Work(unsigned worker) {
    std::unique_lock lock(lock_);
    while (DecodeNext(lock, worker)) {
    }
}

StripWorkers::Outcome StripWorkers::Wait(size_t strip) {
    std::unique_lock lock(lock_);
    while (!done_[strip]) {
        if (!DecodeNext(lock, caller_)) finished_.wait(lock, [&] { return done_[strip]; });
    }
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
