#pragma once

#include "image/core/pixels/pixel_format.h"
#include "image/core/pixels/pixel_types.h"
#include "image/core/streams/access.h"

namespace reelpost::image {

/// What every image buffer offers: a size, a pixel format, a palette, and its pixels one row at a time.
class TRasterBaseBitmap : public TPersistent {
public:
    /// Row 0 is the top one. A row outside the image throws `EInvalidOperation`.
    virtual uint8_t* RowPointer(int y) = 0;
    virtual const uint8_t* RowPointer(int y) const = 0;

    /// A row as an array of pixels: `image.Row<TRGB>(y)[x]`.
    template <typename Pixel>
    Pixel* Row(int y) {
        return reinterpret_cast<Pixel*>(RowPointer(y));
    }
    template <typename Pixel>
    const Pixel* Row(int y) const {
        return reinterpret_cast<const Pixel*>(RowPointer(y));
    }

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual TRasterPixelFormat PixelFormat() const = 0;
    virtual int BitCount() const = 0;
    /// In bytes, with the padding.
    virtual int RowLength() const = 0;

    virtual int PaletteCount() const = 0;
    /// Outside the palette, reading gives black and writing does nothing.
    virtual TRGB GetPaletteEntry(int index) const = 0;
    virtual void SetPaletteEntry(int index, TRGB color) = 0;

    [[nodiscard]] virtual bool Allocate(int width, int height, TRasterPixelFormat format) = 0;
    void Assign(const TPersistent& source) override = 0;

    /// How the rows of an image in a temporary file are mapped. The rows of a const image are only ever read.
    TRasterAccess Access = kReadWrite;
};

}  // namespace reelpost::image
