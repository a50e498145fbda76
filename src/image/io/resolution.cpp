#include "image/io/resolution.h"

#include "image/core/resample/resample.h"
#include "image/core/settings.h"

namespace reelpost::image {
namespace {

struct SquareShape {
    TSize size;
    int dpi;
};

int Rescaled(int length, int from_dpi, int to_dpi) {
    // The resolutions come from the file, and may ask for any size.
    constexpr double kLongest = 1 << 30;
    return Round(std::clamp(static_cast<double>(length) / from_dpi * to_dpi, 1.0, kLongest));
}

std::optional<SquareShape> SquareShapeOf(const TRasterBitmap& bitmap, const TIOParamsVals& params) {
    const int x = params.DpiX, y = params.DpiY;
    if (x == y || x <= 0 || y <= 0 || bitmap.HasNoImage()) return std::nullopt;
    TSize size{params.Width, params.Height};
    if (size.Width <= 0 || size.Height <= 0) size = bitmap.Size();
    if (size.Height < size.Width) return SquareShape{{size.Width, Rescaled(size.Height, y, x)}, x};
    return SquareShape{{Rescaled(size.Width, x, y), size.Height}, y};
}

TRasterBitmap Resampled(const TRasterBitmap& bitmap, TSize size, bool filtered) {
    if (filtered && bitmap.PixelFormat() != ra24RGB) {
        TRasterBitmap color(bitmap);
        color.ChangePixelFormat(ra24RGB);
        return Resampled(color, size, filtered);
    }
    TRasterBitmap result(size.Width, size.Height, bitmap.PixelFormat());
    filtered ? ResampleFiltered(bitmap, result, rfFastLinear) : ResampleNearest(bitmap, result);
    return result;
}

}  // namespace

void FixDPI(TIOParamsVals& params) {
    if (params.DpiX < 2) params.SetDpiX(DefaultDpiX);
    if (params.DpiY < 2) params.SetDpiY(DefaultDpiY);
}

void AdjustDPI(TRasterBitmap& bitmap, TIOParamsVals& params, bool filtered) {
    const auto shape = SquareShapeOf(bitmap, params);
    if (!shape) return;
    TRasterBitmap result = Resampled(bitmap, shape->size, filtered);
    if (const TRasterBitmap* alpha = bitmap.AlphaChannel()) {
        ResampleNearest(*alpha, *result.GetAlphaChannel());
        result.AlphaChannel()->RecalcFullFlag();
    }
    bitmap.Assign(result);
    params.Width = shape->size.Width;
    params.Height = shape->size.Height;
    params.DpiX = params.DpiY = shape->dpi;
}

std::optional<TRasterBitmap> ResampleToSquareDPI(const TRasterBitmap& bitmap, TIOParamsVals& params, bool filtered) {
    const auto shape = SquareShapeOf(bitmap, params);
    if (!shape) return std::nullopt;
    TRasterBitmap result = Resampled(bitmap, shape->size, filtered);
    params.Width = shape->size.Width;
    params.Height = shape->size.Height;
    params.SetDpiX(shape->dpi);
    params.SetDpiY(shape->dpi);
    return result;
}

}  // namespace reelpost::image
