#pragma once

#include <functional>
#include <string>
#include <vector>

namespace reelpost::bench {

/// One figure of ours divided by the same figure of a peer, and the most it may be.
struct Comparison {
    std::string name;
    double at_most;
    std::function<double()> measure_ratio;
};

/// Runs the two in turn, so that both meet the same load, and divides our best time by the peer's.
double TimeRatio(const std::function<void()>& ours, const std::function<void()>& peer, int rounds = 5);

/// As `TimeRatio`, but the two take turns at going first, and `settle` runs before each, untimed.
double AlternatingTimeRatio(const std::function<void()>& ours, const std::function<void()>& peer, int rounds,
                            const std::function<void()>& settle);

/// By how many bytes the peak of resident memory during `work` exceeds what was resident before.
double PeakMemoryOf(const std::function<void()>& work);

/// The peak of resident memory of a program from the PATH, run to its end without a shell. Throws when it fails.
double PeakMemoryOfCommand(const std::vector<std::string>& arguments);

/// The body of a benchmark's `main`: prints a line for each comparison and answers 1 when any missed its target.
/// `--benchmark_filter=REGEX` picks comparisons by name.
int RunComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons);

}  // namespace reelpost::bench
