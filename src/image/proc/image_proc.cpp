// The work image, and the frame that operations run in.
#include "image/proc/image_proc.h"

namespace reelpost::image {

void TImageProc::SetAttachedView(AttachableView* view) {
    Detach();
    view_ = view;
    if (!view) return TakeOwnImage();
    ViewBitmapChanged(/*destroying=*/false);
    listener_ = view->AddBitmapChangeListener([this](bool destroying) { ViewBitmapChanged(destroying); });
}

void TImageProc::SetAttachedTImage(PictureHolder* holder) {
    Detach();
    picture_holder_ = holder;
    TakeOwnImage(holder ? &holder->Picture().Bitmap() : nullptr);
    if (holder) FreeNotification(*holder);
}

void TImageProc::AttachBitmap(TRasterBitmap* bitmap) {
    if (!bitmap && (view_ || picture_holder_)) return;
    Detach();
    SetWorkBitmap(bitmap);
}

void TImageProc::SetWorkBitmap(TRasterBitmap* bitmap) {
    if (bitmap == image_) return;
    wrapped_ = nullptr;
    image_ = bitmap;
    own_image_.reset();
}

void TImageProc::Detach() {
    if (view_) std::exchange(view_, nullptr)->RemoveBitmapChangeListener(listener_);
    if (picture_holder_) RemoveFreeNotification(*std::exchange(picture_holder_, nullptr));
}

void TImageProc::TakeOwnImage(TBitmap* wrapped) {
    own_image_ = std::make_unique<TRasterBitmap>();
    image_ = own_image_.get();
    wrapped_ = wrapped;
    if (wrapped) image_->WrapPlatformBitmap(wrapped);
}

void TImageProc::ViewBitmapChanged(bool destroying) {
    if (destroying) return SetAttachedView(nullptr);
    TRasterBitmap* bitmap = view_->GetRasterBitmap();
    bitmap ? SetWorkBitmap(bitmap) : TakeOwnImage(view_->GetTBitmap());
}

void TImageProc::Notification(TComponent& component, TOperation operation) {
    if (operation != opRemove || &component != picture_holder_) return;
    picture_holder_ = nullptr;
    TakeOwnImage();
}

void TImageProc::SetBackground(TColor color) {
    if (view_) return view_->SetBackground(color);
    background_ = color;
}

bool TImageProc::MakeConsistentBitmap(AllowedFormats allowed) {
    if (!image_) return false;
    // A picture makes a new bitmap whenever it is assigned or loaded.
    if (picture_holder_ && wrapped_) wrapped_ = &picture_holder_->Picture().Bitmap();
    if (wrapped_) image_->WrapPlatformBitmap(wrapped_, /*free_first=*/false);
    return EnsureAllowedPixelFormat(allowed);
}

bool TImageProc::EnsureAllowedPixelFormat(AllowedFormats allowed) {
    const TRasterPixelFormat format = BestAllowedFormat(image_->PixelFormat(), allowed);
    if (format == image_->PixelFormat()) return true;
    if (AutoConvertFormat) image_->ChangePixelFormat(format);
    return AutoConvertFormat;
}

TImageProc::SelectionInfo TImageProc::GetSelectionInfo() const {
    const ProcessingHost* host = Host();
    if (!host) return {image_->Bounds(), nullptr, {}};
    const TRasterMask& mask = host->SelectionMask();
    if (!host->HasActiveSelection() || mask.IsEmpty()) return {image_->Bounds(), &mask, {}};
    return {{mask.X1, mask.Y1, mask.X2 + 1, mask.Y2 + 1}, &mask, host->SelectionPolygon()};
}

std::optional<TImageProc::Processing> TImageProc::BeginImageProcessing(AllowedFormats allowed,
                                                                       const std::string& caption) {
    if (AutoUndo()) SaveUndoCaptioned(caption);
    if (!MakeConsistentBitmap(allowed)) return std::nullopt;
    const SelectionInfo selection = GetSelectionInfo();
    const TRasterMask* mask = selection.Mask;
    if (!mask || mask->IsEmpty()) return Processing{image_, selection.Area, mask, nullptr};

    auto part =
        std::make_unique<TRasterBitmap>(mask->X2 - mask->X1 + 1, mask->Y2 - mask->Y1 + 1, image_->PixelFormat());
    part->SetPalette(image_->Palette());
    image_->CopyRegionTo(*part, mask->X1, mask->Y1, 0, 0, part->Width(), part->Height());
    return Processing{part.get(), part->Bounds(), mask, std::move(part)};
}

void TImageProc::EndImageProcessing(const Processing& processing) {
    const auto copy_back = [&](TRasterBitmap& target, const TRasterBitmap& part) {
        processing.Mask->CopyMaskedPixels(target, part, /*target_cropped=*/false, /*source_cropped=*/true,
                                          /*write_alpha=*/false);
    };
    if (processing.Part) {
        copy_back(*image_, *processing.Part);
        if (const TRasterBitmap* alpha = processing.Part->AlphaChannel(); alpha && !alpha->Full)
            copy_back(*image_->GetAlphaChannel(), *alpha);
    }
    ImageChanged();
}

void TImageProc::Change(const std::string& caption, const std::function<void()>& change) {
    if (AutoUndo()) SaveUndoCaptioned(caption);
    change();
    ImageChanged();
    DoFinishWork();
}

void TImageProc::ChangeSelection(const std::string& caption,
                                 const std::function<void(TRasterBitmap&, const TRect&)>& change) {
    const std::optional<Processing> processing = BeginImageProcessing({}, caption);
    if (!processing) return;
    change(*processing->Image, processing->Area);
    EndImageProcessing(*processing);
    DoFinishWork();
}

void TImageProc::ImageChanged() {
    if (wrapped_) image_->RemoveAlphaChannel();
    if (view_) {
        view_->Update();
        view_->DoImageChange();
    } else if (wrapped_ && wrapped_->OnChange) {
        wrapped_->OnChange();
    }
}

void TImageProc::DoFinishWork() {
    if (OnProgress) OnProgress(this, 100);
    if (OnFinishWork) OnFinishWork(this);
}

ProgressCallback TImageProc::Progress() {
    if (!OnProgress) return {};
    return [handler = OnProgress, this](int percent) { handler(this, percent); };
}

}  // namespace reelpost::image
