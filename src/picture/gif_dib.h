#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/palette.h"

namespace reelpost::picture {

using namespace reelpost::platform;

/// The rows of an existing bitmap, after converting it to the pixel format asked for.
class TDIBReader {
public:
    TDIBReader(TBitmap& bitmap, TPixelFormat format) : bitmap_(bitmap) { bitmap.SetPixelFormat(format); }
    const uint8_t* GetScanline(int row) const { return bitmap_.ScanLine(row); }

private:
    TBitmap& bitmap_;
};

/// Builds the rows of a new 8- or 24-bit bitmap, which `bitmap` receives when the writer is destroyed.
class TDIBWriter {
public:
    /// Raises "Unsupported PixelFormat" or "Invalid image dimensions".
    TDIBWriter(TBitmap& bitmap, HPALETTE palette, int height, int width, TPixelFormat format);
    TDIBWriter(const TDIBWriter&) = delete;
    ~TDIBWriter();

    /// Row 0 is the top one; the rows are made on first use.
    uint8_t* GetScanline(int row);

private:
    TBitmap& bitmap_;
    HPALETTE palette_;
    int height_, width_;
    TPixelFormat format_;
    std::unique_ptr<TBitmap> rows_;
};

}  // namespace reelpost::picture
