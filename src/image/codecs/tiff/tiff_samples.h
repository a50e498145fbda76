#pragma once

#include "image/codecs/tiff/tiff_page.h"
#include "image/core/mask/raster_mask.h"

namespace reelpost::image {

/// Turns the rows of `TIFFRowDecoder` into a bitmap's pixels and a mask's alpha.
class TIFFSampleStore {
public:
    static bool Supports(const TTIFFVars& page) { return MethodFor(page) != nullptr; }

    /// The page is supported. `bitmap` has its size and one of its pixel formats; `mask` may be null.
    TIFFSampleStore(const TTIFFVars& page, TRasterBitmap& bitmap, TRasterMask* mask, TColorProfiles& profiles);

    /// Stores the first `count` pixels of a row, and may change its samples.
    void StoreRow(uint8_t* samples, TPoint at, int count);

private:
    struct Run {
        uint8_t* samples;
        TPoint at;
        size_t count;
        /// The byte of the bitmap that holds the first pixel.
        uint8_t* target;

        TRGB* Colors() const { return reinterpret_cast<TRGB*>(target); }
        uint16_t* Words() const { return reinterpret_cast<uint16_t*>(samples); }
    };
    using Method = void (TIFFSampleStore::*)(const Run&);
    static Method MethodFor(const TTIFFVars& page);

    void StoreBilevel(const Run& run);
    void StoreGray(const Run& run);
    void StoreGray16(const Run& run);
    void StorePalette(const Run& run);
    void StoreRGB(const Run& run);
    void StoreRGB15(const Run& run);
    void StoreRGB48(const Run& run);
    void StoreCMYK(const Run& run);
    void StoreCIELab(const Run& run);
    void StoreYCbCr(const Run& run);

    /// From the last sample of each pixel.
    void StoreAlpha(const Run& run);
    void UndoPremultipliedAlpha(const Run& run) const;
    void Convert(const uint8_t* pixels, TColorModel model, const Run& run);

    const TTIFFVars& page_;
    TRasterBitmap& bitmap_;
    TRasterMask* mask_;
    TColorProfiles& profiles_;
    Method method_;
    size_t stride_;
    /// The colours have been multiplied by the alpha of the last sample.
    bool premultiplied_;
    Bytes scratch_;
};

}  // namespace reelpost::image
