// Zoom, scrolling, and the mapping between window and image coordinates.
#include <QScrollBar>
#include <cmath>

#include "image/views/image_view.h"
#include "image/views/scroll_bars.h"

namespace reelpost::image {

namespace {

/// Scroll bars run over this range, whatever the image's size.
constexpr int kScrollRange = 65535;
/// Timer ticks that a redraw waits while the user scrolls or zooms.
constexpr int kDelayedFilterFrames = 4, kDelayedSelectionFrames = 2;
/// Beyond this overflow, one more image pixel can be scrolled into view.
constexpr int kExtraPixelSlack = 10;
constexpr int kSystemEdge = 2;

bool ShowsHorizontal(TScrollStyle bars) { return bars == ssHorizontal || bars == ssBoth; }
bool ShowsVertical(TScrollStyle bars) { return bars == ssVertical || bars == ssBoth; }

}  // namespace

// Extent and origin.

void TImageView::ComputeExtent() {
    zoomed_width_ = Round(image_width_ * zoom_x_ / 100);
    zoomed_height_ = Round(image_height_ * zoom_y_ / 100);
    offset_x_ = offset_y_ = 0;
    const int view_width = GetViewWidth(), view_height = GetViewHeight();
    extent_x_ = std::min(zoomed_width_, view_width);
    extent_y_ = std::min(zoomed_height_, view_height);
    if (!center_) return;
    if (extent_x_ < view_width) offset_x_ = (view_width - extent_x_) / 2;
    if (extent_y_ < view_height) offset_y_ = (view_height - extent_y_) / 2;
}

TPoint TImageView::GetMaxViewXY() const {
    const int view_width = GetViewWidth(), view_height = GetViewHeight();
    const auto zoomed = [](int size, double zoom) { return Trunc(size * zoom / 100); };
    int w = zoomed(image_width_, zoom_x_), h = zoomed(image_height_, zoom_y_);
    const bool equal = zoom_x_ == zoom_y_;
    if (!equal) {
        if (w > view_width + kExtraPixelSlack) w = zoomed(image_width_ + 1, zoom_x_);
        if (h > view_height + kExtraPixelSlack) h = zoomed(image_height_ + 1, zoom_y_);
    } else if ((w > view_width + kExtraPixelSlack || h > view_height + kExtraPixelSlack) && scroll_bars_ != ssNone) {
        w = zoomed(image_width_ + 1, zoom_x_);
        h = zoomed(image_height_ + 1, zoom_y_);
    }
    if (w < 1 || h < 1) return {};
    int max_x = w - view_width, max_y = h - view_height;
    if (max_x < 0 || ScreenToBitmapX(max_x) == 0) max_x = 0;
    if (max_y < 0 || ScreenToBitmapY(max_y) == 0) max_y = 0;
    if (!equal) {
        if (w <= width()) max_x = 0;
        if (h <= height()) max_y = 0;
    } else if (w <= width() && h <= height()) {
        max_x = max_y = 0;
    }
    return {max_x, max_y};
}

bool TImageView::IsScrollable() const {
    const TPoint max = GetMaxViewXY();
    return max.X > 0 || max.Y > 0;
}

// Zoom.

void TImageView::SetZoomFactors(double zoom_x, double zoom_y) {
    zoom_x_ = zoom_x;
    zoom_y_ = zoom_y;
}

void TImageView::StartDelays(double old_zoom) {
    if (DelayZoomFilter && zoom_filter_ != rfNone && old_zoom != 100) delayed_filter_ = kDelayedFilterFrames;
    delayed_selection_ = kDelayedSelectionFrames;
    FollowDelayCounters();
}

void TImageView::ZoomChange(double old_zoom, const std::function<void()>& change) {
    StartDelays(old_zoom);
    LockUpdate();
    change();
    Update();
    Update();
    ComputeMapping();
    UnlockUpdateNoRefresh();
    Repaint();
    DoViewChange(1);
}

void TImageView::SetZoom(double zoom) {
    if (zoom <= 0 || (zoom == zoom_x_ && zoom == zoom_y_)) return;
    const double old = zoom_x_ != 100 ? zoom_x_ : zoom_y_;
    ZoomChange(old, [&] { SetZoomInternal(zoom); });
}

void TImageView::SetZoomX(double zoom) {
    if (zoom <= 0 || zoom == zoom_x_) return;
    ZoomChange(zoom_x_, [&] { SetZoomXInternal(zoom); });
}

void TImageView::SetZoomY(double zoom) {
    if (zoom <= 0 || zoom == zoom_y_) return;
    ZoomChange(zoom_y_, [&] { SetZoomYInternal(zoom); });
}

void TImageView::ZoomAxes(double zoom, bool x, bool y) {
    // The image point at the centre of the view stays there.
    const auto centred = [](int view_size, int origin, int offset, double old_zoom, double new_zoom) {
        const int half = view_size / 2;
        const int source = Round((half + origin - offset) * 100 / old_zoom);
        return Trunc(source * new_zoom / 100 - half);
    };
    const int new_x = x ? centred(GetViewWidth(), view_x_, offset_x_, zoom_x_, zoom) : view_x_;
    const int new_y = y ? centred(GetViewHeight(), view_y_, offset_y_, zoom_y_, zoom) : view_y_;
    SetZoomFactors(x ? zoom : zoom_x_, y ? zoom : zoom_y_);
    // The origin is limited by what the new zoom can scroll, so that zooming into a fitted image keeps its centre.
    ComputeExtent();
    const TPoint max = GetMaxViewXY();
    view_x_ = std::clamp(new_x, 0, max.X);
    view_y_ = std::clamp(new_y, 0, max.Y);
}

void TImageView::ZoomAt(int x, int y, double zoom, bool center_it) {
    LockUpdate();
    const int bx = ScreenToBitmapX(x), by = ScreenToBitmapY(y);
    SetZoom(zoom);
    const double z = zoom_x_ / 100;
    if (center_it)
        SetViewXY(Trunc(bx * z - GetViewWidth() / 2), Trunc(by * z - GetViewHeight() / 2));
    else
        SetViewXY(Trunc(bx * z - x + z), Trunc(by * z - y + z));
    UnlockUpdate();
    ComputeMapping();
    DoViewChange(1);
}

void TImageView::ZoomToSelection(bool keep_aspect, bool fire_event) {
    if (!selected_) return;
    const TRect box{SelX1(), SelY1(), SelX2(), SelY2()};
    const int width = box.Right - box.Left + 1, height = box.Bottom - box.Top + 1;
    if (box.Left < 0 || box.Top < 0 || width < 2 || height < 2) return;
    Deselect();
    double zoom = std::min(this->height() / (height / 100.0), this->width() / (width / 100.0));
    if (fire_event && OnZoomIn) OnZoomIn(this, zoom);
    if (keep_aspect) {
        SetZoom(zoom);
    } else {
        SetZoomX(this->width() / (width / 100.0));
        SetZoomY(this->height() / (height / 100.0));
    }
    // What was selected comes to the middle of the view.
    SetViewXY(Trunc(box.Left * zoom_x_ / 100) - (GetViewWidth() - Trunc(width * zoom_x_ / 100)) / 2,
              Trunc(box.Top * zoom_y_ / 100) - (GetViewHeight() - Trunc(height * zoom_y_ / 100)) / 2);
}

TSize TImageView::FitMargins() const {
    switch (background_style_) {
        case rabsCropped: return {kSystemEdge, kSystemEdge};
        case rabsCropShadow: return {5, 5};
        case rabsSoftShadow: return {9, 9};
        default: return {frameWidth(), frameWidth()};
    }
}

double TImageView::GetFitZoom() const {
    if (image_width_ == 0 || image_height_ == 0) return 100;
    const TSize margin = FitMargins();
    const double x = (width() - 2 * margin.Width) / (image_width_ / 100.0);
    const double y = (height() - 2 * margin.Height) / (image_height_ / 100.0);
    return std::min(x, y);
}

void TImageView::ZoomToFit() {
    if (image_width_ == 0 || image_height_ == 0) return;
    if (horizontal_shown_) ScrollBarShow(*this, sbHorizontal, horizontal_shown_ = false);
    if (vertical_shown_) ScrollBarShow(*this, sbVertical, vertical_shown_ = false);
    SetZoom(GetFitZoom());
}

void TImageView::AutoZoom() {
    double zoom = 100;
    if (image_width_ > 1 || image_height_ > 1) {
        const bool styled = background_style_ == rabsCropped || background_style_ == rabsCropShadow ||
                            background_style_ == rabsSoftShadow;
        const TSize margin =
            styled ? FitMargins() : TSize{(width() - GetViewWidth()) / 2, (height() - GetViewHeight()) / 2};
        const double room_x = GetViewWidth() - 2 * margin.Width, room_y = GetViewHeight() - 2 * margin.Height;
        const bool shrink = AutoShrink || AutoFit, stretch = AutoStretch || AutoFit;
        if (room_x > 0 && room_y > 0 && image_width_ > 0 && image_height_ > 0) {
            const bool overflows =
                image_width_ / room_x > image_height_ / room_y ? room_x < image_width_ : room_y < image_height_;
            if (overflows ? shrink : stretch) zoom = GetFitZoom();
            if (!std::isfinite(zoom)) zoom = 100;
        }
    }
    zoom = std::max(zoom, 1.0);
    SetZoomFactors(zoom, zoom);
    ComputeExtent();
    ComputeMapping();
    DoViewChange(1);
    delayed_filter_ = delayed_selection_ = 0;
}

// Scrolling.

void TImageView::SetViewXY(int x, int y) {
    if (x == view_x_ && y == view_y_) return;
    const TPoint max = GetMaxViewXY();
    x = std::clamp(x, 0, max.X);
    y = std::clamp(y, 0, max.Y);
    if (x == view_x_ && y == view_y_) return;
    StartDelays(zoom_x_ != 100 ? zoom_x_ : zoom_y_);
    const bool keeps_buffer = ScrollKeepsBackBuffer();
    const int dx = view_x_ - x, dy = view_y_ - y;
    view_x_ = x;
    view_y_ = y;
    ComputeMapping();
    const bool moved = keeps_buffer && ScrollKeepsBackBuffer() && std::abs(dx) < GetViewWidth() &&
                       std::abs(dy) < GetViewHeight() && ScrollBackBuffer(dx, dy);
    if (!moved) {
        window_shows_buffer_ = true;
        MarkDirty();
        Repaint();
    }
    DoViewChange(0);
    RedrawBarsLater();
    if (ShowsHorizontal(scroll_bars_) && horizontal_shown_)
        ScrollBarSetPosition(*this, sbHorizontal, Trunc(view_x_ / scroll_scale_x_));
    if (ShowsVertical(scroll_bars_) && vertical_shown_)
        ScrollBarSetPosition(*this, sbVertical, Trunc(view_y_ / scroll_scale_y_));
}

void TImageView::RedrawBarsLater() {
    // The window's next paint would draw them with each step of a pan, and a paint of the view draws everything
    // that waits in the window; once the events of this turn are done is soon enough.
    if (bars_redraw_pending_) return;
    bars_redraw_pending_ = true;
    horizontalScrollBar()->setUpdatesEnabled(false);
    verticalScrollBar()->setUpdatesEnabled(false);
    Post([this] {
        bars_redraw_pending_ = false;
        horizontalScrollBar()->setUpdatesEnabled(true);
        verticalScrollBar()->setUpdatesEnabled(true);
    });
}

void TImageView::SetScrollBars(TScrollStyle bars) {
    scroll_bars_ = bars;
    if (!ShowsVertical(bars)) ScrollBarShow(*this, sbVertical, vertical_shown_ = false);
    if (!ShowsHorizontal(bars)) ScrollBarShow(*this, sbHorizontal, horizontal_shown_ = false);
    Update();
}

void TImageView::SetFlatScrollBars(bool flat) {
    if (flat == flat_scroll_bars_) return;
    flat_scroll_bars_ = flat;
    ScrollBarSetFlat(*this, flat);
    if (flat) {
        ScrollBarShow(*this, sbHorizontal, horizontal_shown_ = false);
        ScrollBarShow(*this, sbVertical, vertical_shown_ = false);
    }
}

void TImageView::UpdateScrollBars() {
    if (ShowsHorizontal(scroll_bars_)) UpdateScrollBar(sbHorizontal);
    if (ShowsVertical(scroll_bars_)) UpdateScrollBar(sbVertical);
}

void TImageView::UpdateScrollBar(TScrollBarKind kind) {
    const bool horizontal = kind == sbHorizontal;
    const TPoint max_origin = GetMaxViewXY();
    const int max = horizontal ? max_origin.X : max_origin.Y;
    bool& shown = horizontal ? horizontal_shown_ : vertical_shown_;
    if (max < 1) {
        if (KeepDisabledBars) {
            ScrollBarShow(*this, kind, shown = true);
            ScrollBarEnableArrows(*this, kind, false);
        } else if (shown) {
            ScrollBarShow(*this, kind, shown = false);
        }
        return;
    }
    const int view_size = horizontal ? GetViewWidth() : GetViewHeight();
    double& scale = horizontal ? scroll_scale_x_ : scroll_scale_y_;
    ScrollBarShow(*this, kind, shown = true);
    scale = (view_size + max) / 65536.0;
    ScrollBarSetRange(*this, kind, 0, kScrollRange);
    ScrollBarSetPage(*this, kind, Trunc(view_size / scale));
    ScrollBarSetPosition(*this, kind, Trunc((horizontal ? view_x_ : view_y_) / scale));
    ScrollBarEnableArrows(*this, kind, true);
}

int TImageView::ScrollStep(TScrollCode code, const TRasterScrollBarParams& params, double zoom, int view_size) const {
    const int pixel = std::max(Trunc(zoom / 100), 1);
    if (code == scLineUp || code == scLineDown) return params.LineStep == -1 ? pixel : pixel * params.LineStep;
    return params.PageStep == -1 ? view_size : pixel * params.PageStep;
}

void TImageView::Scrolled(TScrollBarKind kind, TScrollCode code, int position) {
    const bool horizontal = kind == sbHorizontal;
    const TRasterScrollBarParams& params = horizontal ? HorizontalScrollBarParams : VerticalScrollBarParams;
    const double zoom = horizontal ? zoom_x_ : zoom_y_;
    const int view_size = horizontal ? GetViewWidth() : GetViewHeight();
    const int origin = horizontal ? view_x_ : view_y_;
    const double scale = horizontal ? scroll_scale_x_ : scroll_scale_y_;
    int target = origin;
    switch (code) {
        case scLineUp:
        case scPageUp: target = origin - ScrollStep(code, params, zoom, view_size); break;
        case scLineDown:
        case scPageDown: target = origin + ScrollStep(code, params, zoom, view_size); break;
        case scTrack:
            if (params.Tracking) target = Round(uint16_t(position) * scale);
            break;
        // Letting go of the box puts the view where it was left, also without tracking.
        case scEndScroll: target = Round(uint16_t(position) * scale); break;
        case scTop: target = 0; break;
        case scBottom: target = horizontal ? GetMaxViewXY().X : GetMaxViewXY().Y; break;
    }
    horizontal ? SetViewX(target) : SetViewY(target);
}

bool TImageView::MouseWheel(TScrollBarKind, TShiftState shift, int delta, TPoint point) {
    const TRasterMouseWheelParams& wheel = MouseWheelParams;
    if (wheel.Action == waNone || AutoFit) return true;
    int direction = delta > 0 ? -1 : 1;
    if (wheel.InvertDirection) direction = -direction;
    if (wheel.Action == waScroll) {
        const TPoint max = GetMaxViewXY();
        const bool horizontal = shift.Has(ssCtrl) || (max.X > 0 && max.Y == 0);
        const int view_size = horizontal ? GetViewWidth() : GetViewHeight();
        const double zoom = horizontal ? zoom_x_ : zoom_y_;
        int step = 0;
        if (wheel.StepKind == wsPercentage)
            step = std::max(Round(view_size * wheel.Step / 100.0), 1);
        else if (wheel.StepKind == wsAbsolute)
            step = wheel.Step * std::max(Trunc(zoom / 100), 1);
        else
            return true;
        horizontal ? SetViewX(view_x_ + direction * step) : SetViewY(view_y_ + direction * step);
        return true;
    }
    double zoom = wheel.StepKind == wsAbsolute ? zoom_x_ + direction * wheel.Step
                                               : zoom_x_ + direction * std::max(Round(wheel.Step * zoom_x_ / 100), 1);
    if (zoom > zoom_x_ && OnZoomIn) OnZoomIn(this, zoom);
    if (zoom < zoom_x_ && OnZoomOut) OnZoomOut(this, zoom);
    wheel.ZoomAtCursor ? ZoomAt(point.X, point.Y, zoom, false) : SetZoom(zoom);
    return true;
}

void TImageView::DoViewChange(int change) {
    if (OnViewChange) OnViewChange(this, change);
    FollowNavigator();
}

// The visible area and the lookup tables.

int TImageView::SnappedOrigin(int origin, const AxisTables& tables) const {
    if (tables.to_image.empty() || origin < 0 || origin >= std::ssize(tables.to_image)) return origin;
    const int column = tables.to_image[origin];
    return column < std::ssize(tables.to_dest) ? tables.to_dest[column] : origin;
}

void TImageView::ComputeVisibleAxis(int origin, int image, int zoomed, int extent, double zoom,
                                    const AxisTables& tables, VisibleArea& area) const {
    const int snapped = SnappedOrigin(origin, tables);
    const double ratio = zoomed != 0 ? double(image) / zoomed : 0;
    area.first = Round(snapped * ratio);
    area.source = Round(ratio * extent);
    if (area.first + area.source > image) area.source -= 1;
    area.source = std::max(area.source, 0);
    if (zoom > 100) {
        area.dest = Trunc(area.source * zoom / 100);
        if (area.dest < extent && area.first + area.source < image) {
            area.source += 1;
            area.dest = Trunc(area.source * zoom / 100);
        }
    } else {
        area.dest = extent;
    }
}

void TImageView::ComputeMapping() {
    // Twice, since the first pass may snap the origin to a column that the tables had not yet seen.
    for (int pass = 0; pass < 2; ++pass) {
        ComputeVisibleArea();
        BuildCoordinateTables();
    }
}

void TImageView::ComputeVisibleArea() {
    ComputeVisibleAxis(view_x_, image_width_, zoomed_width_, extent_x_, zoom_x_, tables_x_, visible_x_);
    ComputeVisibleAxis(view_y_, image_height_, zoomed_height_, extent_y_, zoom_y_, tables_y_, visible_y_);
}

void TImageView::BuildAxisTables(AxisTables& tables, int origin, double zoom, int zoomed, int image,
                                 const VisibleArea& area) {
    if (tables.zoom != zoom || tables.dest != area.dest || tables.image != image) {
        tables = {.zoom = zoom, .dest = area.dest, .image = image};
        if (area.dest == 0 || IsEmpty()) return;
        const int last_column = std::max(image - 1, 0);
        const int dest_length = zoomed + area.dest + 1;
        const int source_length = Trunc(dest_length * 100 / zoom) + 1;
        tables.to_image.assign(dest_length, last_column);
        tables.to_dest.assign(source_length, dest_length - 1);
        if (zoom > 100) {
            // Each column maps to its first zoomed coordinate.
            for (int j = dest_length - 1; j >= 0; --j) {
                const int column = Trunc(j * 100 / zoom);
                if (column < source_length) tables.to_dest[column] = j;
                tables.to_image[j] = std::min(column, last_column);
            }
        } else {
            // Each zoomed coordinate maps to the first column that falls on it.
            for (int k = source_length - 1; k >= 0; --k) {
                const int x = Trunc(k * zoom / 100);
                tables.to_dest[k] = x;
                if (x < dest_length) tables.to_image[x] = std::min(k, last_column);
            }
        }
    }
    if (tables.to_image.empty()) return;
    tables.dest_cursor = std::clamp(SnappedOrigin(origin, tables), 0, int(std::ssize(tables.to_image)) - 1);
    tables.source_cursor = std::max(0, tables.to_image[tables.dest_cursor] - area.first);
}

void TImageView::BuildCoordinateTables() {
    BuildAxisTables(tables_x_, view_x_, zoom_x_, zoomed_width_, image_width_, visible_x_);
    BuildAxisTables(tables_y_, view_y_, zoom_y_, zoomed_height_, image_height_, visible_y_);
}

int TImageView::ScreenToBitmap(int v, int offset, double zoom, const VisibleArea& area,
                               const AxisTables& tables) const {
    const int a = v - offset;
    const int index = tables.dest_cursor + a;
    if (a >= 0 && a < area.dest && index < std::ssize(tables.to_image)) return tables.to_image[index];
    return Trunc(a * 100 / zoom + area.first);
}

int TImageView::BitmapToScreen(int v, int offset, int origin, double zoom, const VisibleArea& area,
                               const AxisTables& tables) const {
    const int d = v - area.first;
    // The first window pixel that shows the column, counted from the first one on view.
    if (d >= 0 && d < Trunc(area.dest * 100 / zoom) && v < std::ssize(tables.to_dest))
        return tables.to_dest[v] - tables.dest_cursor + offset;
    const int c = Round(-SnappedOrigin(origin, tables) * 100 / zoom) + v;
    return Round(c * zoom / 100 + offset);
}

int TImageView::ScreenToBitmapX(int x) const { return ScreenToBitmap(x, offset_x_, zoom_x_, visible_x_, tables_x_); }
int TImageView::ScreenToBitmapY(int y) const { return ScreenToBitmap(y, offset_y_, zoom_y_, visible_y_, tables_y_); }

int TImageView::BitmapToScreenX(int x) const {
    return BitmapToScreen(x, offset_x_, view_x_, zoom_x_, visible_x_, tables_x_);
}

int TImageView::BitmapToScreenY(int y) const {
    return BitmapToScreen(y, offset_y_, view_y_, zoom_y_, visible_y_, tables_y_);
}

}  // namespace reelpost::image
