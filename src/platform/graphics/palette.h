#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/base/color.h"

namespace reelpost::inline platform {

/// One entry of a logical palette. `Flags` 4 asks that the entry is never merged with another.
struct TPaletteEntry {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    uint8_t Flags = 0;

    constexpr TColor Color() const { return RGB(Red, Green, Blue); }
    bool operator==(const TPaletteEntry&) const = default;
};

/// A fixed table of colours that bitmaps and pixel conversions refer to.
class TLogPalette {
public:
    explicit TLogPalette(std::vector<TPaletteEntry> entries) : entries_(std::move(entries)) {}
    /// All entries with the same flags.
    static std::shared_ptr<const TLogPalette> FromColors(std::span<const TColor> colors, uint8_t flags = 0);

    int Count() const { return static_cast<int>(entries_.size()); }
    std::span<const TPaletteEntry> Entries() const { return entries_; }
    std::vector<TColor> Colors() const;

    /// The entry closest to `color` in squared distance, the first one on ties; -1 when there are none.
    int NearestIndex(TColor color) const;

private:
    std::vector<TPaletteEntry> entries_;
};

/// A palette is shared by whoever holds it; nothing changes it after it is made.
using HPALETTE = std::shared_ptr<const TLogPalette>;

}  // namespace reelpost::inline platform
