#include "image/codecs/common/read_target.h"

namespace reelpost::image {

bool AllocateReadTarget(TRasterBitmap& bitmap, int width, int height, TRasterPixelFormat format) {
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

}  // namespace reelpost::image
