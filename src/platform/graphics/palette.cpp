#include "platform/graphics/palette.h"

namespace reelpost::inline platform {

std::shared_ptr<const TLogPalette> TLogPalette::FromColors(std::span<const TColor> colors, uint8_t flags) {
    std::vector<TPaletteEntry> entries;
    entries.reserve(colors.size());
    for (TColor color : colors) entries.push_back({GetRValue(color), GetGValue(color), GetBValue(color), flags});
    return std::make_shared<const TLogPalette>(std::move(entries));
}

std::vector<TColor> TLogPalette::Colors() const {
    std::vector<TColor> colors;
    colors.reserve(entries_.size());
    for (const TPaletteEntry& entry : entries_) colors.push_back(entry.Color());
    return colors;
}

int TLogPalette::NearestIndex(TColor color) const {
    int best = -1, best_distance = INT32_MAX;
    for (int i = 0; i < Count(); ++i) {
        const int red = entries_[i].Red - GetRValue(color), green = entries_[i].Green - GetGValue(color),
                  blue = entries_[i].Blue - GetBValue(color);
        const int distance = red * red + green * green + blue * blue;
        if (distance < best_distance) best = i, best_distance = distance;
    }
    return best;
}

}  // namespace reelpost::inline platform
