#include "tree/view/background.h"

#include "platform/graphics/canvas.h"
#include "tree/view/back_buffer.h"

namespace reelpost::tree {

namespace {

/// The last multiple of `size`, counted from `start`, that is not beyond `limit`.
int TileBefore(int limit, int start, int size) { return limit - ((limit - start) % size + size) % size; }

}  // namespace

void DrawStaticBackground(const TBitmap& picture, TCanvas& canvas, TPoint corner, const TRect& rect, TColor color) {
    canvas.Brush = {color};
    canvas.FillRect(rect);
    const TRect shown = TRect::At(corner, picture.LogicalSize()).Intersected(rect);
    const TRect source = shown.Moved(-corner.X, -corner.Y);
    if (!picture.TransparentColor()) return canvas.CopyRect(shown, picture, source);

    // Drawing looks at every pixel for the transparent colour, so it is given only those of this row.
    TBitmap part = MakeBackBuffer(shown.Size(), picture.Scale());
    part.Canvas().CopyRect(TRect::At({}, shown.Size()), picture, source);
    part.SetTransparentColor(picture.TransparentColor());
    canvas.StretchDraw(shown, part);
}

void DrawTiledBackground(const TBitmap& picture, TCanvas& canvas, TPoint corner, const TRect& rect) {
    const TSize tile = picture.LogicalSize();
    if (tile.Width <= 0 || tile.Height <= 0) return;
    for (int y = TileBefore(rect.Top, corner.Y, tile.Height); y < rect.Bottom; y += tile.Height) {
        for (int x = TileBefore(rect.Left, corner.X, tile.Width); x < rect.Right; x += tile.Width) {
            const TRect shown = TRect::At({x, y}, tile).Intersected(rect);
            canvas.CopyRect(shown, picture, shown.Moved(-x, -y));
        }
    }
}

}  // namespace reelpost::tree
