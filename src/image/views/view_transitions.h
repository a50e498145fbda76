#pragma once

#include <functional>
#include <memory>

#include "image/proc/transition_effects.h"
#include "image/views/raster_view.h"

namespace reelpost::image {

/// A view's side of its transitions: it lends the engine the view's background, update lock and a timer, and
/// shows the engine's frames in place of the view's own content while they come.
class ViewTransitions : public TransitionHost {
public:
    struct Hooks {
        /// Paints the view's own background for a pan and zoom; without it the colour serves.
        std::function<void(TCanvas&)> PaintBackground;
        /// Shows the view's content after a transition; without it the view updates.
        std::function<void()> Update;
    };

    explicit ViewTransitions(TRasterView& view, Hooks hooks = {});
    ~ViewTransitions() override;

    TRasterTransitionEffects& Engine() { return *engine_; }
    /// Pixels of a frame per unit of the window.
    double FrameScale = 1;

    /// Paints the frame shown last, and answers whether there was one to paint.
    bool PaintFrame(TCanvas& canvas) const;

    TComponent* TransitionSender() override { return &view_; }
    TColor TransitionBackground() const override { return view_.Background(); }
    void LockTransitionUpdate() override { view_.LockUpdate(); }
    void UnlockTransitionUpdateNoRefresh() override;
    void UpdateAfterTransition() override { hooks_.Update ? hooks_.Update() : view_.Update(); }
    void ShowTransitionFrame(const TBitmap& frame) override;
    bool PaintTransitionBackground(TCanvas& canvas) override;
    std::unique_ptr<TransitionTimer> CreateTransitionTimer(std::function<void()> tick) override;

private:
    TRasterView& view_;
    Hooks hooks_;
    std::optional<TBitmap> shown_;
    std::unique_ptr<TRasterTransitionEffects> engine_;
};

}  // namespace reelpost::image
