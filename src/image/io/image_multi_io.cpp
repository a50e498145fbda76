#include "image/io/image_multi_io.h"

#include "image/io/resolution.h"

namespace reelpost::image {
namespace {

constexpr int kAcquiredImageDelay = 100;

std::unique_ptr<TIOParamsVals> WithSaveSettingsOf(const TIOParamsVals* source) {
    auto params = std::make_unique<TIOParamsVals>();
    if (source) params->AssignSaveSettings(*source);
    return params;
}

}  // namespace

void TImageMultiIO::SetAttachedMView(AttachableMultiView* view) {
    if (view_) view_->RemoveBitmapChangeListener(listener_);
    view_ = view;
    if (!view) return;
    listener_ = view->AddBitmapChangeListener([this](bool destroying) { ViewChanged(destroying); });
    while (ImageParamsCount() < view->ImageCount()) InsertImageParams(ImageParamsCount());
}

void TImageMultiIO::ViewChanged(bool destroying) {
    if (destroying) view_ = nullptr;
    if (!view_) return;
    const int index = view_->GetChangeIndex();
    switch (view_->GetChangeKind()) {
        case ckInserted: return InsertImageParams(index);
        case ckDeleted: return DeleteImageParams(index);
        case ckMoved: return MoveImageParams(index, view_->GetChangeIndex2());
        case ckExchanged: return ExchangeImageParams(index, view_->GetChangeIndex2());
        case ckNone: return;
    }
}

TIOParamsVals* TImageMultiIO::GetParams(int index) {
    if (!Holds(index)) return nullptr;
    Entry& entry = params_[index];
    if (!entry.own) entry.own = WithSaveSettingsOf(std::exchange(entry.inherited, nullptr).get());
    return entry.own.get();
}

void TImageMultiIO::InsertImageParams(int index) {
    index = std::clamp(index, 0, ImageParamsCount());
    Entry entry;
    if (!params_.empty()) {
        const Entry& neighbor = params_[std::min(index, ImageParamsCount() - 1)];
        entry.inherited = neighbor.own ? WithSaveSettingsOf(neighbor.own.get()) : neighbor.inherited;
    }
    params_.insert(params_.begin() + index, std::move(entry));
}

void TImageMultiIO::DeleteImageParams(int index) {
    if (Holds(index)) params_.erase(params_.begin() + index);
}

void TImageMultiIO::MoveImageParams(int from, int to) {
    if (!Holds(from) || to < 0) return;
    Entry entry = std::move(params_[from]);
    params_.erase(params_.begin() + from);
    params_.insert(params_.begin() + std::min(to, ImageParamsCount()), std::move(entry));
}

void TImageMultiIO::ExchangeImageParams(int a, int b) {
    for (const int index : {a, b})
        if (!Holds(index)) throw EListError::OutOfBounds(index);
    std::swap(params_[a], params_[b]);
}

TIOParamsVals* TImageMultiIO::DoAcquireBitmap(TRasterBitmap& bitmap) {
    bool handled = false;
    if (OnAcquireBitmap) OnAcquireBitmap(this, bitmap, handled);
    if (handled || !view_) return nullptr;

    const int index = AcquirePosition = std::clamp(AcquirePosition, 0, view_->ImageCount());
    view_->InsertImageEx(index);
    TIOParamsVals* params = GetParams(index);
    const auto resampled =
        AutoAdjustDPI && params ? ResampleToSquareDPI(bitmap, *params, FilteredAdjustDPI) : std::nullopt;
    view_->SetImage(index, resampled ? *resampled : bitmap);
    view_->SetImageDelayTime(index, kAcquiredImageDelay);
    if (OnAfterAcquireBitmap) OnAfterAcquireBitmap(this, index);
    ++AcquirePosition;
    return params;
}

TRasterWia& TImageMultiIO::GetWIA() {
    if (!wia_) {
        wia_ = std::make_unique<TRasterWia>(this);
        wia_->ProgressHook = [this](int percent) { return WiaProgress(percent); };
    }
    return *wia_;
}

bool TImageMultiIO::WiaProgress(int percent) {
    if (OnProgress) OnProgress(this, percent);
    return !AbortFlag;
}

void TImageMultiIO::DoFinishWork() {
    if (OnProgress) OnProgress(this, 100);
    if (OnFinishWork) OnFinishWork(this);
}

}  // namespace reelpost::image
