#pragma once

#include <string>

#include "platform/base/color.h"
#include "platform/base/flag_set.h"
#include "platform/base/rounding.h"

namespace reelpost::inline platform {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = FlagSet<TFontStyle, uint8_t>;

/// Logical pixels per inch; a high-density screen scales them.
constexpr int kPixelsPerInch = 96;

struct TFont {
    /// Empty for the desktop's font.
    std::u16string Name;
    /// In pixels: negative for the size of the characters, positive for that of a line, 0 for the desktop's size.
    int Height = 0;
    TFontStyles Style;
    TColor Color = clWindowText;

    /// In points.
    int Size() const;
    void SetSize(int points) { Height = -MulDiv(points, kPixelsPerInch, 72); }

    bool operator==(const TFont&) const = default;
};

}  // namespace reelpost::inline platform
