#pragma once

#include <malloc.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace reelpost::test {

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
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {status("VmHWM:") - before, elapsed.count()};
}

}  // namespace reelpost::test
