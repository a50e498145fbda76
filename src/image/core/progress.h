#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/base/rounding.h"

namespace reelpost::inline platform {
class TComponent;
}

namespace reelpost::image {

using TProgressEvent = std::function<void(TComponent* sender, int percent)>;

/// How a pixel algorithm reports; it may be empty.
using ProgressCallback = std::function<void(int percent)>;

/// What a reader or writer reports through. A copy has its own counters and shares the abort flag.
struct TProgressRecord {
    TProgressEvent OnProgress;
    TComponent* Sender = nullptr;
    int Counter = 0;
    double PercentPerStep = 0;
    /// For formats that are stored in strips or tiles.
    double PercentPerBlock = 0;
    /// Set by a codec for bad data or a short write, or by anyone else to stop the codec. Never null.
    std::shared_ptr<std::atomic<bool>> Aborting = std::make_shared<std::atomic<bool>>(false);

    void Abort() const { *Aborting = true; }
    bool Aborted() const { return *Aborting; }

    void Begin(double steps) {
        Counter = 0;
        PercentPerStep = steps > 0 ? 100 / steps : 0;
    }

    /// Counts one step and reports it.
    void Step() { Report(Trunc(++Counter * PercentPerStep)); }

    void Report(int percent) const {
        if (OnProgress) OnProgress(Sender, percent);
    }

    /// Lets a pixel algorithm report to the same handler.
    ProgressCallback Callback() const {
        if (!OnProgress) return {};
        return [handler = OnProgress, sender = Sender](int percent) { handler(sender, percent); };
    }
};

/// Turns the steps that an algorithm has done into percentages. The last step stays just short of 100.
class StepProgress {
public:
    StepProgress(ProgressCallback callback, int64_t steps)
        : callback_(std::move(callback)), percent_per_step_(100 / (steps + 0.5)) {}

    void Report(int64_t steps_done) {
        if (callback_) callback_(last_ = PercentOf(steps_done));
    }

    void ReportIfChanged(int64_t steps_done) {
        if (callback_ && PercentOf(steps_done) != last_) Report(steps_done);
    }

private:
    int PercentOf(int64_t steps_done) const { return Trunc(percent_per_step_ * steps_done); }

    ProgressCallback callback_;
    double percent_per_step_;
    int last_ = -1;
};

}  // namespace reelpost::image
