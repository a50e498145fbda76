#include "image/core/drawing/frame_3d.h"

namespace reelpost::image {

void DrawFrame3D(TCanvas& canvas, const TRect& edges, TColor top_left, TColor bottom_right) {
    canvas.Pen.Width = 1;
    TRasterCanvas plain(canvas, /*anti_alias=*/false, /*smooth=*/false);
    DrawFrame3DOnRasterCanvas(plain, edges, top_left, bottom_right);
}

void DrawFrame3DOnRasterCanvas(TRasterCanvas& canvas, const TRect& edges, TColor top_left, TColor bottom_right) {
    canvas.Pen.SetMode(pmCopy);
    canvas.Pen.SetStyle(psSolid);
    const auto draw_half = [&](TPoint corner, TColor color) {
        canvas.Pen.SetColor(color);
        canvas.MoveTo(edges.Left, edges.Bottom);
        canvas.LineTo(corner.X, corner.Y);
        canvas.LineTo(edges.Right, edges.Top);
    };
    draw_half(edges.TopLeft(), top_left);
    draw_half(edges.BottomRight(), bottom_right);
}

}  // namespace reelpost::image
