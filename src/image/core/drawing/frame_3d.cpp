#include "image/core/drawing/frame_3d.h"

namespace reelpost::image {

void DrawFrame3D(TCanvas& canvas, const TRect& edges, TColor top_left, TColor bottom_right) {
    const auto draw_half = [&](TPoint corner, TColor color) {
        canvas.Pen = {color};
        canvas.MoveTo(edges.Left, edges.Bottom);
        canvas.LineTo(corner.X, corner.Y);
        canvas.LineTo(edges.Right, edges.Top);
    };
    draw_half(edges.TopLeft(), top_left);
    draw_half(edges.BottomRight(), bottom_right);
}

}  // namespace reelpost::image
