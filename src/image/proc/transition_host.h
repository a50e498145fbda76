#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/color.h"

namespace reelpost::inline platform {
class TBitmap;
class TCanvas;
class TComponent;
}  // namespace reelpost::inline platform

namespace reelpost::image {

/// Calls its tick, on the view's thread, every interval while it is enabled.
class TransitionTimer {
public:
    virtual ~TransitionTimer() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

/// What the transition engine needs of the view that it runs on.
class TransitionHost {
public:
    virtual ~TransitionHost() = default;

    /// Named as the sender of the engine's events.
    virtual TComponent* TransitionSender() = 0;
    virtual TColor TransitionBackground() const = 0;
    virtual void LockTransitionUpdate() = 0;
    virtual void UnlockTransitionUpdateNoRefresh() = 0;
    /// Shows the view's own content again.
    virtual void UpdateAfterTransition() = 0;
    /// Shows `frame` at the top left corner of the drawing area, over whatever the view showed.
    virtual void ShowTransitionFrame(const TBitmap& frame) = 0;
    /// Paints the view's own background over the whole canvas; answers false for a view that has none, whose
    /// frame is then filled with the background colour.
    virtual bool PaintTransitionBackground(TCanvas& /*canvas*/) { return false; }
    virtual std::unique_ptr<TransitionTimer> CreateTransitionTimer(std::function<void()> tick) = 0;
    /// Milliseconds since some fixed moment, wrapping around in 32 bits.
    virtual uint32_t TickCount() const;
};

}  // namespace reelpost::image
