#include "image/codecs/common/read_target.h"

#include <algorithm>

namespace reelpost::image {
namespace {

void RefuseSize(TGeneralParams& params, TReadRefusal reason, int64_t width, int64_t height) {
    params.ReadRefusal = reason;
    params.Width = int(std::clamp<int64_t>(width, 0, INT32_MAX));
    params.Height = int(std::clamp<int64_t>(height, 0, INT32_MAX));
}

}  // namespace

bool AdmitReadSize(TGeneralParams& params, int64_t width, int64_t height, int64_t most_pixels) {
    if (IsPlausibleSize(width, height, most_pixels)) return true;
    const bool too_large = width < 0 || height < 0 || width * height > kMostReadPixels;
    RefuseSize(params, too_large ? rrTooLarge : rrTooLargeForFile, width, height);
    return false;
}

bool AllocateReadTarget(TRasterBitmap& bitmap, int width, int height, TRasterPixelFormat format) {
    if (int64_t{width} * height > kMostReadPixels) return false;
    bitmap.RemoveAlphaChannel();
    bitmap.Full = false;
    const auto allocate = [&] {
        return bitmap.Allocate(width, height, format) && bitmap.BitCount() == BitCountOf(format);
    };
    if (allocate()) return true;
    if (bitmap.Location() != raTBitmap) return false;
    // A platform bitmap cannot hold every format.
    bitmap.ReleaseStorage();
    bitmap.SetLocation(raMemory);
    return allocate();
}

bool AllocateReadTarget(TRasterBitmap& bitmap, int width, int height, TRasterPixelFormat format,
                        TGeneralParams& params) {
    if (AllocateReadTarget(bitmap, width, height, format)) return true;
    if (width <= 0 || height <= 0) {
        params.ReadRefusal = rrDamaged;
    } else if (int64_t{width} * height > kMostReadPixels) {
        RefuseSize(params, rrTooLarge, width, height);
    } else {
        RefuseSize(params, rrOutOfMemory, width, height);
    }
    return false;
}

void RefuseUnsupported(TGeneralParams& params, std::string what) {
    params.ReadRefusal = rrUnsupported;
    params.ReadUnsupported = std::move(what);
}

}  // namespace reelpost::image
