#pragma once

#include <string_view>

#include "platform/graphics/bitmap.h"

class QCursor;

namespace reelpost::tree {

// The tree's pictures are drawn on demand, so that they are sharp at any scale and can follow the palette.

/// Check strips hold an empty image, then radio buttons, check boxes and push buttons in groups of four looks.
enum CheckImageGroup {
    kRadioUnchecked = 1,
    kRadioChecked = 5,
    kBoxUnchecked = 9,
    kBoxChecked = 13,
    kBoxMixed = 17,
    kPushButton = 21,
    kCheckImageCount = 25
};
enum CheckImageLook { kLookNormal, kLookHot, kLookPressed, kLookDisabled };

/// What an index other than 0 in a check strip shows.
struct CheckImageMeaning {
    explicit constexpr CheckImageMeaning(int index)
        : group(static_cast<CheckImageGroup>(index - (index - 1) % 4)),
          look(static_cast<CheckImageLook>((index - 1) % 4)) {}

    bool IsRadio() const { return group < kBoxUnchecked; }
    bool IsChecked() const { return group == kRadioChecked || group == kBoxChecked; }

    CheckImageGroup group;
    CheckImageLook look;
};

/// The images of the strip "TREE_UTILITIES".
enum UtilityImage {
    kDropMarkLeft,
    kDropMarkRight,
    kSortDescending,
    kSortAscending,
    kThemedSortDescending,
    kThemedSortAscending,
    kHotStripLeft,
    kHotStripMiddle,
    kHotStripRight,
    kUtilityImageCount
};

/// Draws a picture by name, with alpha and at `scale`. Throws `EResNotFound` for any name but these:
/// - the check strips "TREE_CHECK_LIGHT", "TREE_CHECK_DARK", "TREE_TICK_LIGHT", "TREE_TICK_DARK", "TREE_FLAT" and
///   "TREE_XP", and "TREE_UTILITIES", of images 16 units square;
/// - the expand buttons "TREE_XPBUTTONMINUS" and "TREE_XPBUTTONPLUS", 9 units square;
/// - the panning marks "TREE_MOVEALL", "TREE_MOVEEW" and "TREE_MOVENS", 32 units square.
/// With `system_colors`, white, silver, grey and black give way to the window, face, shadow and text colours.
TBitmap LoadTreeBitmap(std::string_view name, double scale, bool system_colors = false);

/// "TREE_HEADERSPLIT", a panning mark's name, or "TREE_MOVE" and one of the eight compass points, such as "NE".
QCursor LoadTreeCursor(std::string_view name, double scale);

}  // namespace reelpost::tree
