#include "image/core/filters/recolor.h"
#include "image/core/quantize/bilevel.h"
#include "image/core/resample/resample.h"
#include "image/core/transform/crop.h"
#include "image/proc/image_proc.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {

namespace {

constexpr int kMaxColorCount = 1024;

std::string SizeCaption(const std::string& operation, int width, int height) {
    return operation + " " + std::to_string(width) + "," + std::to_string(height);
}

/// -1 takes `proportional`, and 0 keeps `present`.
int ResolveLength(int64_t requested, int present, int64_t proportional) {
    const int64_t length = requested == -1 ? proportional : requested == 0 ? present : std::abs(requested);
    return std::clamp<int64_t>(length, 1, INT_MAX);
}

TSize ResolveSize(TSize present, int width, int height) {
    width = ResolveLength(width, present.Width, int64_t{height} * present.Width / present.Height);
    return {width, ResolveLength(height, present.Height, int64_t{width} * present.Height / present.Width)};
}

}  // namespace

void TImageProc::ImageResize(int width, int height, TRasterHAlign horizontal, TRasterVAlign vertical, int alpha) {
    if (!MakeConsistentBitmap() || width <= 0 || height <= 0 || image_->Size() == TSize{width, height}) return;
    Change(SizeCaption("ImageResize", width, height), [&] {
        if (image_->Width() <= 1 && image_->Height() <= 1) Clear();
        if (alpha < 255) image_->GetAlphaChannel();
        image_->ResizeCanvas(width, height, Background(), alpha, horizontal, vertical);
    });
}

void TImageProc::Resample(int width, int height, TResampleFilter filter) {
    if (!MakeConsistentBitmap() || image_->HasNoImage() || (width < 0 && height < 0)) return;
    Change(SizeCaption("Resample", width, height), [&] { ResampleTo(*image_, width, height, filter); });
}

void TImageProc::ResampleTo(TRasterBitmap& target, int width, int height, TResampleFilter filter) {
    if (!MakeConsistentBitmap() || image_->HasNoImage() || (width < 0 && height < 0)) return;
    const TSize size = ResolveSize(image_->Size(), width, height);
    TRasterBitmap result(size.Width, size.Height, image_->PixelFormat());
    result.BilevelMethod = target.BilevelMethod;
    ResampleBitmap(*image_, result, filter, Progress());
    target.Assign(result);
    DoFinishWork();
}

void TImageProc::Rotate(double angle, bool antialias, TAntialiasMode mode, std::optional<TColor> background) {
    if (angle == 0 || !MakeConsistentBitmap()) return;
    if (!background || *background == TColor(-1)) background = Background();
    Change("Rotate " + FloatToStr(angle),
           [&] { RotateBitmap(*image_, angle, antialias, mode, *background, Progress()); });
}

void TImageProc::Crop(int x1, int y1, int x2, int y2) {
    if (!MakeConsistentBitmap() || x2 < x1 || y2 < y1) return;
    if (TRect{x1, y1, x2, y2} == TRect{0, 0, image_->Width() - 1, image_->Height() - 1}) return;
    Change("Crop", [&] { CropBitmap(*image_, x1, y1, x2, y2); });
}

void TImageProc::CropToOpaqueArea() {
    if (!MakeConsistentBitmap()) return;
    ScopeExit restore([this, before = std::exchange(auto_undo_, false)] { auto_undo_ = before; });
    CropToRect(OpaqueAlphaBounds(*image_));
}

void TImageProc::Clear() {
    if (MakeConsistentBitmap()) Change("Clear", [&] { image_->FillWithValue(Background()); });
}

void TImageProc::Fill(TColor color) {
    ChangeSelection("Fill", [&](TRasterBitmap& image, const TRect& area) {
        FillRectColor(image, area, ColorToTRGB(color), Progress());
    });
}

void TImageProc::ConvertToGray() {
    ChangeSelection("ConvertToGray",
                    [&](TRasterBitmap& image, const TRect& area) { ConvertToGrayRect(image, area, Progress()); });
}

void TImageProc::ConvertTo(int color_count, bool use_threshold) {
    ReduceColors("ConvertTo " + std::to_string(color_count), color_count, use_threshold);
}

std::vector<TRGB> TImageProc::ConvertToPalette(int color_count, bool use_threshold) {
    if (color_count == 0) return {};
    return ReduceColors("ConvertToPalette", color_count, use_threshold);
}

std::vector<TRGB> TImageProc::ReduceColors(const std::string& caption, int color_count, bool use_threshold) {
    if (!MakeConsistentBitmap()) return {};
    if (image_->PixelFormat() != ra24RGB && !AutoConvertFormat) return {};
    std::vector<TRGB> palette;
    Change(caption, [&] {
        // Only after the snapshot, so that undo brings the format back as well.
        EnsureAllowedPixelFormat({ra24RGB});
        if (color_count < 3) {
            use_threshold ? ConvertToBilevelThreshold(*image_, kMeanThreshold, Progress())
                          : ConvertToBilevelOrdered(*image_, Progress());
            palette = {kBlack, kWhite};
        } else if (color_count <= kMaxColorCount) {
            palette = QuantizeToPalette(*image_, color_count, Progress());
        }
    });
    return palette;
}

}  // namespace reelpost::image
