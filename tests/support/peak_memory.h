#pragma once

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace reelpost::test {

#if defined(__SANITIZE_THREAD__)
#define REELPOST_TEST_SANITIZER 2
#elif defined(__SANITIZE_ADDRESS__)
#define REELPOST_TEST_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define REELPOST_TEST_SANITIZER 2
#elif __has_feature(address_sanitizer)
#define REELPOST_TEST_SANITIZER 1
#endif
#endif
#ifndef REELPOST_TEST_SANITIZER
#define REELPOST_TEST_SANITIZER 0
#endif

/// How many times the sanitizers multiply what work costs: they keep freed memory from reuse for a while, shadow what
/// is used, and slow the code down. Bounds on time and memory allow for that.
inline constexpr int kSanitizerCost = REELPOST_TEST_SANITIZER == 2 ? 8 : REELPOST_TEST_SANITIZER == 1 ? 4 : 1;
/// ThreadSanitizer slows a tight loop of decoding by tens of times, far more than it enlarges memory; the address
/// sanitizer's checks of every load and store slow a loop over pixels some ten times.
inline constexpr int kSanitizerTimeCost = REELPOST_TEST_SANITIZER == 2 ? 64 : REELPOST_TEST_SANITIZER == 1 ? 12 : 1;

struct WorkCost {
    /// By how many bytes the peak of resident memory exceeded what was resident before.
    int64_t peak_bytes;
    double seconds;
};

/// What `work` costs this process.
inline WorkCost CostOf(const std::function<void()>& work) {
    const auto status = [](std::string_view field) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(field)) return int64_t{1024} * int64_t{std::stoll(line.substr(field.size()))};
        }
        return int64_t{0};
    };
    // Free heap pages would hide what the work allocates; writing 5 makes the kernel forget the earlier peak.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = status("VmRSS:");
    // The lesser of the time that passed and the processor time that the process used: a busy machine stretches the
    // first and work spread over threads the second, while work that grows beyond its bound stretches both.
    // Children that the work waited for count too.
    const auto processor_seconds = [] {
        double total = 0;
        for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage usage{};
            getrusage(who, &usage);
            for (const timeval& spent : {usage.ru_utime, usage.ru_stime})
                total += double(spent.tv_sec) + double(spent.tv_usec) / 1e6;
        }
        return total;
    };
    const double processor_start = processor_seconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {status("VmHWM:") - before, std::min(elapsed.count(), processor_seconds() - processor_start)};
}

/// Expects what work cost to be within the bounds of a build without sanitizers, or as many times them as the
/// sanitizers take.
inline void ExpectCostWithin(const WorkCost& cost, int64_t peak_bytes, double seconds) {
    EXPECT_LT(cost.peak_bytes, peak_bytes * kSanitizerCost);
    EXPECT_LT(cost.seconds, seconds * kSanitizerTimeCost);
}

}  // namespace reelpost::test
