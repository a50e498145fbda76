#include "platform/graphics/edge.h"

namespace reelpost::inline platform {

namespace {

struct RingColors {
    TColor top_left;
    TColor bottom_right;
};

RingColors ColorsOf(TBevelCut cut, bool outer, TEdgeFlags flags) {
    if (flags.Has(bfMono)) return outer ? RingColors{clWindowFrame, clWindowFrame} : RingColors{clWindow, clWindow};
    if (flags.Has(bfFlat)) return outer ? RingColors{clBtnShadow, clBtnShadow} : RingColors{clBtnFace, clBtnFace};
    // A soft edge exchanges the top left colours of its two rings.
    const bool as_outer = outer != flags.Has(bfSoft);
    if (cut == bvRaised) return {as_outer ? cl3DLight : clBtnHighlight, outer ? cl3DDkShadow : clBtnShadow};
    return {as_outer ? clBtnShadow : cl3DDkShadow, outer ? clBtnHighlight : cl3DLight};
}

void Fill(TCanvas& canvas, const TRect& rect, TColor color) {
    canvas.Brush = {color};
    canvas.FillRect(rect);
}

TRect DrawRing(TCanvas& canvas, const TRect& r, RingColors colors, TEdgeFlags sides) {
    if (sides.Has(bfLeft)) Fill(canvas, {r.Left, r.Top, r.Left + 1, r.Bottom}, colors.top_left);
    if (sides.Has(bfTop)) Fill(canvas, {r.Left, r.Top, r.Right, r.Top + 1}, colors.top_left);
    if (sides.Has(bfRight)) Fill(canvas, {r.Right - 1, r.Top, r.Right, r.Bottom}, colors.bottom_right);
    if (sides.Has(bfBottom)) Fill(canvas, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, colors.bottom_right);
    return {r.Left + sides.Has(bfLeft), r.Top + sides.Has(bfTop), r.Right - sides.Has(bfRight),
            r.Bottom - sides.Has(bfBottom)};
}

}  // namespace

TRect DrawEdge(TCanvas& canvas, TRect rect, TBevelCut outer, TBevelCut inner, TEdgeFlags flags) {
    const TBrush brush = canvas.Brush;
    const auto is_drawn = [](TBevelCut cut) { return cut == bvLowered || cut == bvRaised; };
    if (is_drawn(outer)) rect = DrawRing(canvas, rect, ColorsOf(outer, /*outer=*/true, flags), flags);
    if (is_drawn(inner)) {
        // Without shading, a lone ring takes the colour that shows.
        const bool stands_in = !is_drawn(outer) && flags.HasAny({bfFlat, bfMono});
        rect = DrawRing(canvas, rect, ColorsOf(inner, /*outer=*/stands_in, flags), flags);
    }
    if (flags.Has(bfMiddle)) Fill(canvas, rect, flags.Has(bfMono) ? clWindow : clBtnFace);
    canvas.Brush = brush;
    return rect;
}

}  // namespace reelpost::inline platform
