#include "image/core/filters/recolor.h"

#include "image/core/quantize/quantizer.h"

namespace reelpost::image {

namespace {

template <typename NewColor>
void RecolorArea(TRasterBitmap& image, TRect area, const ProgressCallback& progress, NewColor new_color) {
    if (image.PixelFormat() != ra24RGB) return;
    area = area.Intersected(image.Bounds());
    image.Full = false;
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (TRGB& pixel : std::span(image.Row<TRGB>(y) + area.Left, area.Width())) pixel = new_color(pixel);
        if (progress) progress(std::min(Trunc((y - area.Top + 1) * 100.0 / (area.Height() - 0.5)), 100));
    }
}

}  // namespace

void ConvertToGrayRect(TRasterBitmap& image, const TRect& area, const ProgressCallback& progress) {
    RecolorArea(image, area, progress,
                [weights = GrayWeights()](TRGB color) { return MakeGray(weights.Level(color)); });
}

void FillRectColor(TRasterBitmap& image, const TRect& area, TRGB color, const ProgressCallback& progress) {
    if (image.PixelFormat() == ra1g) {
        const TRect inside = area.Intersected(image.Bounds());
        return image.FillRegion(inside.Left, inside.Top, inside.Right - 1, inside.Bottom - 1, color.R != 0);
    }
    RecolorArea(image, area, progress, [color](TRGB) { return color; });
}

std::vector<TRGB> QuantizeToPalette(TRasterBitmap& image, int color_count, const ProgressCallback& progress) {
    std::vector<TRGB> palette(std::max(color_count, 0));
    if (image.PixelFormat() != ra24RGB || image.HasNoImage() || palette.empty()) return palette;
    const TRasterQuantizer quantizer(image, palette, color_count);
    StepProgress steps(progress, image.Height());
    image.Full = false;
    for (int y = 0; y < image.Height(); ++y) {
        for (TRGB& pixel : std::span(image.Row<TRGB>(y), image.Width())) pixel = palette[quantizer.RGBToIndex(pixel)];
        steps.Report(y + 1);
    }
    return palette;
}

}  // namespace reelpost::image
