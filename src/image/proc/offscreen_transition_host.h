#pragma once

#include "image/proc/transition_host.h"
#include "platform/base/component.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::image {

/// Runs transitions without a window, to draw pictures of them: the caller sets the clock and ticks the timer
/// itself, and the frame shown last stays behind.
class OffscreenTransitionHost : public TransitionHost {
public:
    explicit OffscreenTransitionHost(TColor background = clBlack) : background_(background) {}

    /// One tick of the engine's timer, whether it is enabled or not.
    void Tick() {
        if (tick_) tick_();
    }

    uint32_t Now = 0;
    /// Whether shown frames are kept in `Shown`.
    bool KeepFrames = true;
    TBitmap Shown;
    int Frames = 0, Locks = 0, Updates = 0, Interval = 0;
    bool TimerEnabled = false;

    TComponent* TransitionSender() override { return &sender_; }
    TColor TransitionBackground() const override { return background_; }
    void LockTransitionUpdate() override { ++Locks; }
    void UnlockTransitionUpdateNoRefresh() override { --Locks; }
    void UpdateAfterTransition() override { ++Updates; }
    void ShowTransitionFrame(const TBitmap& frame) override {
        ++Frames;
        if (KeepFrames) Shown = frame;
    }
    std::unique_ptr<TransitionTimer> CreateTransitionTimer(std::function<void()> tick) override {
        tick_ = std::move(tick);
        return std::make_unique<Timer>(*this);
    }
    uint32_t TickCount() const override { return Now; }

private:
    class Timer : public TransitionTimer {
    public:
        explicit Timer(OffscreenTransitionHost& host) : host_(host) {}
        void SetInterval(int milliseconds) override { host_.Interval = milliseconds; }
        void SetEnabled(bool enabled) override { host_.TimerEnabled = enabled; }

    private:
        OffscreenTransitionHost& host_;
    };

    TComponent sender_;
    TColor background_;
    std::function<void()> tick_;
};

}  // namespace reelpost::image
