#include "image/views/background.h"

#include <QPainter>

#include "image/core/drawing/shadows.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/edge.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {

namespace {

TColor Complement(TColor color) { return ColorToRGB(color) ^ 0xFFFFFF; }

TBitmap* TrueColorBitmapOf(const TCanvas& canvas) {
    return canvas.Bitmap() != nullptr && canvas.Bitmap()->PixelFormat() == pf24bit ? canvas.Bitmap() : nullptr;
}

void Fill(TCanvas& canvas, const TRect& area, TColor color, TBrushStyle style = bsSolid) {
    canvas.Brush = {.Color = color, .Style = style};
    canvas.FillRect(area);
}

void PaintChessboard(TCanvas& canvas, const TRect& area, TColor color, const BackgroundDetails& details) {
    const int size = std::max(1, details.ChessboardSize);
    const bool starts_plain = TrueColorBitmapOf(canvas) != nullptr && details.ChessboardBrushStyle == bsSolid;
    for (int y = 0; y < area.Height(); y += size) {
        for (int x = 0; x < area.Width(); x += size) {
            const bool like_first = (x / size + y / size) % 2 == 0;
            Fill(canvas, TRect::At(area.TopLeft() + TPoint{x, y}, {size, size}).Intersected(area),
                 like_first == starts_plain ? color : Complement(color), details.ChessboardBrushStyle);
        }
    }
}

void PaintWallPaper(TCanvas& canvas, TSize size, const BackgroundDetails& details) {
    const TGraphic* paper = details.WallPaper != nullptr ? details.WallPaper->Graphic() : nullptr;
    if (paper == nullptr || paper->Empty()) return;
    if (details.WallPaperStyle == rawoNormal) return canvas.Draw(0, 0, *paper);
    if (details.WallPaperStyle == rawoStretch) return canvas.StretchDraw(TRect::At({}, size), *paper);
    for (int y = 0; y < size.Height; y += paper->Height()) {
        for (int x = 0; x < size.Width; x += paper->Width()) canvas.Draw(x, y, *paper);
    }
}

void PaintSurround(TCanvas& canvas, TRasterBackgroundStyle style, const TRect& image) {
    if (image.Width() < 2 || image.Height() < 2) return;
    if (style == rabsCropped) {
        DrawEdge(canvas, image.Inflated(2, 2), bvLowered, bvLowered, kAllSides);
    } else if (style == rabsCropShadow) {
        TBitmap* pixels = canvas.Scale() == 1 ? TrueColorBitmapOf(canvas) : nullptr;
        DrawRightShadow(canvas, pixels, {image.Right, image.Top, image.Right + 5, image.Bottom + 3}, skDarken);
        DrawBottomShadow(canvas, pixels, {image.Left, image.Bottom, image.Right + 4, image.Bottom + 5}, skDarken);
    } else {
        const auto pixel = [&](int unit) { return int(unit * canvas.Scale()); };
        DrawSoftShadow(*canvas.Bitmap(),
                       {pixel(image.Left), pixel(image.Top), pixel(image.Right), pixel(image.Bottom)});
    }
}

}  // namespace

void GradientFillRect(TCanvas& canvas, const TRect& rect, TColor from, TColor to, bool vertical) {
    QLinearGradient gradient(rect.Left, rect.Top, vertical ? rect.Left : rect.Right, vertical ? rect.Bottom : rect.Top);
    gradient.setStops({{0, ToQColor(from)}, {1, ToQColor(to)}});
    canvas.Paint(rect, [&](QPainter& painter) { painter.fillRect(ToQRect(rect), gradient); });
}

void PaintBackgroundStyle(TCanvas& canvas, TRasterBackgroundStyle style, TColor color, const TRect& area,
                          const TRect& image, const BackgroundDetails& details) {
    static constexpr TBrushStyle kHatches[] = {bsSolid,     bsHorizontal, bsVertical, bsFDiagonal,
                                               bsBDiagonal, bsCross,      bsDiagCross};
    switch (style) {
        case rabsChessboard: PaintChessboard(canvas, area, color, details); break;
        case rabsGradient: GradientFillRect(canvas, area, color, details.GradientEndColor, /*vertical=*/true); break;
        case rabsDiagonals:
            Fill(canvas, area, color);
            canvas.Pen = {.Color = Complement(color)};
            canvas.Polyline(std::array{area.TopLeft(), area.BottomRight()});
            canvas.Polyline(std::array{TPoint{area.Right, area.Top}, TPoint{area.Left, area.Bottom}});
            break;
        case rabsSoftShadow:
            if (TrueColorBitmapOf(canvas) == nullptr) break;
            [[fallthrough]];
        case rabsCropped:
        case rabsCropShadow:
            Fill(canvas, area, style == rabsCropped ? clBtnFace : color);
            PaintSurround(canvas, style, image);
            break;
        case rabsPhotoLike:
            PaintBackgroundStyle(canvas, rabsSolid, 0xB0B0B0, area, image, details);
            canvas.Pen = {};
            canvas.Brush.Style = bsClear;
            canvas.Rectangle(image.Inflated(1, 1));
            PaintChessboard(canvas, image, color, details);
            break;
        default:
            // A hatch leaves the pixels between its lines alone, and these must not be an earlier paint's.
            if (style != rabsSolid) Fill(canvas, area, clWindow);
            Fill(canvas, area, color, kHatches[style]);
    }
    PaintWallPaper(canvas, (style == rabsPhotoLike ? image : area).Size(), details);
}

}  // namespace reelpost::image
