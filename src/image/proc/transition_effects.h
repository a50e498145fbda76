#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "image/proc/transition_host.h"
#include "image/proc/transition_type.h"
#include "platform/base/geometry.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::image {

class TRasterBitmap;

/// How the elapsed part of the duration becomes a step.
enum TRasterTransitionTiming : uint8_t { rattLinear, rattExponential, rattLogarithmic };

using TRasterTransitionStepEvent = std::function<void(TComponent* sender, int step)>;

/// Animates the change from one picture to another on a view: at every tick of a timer it composes one frame of the
/// transition in a 24-bit bitmap and shows it on the view, until the duration has passed.
class TRasterTransitionEffects {
public:
    explicit TRasterTransitionEffects(TransitionHost& view);
    ~TRasterTransitionEffects();
    TRasterTransitionEffects(const TRasterTransitionEffects&) = delete;

    /// Runs `type` for `duration` milliseconds from `source` to `target` over a frame of `source`'s size; the target
    /// is placed at the frame's top left corner. The pan and zoom runs over `PanZoomImage` instead, from
    /// `PanZoomFrom` to `PanZoomTo`, and takes from `source` only the frame's size. A running transition ends first.
    /// Nothing starts for `rattNone`, an empty frame, or a pan and zoom without a picture.
    void Start(TRasterTransitionType type, int duration, const TBitmap& source, const TBitmap& target);
    /// Ends a running transition; does nothing on an idle engine.
    void Stop();
    /// The timer's tick.
    void TimerStep();

    bool Running() const { return running_; }
    TRasterTransitionType TransitionType() const { return type_; }
    int Duration() const { return duration_; }
    /// 0 shows the source, 1024 the target.
    int Step() const { return step_; }
    int FrameWidth() const { return frame_width_; }
    int FrameHeight() const { return frame_height_; }
    const TBitmap& Source() const { return source_; }
    const TBitmap& Target() const { return target_; }
    const TBitmap& Frame() const { return frame_; }

    /// At the end, show the target and update the view.
    bool UpdateViewOnStop = false;
    TRasterTransitionTiming Timing = rattLinear;
    /// Not owned. The rectangles are those shown at step 0 and at step 1024.
    TRasterBitmap* PanZoomImage = nullptr;
    TRect PanZoomFrom, PanZoomTo;

    std::function<void(TComponent* sender)> OnTransitionStop;
    TRasterTransitionStepEvent OnTransitionStep;

private:
    void DrawFrame();
    void DrawBlend(int step, bool from_is_color, bool to_is_color);
    void DrawWipe();
    void DrawSlide();
    void DrawRowMove();
    void DrawRandom();
    void DrawCenter();
    void DrawTableEffect();
    void DrawPanZoom();
    void ShowFrame(const TBitmap& bitmap) { view_.ShowTransitionFrame(bitmap); }
    int NextStep(uint32_t elapsed) const;
    void FillRowTables();

    TransitionHost& view_;
    std::unique_ptr<TransitionTimer> timer_;
    TBitmap source_, target_, frame_;
    std::vector<uint8_t*> source_rows_, target_rows_, frame_rows_;
    int frame_width_ = 1, frame_height_ = 1;
    bool running_ = false;
    int step_ = 0;
    int previous_count_ = 0;
    TRasterTransitionType type_ = rattNone;
    int duration_ = 1000;
    uint32_t start_tick_ = 0;
};

/// The size and offsets of a w x h rectangle scaled to fit a box, aspect kept and centred.
struct FittedRect {
    int Width = 0, Height = 0, Left = 0, Top = 0;
};
FittedRect FitRectInBox(int width, int height, int box_width, int box_height);

/// How many points per row, and how many boxes of 8 x 8, the random transitions have drawn by `step`. The sums
/// are taken in this order, so that a product that falls on a half rounds as it should.
int RandomPointsCount(int step, int width);
int RandomBoxesCount(int step, int width, int height);

}  // namespace reelpost::image
