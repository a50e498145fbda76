#include "picture/gif_dib.h"

#include "picture/gif_exception.h"

namespace reelpost::picture {

TDIBWriter::TDIBWriter(TBitmap& bitmap, HPALETTE palette, int height, int width, TPixelFormat format)
    : bitmap_(bitmap), palette_(std::move(palette)), height_(height), width_(width), format_(format) {
    if (format != pf8bit && format != pf24bit) Error("Unsupported PixelFormat");
    if (width <= 0 || height <= 0) Error("Invalid image dimensions");
}

TDIBWriter::~TDIBWriter() {
    if (rows_) bitmap_ = std::move(*rows_);
}

uint8_t* TDIBWriter::GetScanline(int row) {
    if (!rows_) {
        try {
            rows_ = std::make_unique<TBitmap>(width_, height_, format_);
        } catch (const EOutOfResources&) {
            throw EOutOfResources("Failed to allocate memory for GIF DIB");
        }
        if (format_ == pf8bit) {
            // Entries that the palette does not fill stay black.
            const std::vector<TColor> colors = palette_ ? palette_->Colors() : std::vector<TColor>{};
            rows_->SetPalette(colors);
        }
    }
    return rows_->ScanLine(row);
}

}  // namespace reelpost::picture
