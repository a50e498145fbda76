#pragma once

#include <utility>

#include "image/core/progress.h"

namespace reelpost::image {

/// Counts rows in a progress record, and reports only when the whole percentage changes.
class RowProgress {
public:
    RowProgress(TProgressRecord& progress, int rows) : progress_(progress) { progress.Begin(rows); }

    void Step() { Reach(progress_.Counter + 1); }

    void Reach(int rows_done) {
        progress_.Counter = rows_done;
        const int percent = Trunc(rows_done * progress_.PercentPerStep);
        if (std::exchange(last_, percent) != percent) progress_.Report(percent);
    }

private:
    TProgressRecord& progress_;
    int last_ = -1;
};

}  // namespace reelpost::image
