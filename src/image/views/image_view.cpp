// The view's image, its update and its painting.
#include "image/views/image_view.h"

#include <QPainter>
#include <cstring>
#include <typeinfo>

#include "image/core/pixels/channels.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {

namespace {

/// Moves the rows of a plane by (dy) and their pixels by (dx), while each kept part equals what `want` says the row
/// must now show; false at the first that does not, leaving the rows already moved. What comes into view keeps the
/// bytes that were there.
template <typename RowOf, typename WantedRow>
bool MoveKeptPixels(RowOf row, WantedRow want, int width, int height, int bytes_per_pixel, int dx, int dy) {
    const size_t length = size_t(width - std::abs(dx)) * bytes_per_pixel;
    const size_t from = size_t(std::max(-dx, 0)) * bytes_per_pixel, to = size_t(std::max(dx, 0)) * bytes_per_pixel;
    // Rows move away from the side that comes into view, so each is read before it is written.
    const auto move = [&](int y) {
        const uint8_t* kept = row(y - dy) + from;
        uint8_t* moved = row(y) + to;
        const uint8_t* wanted = want(y) + to;
        // A block at a time, so that what was compared is still at hand when it moves. Within one row the blocks go
        // against the move, so that none is overwritten before it is read.
        constexpr size_t kBlock = 4096;
        const size_t blocks = (length + kBlock - 1) / kBlock;
        for (size_t i = 0; i < blocks; ++i) {
            const size_t at = (moved > kept ? blocks - 1 - i : i) * kBlock, part = std::min(kBlock, length - at);
            if (std::memcmp(kept + at, wanted + at, part) != 0) return false;
            std::memmove(moved + at, kept + at, part);
        }
        return true;
    };
    if (dy > 0) {
        for (int y = height - 1; y >= dy; --y)
            if (!move(y)) return false;
    } else {
        for (int y = 0; y < height + dy; ++y)
            if (!move(y)) return false;
    }
    return true;
}

}  // namespace

TImageView::TImageView(QWidget* parent) : TRasterView(parent) {
    LockPaint();
    setFocusPolicy(Qt::StrongFocus);
    layers_.push_back(std::make_unique<TRasterLayer>(this, NewLegacyLayerImage()));
    layers_[0]->VisibleBox = false;
    layers_[0]->Locked = true;
    current_image_ = &layers_[0]->Bitmap();
    SetDpi(DefaultDpiX, DefaultDpiY);
    back_buffer_.SetLocation(raTBitmap);
    back_buffer_.Reallocate(10, 10, ra24RGB);
    selection_mask_.AllocateBits(std::max(current_image_->Width(), 1), std::max(current_image_->Height(), 1), 1);
    resize(105, 105);
    SetCursor(crSelectCross);
    transitions_ = std::make_unique<ViewTransitions>(
        *this, ViewTransitions::Hooks{.PaintBackground = [this](TCanvas& canvas) { PaintBackgroundTo(canvas); }});
    transitions_->Engine().UpdateViewOnStop = true;
    UnlockPaint();
}

TImageView::~TImageView() {
    if (navigator_) {
        navigator_->OnSelectionChanging = nullptr;
        navigator_->SetExternalBitmap(nullptr);
    }
    DetachListeners();
    transitions_.reset();
    proc_.reset();
    io_.reset();
}

// The image.

TBitmap* TImageView::GetTBitmap() {
    if (!legacy_bitmap_ || current_image_->Location() != raTBitmap) return nullptr;
    return &current_image_->GetPlatformBitmap();
}

void TImageView::SetLegacyBitmap(bool on) {
    if (on == legacy_bitmap_) return;
    legacy_bitmap_ = on;
    current_image_->SetLocation(on ? raTBitmap : raMemory);
    CallBitmapChangeListeners();
    Update();
}

void TImageView::Assign(const TPersistent& source) {
    if (const auto* view = dynamic_cast<const TImageView*>(&source)) {
        current_image_->Assign(*view->current_image_);
        SetBackground(view->Background());
        SetDpi(view->DpiX(), view->DpiY());
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        current_image_->CopyFromPlatformBitmap(*bitmap);
        const TRasterPixelFormat format = current_image_->PixelFormat();
        if (format != ra1g && format != ra24RGB) current_image_->ChangePixelFormat(ra24RGB);
    } else {
        return;
    }
    Update();
    DoImageChange();
}

void TImageView::FillWithBackground() {
    current_image_->FillWithValue(Background());
    current_image_->RemoveAlphaChannel();
    Update();
}

void TImageView::ResetImage() {
    if (transitions_) transitions_->Engine().Stop();
    const TRasterPixelFormat format = current_image_->PixelFormat() == raNone ? ra24RGB : current_image_->PixelFormat();
    current_image_->Reallocate(1, 1, format);
    FillWithBackground();
}

void TImageView::SetBackground(TColor color) {
    TRasterView::SetBackground(color);
    DoImageChange();
}

void TImageView::DoImageChange() {
    if (OnImageChange) OnImageChange(this);
}

void TImageView::SetOffScreen(bool on) {
    off_screen_ = on;
    Update();
}

// Settings that redraw.

void TImageView::SetEnableAlphaChannel(bool on) {
    enable_alpha_channel_ = on;
    Update();
}

void TImageView::SetCenter(bool on) {
    if (on == center_) return;
    center_ = on;
    Update();
}

void TImageView::SetZoomFilter(TResampleFilter filter) {
    saved_zoom_filter_ = filter;
    if (filter == zoom_filter_) return;
    zoom_filter_ = filter;
    Update();
}

void TImageView::SetDrawVersion(bool on) {
    draw_version_ = on;
    Repaint();
}

// Components.

TImageIO& TImageView::GetIO() {
    if (!io_) {
        io_ = std::make_unique<TImageIO>();
        io_->SetAttachedView(this);
        io_->OnProgress = on_progress_;
        io_->OnFinishWork = on_finish_work_;
    }
    return *io_;
}

TRasterDirectShow* TImageView::RunningVideo() const {
    TRasterDirectShow* graph = io_ ? io_->DShow() : nullptr;
    return graph && graph->RendersVideo() && graph->GetState() != 0 ? graph : nullptr;
}

void TImageView::PlaceVideo() {
    TRasterDirectShow* graph = RunningVideo();
    if (!graph) return;
    int width = 0, height = 0;
    graph->GetVMRNativeVideoSize(width, height);
    const TRasterLayer& layer = CurrentLayerObject();
    const TRasterBitmap& image = layer.Bitmap();
    if (width == 0 || height == 0 || image.Width() == 0 || image.Height() == 0) return;
    // From image pixels to video pixels.
    const double scale_x = double(image.Width()) / width, scale_y = double(image.Height()) / height;
    const TRect& from = layer.DrawSource;
    const TRect source = TRect::At({Trunc(from.Left / scale_x), Trunc(from.Top / scale_y)},
                                   {Trunc(from.Width() / scale_x), Trunc(from.Height() / scale_y)});
    graph->SetVMRVideoPosition(source, layer.DrawDest);
}

void TImageView::DShowMessage(uint32_t message, TRasterDirectShow* source) {
    if (!source || !source->Connected()) return;
    if (message == TImageIO::kNewFrameMessage && OnDShowNewFrame) OnDShowNewFrame(this);
    if (message == TImageIO::kGraphEventMessage && OnDShowEvent) OnDShowEvent(this);
}

TImageProc& TImageView::GetProc() {
    if (!proc_) {
        proc_ = std::make_unique<TImageProc>();
        // It belongs to the view, as a component that the view owns, and so it keeps undo.
        proc_->SetAutoUndo(true);
        proc_->SetAttachedView(this);
        proc_->OnProgress = on_progress_;
        proc_->OnFinishWork = on_finish_work_;
        proc_->OnSaveUndo = on_save_undo_;
    }
    return *proc_;
}

void TImageView::SetOnProgress(TProgressEvent event) {
    on_progress_ = std::move(event);
    if (io_) io_->OnProgress = on_progress_;
    if (proc_) proc_->OnProgress = on_progress_;
}

void TImageView::SetOnFinishWork(TNotifyEvent event) {
    on_finish_work_ = std::move(event);
    if (io_) io_->OnFinishWork = on_finish_work_;
    if (proc_) proc_->OnFinishWork = on_finish_work_;
}

void TImageView::SetOnSaveUndo(std::function<void(TComponent*, TRasterUndoSource)> event) {
    on_save_undo_ = std::move(event);
    if (proc_) proc_->OnSaveUndo = on_save_undo_;
}

// Sizes.

bool TImageView::HasParentWindow() const { return parentWidget() != nullptr || isVisible(); }

int TImageView::GetViewWidth() const {
    if (off_screen_) return width();
    return HasParentWindow() ? ClientWidth() : 50;
}

int TImageView::GetViewHeight() const {
    if (off_screen_) return height();
    return HasParentWindow() ? ClientHeight() : 50;
}

// Locks.

int TImageView::UnlockUpdate() {
    update_locks_ = std::max(update_locks_ - 1, 0);
    if (update_locks_ == 0) Update();
    return update_locks_;
}

void TImageView::UnlockPaint() {
    paint_locks_ = std::max(paint_locks_ - 1, 0);
    if (paint_locks_ == 0) Update();
}

// Update.

void TImageView::Update() {
    if (paint_locks_ > 0 || updating_) return;
    updating_ = true;
    try {
        UpdateOnce();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TImageView::UpdateOnce() {
    FreeMaskCaches();
    SyncLayers();
    if ((AutoFit || AutoStretch || AutoShrink) && !IsEmpty()) AutoZoom();
    if (TSize size{image_width_, image_height_}; size != last_image_size_) last_image_size_ = size;
    FitSelectionMaskToImage();
    if (TRasterBitmap* alpha = current_image_->AlphaChannel();
        alpha && alpha->Size() != current_image_->Size() && !current_image_->HasNoImage()) {
        current_image_->AttachAlphaChannel(
            TRasterBitmap::CreateAlpha(current_image_->Width(), current_image_->Height(), raMemory));
    }
    if (HasParentWindow() || off_screen_) {
        const TSize view{GetViewWidth(), GetViewHeight()};
        const TPoint max = GetMaxViewXY();
        const TPoint clamped{std::clamp(view_x_, 0, max.X), std::clamp(view_y_, 0, max.Y)};
        if (clamped != TPoint{view_x_, view_y_}) {
            view_x_ = clamped.X;
            view_y_ = clamped.Y;
            DoViewChange(0);
        }
        UpdateScrollBars();
        // Showing or hiding a bar changes the room, which may call for another pass, but only one.
        if (TSize now{GetViewWidth(), GetViewHeight()}; now != view && !update_reentered_) {
            update_reentered_ = true;
            UpdateOnce();
            update_reentered_ = false;
            return;
        }
        last_view_size_ = view;
    }
    ComputeExtent();
    ComputeMapping();
    MarkDirty();
    Invalidate();
    FollowDelayCounters();
    if (navigator_) {
        navigator_->Update();
        FollowNavigator();
    }
}

void TImageView::FitSelectionMaskToImage() {
    const TRasterBitmap& image = *current_image_;
    const int width = std::max(image.Width(), 1), height = std::max(image.Height(), 1);
    if (selection_mask_.Width() == width && selection_mask_.Height() == height) return;
    if (selected_) {
        selection_mask_.Resize(width, height);
        selection_mask_.CheckFull();
        selection_mask_.RecalcBoundingBox();
        // A selection that the new size leaves nothing of is no selection.
        if (selection_mask_.IsEmpty()) {
            selected_ = false;
            ClearSelectionPoints();
        }
    } else {
        selection_mask_.AllocateBits(width, height, selection_mask_.BitsPerPixel() == 8 ? 8 : 1);
    }
}

void TImageView::Resize() {
    if (transitions_) transitions_->Engine().Stop();
    if (!updating_) Update();
}

// Transitions.

void TImageView::PrepareTransition() {
    MarkDirty();
    ComposeBackBuffer(nullptr);
    transition_source_ = GetBackBuffer();
}

void TImageView::RunTransition(TRasterTransitionType type, int duration) {
    TRasterTransitionEffects& engine = transitions_->Engine();
    engine.Stop();
    MarkDirty();
    ComposeBackBuffer(nullptr);
    if (type == rattPanZoom) engine.PanZoomImage = current_image_;
    engine.Start(type, duration, type == rattPanZoom ? GetBackBuffer() : transition_source_, GetBackBuffer());
    transition_source_ = TBitmap();
}

// Painting.

void TImageView::Paint(TCanvas& canvas) {
    // Whatever is drawn over the composed pixels stays in the window until a paint of the whole view.
    window_shows_buffer_ = window_shows_buffer_ && update_locks_ == 0 && !OnDrawCanvas && !draw_version_ &&
                           !selected_ && !SelectionInProgress() && (hint_.text.empty() || !EnableInteractionHints);
    if (transitions_ && transitions_->PaintFrame(canvas)) return void(window_shows_buffer_ = false);
    const int width = GetViewWidth(), height = GetViewHeight();
    if (width <= 0 || height <= 0) {
        window_shows_buffer_ = false;
        return canvas.FillRect(canvas.ClipRect());
    }
    const TRect whole{0, 0, width, height};
    if (update_locks_ == 0) {
        TRect area = full_repaint_ ? whole : canvas.ClipRect().Intersected(whole);
        if (area.IsEmpty()) area = whole;
        ComposeBackBuffer(area == whole ? nullptr : &area);
        CopyBackBuffer(canvas, area);
        // A graph's video is painted into the window itself, over the image.
        if (TRasterDirectShow* graph = RunningVideo()) graph->RepaintVMRVideo(this, canvas);
        if (OnDrawCanvas) OnDrawCanvas(this, canvas, whole);
    }
    full_repaint_ = false;
    PaintOverBackBuffer(canvas);
    if (OnPaint) OnPaint(this);
    if (draw_version_) DrawVersionText(canvas);
    PaintInteractionHint(canvas);
    PlaceVideo();
}

void TImageView::ComposeBackBuffer(const TRect* area) {
    const TSize size{GetViewWidth(), GetViewHeight()};
    if (back_buffer_.Size() != size || back_buffer_.PixelFormat() != ra24RGB) {
        back_buffer_.Reallocate(size.Width, size.Height, ra24RGB);
        back_buffer_dirty_ = true;
    }
    if (!back_buffer_dirty_) return;
    RenderLayers(back_buffer_, /*draw_boxes=*/true, /*draw_background=*/true, area);
    if (OnDrawBackBuffer) OnDrawBackBuffer(this);
    back_buffer_dirty_ = false;
}

void TImageView::CopyBackBuffer(TCanvas& canvas, const TRect& area) {
    // The window takes 32-bit pixels in one blit: the composed rows are widened a band at a time, so that no second
    // buffer of the window's size is kept.
    const TBitmap& buffer = back_buffer_.GetPlatformBitmap();
    const TRect copied = area.Intersected(buffer.Bounds());
    if (copied.IsEmpty()) return;
    const int band_rows = std::clamp(kScreenBandPixels / copied.Width(), 1, copied.Height());
    if (screen_band_.width() < copied.Width() || screen_band_.height() < band_rows)
        screen_band_ = QImage(std::max(copied.Width(), screen_band_.width()),
                              std::max(band_rows, screen_band_.height()), QImage::Format_RGB32);
    canvas.Paint(copied, [&](QPainter& painter) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Only what the window asked for: after a scroll, the strips that came into view.
        const QRegion wanted =
            painter.hasClipping() ? painter.clipRegion() & ToQRect(copied) : QRegion(ToQRect(copied));
        for (const QRect& part : wanted) {
            for (int top = part.top(); top <= part.bottom(); top += band_rows) {
                const int rows = std::min(band_rows, part.bottom() + 1 - top);
                for (int y = 0; y < rows; ++y) {
                    WidenToOpaque32(reinterpret_cast<uint32_t*>(screen_band_.scanLine(y)),
                                    buffer.ScanLine(top + y) + 3 * part.left(), part.width());
                }
                painter.drawImage(QPoint(part.left(), top), screen_band_, QRect(0, 0, part.width(), rows));
            }
        }
    });
}

bool TImageView::ScrollKeepsBackBuffer() const {
    const TSize view{GetViewWidth(), GetViewHeight()};
    if (typeid(*this) != typeid(TImageView) || back_buffer_dirty_ || update_locks_ > 0 || paint_locks_ > 0 ||
        back_buffer_.Size() != view || back_buffer_.PixelFormat() != ra24RGB || transitions_->Engine().Running()) {
        return false;
    }
    // What the composition adds in window coordinates, and what is or was drawn over the buffer in the window.
    if (!window_shows_buffer_ || OnDrawBackBuffer || OnDrawCanvas || draw_version_ || !hint_.text.empty() ||
        selected_ || SelectionInProgress()) {
        return false;
    }
    if (LayersCount() != 1 || zoom_x_ != 100 || zoom_y_ != 100) return false;
    const TRasterLayer& layer = *layers_[0];
    const TRasterBitmap* alpha = layer.Bitmap().AlphaChannel();
    const bool opaque = layer.Transparency > 254 && (!enable_alpha_channel_ || !alpha || alpha->Full);
    const bool plain = layer.Width == 0 && layer.Height == 0 && layer.PosX == 0 && layer.PosY == 0 &&
                       layer.Operation == boCopy && !layer.VisibleBox;
    const bool covers =
        offset_x_ == 0 && offset_y_ == 0 && visible_x_.dest >= view.Width && visible_y_.dest >= view.Height;
    return layer.Visible && opaque && plain && covers;
}

bool TImageView::ScrollBackBuffer(int dx, int dy) {
    TBitmap& buffer = back_buffer_.GetPlatformBitmap();
    const int width = buffer.Width(), height = buffer.Height();
    // At 100 percent the kept pixels are the image's own bytes. Its pixels may have changed through its bitmap since
    // the last composition, which a scroll must show as composing anew would: then nothing is kept.
    const TRasterBitmap& image = layers_[0]->Bitmap();
    if (image.PixelFormat() != ra24RGB || image.Width() < view_x_ + width || image.Height() < view_y_ + height)
        return false;
    const auto image_row = [&](int y) { return image.RowPointer(view_y_ + y) + 3 * size_t(view_x_); };
    if (!MoveKeptPixels([&](int y) { return buffer.ScanLine(y); }, image_row, width, height, 3, dx, dy)) return false;
    std::vector<TRect> exposed;
    if (dx != 0) exposed.push_back(dx > 0 ? TRect{0, 0, dx, height} : TRect{width + dx, 0, width, height});
    if (dy != 0) exposed.push_back(dy > 0 ? TRect{0, 0, width, dy} : TRect{0, height + dy, width, height});
    QRegion region;
    for (const TRect& rect : exposed) {
        RenderLayers(back_buffer_, /*draw_boxes=*/true, /*draw_background=*/true, &rect);
        region += ToQRect(rect);
    }
    // The window moves its own pixels too, and paints only the strips that came into view; its children stay.
    viewport()->scroll(dx, dy, viewport()->rect());
    viewport()->repaint(region);
    return true;
}

void TImageView::PaintOverBackBuffer(TCanvas& canvas) { DrawSelection(canvas); }

void TImageView::InvalidateRectangle(const TRect& rect) {
    back_buffer_dirty_ = true;
    InvalidateRect(rect);
}

void TImageView::DrawVersionText(TCanvas& canvas) {
    // The date of the release that this text has always named.
    const std::u16string text = u"Image Library Version 3.0.0 - 23/2/2008";
    canvas.Font.Name = u"Arial";
    canvas.Font.Height = 13;
    canvas.Font.Color = clBlack;
    canvas.Brush = {.Color = clWhite, .Style = bsSolid};
    const TSize size = canvas.TextExtent(text);
    canvas.TextOut(GetViewWidth() - size.Width, GetViewHeight() - size.Height, text);
}

// The timer.

void TImageView::FollowDelayCounters() {
    const bool animated = selected_ && SelectionOptions.Has(rasoAnimated);
    const bool wanted = delayed_filter_ > 0 || delayed_selection_ > 0 || animated;
    if (wanted == timer_running_) return;
    timer_running_ = wanted;
    wanted ? SetTimer(kSelectionTimer, timer_interval_) : KillTimer(kSelectionTimer);
}

void TImageView::TimerFired(int id) {
    if (id != kSelectionTimer) return;
    if (selected_ && SelectionOptions.Has(rasoAnimated)) {
        // The dashes of the outline move on.
        selection_phase_ = (selection_phase_ + 1) % 10;
        Invalidate();
    }
    if (delayed_filter_ > 0 && --delayed_filter_ == 0) Update();
    if (delayed_selection_ > 0) --delayed_selection_;
    FollowDelayCounters();
}

}  // namespace reelpost::image
