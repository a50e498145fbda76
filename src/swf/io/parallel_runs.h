#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace reelpost::swf {

/// Splits items into consecutive runs of about equal weight, in bytes, and works on the runs at once: the first on
/// this thread, each other on a thread of its own. Items too light in all to pay for threads make one run, worked on
/// here. Once every run has ended, the exception of the earliest run that failed is thrown.
void WorkInRuns(std::span<const int64_t> weights, const std::function<void(size_t first, size_t end)>& work);

}  // namespace reelpost::swf
