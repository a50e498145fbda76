// The transition engine: its life from start to stop, its tick, and the transitions that it draws itself.
#include "image/proc/transition_effects.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/pixels/pixel_types.h"
#include "image/proc/extra_transitions.h"
#include "image/proc/halftone_stretch.h"
#include "image/proc/transition_regions.h"
#include "platform/base/rounding.h"
#include "platform/graphics/canvas.h"

namespace reelpost::image {

uint32_t TransitionHost::TickCount() const {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {

constexpr int kFullStep = 1024;

/// a x b / 1024, rounded down.
int Scaled(int a, int b) { return static_cast<int>((int64_t{a} * b) >> 10); }
/// a x b / 1024, to the nearest, halves to even.
int ScaledNearest(int a, int b) { return Round(double(a) * b / kFullStep); }

void CopyWhole(TBitmap& to, const TBitmap& from) { CopyUnscaled(to, from, to.Bounds()); }

/// A BitBlt of (x, y, w, h) from `from` to the same place of `to`.
void CopyBox(TBitmap& to, const TBitmap& from, int x, int y, int w, int h) {
    CopyUnscaled(to, from, {x, y, x + w, y + h});
}

/// `from` drawn with its top left corner at (dx, dy).
void DrawAt(TBitmap& to, const TBitmap& from, int dx, int dy) {
    const int w = to.Width(), h = to.Height();
    const int left = std::max(dx, 0), right = std::min(w, from.Width() + dx);
    if (right <= left) return;
    for (int y = std::max(dy, 0); y < std::min(h, from.Height() + dy); ++y)
        CopyRowBytes(to.ScanLine(y) + 3 * left, from.ScanLine(y - dy) + 3 * (left - dx), 3 * size_t(right - left));
}

}  // namespace

FittedRect FitRectInBox(int width, int height, int box_width, int box_height) {
    FittedRect fit;
    if (box_width == 0 || box_height == 0) return fit;
    double f;
    if (double(width) / box_width > double(height) / box_height) {
        if (width == 0) return fit;
        f = double(box_width) / width;
        fit.Height = Round(height * f);
        fit.Width = Round(width * f);
    } else {
        if (height == 0) return fit;
        f = double(box_height) / height;
        fit.Width = Round(width * f);
        fit.Height = Round(height * f);
    }
    fit.Left = Trunc(box_width / 2.0 - fit.Width / 2.0);
    fit.Top = Trunc(box_height / 2.0 - fit.Height / 2.0);
    return fit;
}

int RandomPointsCount(int step, int width) { return Round(double(int64_t{step} * width) * (step / 180.0) / kFullStep); }

int RandomBoxesCount(int step, int width, int height) {
    return Round(double(int64_t{width} * height / 64 * step) * (step / 180.0) / kFullStep);
}

TRasterTransitionEffects::TRasterTransitionEffects(TransitionHost& view)
    : view_(view), source_(1, 1, pf24bit), target_(1, 1, pf24bit), frame_(1, 1, pf24bit) {
    timer_ = view_.CreateTransitionTimer([this] { TimerStep(); });
    timer_->SetEnabled(false);
    timer_->SetInterval(1);
}

TRasterTransitionEffects::~TRasterTransitionEffects() { timer_.reset(); }

void TRasterTransitionEffects::Start(TRasterTransitionType type, int duration, const TBitmap& source,
                                     const TBitmap& target) {
    Stop();
    const int width = source.Width(), height = source.Height();
    if (type == rattNone || type >= kTransitionTypeCount || width <= 0 || height <= 0) return;
    if (type == rattPanZoom && (!PanZoomImage || PanZoomImage->Width() <= 0 || PanZoomImage->Height() <= 0)) return;
    frame_width_ = width;
    frame_height_ = height;
    source_ = source;
    source_.SetPixelFormat(pf24bit);
    TBitmap placed = target;
    placed.SetPixelFormat(pf24bit);
    target_ = TBitmap(width, height, pf24bit);
    CopyWhole(target_, placed);
    frame_ = TBitmap(width, height, pf24bit);
    FillRowTables();
    step_ = 0;
    previous_count_ = 0;
    type_ = type;
    duration_ = std::max(duration, 0);
    start_tick_ = view_.TickCount();
    view_.LockTransitionUpdate();
    running_ = true;
    timer_->SetEnabled(true);
}

void TRasterTransitionEffects::FillRowTables() {
    const auto fill = [this](std::vector<uint8_t*>& rows, TBitmap& bitmap) {
        rows.resize(frame_height_);
        for (int y = 0; y < frame_height_; ++y) rows[y] = bitmap.ScanLine(y);
    };
    fill(source_rows_, source_);
    fill(target_rows_, target_);
    fill(frame_rows_, frame_);
}

void TRasterTransitionEffects::Stop() {
    if (!running_ || type_ == rattNone) return;
    timer_->SetEnabled(false);
    running_ = false;
    frame_.SetSize(1, 1);
    source_.SetSize(1, 1);
    target_.SetSize(1, 1);
    view_.UnlockTransitionUpdateNoRefresh();
    if (UpdateViewOnStop) view_.UpdateAfterTransition();
    if (OnTransitionStop) OnTransitionStop(view_.TransitionSender());
}

void TRasterTransitionEffects::TimerStep() {
    if (!running_) return;
    if (OnTransitionStep) OnTransitionStep(view_.TransitionSender(), step_);
    // The handler may have ended the transition.
    if (!running_) return;
    DrawFrame();
    ShowFrame(frame_);
    const uint32_t elapsed = view_.TickCount() - start_tick_;
    if (elapsed >= static_cast<uint32_t>(duration_)) {
        if (UpdateViewOnStop && type_ != rattPanZoom) ShowFrame(target_);
        // Nothing follows a stop: the next step would divide by a duration that may be 0.
        return Stop();
    }
    step_ = NextStep(elapsed);
}

int TRasterTransitionEffects::NextStep(uint32_t elapsed) const {
    const double f = double(elapsed) / duration_;
    double step;
    switch (Timing) {
        case rattExponential: step = std::exp(5 * f - 2.718) / 10 * kFullStep; break;
        case rattLogarithmic:
            // Below about 0.66 % of the duration the curve is negative, and at 0 it has no value: it starts at 0.
            step = f > 0 ? (std::log(10 * f) + 2.718) / 5 * kFullStep : 0;
            break;
        default: step = f * kFullStep; break;
    }
    return std::clamp(Trunc(step), 0, kFullStep);
}

// Drawing.

void TRasterTransitionEffects::DrawFrame() {
    switch (type_) {
        case rattCrossDissolve: return DrawBlend(step_, false, false);
        case rattFadeOut: return DrawBlend(step_, false, true);
        case rattFadeIn: return DrawBlend(step_, true, false);
        case rattFadeOutIn:
            return step_ < 512 ? DrawBlend(2 * step_, false, true) : DrawBlend(2 * step_ - kFullStep, true, false);
        case rattLeftRight1:
        case rattLeftRight2:
        case rattRightLeft1:
        case rattRightLeft2:
        case rattUpDown1:
        case rattUpDown2:
        case rattDownUp1:
        case rattDownUp2: return DrawWipe();
        case rattFromUpLeft:
        case rattFromUpRight:
        case rattFromBottomLeft:
        case rattFromBottomRight: return DrawSlide();
        case rattMoveLeftRight1:
        case rattMoveLeftRight2:
        case rattMoveRightLeft1:
        case rattMoveRightLeft2:
        case rattMoveUpDown1:
        case rattMoveUpDown2:
        case rattMoveDownUp1:
        case rattMoveDownUp2: return DrawRowMove();
        case rattRandomPoints:
        case rattRandomBoxes: return DrawRandom();
        case rattCenter1:
        case rattCenter2:
        case rattCenterZoom1:
        case rattCenterZoom2: return DrawCenter();
        case rattPanZoom: return DrawPanZoom();
        default: return DrawTableEffect();
    }
}

void TRasterTransitionEffects::DrawBlend(int step, bool from_is_color, bool to_is_color) {
    // A row of the background colour stands in for a picture that is the colour.
    const TRGB background = ColorToTRGB(view_.TransitionBackground());
    std::vector<uint8_t> color_row(3 * size_t(frame_width_));
    for (int x = 0; x < frame_width_; ++x) std::memcpy(&color_row[3 * x], &background, 3);
    const uint32_t to_weight = step, from_weight = kFullStep - step;
    const size_t bytes = 3 * size_t(frame_width_);
    for (int y = 0; y < frame_height_; ++y) {
        const uint8_t* from = from_is_color ? color_row.data() : source_rows_[y];
        const uint8_t* to = to_is_color ? color_row.data() : target_rows_[y];
        uint8_t* out = frame_rows_[y];
        for (size_t i = 0; i < bytes; ++i)
            out[i] = static_cast<uint8_t>((from[i] * from_weight + to[i] * to_weight) >> 10);
    }
}

void TRasterTransitionEffects::DrawWipe() {
    const int w = frame_width_, h = frame_height_, s = step_;
    if (s == 0) CopyWhole(frame_, source_);
    int line_x = -1, line_y = -1;
    switch (type_) {
        case rattLeftRight1:
        case rattLeftRight2:
            CopyBox(frame_, target_, 0, 0, Scaled(s, w), h);
            line_x = Scaled(s, w);
            break;
        case rattRightLeft1:
        case rattRightLeft2:
            line_x = ScaledNearest(w, kFullStep - s);
            CopyBox(frame_, target_, line_x, 0, ScaledNearest(s, w), h);
            break;
        case rattUpDown1:
        case rattUpDown2:
            CopyBox(frame_, target_, 0, 0, w, ScaledNearest(s, h));
            line_y = ScaledNearest(s, h);
            break;
        default:
            line_y = ScaledNearest(h, kFullStep - s);
            CopyBox(frame_, target_, 0, line_y, w, ScaledNearest(s, h));
            break;
    }
    if (type_ != rattLeftRight2 && type_ != rattRightLeft2 && type_ != rattUpDown2 && type_ != rattDownUp2) return;
    // A red line at the edge of the wipe; as a line it leaves out its last pixel, so it ends inside the frame.
    const uint8_t red[3] = {0, 0, 255};
    if (line_x >= 0 && line_x < w)
        for (int y = 0; y < h; ++y) std::memcpy(frame_rows_[y] + 3 * line_x, red, 3);
    if (line_y >= 0 && line_y < h)
        for (int x = 0; x < w; ++x) std::memcpy(frame_rows_[line_y] + 3 * x, red, 3);
}

void TRasterTransitionEffects::DrawSlide() {
    if (step_ == 0) CopyWhole(frame_, source_);
    const int dx = Scaled(kFullStep - step_, frame_width_), dy = Scaled(kFullStep - step_, frame_height_);
    const bool from_left = type_ == rattFromUpLeft || type_ == rattFromBottomLeft;
    const bool from_top = type_ == rattFromUpLeft || type_ == rattFromUpRight;
    DrawAt(frame_, target_, from_left ? -dx : dx, from_top ? -dy : dy);
}

void TRasterTransitionEffects::DrawRowMove() {
    const int w = frame_width_, h = frame_height_, s = step_;
    const auto columns = [&](const std::vector<uint8_t*>& left, int left_from, const std::vector<uint8_t*>& right,
                             int right_from, int c) {
        for (int y = 0; y < h; ++y) {
            CopyRowBytes(frame_rows_[y], left[y] + 3 * left_from, 3 * size_t(c));
            CopyRowBytes(frame_rows_[y] + 3 * c, right[y] + 3 * right_from, 3 * size_t(w - c));
        }
    };
    // Whole rows, padding included.
    const size_t row_bytes = frame_.RowLength();
    const auto rows = [&](const std::vector<uint8_t*>& top, int top_from, const std::vector<uint8_t*>& bottom,
                          int bottom_from, int n) {
        for (int y = 0; y < n; ++y) CopyRowBytes(frame_rows_[y], top[top_from + y], row_bytes);
        for (int y = n; y < h; ++y) CopyRowBytes(frame_rows_[y], bottom[bottom_from + y - n], row_bytes);
    };
    const int c_in = Scaled(s, w), c_out = Scaled(kFullStep - s, w);
    const int n_in = Scaled(s, h), n_out = Scaled(kFullStep - s, h);
    switch (type_) {
        case rattMoveLeftRight1: return columns(target_rows_, w - c_in, source_rows_, 0, c_in);
        case rattMoveLeftRight2: return columns(target_rows_, 0, source_rows_, 0, c_in);
        case rattMoveRightLeft1: return columns(source_rows_, w - c_out, target_rows_, 0, c_out);
        case rattMoveRightLeft2: return columns(source_rows_, 0, target_rows_, 0, c_out);
        case rattMoveUpDown1: return rows(target_rows_, h - n_in, source_rows_, 0, n_in);
        case rattMoveUpDown2: return rows(target_rows_, 0, source_rows_, 0, n_in);
        case rattMoveDownUp1: return rows(source_rows_, h - n_out, target_rows_, 0, n_out);
        default:
            // The rows below keep their places in the target.
            return rows(source_rows_, h - n_out, target_rows_, n_out, n_out);
    }
}

void TRasterTransitionEffects::DrawRandom() {
    const int w = frame_width_, h = frame_height_, s = step_;
    if (s == 0) return CopyWhole(frame_, source_);
    // Only what was added since the previous tick is drawn.
    if (type_ == rattRandomPoints) {
        const int count = RandomPointsCount(s, w);
        const int k = count - std::exchange(previous_count_, count);
        for (int y = 0; y < h; ++y) {
            for (int i = 0; i < k; ++i) {
                const int x = TransitionRandom(w);
                std::memcpy(frame_rows_[y] + 3 * x, target_rows_[y] + 3 * x, 3);
            }
        }
        return;
    }
    const int count = RandomBoxesCount(s, w, h);
    const int k = count - std::exchange(previous_count_, count);
    for (int i = 0; i < k; ++i) {
        const int x = TransitionRandom(w) & ~7;
        const int y = TransitionRandom(h) & ~7;
        CopyBox(frame_, target_, x, y, 8, 8);
    }
}

void TRasterTransitionEffects::DrawCenter() {
    const int w = frame_width_, h = frame_height_, hw = w / 2, hh = h / 2;
    const bool growing = type_ == rattCenter1 || type_ == rattCenterZoom1;
    const int d = growing ? step_ : kFullStep - step_;
    if (growing && step_ == 0) return CopyWhole(frame_, source_);
    if (!growing) CopyWhole(frame_, target_);
    const TBitmap& inner = growing ? target_ : source_;
    const int x = hw - Scaled(d, hw), y = hh - Scaled(d, hh), cw = Scaled(d, w), ch = Scaled(d, h);
    if (type_ == rattCenter1 || type_ == rattCenter2) return CopyBox(frame_, inner, x, y, cw, ch);
    if (cw > 0 && ch > 0) HalftoneStretch(frame_, {x, y, x + cw, y + ch}, inner, inner.Bounds());
}

void TRasterTransitionEffects::DrawTableEffect() {
    if (step_ == 0) return CopyWhole(frame_, source_);
    const TEffect& effect = Effects[type_ - 1];
    if (!effect.Proc) return;
    effect.Proc(frame_, source_, target_, {0, 0, frame_.Width(), frame_.Height()}, 1,
                Round(step_ / double(kFullStep) * 100));
}

void TRasterTransitionEffects::DrawPanZoom() {
    const auto side = [this](int from, int to) { return Trunc(from - step_ * ((from - to) / double(kFullStep))); };
    const int left = side(PanZoomFrom.Left, PanZoomTo.Left), top = side(PanZoomFrom.Top, PanZoomTo.Top);
    int x = left, y = top;
    int w = side(PanZoomFrom.Right, PanZoomTo.Right) - x, h = side(PanZoomFrom.Bottom, PanZoomTo.Bottom) - y;
    const int image_width = PanZoomImage->Width(), image_height = PanZoomImage->Height();
    bool cut = false;
    if (x < 0) {
        w += x;
        x = 0;
        cut = true;
    }
    // The right and bottom edges are cut too, where they leave the image.
    if (x + w > image_width) {
        w = image_width - x;
        cut = true;
    }
    if (y < 0) {
        h += y;
        y = 0;
        cut = true;
    }
    if (y + h > image_height) {
        h = image_height - y;
        cut = true;
    }
    TRect destination{0, 0, frame_width_, frame_height_};
    if (cut) {
        const FittedRect fit = FitRectInBox(w, h, frame_width_, frame_height_);
        destination = {fit.Left, fit.Top, fit.Left + fit.Width, fit.Top + fit.Height};
        if (!view_.PaintTransitionBackground(frame_.Canvas())) {
            const TRGB background = ColorToTRGB(view_.TransitionBackground());
            for (int row = 0; row < frame_height_; ++row)
                for (int column = 0; column < frame_width_; ++column)
                    std::memcpy(frame_rows_[row] + 3 * column, &background, 3);
        }
    }
    if (w > 0 && h > 0) PanZoomImage->DrawRectToPlatformBitmap(frame_, destination, {x, y, x + w, y + h}, 255);
}

}  // namespace reelpost::image
