#pragma once

#include <array>
#include <string_view>

#include "image/proc/transition_type.h"
#include "platform/base/geometry.h"

namespace reelpost::inline platform {
class TBitmap;
}

namespace reelpost::image {

/// Draws one frame of a transition over what `canvas`, a 24-bit bitmap, already holds: the parts of `next` that
/// `percent` (0 to 100) has reached within `rect`. `previous` is passed for symmetry and never read.
using TEffectProc = void (*)(TBitmap& canvas, const TBitmap& previous, const TBitmap& next, const TRect& rect,
                             int granularity, int percent);

/// A named transition. The first thirty are drawn by the engine and have no procedure.
struct TEffect {
    std::string_view Name;
    TEffectProc Proc = nullptr;
};

/// Row i belongs to transition i + 1.
extern const std::array<TEffect, rattPanZoom - 1> Effects;

/// What every procedure draws from: the frame's size, how far the transition has come in the frame's aspect, and a
/// small step of about a ninetieth of the longer side (at least 1).
struct TransitionExtents {
    int W, H, X, Y, S, P;
};
TransitionExtents ExtentsFromPercent(const TRect& rect, int granularity, int percent);

}  // namespace reelpost::image
