#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"

namespace reelpost::image {

enum TRasterBackgroundStyle {
    rabsSolid,
    rabsHorizontal,
    rabsVertical,
    rabsFDiagonal,
    rabsBDiagonal,
    rabsCross,
    rabsDiagCross,
    rabsChessboard,
    rabsDiagonals,
    rabsCropped,
    rabsCropShadow,
    rabsGradient,
    rabsSoftShadow,
    rabsPhotoLike,
};
enum TRasterWallPaperStyle { rawoNormal, rawoStretch, rawoTile };

/// What some background styles need beyond their colour.
struct BackgroundDetails {
    int ChessboardSize = 16;
    TBrushStyle ChessboardBrushStyle = bsSolid;
    TColor GradientEndColor = clBlue;
    /// Drawn over the style, from the canvas's corner.
    const TPicture* WallPaper = nullptr;
    TRasterWallPaperStyle WallPaperStyle = rawoNormal;
};

/// `image` is where a picture will be drawn, which the framed and shadowed styles surround.
/// `rabsSoftShadow` paints nothing unless the canvas is that of a 24-bit bitmap.
void PaintBackgroundStyle(TCanvas& canvas, TRasterBackgroundStyle style, TColor color, const TRect& area,
                          const TRect& image, const BackgroundDetails& details);

void GradientFillRect(TCanvas& canvas, const TRect& rect, TColor from, TColor to, bool vertical);

}  // namespace reelpost::image
