#pragma once

#include <map>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace reelpost::image {

using Legend = std::map<TColor, char>;

inline TBitmap WhiteBitmap(int width, int height) {
    TBitmap bitmap(width, height, pf24bit);
    bitmap.Canvas().FillRect(bitmap.Bounds());
    return bitmap;
}

/// A line for each row, with "?" for a colour that the legend lacks.
inline std::string PictureText(TBitmap bitmap, const Legend& legend) {
    std::string text;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const auto entry = legend.find(bitmap.Canvas().Pixel(x, y));
            text += entry == legend.end() ? '?' : entry->second;
        }
        text += '\n';
    }
    return text;
}

}  // namespace reelpost::image
