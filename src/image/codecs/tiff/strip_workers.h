#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace reelpost::image {

/// Decodes the strips of a page on several threads, taking them in order, while the caller takes the results in the
/// same order. The caller's thread is one of them: it decodes while the strip it waits for is not done.
class StripWorkers {
public:
    /// Called with the worker's index, below `threads`. It adds one to `rows_stored` for each row that it has put in
    /// place, and may throw.
    using Decode = std::function<void(size_t strip, unsigned worker, int& rows_stored)>;

    struct Outcome {
        int rows_stored = 0;
        std::exception_ptr failure;
    };

    StripWorkers(size_t strips, unsigned threads, Decode decode);
    StripWorkers(const StripWorkers&) = delete;
    StripWorkers& operator=(const StripWorkers&) = delete;
    ~StripWorkers() { Stop(); }

    /// Waits until `strip` has been decoded.
    Outcome Wait(size_t strip);
    /// Starts no further strip and waits for those begun; answers how many were begun.
    size_t Stop();

private:
    void Work(unsigned worker);
    /// Decodes the next strip, if there is one, with the lock held on entry and on return.
    bool DecodeNext(std::unique_lock<std::mutex>& lock, unsigned worker);

    const Decode decode_;
    std::mutex lock_;
    std::condition_variable finished_;
    size_t next_ = 0, end_;
    std::vector<Outcome> outcomes_;
    std::vector<bool> done_;
    std::vector<std::thread> threads_;
    /// The index of the caller's thread.
    unsigned caller_;
};

}  // namespace reelpost::image
