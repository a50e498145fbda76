#pragma once

#include "platform/graphics/canvas.h"

namespace reelpost::tree {

/// Has the widget style draw the radio button, check box or push button that `index` stands for in a check strip.
void DrawThemedCheck(TCanvas& canvas, const TRect& rect, int index, bool flat = false);

}  // namespace reelpost::tree
