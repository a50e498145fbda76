#include "image/core/drawing/shadows.h"

#include <QPainter>
#include <numbers>

#include "image/core/filters/gaussian_blur.h"
#include "image/core/pixels/numbers.h"
#include "image/core/pixels/pixel_types.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {
namespace {

/// Describes both strips alike: `across` counts away from the rectangle, and `along` runs beside it.
struct Strip {
    Strip(const TRect& edges, bool vertical)
        : origin(edges.TopLeft()),
          is_vertical(vertical),
          thickness((vertical ? edges.Width() : edges.Height()) + 1),
          length((vertical ? edges.Height() : edges.Width()) + 1) {}

    TPoint At(int across, int along) const {
        return origin + (is_vertical ? TPoint{across, along} : TPoint{along, across});
    }

    /// The ends are exclusive.
    TRect Area(int across, int across_end, int along, int along_end) const {
        const TPoint first = At(across, along), end = At(across_end, along_end);
        return {first.X, first.Y, end.X, end.Y};
    }

    TPoint origin;
    bool is_vertical;
    int thickness;
    int length;
};

TRGB Darkened(TRGB color, double factor) {
    return MakeRGB(Trunc(color.R * factor), Trunc(color.G * factor), Trunc(color.B * factor));
}

TRGB& PixelOf(TBitmap& bitmap, int x, int y) { return reinterpret_cast<TRGB*>(bitmap.ScanLine(y))[x]; }

template <typename Visit>
void ForEachPixel(const TRect& area, Visit visit) {
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) visit(x, y);
    }
}

void DarkenLine(TCanvas& canvas, TBitmap* bitmap, const TRect& line, double factor) {
    const TRect direct = bitmap && bitmap->PixelFormat() == pf24bit ? line.Intersected(bitmap->Bounds()) : TRect{};
    ForEachPixel(direct, [&](int x, int y) { PixelOf(*bitmap, x, y) = Darkened(PixelOf(*bitmap, x, y), factor); });

    ForEachPixel(line.Intersected(canvas.ClipRect()), [&](int x, int y) {
        if (direct.Contains({x, y})) return;
        const TColor color = canvas.Pixel(x, y);
        if (color != clNone) return canvas.SetPixel(x, y, TRGBToColor(Darkened(ColorToTRGB(color), factor)));
        // A window's pixels cannot be read back, but translucent black has the same effect.
        canvas.Paint(TRect::At({x, y}, {1, 1}),
                     [&](QPainter& painter) { painter.fillRect(x, y, 1, 1, QColor::fromRgbF(0, 0, 0, 1 - factor)); });
    });
}

void DrawDarkening(TCanvas& canvas, TBitmap* bitmap, const Strip& strip) {
    // With these slanted ends the two strips of a rectangle meet on a diagonal, and darken no pixel twice.
    const int shortest_end = strip.length - strip.thickness + (strip.is_vertical ? 3 : 1);
    for (int across = 0; across < strip.thickness; ++across) {
        const double depth = 3.0 * (strip.thickness - across) / strip.thickness;
        DarkenLine(canvas, bitmap, strip.Area(across, across + 1, strip.thickness, shortest_end + across),
                   std::exp(-0.1 - depth * depth / 6));
    }
}

/// White at 1, falling exponentially below it.
uint8_t RampLevel(double position) { return ClampByte(Trunc(std::exp(position) / std::numbers::e * 255)); }

void DrawGreyRamp(TCanvas& canvas, const Strip& strip) {
    std::vector<uint8_t> ramp(strip.thickness + 1);
    for (size_t across = 0; across < ramp.size(); ++across) ramp[across] = RampLevel(double(across) / strip.thickness);

    canvas.Paint(strip.Area(0, strip.thickness + 1, 0, strip.length + 1), [&](QPainter& painter) {
        for (int along = 0; along <= strip.length; ++along) {
            const uint8_t fade = RampLevel((strip.length - 3.0 * along) / strip.length);
            const int cut_corner = std::max(along - (strip.length - strip.thickness + 1), 0);
            for (int across = cut_corner; across <= strip.thickness; ++across) {
                const uint8_t level = std::max(ramp[across], fade);
                painter.fillRect(QRect(ToQPoint(strip.At(across, along)), QSize(1, 1)), QColor(level, level, level));
            }
        }
    });
}

void DrawStrip(TCanvas& canvas, TBitmap* bitmap, const Strip& strip, TShadowKind kind) {
    if (strip.thickness < 1 || strip.length < 1) return;
    switch (kind) {
        case skSolid: return canvas.FillRect(strip.Area(0, strip.thickness - 1, strip.thickness, strip.length));
        case skDarken: return DrawDarkening(canvas, bitmap, strip);
        case skGreyRamp: return DrawGreyRamp(canvas, strip);
    }
}

/// Darkens `area` by `shape` as it looks when it is blurred on a sheet that covers `sheet`.
void DarkenByBlurredShape(TBitmap& bitmap, const TRect& area, const TRect& shape, const TRect& sheet, double radius) {
    if (area.IsEmpty()) return;
    const int reach = GaussianKernel(radius).size() / 2;
    const TRect part = area.Inflated(reach, reach).Intersected(sheet);
    TRasterBitmap cover(part.Width(), part.Height(), ra8g);
    const TRect solid = shape.Intersected(part).Moved(-part.Left, -part.Top);
    ForEachPixel(solid, [&](int x, int y) { cover.SetPixelByte(x, y, 255); });
    GaussianBlurGray8(cover, 0, 0, part.Width() - 1, part.Height() - 1, radius);
    ForEachPixel(area, [&](int x, int y) {
        TRGB& pixel = PixelOf(bitmap, x, y);
        pixel = Darkened(pixel, 1 - cover.GetPixelByte(x - part.Left, y - part.Top) / 255.0);
    });
}

}  // namespace

void DrawRightShadow(TCanvas& canvas, TBitmap* bitmap, const TRect& strip, TShadowKind kind) {
    DrawStrip(canvas, bitmap, Strip(strip, /*vertical=*/true), kind);
}

void DrawBottomShadow(TCanvas& canvas, TBitmap* bitmap, const TRect& strip, TShadowKind kind) {
    DrawStrip(canvas, bitmap, Strip(strip, /*vertical=*/false), kind);
}

void DrawSoftShadow(TBitmap& bitmap, const TRect& edges) {
    constexpr int kRadius = 5;
    constexpr int kOffset = 2;
    if (bitmap.PixelFormat() != pf24bit) throw EInvalidOperation("A soft shadow is drawn in a 24-bit bitmap");
    if (edges.Width() < 0 || edges.Height() < 0) return;
    const TRect shape{edges.Left, edges.Top, edges.Right + 1 + kOffset, edges.Bottom + 1 + kOffset};
    const TRect shadow = TRect{edges.Left, edges.Top, edges.Right + 1, edges.Bottom + 1}.Inflated(kRadius, kRadius);

    // Only the four bands around the rectangle are blurred: a zoomed image can be far larger than the bitmap.
    const TRect bands[] = {
        {shadow.Left, shadow.Top, shadow.Right, edges.Top},
        {shadow.Left, edges.Top, edges.Left, edges.Bottom},
        {edges.Right, edges.Top, shadow.Right, edges.Bottom},
        {shadow.Left, edges.Bottom, shadow.Right, shadow.Bottom},
    };
    for (const TRect& band : bands) {
        DarkenByBlurredShape(bitmap, band.Intersected(bitmap.Bounds()), shape, shadow, kRadius / 2.0);
    }
}

}  // namespace reelpost::image
