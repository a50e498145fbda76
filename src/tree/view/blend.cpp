#include "tree/view/blend.h"

#include <algorithm>

#include "platform/graphics/canvas.h"

namespace reelpost::tree {

namespace {

constexpr int kChannels = 4;
constexpr int kAlphaChannel = 3;

int Mix(int source, int destination, int weight) { return (source * weight + destination * (256 - weight)) >> 8; }

int WeightOf(const uint8_t* source_pixel, TRowBlendMode mode, int alpha) {
    if (mode == rbConstant) return alpha;
    return mode == rbSourceAlpha ? source_pixel[kAlphaChannel] : alpha * source_pixel[kAlphaChannel] >> 8;
}

void BlendRow(const uint8_t* from, uint8_t* to, int count, TRowBlendMode mode, int alpha, int bias) {
    for (; count > 0; --count, from += kChannels, to += kChannels) {
        const int weight = WeightOf(from, mode, alpha);
        for (int c = 0; c < kChannels; ++c) to[c] = std::clamp(Mix(from[c], to[c], weight) + bias, 0, 255);
    }
}

void TintRect(TBitmap& bitmap, const TRect& rect, TColor color, int alpha) {
    const uint8_t channels[kChannels] = {GetBValue(color), GetGValue(color), GetRValue(color), 0};
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        uint8_t* pixel = bitmap.ScanLine(y) + kChannels * rect.Left;
        for (int count = rect.Width(); count > 0; --count, pixel += kChannels) {
            for (int c = 0; c < kChannels; ++c) pixel[c] = Mix(channels[c], pixel[c], alpha);
        }
    }
}

}  // namespace

void BlendRect(const TBitmap* source, TBitmap& destination, const TRect& rect, TPoint target, TRowBlendMode mode,
               uint8_t alpha, int bias) {
    if (destination.PixelFormat() != pf32bit) return;
    if (mode == rbColor) return TintRect(destination, rect.Intersected(destination.Bounds()), bias, alpha);
    if (source == nullptr || source->PixelFormat() != pf32bit) return;

    const TPoint shift = target - rect.TopLeft();
    const TRect area = rect.Intersected(source->Bounds()).Intersected(destination.Bounds().Moved(-shift.X, -shift.Y));
    for (int y = area.Top; y < area.Bottom; ++y) {
        BlendRow(source->ScanLine(y) + kChannels * area.Left,
                 destination.ScanLine(y + shift.Y) + kChannels * (area.Left + shift.X), area.Width(), mode, alpha,
                 bias);
    }
}

void BlendColor(TCanvas& canvas, const TRect& rect, TColor color, uint8_t alpha) {
    if (canvas.Bitmap() == nullptr) return;
    const TRect area = rect.Intersected(canvas.ClipRect()).Moved(-canvas.WindowOrigin.X, -canvas.WindowOrigin.Y);
    const auto pixel = [&](int units) { return Round(units * canvas.Scale()); };
    BlendRect(nullptr, *canvas.Bitmap(), {pixel(area.Left), pixel(area.Top), pixel(area.Right), pixel(area.Bottom)}, {},
              rbColor, alpha, ColorToRGB(color));
}

}  // namespace reelpost::tree
