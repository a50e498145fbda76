#include "platform/base/color.h"

#include <atomic>
#include <iterator>

namespace reelpost::inline platform {

namespace {

constinit std::atomic<TColor> system_colors[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600,
};

std::atomic<TColor>* FindSystemColor(TColor color) {
    const TColor index = color ^ kSystemColor;
    return index < std::size(system_colors) ? &system_colors[index] : nullptr;
}

}  // namespace

TColor ColorToRGB(TColor color) {
    const auto* themed = FindSystemColor(color);
    return themed != nullptr ? themed->load() : color & 0xFFFFFF;
}

void SetSystemColor(TColor system_color, TColor rgb) {
    if (auto* themed = FindSystemColor(system_color)) *themed = rgb;
}

}  // namespace reelpost::inline platform
