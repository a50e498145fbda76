#pragma once

#include "tree/view/view_types.h"

namespace reelpost::tree {

/// How far the bevel and the border band reach in from each side.
struct FrameInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
FrameInsets InsetsOf(const TTreeBevel& bevel);

/// Draws the bevel and the border band along the inside of `outside`.
void DrawBevelBorder(TCanvas& canvas, const TRect& outside, const TTreeBevel& bevel, TColor border_color, bool shaded);

}  // namespace reelpost::tree
