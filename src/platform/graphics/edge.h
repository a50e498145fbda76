#pragma once

#include "platform/graphics/canvas.h"

namespace reelpost::inline platform {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

/// The sides to draw; `bfMiddle` fills what they enclose, and the last three replace the usual shading.
enum TEdgeFlag { bfLeft, bfTop, bfRight, bfBottom, bfMiddle, bfSoft, bfFlat, bfMono };
using TEdgeFlags = FlagSet<TEdgeFlag, uint8_t>;
constexpr TEdgeFlags kAllSides{bfLeft, bfTop, bfRight, bfBottom};

/// Draws a three-dimensional edge of up to two one-pixel rings inside `rect`, and answers the area they leave.
TRect DrawEdge(TCanvas& canvas, TRect rect, TBevelCut outer, TBevelCut inner, TEdgeFlags flags);

}  // namespace reelpost::inline platform
