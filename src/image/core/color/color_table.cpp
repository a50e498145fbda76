#include "image/core/color/color_table.h"

namespace reelpost::image {
namespace {

std::vector<TColor> GrayTableFor(const TBitmap& bitmap) {
    std::vector<TColor> table(bitmap.Palette().size());
    for (size_t i = 0; i < table.size(); ++i) table[i] = RGB(i, i, i);
    return table;
}

}  // namespace

void SetGrayDIBColorTable(TBitmap& bitmap) { bitmap.SetPalette(GrayTableFor(bitmap)); }

bool IsGrayDIBColorTable(const TBitmap& bitmap) { return bitmap.Palette() == GrayTableFor(bitmap); }

void CopyDIBColorTableToPalette(const TBitmap& bitmap, TRasterBitmap& image) {
    if (bitmap.PixelFormat() != pf8bit || image.PixelFormat() != ra8p) return;
    std::vector<TRGB> colors;
    for (const TColor color : bitmap.Palette()) colors.push_back(ColorToTRGB(color));
    image.SetPalette(colors);
}

}  // namespace reelpost::image
