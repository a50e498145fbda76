// The component's target, its workers and its events. Loading and saving are in image_io_operations.cpp.

#include "image/io/image_io.h"

#include "image/io/direct_show.h"
#include "image/io/media_reader.h"
#include "image/io/raster_wia.h"
#include "image/io/resolution.h"
#include "platform/graphics/picture.h"

namespace reelpost::image {

TImageIO::TImageIO()
    : params_([this](TDpiAxis axis, int dpi) {
          TellView([=](AttachableView& view) { axis == daX ? view.SetDpiX(dpi) : view.SetDpiY(dpi); });
      }) {
    TakeOwnTarget();
}

TImageIO::~TImageIO() { Detach(); }

TBitmap* TImageIO::GetBitmap() {
    return target_ && target_->Location() == raTBitmap ? &target_->GetPlatformBitmap() : wrapped_;
}

void TImageIO::SetAttachedView(AttachableView* view) {
    Detach();
    view_ = view;
    if (!view) return TakeOwnTarget();
    BorrowFromView();
    listener_ = view->AddBitmapChangeListener([this](bool destroying) { OnViewBitmapChange(destroying); });
    UpdateDShowNotifyWindow();
}

void TImageIO::SetAttachedTImage(PictureHolder* holder) {
    Detach();
    picture_holder_ = holder;
    TakeOwnTarget(holder ? &holder->Picture().Bitmap() : nullptr);
    if (holder) FreeNotification(*holder);
}

void TImageIO::SetAttachedRasterBitmap(TRasterBitmap* bitmap) {
    if (!bitmap && (view_ || picture_holder_)) return;
    Detach();
    ReplaceRasterBitmap(bitmap);
}

void TImageIO::ReplaceRasterBitmap(TRasterBitmap* bitmap) {
    workers_.Wait();
    if (bitmap == target_) return;
    wrapped_ = nullptr;
    target_ = bitmap;
    own_target_.reset();
}

void TImageIO::Detach() {
    workers_.Wait();
    // A graph must not tell a view that may be gone.
    if (dshow_ && view_) dshow_->SetNotifyTarget(nullptr, kNewFrameMessage, kGraphEventMessage);
    if (view_) std::exchange(view_, nullptr)->RemoveBitmapChangeListener(listener_);
    if (picture_holder_) RemoveFreeNotification(*std::exchange(picture_holder_, nullptr));
}

void TImageIO::TakeOwnTarget(TBitmap* wrapped) {
    own_target_ = std::make_unique<TRasterBitmap>();
    target_ = own_target_.get();
    target_->BilevelMethod = dither_method_;
    wrapped_ = wrapped;
    if (wrapped) target_->WrapPlatformBitmap(wrapped);
}

void TImageIO::BorrowFromView() {
    TRasterBitmap* bitmap = view_->GetRasterBitmap();
    bitmap ? ReplaceRasterBitmap(bitmap) : TakeOwnTarget(view_->GetTBitmap());
}

void TImageIO::OnViewBitmapChange(bool destroying) {
    workers_.Wait();
    if (destroying) return SetAttachedView(nullptr);
    BorrowFromView();
    const int dpi_x = view_->DpiX(), dpi_y = view_->DpiY();
    params_.SetDpiX(dpi_x);
    params_.SetDpiY(dpi_y);
}

void TImageIO::Notification(TComponent& component, TOperation operation) {
    if (operation != opRemove || &component != picture_holder_) return;
    workers_.Wait();
    picture_holder_ = nullptr;
    TakeOwnTarget();
}

bool TImageIO::MakeConsistentBitmap(std::initializer_list<TRasterPixelFormat> allowed) {
    if (!target_) return false;
    // A picture makes a new bitmap whenever it is assigned or loaded.
    if (picture_holder_ && wrapped_) wrapped_ = &picture_holder_->Picture().Bitmap();
    if (wrapped_) target_->WrapPlatformBitmap(wrapped_, /*free_first=*/false);
    return allowed.size() == 0 || std::ranges::count(allowed, target_->PixelFormat()) > 0;
}

void TImageIO::UpdateView() {
    if (wrapped_) {
        target_->RemoveAlphaChannel();
        // An image that a platform bitmap cannot hold has moved to memory, where nobody would see it.
        if (target_->Location() != raTBitmap) {
            TRasterBitmap loaded = std::move(*target_);
            loaded.ChangePixelFormat(ra24RGB);
            target_->WrapPlatformBitmap(wrapped_);
            target_->Assign(loaded);
        }
        if (!view_ && wrapped_->OnChange) wrapped_->OnChange();
    }
    TellView([](AttachableView& view) {
        view.Update();
        view.DoImageChange();
    });
}

TColor TImageIO::Background() const {
    if (!view_) return background_;
    return IsInsideAsyncThreads() ? view_background_.load() : view_->Background();
}

void TImageIO::SetBackground(TColor color) {
    if (!view_) background_ = color;
}

void TImageIO::SetDitherMethod(TBilevelMethod method) {
    dither_method_ = method;
    if (target_) target_->BilevelMethod = method;
}

TRasterWia& TImageIO::GetWIA() {
    if (!wia_) {
        wia_ = std::make_unique<TRasterWia>(this);
        wia_->ProgressHook = [this](int percent) {
            DoProgress(percent);
            return !AbortFlag();
        };
    }
    return *wia_;
}

TRasterDirectShow& TImageIO::GetDShow() {
    if (!dshow_) {
        dshow_ = std::make_unique<TRasterDirectShow>();
        UpdateDShowNotifyWindow();
    }
    return *dshow_;
}

void TImageIO::UpdateDShowNotifyWindow() {
    if (dshow_ && view_) dshow_->SetNotifyTarget(view_, kNewFrameMessage, kGraphEventMessage);
}

void TImageIO::FixDPI() { image::FixDPI(params_); }

void TImageIO::AdjustDPI() {
    if (target_) image::AdjustDPI(*target_, params_, FilteredAdjustDPI);
}

namespace {
std::atomic<TPreviewsDialog> previews_dialog = nullptr;
}  // namespace

void SetPreviewsDialog(TPreviewsDialog dialog) { previews_dialog = dialog; }

bool TImageIO::DoPreviews(TPreviewPages pages) {
    bool handled = false;
    if (OnDoPreviews) OnDoPreviews(this, handled);
    if (handled) return true;
    if (const TPreviewsDialog dialog = previews_dialog) return dialog(*this, pages);
    SetAbortFlag(true);
    return false;
}

TIOParamsVals* TImageIO::DoAcquireBitmap(TRasterBitmap& bitmap) {
    if (!MakeConsistentBitmap()) return nullptr;
    bool handled = false;
    DoOnAcquireBitmap(bitmap, handled);
    if (handled) return nullptr;
    target_->Assign(bitmap);
    params_.Width = bitmap.Width();
    params_.Height = bitmap.Height();
    if (AutoAdjustDPI) AdjustDPI();
    UpdateView();
    return &params_;
}

void TImageIO::DoOnAcquireBitmap(TRasterBitmap& bitmap, bool& handled) {
    if (OnAcquireBitmap) OnAcquireBitmap(this, bitmap, handled);
}

void TImageIO::DoProgress(int percent) {
    if (!OnProgress) return;
    OnViewThread([this, percent] {
        if (OnProgress) OnProgress(this, percent);
    });
}

void TImageIO::DoFinishWork() {
    DoProgress(100);
    if (!OnFinishWork) return;
    OnViewThread([this] {
        if (OnFinishWork) OnFinishWork(this);
    });
}

void TImageIO::OnViewThread(std::function<void()> call) {
    if (!view_ || !IsInsideAsyncThreads()) return call();
    view_->Post([alive = std::weak_ptr(alive_), call = std::move(call)] {
        if (!alive.expired()) call();
    });
}

void TImageIO::TellView(std::function<void(AttachableView&)> call) {
    if (!view_) return;
    OnViewThread([this, view = view_, call = std::move(call)] {
        if (view_ == view) call(*view);
    });
}

bool TImageIO::HandToWorker(std::function<void()> call) {
    if (IsInsideAsyncThreads() || !RunAsync || synchronous_) return false;
    if (own_target_ && !view_ && !picture_holder_) return false;
    if (view_) view_background_ = view_->Background();
    workers_.Start([this, call = std::move(call)] {
        try {
            call();
        } catch (const std::exception&) {
            // An operation has set the flag already; this is for an event handler that throws.
            if (!AbortFlag()) SetAbortFlag(true);
        }
    });
    return true;
}

void TImageIO::WaitWorkers(bool abort) {
    stopping_ = abort;
    if (abort) SetAbortFlag(true);
    workers_.Wait();
    stopping_ = false;
}

void TImageIO::ClearAbortFlag() {
    SetAbortFlag(false);
    if (stopping_) SetAbortFlag(true);
}

}  // namespace reelpost::image
