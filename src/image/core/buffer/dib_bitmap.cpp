#include "image/core/buffer/dib_bitmap.h"

namespace reelpost::image {

bool TRasterDibbitmap::AllocateDib(int width, int height, int bit_count) {
    if (width < 1 || height < 1) return false;
    FreeDib();
    // Without channel masks, a 16-bit DIB has five bits a channel.
    for (const TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf24bit, pf32bit}) {
        if ((format == pf15bit ? 16 : PlatformPixelFormatBits(format)) != bit_count) continue;
        try {
            dib_ = TBitmap(width, height, format);
        } catch (const std::exception&) {
            return false;
        }
    }
    return !dib_.Empty();
}

bool TRasterDibbitmap::Allocate(int width, int height, TRasterPixelFormat format) {
    return (format == ra1g || format == ra24RGB) && AllocateDib(width, height, BitCountOf(format));
}

void TRasterDibbitmap::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TRasterDibbitmap*>(&source);
    if (other != nullptr && !other->dib_.Empty()) dib_ = other->dib_;
}

TRasterPixelFormat TRasterDibbitmap::PixelFormat() const {
    return BitCount() == 1 ? ra1g : BitCount() == 24 ? ra24RGB : raNone;
}

}  // namespace reelpost::image
