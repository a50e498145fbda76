#pragma once

#include <optional>

#include "image/core/buffer/dib_bitmap.h"
#include "image/core/buffer/raster_bitmap.h"

// A packed DIB, as the clipboard and video frames have it: a BITMAPINFOHEADER, a colour table, then the rows.
// Where the pixels lie elsewhere, they are passed as `bits`. Damaged or short data throws `EReadError` before
// anything is changed.

namespace reelpost::image {

/// A DIB of 1, 8 or 24 bits of the part of `area` that lies inside the image; empty when there is none. A right or
/// bottom edge of 0 stands for the image's own.
Bytes CopyBitmaptoDIBEx(const TRasterBitmap& image, TRect area, int dpi_x, int dpi_y);

/// Gives `ra1g` for one bit and `ra24RGB` for everything else, YUV video frames included, and answers the DIB's bit
/// count. Throws `EInvalidGraphic` for any other compression. With 16-bit channel masks, `bits` starts with the masks.
int DIBToRasterBitmap(ByteSpan dib, TRasterBitmap& image, std::optional<ByteSpan> bits = {});

/// The same into a DIB bitmap, which stays blank when the compression is unknown.
int DIBToDibbitmap(ByteSpan dib, TRasterDibbitmap& target, std::optional<ByteSpan> bits = {});

/// Stretches a part of a DIB onto a canvas. False when the compression is unknown.
bool CallDrawDibDraw(TCanvas& canvas, const TRect& target_rect, ByteSpan dib, std::optional<ByteSpan> bits,
                     const TRect& source_rect);

}  // namespace reelpost::image
