#include "swf/io/parallel_runs.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace reelpost::swf {

namespace {

/// Below this a run costs less than starting a thread for it.
constexpr int64_t kLeastRunWeight = 256 * 1024;
constexpr unsigned kMostRuns = 8;

unsigned RunCount(int64_t total_weight, size_t items) {
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const int64_t by_weight = std::max<int64_t>(total_weight / kLeastRunWeight, 1);
    return static_cast<unsigned>(std::min<int64_t>({cores, kMostRuns, by_weight, static_cast<int64_t>(items)}));
}

/// Where each run starts, and the end after the last.
std::vector<size_t> RunBounds(std::span<const int64_t> weights, int64_t total_weight, unsigned runs) {
    std::vector<size_t> bounds{0};
    int64_t so_far = 0;
    for (size_t i = 0; i < weights.size() && bounds.size() < runs; ++i) {
        so_far += weights[i];
        if (so_far * runs >= total_weight * static_cast<int64_t>(bounds.size())) bounds.push_back(i + 1);
    }
    bounds.push_back(weights.size());
    return bounds;
}

}  // namespace

void WorkInRuns(std::span<const int64_t> weights, const std::function<void(size_t first, size_t end)>& work) {
    const int64_t total_weight = std::accumulate(weights.begin(), weights.end(), int64_t{0});
    const unsigned runs = RunCount(total_weight, weights.size());
    if (runs <= 1) return work(0, weights.size());
    const std::vector<size_t> bounds = RunBounds(weights, total_weight, runs);
    std::vector<std::exception_ptr> failures(bounds.size() - 1);
    const auto run = [&](size_t index) {
        try {
            work(bounds[index], bounds[index + 1]);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        // Reserved first, so that once a thread runs nothing but its start can fail.
        threads.reserve(bounds.size() - 2);
        for (size_t index = 1; index + 1 < bounds.size(); ++index) {
            try {
                threads.emplace_back(run, index);
            } catch (const std::system_error&) {
                // Without another thread the run is worked on here.
                run(index);
            }
        }
        run(0);
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace reelpost::swf
