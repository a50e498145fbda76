#include "tree/view/bevel.h"

namespace reelpost::tree {

FrameInsets InsetsOf(const TTreeBevel& bevel) {
    const int rings = bevel.Kind == bkNone ? 0 : (bevel.Inner != bvNone) + (bevel.Outer != bvNone);
    const auto inset = [&](TEdgeFlag side) {
        return bevel.BorderWidth + (bevel.Edges.Has(side) ? rings * bevel.Width : 0);
    };
    return {inset(bfLeft), inset(bfTop), inset(bfRight), inset(bfBottom)};
}

void DrawBevelBorder(TCanvas& canvas, const TRect& outside, const TTreeBevel& bevel, TColor border_color, bool shaded) {
    const FrameInsets insets = InsetsOf(bevel);
    const CanvasState state = canvas.State();
    canvas.ExcludeClipRect({outside.Left + insets.left, outside.Top + insets.top, outside.Right - insets.right,
                            outside.Bottom - insets.bottom});
    canvas.Brush = {border_color};
    canvas.FillRect(outside);
    if (bevel.Kind != bkNone) {
        TEdgeFlags flags = bevel.Edges & kAllSides;
        flags.Set(bfSoft, bevel.Kind == bkSoft);
        flags.Set(bfFlat, bevel.Kind == bkFlat);
        flags.Set(bfMono, !shaded);
        DrawEdge(canvas, outside, bevel.Outer, bevel.Inner, flags);
    }
    canvas.State() = state;
}

}  // namespace reelpost::tree
