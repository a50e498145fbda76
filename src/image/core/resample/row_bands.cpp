#include "image/core/resample/row_bands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace reelpost::image {

namespace {

/// Small enough for the threads to finish together, large enough for the counter not to be fought over.
constexpr int kBandsPerThread = 8;

}  // namespace

unsigned DefaultThreadCount() { return std::max(1u, std::thread::hardware_concurrency()); }

void ForEachRowBand(int count, unsigned threads, const std::function<void(int first, int last)>& work,
                    const std::function<void(int rows_done)>& report) {
    if (count <= 0) return;
    threads = std::clamp<unsigned>(threads, 1, count);
    const int band = std::max(1, count / static_cast<int>(threads * kBandsPerThread));
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failure_lock;

    const auto take_bands = [&](bool reports) {
        for (int first; !failed && (first = next.fetch_add(band)) < count;) {
            const int last = std::min(count, first + band);
            try {
                work(first, last);
            } catch (...) {
                const std::scoped_lock lock(failure_lock);
                if (!failure) failure = std::current_exception();
                failed = true;
                return;
            }
            done += last - first;
            if (reports && report) report(done);
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(threads - 1);
        for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(take_bands, false);
        take_bands(true);
    }
    if (failure) std::rethrow_exception(failure);
    if (report) report(count);
}

}  // namespace reelpost::image
