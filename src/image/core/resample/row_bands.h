#pragma once

#include <cstdint>
#include <functional>

namespace reelpost::image {

/// As many threads as the machine has cores.
unsigned DefaultThreadCount();

/// Calls `work(first, last)` for bands of the rows from 0 to `count`, on up to `threads` threads, the calling thread
/// among them. Each row must depend on no other row of the same pass, so that the result is the same on any number
/// of threads. Only the calling thread calls `report(rows_done)`, after each band that it finishes and once at the
/// end. The first exception that a band throws is thrown again once every thread has stopped.
void ForEachRowBand(int count, unsigned threads, const std::function<void(int first, int last)>& work,
                    const std::function<void(int rows_done)>& report);

}  // namespace reelpost::image
