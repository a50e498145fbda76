#include "image/core/resample/resample.h"

#include "image/core/pixels/bits.h"
#include "image/core/pixels/pixel_conversion.h"
#include "image/core/resample/methods.h"

namespace reelpost::image {

namespace {

/// Gives `target` the format of the result, and answers whether there is anything to do.
bool Prepare(const TRasterBitmap& source, TRasterBitmap& target, TRasterPixelFormat format) {
    if (source.HasNoImage() || target.Bounds().IsEmpty()) return false;
    if (target.PixelFormat() != format) target.AssignNoAlpha(TRasterBitmap(target.Width(), target.Height(), format));
    target.Full = false;
    return true;
}

void RequireFormat(const TRasterBitmap& source, TRasterPixelFormat format) {
    if (!source.HasNoImage() && source.PixelFormat() != format)
        throw EInvalidOperation("The image has the wrong pixel format for this filter");
}

constexpr bool HasKernel(TResampleFilter filter) { return filter >= rfTriangle && filter <= rfLinear; }

void FastLinearOrCopy(const TRasterBitmap& source, TRasterBitmap& target, const ProgressCallback& progress) {
    if (source.Size() == target.Size()) return target.AssignNoAlpha(source);
    ResampleFastLinear(source, target, progress);
}

int NearestIndex(int index, int source_size, int target_size) {
    return static_cast<int>(int64_t{index} * source_size / target_size);
}

}  // namespace

void ResampleNearest(const TRasterBitmap& source, TRasterBitmap& target, const ProgressCallback& progress) {
    const TRasterPixelFormat format = source.PixelFormat();
    if (!Prepare(source, target, format)) return;
    target.SetPalette(source.Palette());
    std::vector<int> columns(target.Width());
    for (int x = 0; x < target.Width(); ++x) columns[x] = NearestIndex(x, source.Width(), target.Width());

    StepProgress steps(progress, target.Height());
    for (int y = 0; y < target.Height(); ++y) {
        const uint8_t* from = source.RowPointer(NearestIndex(y, source.Height(), target.Height()));
        uint8_t* to = target.RowToOverwrite(y);
        if (format == ra1g) {
            for (size_t x = 0; x < columns.size(); ++x) WriteBitMSB(to, x, TestBitMSB(from, columns[x]));
        }
        WithPixelType(format, [&]<typename Pixel>(Pixel) {
            std::ranges::transform(columns, reinterpret_cast<Pixel*>(to),
                                   [from](int x) { return reinterpret_cast<const Pixel*>(from)[x]; });
        });
        steps.ReportIfChanged(y);
    }
}

void ResampleFiltered(const TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter,
                      const ProgressCallback& progress) {
    const TRasterPixelFormat format = source.PixelFormat();
    const bool rgb = format == ra24RGB;
    if (!Prepare(source, target, rgb && IsProjection(filter) ? ra1g : format)) return;

    if ((filter == rfBilinear || filter == rfBicubic) &&
        (rgb || format == ra8g || format == ra16g || format == raRGB48))
        return ResampleArea(source, target, filter == rfBicubic, progress);
    if (rgb && HasKernel(filter)) return ResampleWithKernel(source, target, filter, progress);
    if (rgb && filter == rfFastLinear) return FastLinearOrCopy(source, target, progress);
    if (rgb && IsProjection(filter)) return ProjectToBilevel(source, target, filter == rfProjectWB, progress);
    ResampleNearest(source, target, progress);
}

void ResampleBilevel(const TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter) {
    RequireFormat(source, ra1g);
    if (!Prepare(source, target, IsProjection(filter) ? ra1g : ra24RGB)) return;
    if (IsProjection(filter)) return ProjectToBilevel(source, target, filter == rfProjectWB, {});
    if (filter <= rfLinear) return ResampleWithKernel(source, target, HasKernel(filter) ? filter : rfNearest, {});
    if (target.Width() < source.Width() && target.Height() < source.Height())
        return AverageBitBlocks(source, source.Bounds(), target);
    FastLinearOrCopy(source, target, {});
}

void ResampleGray8(const TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter) {
    RequireFormat(source, ra8g);
    if (!Prepare(source, target, ra8g)) return;
    if (filter == rfNone) return ResampleNearest(source, target);
    if (HasKernel(filter)) return ResampleWithKernel(source, target, filter, {});
    FastLinearOrCopy(source, target, {});
}

void ShrinkBilevelToGray(const TRasterBitmap& source, const TRect& area, TRasterBitmap& target) {
    RequireFormat(source, ra1g);
    if (!area.IsEmpty() && Prepare(source, target, ra24RGB)) AverageBitBlocks(source, area, target);
}

void FillTransparentPixels(TRasterBitmap& image) {
    const TRasterBitmap* alpha = image.AlphaChannel();
    if (alpha == nullptr || image.PixelFormat() != ra24RGB) return;
    const TRect area = image.Bounds().Intersected(alpha->Bounds());
    for (int y = 0; y < area.Bottom; ++y) {
        TRGB* pixels = image.Row<TRGB>(y);
        const uint8_t* opacities = alpha->RowPointer(y);
        for (int x = 0; x < area.Right; ++x) {
            if (opacities[x] == 0) pixels[x] = MakeGray(128);
        }
    }
}

void ResampleBitmap(TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter,
                    const ProgressCallback& progress) {
    if (source.HasNoImage() || target.Bounds().IsEmpty()) return;
    FillTransparentPixels(source);
    if (source.PixelFormat() == ra1g && filter != rfNone) {
        ResampleBilevel(source, target, filter);
    } else {
        ResampleFiltered(source, target, filter, progress);
    }
    if (source.HasAlphaChannel() && !target.IsAlpha()) {
        ResampleGray8(*source.AlphaChannel(), *target.GetAlphaChannel(), filter);
        target.AlphaChannel()->Full = source.AlphaChannel()->Full;
    }
}

}  // namespace reelpost::image
