// The selection as data: its mask and outline, their stream, and the stack that layer changes keep it on.
#include <chrono>
#include <numbers>

#include "image/core/drawing/raster_canvas.h"
#include "image/core/mask/magic_wand.h"
#include "image/views/image_view.h"
#include "platform/base/exception.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {

namespace {

void WriteBox(TStream& stream, int x1, int y1, int x2, int y2) {
    for (const int value : {x1, y1, x2, y2}) stream.WriteValue<int32_t>(value);
}

std::array<int, 4> ReadBox(TStream& stream) {
    std::array<int, 4> box;
    for (int& value : box) value = stream.ReadValue<int32_t>();
    return box;
}

}  // namespace

void TImageView::SaveSelectionToStream(TStream& stream) const {
    const TRasterMask& mask = selection_mask_;
    stream.WriteValue<int32_t>(mask.Width());
    stream.WriteValue<int32_t>(mask.Height());
    stream.WriteValue<int32_t>(int32_t(selection_points_.size()));
    for (const TPoint& point : selection_points_) {
        stream.WriteValue<int32_t>(point.X);
        stream.WriteValue<int32_t>(point.Y);
    }
    WriteBox(stream, selection_box_.Left, selection_box_.Top, selection_box_.Right, selection_box_.Bottom);
    stream.WriteValue<uint8_t>(selected_ ? 1 : 0);
    const TRasterLayer& layer = CurrentLayerObject();
    stream.WriteValue<int32_t>(layer.PosX);
    stream.WriteValue<int32_t>(layer.PosY);
    stream.WriteValue<int32_t>(mask.BitsPerPixel());
    WriteBox(stream, mask.X1, mask.Y1, mask.X2, mask.Y2);
    stream.WriteValue<uint8_t>(mask.Full ? 1 : 0);
    stream.WriteBytes(mask.Bits());
}

bool TImageView::LoadSelectionFromStream(TStream& stream, int mode) {
    const int width = stream.ReadValue<int32_t>(), height = stream.ReadValue<int32_t>();
    const int count = stream.ReadValue<int32_t>();
    if (count < 0 || count > stream.Remaining() / 8) throw EReadError("The selection's outline runs past its end");
    std::vector<TPoint> points;
    points.reserve(count + 64);
    for (int i = 0; i < count; ++i) {
        const int x = stream.ReadValue<int32_t>();
        points.push_back({x, stream.ReadValue<int32_t>()});
    }
    const auto [box_x1, box_y1, box_x2, box_y2] = ReadBox(stream);
    stream.ReadValue<uint8_t>();
    const TPoint saved_position{stream.ReadValue<int32_t>(), stream.ReadValue<int32_t>()};
    const int depth = stream.ReadValue<int32_t>();
    const std::array<int, 4> mask_box = ReadBox(stream);
    const bool full = stream.ReadValue<uint8_t>() != 0;
    if ((depth != 1 && depth != 8) || width < 1 || height < 1) throw EReadError("The selection's mask is damaged");
    if (CalcRowLen(width, depth) * height > stream.Remaining()) throw EReadError("The selection's mask is cut short");
    TRasterMask mask(width, height, depth);
    for (int y = height - 1; y >= 0; --y) stream.ReadBuffer(mask.RowPointer(y), mask.RowLen());
    std::tie(mask.X1, mask.Y1, mask.X2, mask.Y2) = std::tuple(mask_box[0], mask_box[1], mask_box[2], mask_box[3]);
    mask.Full = full;

    LockPaint();
    const TRasterLayer& layer = CurrentLayerObject();
    const TSize image{std::max(current_image_->Width(), 1), std::max(current_image_->Height(), 1)};
    if (mode == 2) {
        // The selection keeps its place over the base image while another layer becomes current.
        points.clear();
        TRasterMask moved(image.Width, image.Height, depth);
        const TPoint shift = saved_position - TPoint{layer.PosX, layer.PosY};
        if (!mask.IsEmpty()) {
            for (int y = std::max(mask.Y1, 0); y <= std::min(mask.Y2, height - 1); ++y)
                for (int x = std::max(mask.X1, 0); x <= std::min(mask.X2, width - 1); ++x)
                    if (const int value = mask.GetPixel(x, y)) moved.SetPixel(x + shift.X, y + shift.Y, value);
        }
        mask = std::move(moved);
        mask.CheckFull();
        mask.RecalcBoundingBox();
    } else if (TSize{width, height} != image) {
        if (!mask.IsEmpty() && mode == 1) {
            int dx = std::min(0, image.Width - 1 - mask.X2), dy = std::min(0, image.Height - 1 - mask.Y2);
            if (dx != 0 || dy != 0) mask.Translate(dx, dy, /*cut_borders=*/false);
        }
        mask.Resize(image.Width, image.Height);
        mask.CheckFull();
        mask.RecalcBoundingBox();
    }
    selection_mask_ = std::move(mask);
    selection_points_ = std::move(points);
    selection_box_ = {box_x1, box_y1, box_x2, box_y2};
    selected_ = !selection_mask_.IsEmpty();
    if (!selected_) selection_points_.clear();
    MarkDirty();
    UnlockPaint();
    return true;
}

void TImageView::PushSelection() {
    TMemoryStream stream;
    SaveSelectionToStream(stream);
    selection_stack_.push_back(stream.Take());
}

bool TImageView::PopSelection(bool drop, int mode) {
    if (selection_stack_.empty()) return false;
    ViewStream stream(selection_stack_.back());
    const bool result = LoadSelectionFromStream(stream, mode);
    if (drop) selection_stack_.pop_back();
    return result;
}

void TImageView::Deselect() {
    if (!selected_ && selection_points_.empty()) return;
    selected_ = false;
    ClearSelectionPoints();
    selection_mask_.Clear();
    polygon_in_progress_ = lasso_in_progress_ = rectangle_in_progress_ = circle_in_progress_ = false;
    moving_rectangle_ = false;
    Update();
}

// The outline: polygons of points in the current layer's pixels.

TPoint TImageView::ToLayer(int x, int y) const {
    if (SelectionBase == rasbBitmap) return {x, y};
    const TRasterLayer& layer = CurrentLayerObject();
    return {layer.ScreenToLayerX(x), layer.ScreenToLayerY(y)};
}

void TImageView::ClearSelectionPoints() {
    selection_points_.clear();
    selection_box_ = {};
}

void TImageView::AppendSelectionPoint(TPoint point) {
    selection_points_.push_back(point);
    selected_ = true;
    if (point.X == kPolygonSeparator) return;
    // The box of the points, the separators left out.
    int count = 0;
    TRect box;
    for (const TPoint& p : selection_points_) {
        if (p.X == kPolygonSeparator) continue;
        box = count++ == 0 ? TRect{p.X, p.Y, p.X, p.Y}
                           : TRect{std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X),
                                   std::max(box.Bottom, p.Y)};
    }
    selection_box_ = box;
}

void TImageView::AppendSeparator() {
    if (!selection_points_.empty() && selection_points_.back().X != kPolygonSeparator)
        selection_points_.push_back({kPolygonSeparator, kPolygonSeparator});
}

bool TImageView::IsRectangleSelection() const {
    if (selection_points_.size() != 4) return false;
    const auto& p = selection_points_;
    const bool starts_horizontal = p[0].Y == p[1].Y;
    for (size_t i = 0; i < 4; ++i) {
        const TPoint a = p[i], b = p[(i + 1) % 4];
        const bool horizontal = (i % 2 == 0) == starts_horizontal;
        if (horizontal ? a.Y != b.Y : a.X != b.X) return false;
    }
    return true;
}

void TImageView::SelectRectInternal(int x1, int y1, int x2, int y2, int op, bool proportional, bool clip) {
    if (x1 == x2 || y1 == y2) return;
    const TPoint a = ToLayer(x1, y1), b = ToLayer(x2, y2);
    x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
    selected_ = true;
    op == 1 && !selection_points_.empty() ? AppendSeparator() : ClearSelectionPoints();
    if (op == 0) selection_mask_.Clear();
    const int width = current_image_->Width(), height = current_image_->Height();
    if (proportional && aspect_ratio_ == -1) {
        y2 = x2 + y1 - x1;
    } else if (aspect_ratio_ > 0) {
        y2 = Round(aspect_ratio_ * (x2 - x1)) + y1;
        if (y2 >= height) x2 = Round((height - y1 - 1 + x1 * aspect_ratio_) / aspect_ratio_);
        if (y2 < 0) x2 = Round((x1 * aspect_ratio_ - y1) / aspect_ratio_);
    }
    if (clip) {
        // Shifted into the image, keeping its size.
        const auto shift = [](int& low, int& high, int limit) {
            if (low < 0) high -= low, low = 0;
            if (high >= limit) low -= high - (limit - 1), high = limit - 1;
        };
        shift(x1, x2, width);
        shift(y1, y2, height);
    }
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    x1 = std::clamp(x1, 0, std::max(width - 1, 0));
    y1 = std::clamp(y1, 0, std::max(height - 1, 0));
    x2 = std::clamp(x2, 0, width);
    y2 = std::clamp(y2, 0, height);
    for (const TPoint corner : {TPoint{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}) AppendSelectionPoint(corner);
}

void TImageView::SelectRect(int x1, int y1, int x2, int y2, int op) {
    SelectRectInternal(x1, y1, x2, y2, op, /*proportional=*/false, /*clip=*/false);
    if (op == 0) selection_mask_.Clear();
    EndSelect();
    MarkDirty();
    Invalidate();
}

void TImageView::AddSelectionPoint(int x, int y) {
    TPoint point = ToLayer(x, y);
    point.X = std::clamp(point.X, 0, current_image_->Width());
    point.Y = std::clamp(point.Y, 0, current_image_->Height());
    AppendSelectionPoint(point);
    MarkDirty();
    Invalidate();
}

int TImageView::MaskFillValue() const {
    if (selection_mask_.BitsPerPixel() == 1) return SelectionFillValue != 0 ? 1 : 0;
    return std::clamp(SelectionFillValue, 0, 255);
}

void TImageView::SetSelectionMaskDepth(int bits) {
    if (bits != 1 && bits != 8) throw EInvalidOperation("A selection mask has 1 or 8 bits a pixel");
    if (bits == selection_mask_.BitsPerPixel()) return;
    Deselect();
    selection_mask_.AllocateBits(selection_mask_.Width(), selection_mask_.Height(), bits);
}

void TImageView::EndSelect() {
    // A selection of the mask alone has no outline to fill.
    if (!selection_points_.empty()) selection_mask_.FillPolygons(MaskFillValue(), selection_points_);
    // Taking pixels out leaves the bounding box as wide as it was.
    if (MaskFillValue() == 0) selection_mask_.RecalcBoundingBox();
    if (selection_mask_.IsEmpty()) {
        selected_ = false;
        ClearSelectionPoints();
    }
    FollowDelayCounters();
}

void TImageView::AddEllipse(TPoint center, int radius_x, int radius_y) {
    const int steps = std::max(Trunc(std::min(radius_x, radius_y) * 2 * std::numbers::pi), 50);
    const int width = current_image_->Width(), height = current_image_->Height();
    for (int k = 0; k < steps; ++k) {
        const double angle = 2 * std::numbers::pi * k / steps;
        AppendSelectionPoint({std::clamp(center.X + Round(std::cos(angle) * radius_x), 0, width),
                              std::clamp(center.Y + Round(std::sin(angle) * radius_y), 0, height)});
    }
}

void TImageView::SelectMagicWand(int x, int y, int op) {
    const TPoint seed = ToLayer(x, y);
    const TRasterBitmap& image = *current_image_;
    if (!image.Bounds().Contains(seed)) return;
    if (MagicWandMode == 0) {
        const std::vector<TPoint> outline = MagicWandPolygon(image, seed, MagicWandTolerance, MagicWandMaxFilter);
        if (!outline.empty()) {
            selected_ = true;
            if (op == 1 && !selection_points_.empty()) {
                AppendSeparator();
            } else {
                ClearSelectionPoints();
                selection_mask_.Clear();
            }
            for (const TPoint& p : outline)
                AppendSelectionPoint({std::clamp(p.X, 0, image.Width()), std::clamp(p.Y, 0, image.Height())});
            if (op == 0) selection_mask_.Clear();
            EndSelect();
        }
    } else {
        if (op == 0) {
            ClearSelectionPoints();
            selection_mask_.Clear();
        }
        const int value = MaskFillValue();
        MagicWandMode == 1
            ? MagicWandToMask(image, seed, value, selection_mask_, MagicWandTolerance, MagicWandMaxFilter)
            : ColorRangeToMask(image, seed, value, selection_mask_, MagicWandTolerance);
        if (value == 0) selection_mask_.RecalcBoundingBox();
        selection_mask_.CheckFull();
        selected_ = !selection_mask_.IsEmpty();
    }
    MarkDirty();
    Invalidate();
}

// Moving.

void TImageView::MoveSelectionBy(int dx, int dy, bool cut_borders) {
    const bool rectangle = IsRectangleSelection();
    if (rectangle) {
        moving_rectangle_ = true;
        selection_mask_.Clear();
    } else {
        selection_mask_.Translate(dx, dy, cut_borders);
    }
    if (dx == 0 && dy == 0) return;
    const int width = current_image_->Width(), height = current_image_->Height();
    const TRect box = selection_box_;
    if (cut_borders) {
        // Only so far that something stays inside.
        dx = std::clamp(dx, -box.Right, width - 1 - box.Left);
        dy = std::clamp(dy, -box.Bottom, height - 1 - box.Top);
    } else {
        dx = std::clamp(dx, -box.Left, std::max(width - box.Right, -box.Left));
        dy = std::clamp(dy, -box.Top, std::max(height - box.Bottom, -box.Top));
        if (box.Left + dx < 0 || box.Right + dx > width || box.Top + dy < 0 || box.Bottom + dy > height) return;
    }
    for (TPoint& p : selection_points_) {
        if (p.X == kPolygonSeparator) continue;
        p = {std::clamp(p.X + dx, 0, width), std::clamp(p.Y + dy, 0, height)};
    }
    selection_box_ = {std::clamp(box.Left + dx, 0, width), std::clamp(box.Top + dy, 0, height),
                      std::clamp(box.Right + dx, 0, width), std::clamp(box.Bottom + dy, 0, height)};
    MarkDirty();
    Invalidate();
}

void TImageView::MoveSelection(int dx, int dy) {
    MoveSelectionBy(dx, dy, SelectionOptions.Has(rasoCutBorders));
    if (moving_rectangle_) selection_mask_.Clear();
    EndSelect();
    moving_rectangle_ = false;
}

// The box and the settings.

int TImageView::SelX1() const {
    return SelectionInProgress() || moving_rectangle_ ? selection_box_.Left : selection_mask_.X1;
}
int TImageView::SelY1() const {
    return SelectionInProgress() || moving_rectangle_ ? selection_box_.Top : selection_mask_.Y1;
}
int TImageView::SelX2() const {
    return SelectionInProgress() || moving_rectangle_ ? selection_box_.Right - 1 : selection_mask_.X2;
}
int TImageView::SelY2() const {
    return SelectionInProgress() || moving_rectangle_ ? selection_box_.Bottom - 1 : selection_mask_.Y2;
}

void TImageView::SetSelectionAspectRatio(double ratio) {
    if (ratio == aspect_ratio_) return;
    aspect_ratio_ = ratio;
    SelectionOptions.Set(rasoSizeable, ratio != 0);
    Update();
}

// Drawing.

void TImageView::DrawSelectionEffects(TRasterBitmap& dest) {
    if (!SelectionDrawing || !selected_ || selection_mask_.IsEmpty()) return;
    const TRasterLayer& layer = CurrentLayerObject();
    if (SelectionOptions.Has(rasoFilled))
        selection_mask_.DrawInverted(dest.GetPlatformCanvas(), layer.DrawDest, layer.DrawSource);
    if (SelectionOptions.Has(rasoMarkOuter))
        selection_mask_.MarkOuterArea(dest.GetPlatformBitmap(), layer.DrawDest, layer.DrawSource);
}

void TImageView::DrawSelection(TCanvas& canvas) {
    if (!SelectionDrawing || update_locks_ > 0 || !selected_ || auto_scrolling_) return;
    const TRasterLayer& layer = CurrentLayerObject();
    if (SelectionInProgress() || moving_rectangle_) {
        // The polygon being drawn, in dashes of four pixels of each colour.
        std::vector<TPoint> window;
        for (const TPoint& p : selection_points_)
            window.push_back(p.X == kPolygonSeparator ? p
                                                      : TPoint{layer.LayerToScreenX(p.X), layer.LayerToScreenY(p.Y)});
        if (IsRectangleSelection()) {
            // The right and bottom edges lie on the last selected pixels, not beyond them.
            const auto [left, right] = std::ranges::minmax(window, {}, &TPoint::X);
            const auto [top, bottom] = std::ranges::minmax(window, {}, &TPoint::Y);
            const int right_x = right.X, bottom_y = bottom.Y;
            for (TPoint& corner : window) {
                if (corner.X == right_x && right_x > left.X) --corner.X;
                if (corner.Y == bottom_y && bottom_y > top.Y) --corner.Y;
            }
        }
        int counter = selection_phase_;
        const auto line = [&](TPoint a, TPoint b) {
            const int steps = std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
            for (int i = 0; i < steps; ++i) {
                const int x = a.X + (b.X - a.X) * i / steps, y = a.Y + (b.Y - a.Y) * i / steps;
                canvas.SetPixel(x, y, counter <= 3 ? SelectionColor1 : SelectionColor2);
                counter = counter >= 7 ? 0 : counter + 1;
            }
        };
        // After each line the application may draw over its end.
        int polygon = 0;
        const auto drawn = [&](size_t point, TPoint at) {
            if (OnDrawPolygon) OnDrawPolygon(this, polygon, int(point), canvas, at.X, at.Y);
        };
        size_t start = 0;
        for (size_t i = 0; i <= window.size(); ++i) {
            const bool ends = i == window.size() || window[i].X == kPolygonSeparator;
            if (!ends) {
                if (i > start) {
                    line(window[i - 1], window[i]);
                    drawn(i, window[i]);
                }
                continue;
            }
            const bool open = i == window.size() && polygon_in_progress_;
            if (i > start + 1 && !open) {
                line(window[i - 1], window[start]);
                drawn(start, window[start]);
            }
            start = i + 1;
            ++polygon;
        }
        if (polygon_in_progress_ && !lasso_in_progress_ && !window.empty() && window.back().X != kPolygonSeparator) {
            // The rubber line from the last point to the pointer.
            canvas.Pen = {.Color = clBlack, .Style = psSolid, .Mode = pmNot};
            canvas.MoveTo(window.back().X, window.back().Y);
            canvas.LineTo(last_mouse_.X, last_mouse_.Y);
        }
        return;
    }
    if (!selection_mask_.IsEmpty() && !(SkipOutlineWhileDelayed && delayed_selection_ > 0)) {
        const auto start = std::chrono::steady_clock::now();
        selection_mask_.DrawOutline(canvas, layer.DrawDest, layer.DrawSource, selection_phase_, SelectionColor1,
                                    SelectionColor2);
        if (TimerIntervalFactor < 0) {
            // A large outline moves more slowly, so that drawing it never takes most of the time.
            const double spent =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const int interval = std::max(kSelectionTimerInterval, Trunc(spent * 100 / -TimerIntervalFactor));
            if (interval != timer_interval_) {
                timer_interval_ = interval;
                if (timer_running_) SetTimer(kSelectionTimer, timer_interval_);
            }
        }
    }
    if (SelectionOptions.Has(rasoSizeable) && IsRectangleSelection()) {
        TRasterCanvas grips(canvas);
        grips.Pen.SetColor(SelectionGripPenColor);
        grips.Pen.SetMode(pmCopy);
        grips.Brush.SetColor(SelectionGripBrushColor);
        grips.Brush.SetStyle(SelectionGripBrushStyle);
        const auto& p = selection_points_;
        std::vector<TPoint> spots(p.begin(), p.end());
        if (SideGrips)
            for (size_t i = 0; i < 4; ++i)
                spots.push_back({(p[i].X + p[(i + 1) % 4].X) / 2, (p[i].Y + p[(i + 1) % 4].Y) / 2});
        const int half = SelectionGripSize;
        for (const TPoint& spot : spots) {
            const TPoint at{layer.LayerToScreenX(spot.X), layer.LayerToScreenY(spot.Y)};
            grips.Ellipse({at.X - half, at.Y - half, at.X + half, at.Y + half});
        }
    }
}

}  // namespace reelpost::image
