#include "image/core/filters/alpha_effects.h"

#include "image/core/filters/gaussian_blur.h"
#include "image/core/support/placement.h"

namespace reelpost::image {

namespace {

/// Answers the alpha of a translucent pixel that has been given a shadow behind it.
uint8_t LayShadowUnder(TRGB& pixel, uint8_t alpha, TRGB shadow, uint8_t shadow_alpha) {
    const double cover = alpha / 255.0, shade = shadow_alpha / 255.0;
    for (const auto channel : {&TRGB::R, &TRGB::G, &TRGB::B}) {
        const int behind = shadow.*channel * shade + (1 - shade) * pixel.*channel;
        pixel.*channel = cover * pixel.*channel + (1 - cover) * behind;
    }
    return (cover + shade * (1 - cover)) * 255;
}

}  // namespace

void AddSoftShadow(TRasterBitmap& image, const ShadowShape& shadow, bool grow_canvas) {
    if (image.HasNoImage()) return;
    image.GetAlphaChannel()->Full = false;
    if (grow_canvas) {
        const int margin =
            std::max(2 * std::max(std::abs(shadow.OffsetX), std::abs(shadow.OffsetY)) + int(shadow.Radius * 5), 1);
        image.ResizeCanvas(image.Width() + margin, image.Height() + margin, 0, 0, rhCenter, rvCenter);
    }
    TRasterBitmap& alpha = *image.GetAlphaChannel();
    TRasterBitmap shade(alpha);
    GaussianBlur(shade, shadow.Radius);
    shade.MoveRegion(0, 0, image.Width() - 1, image.Height() - 1, shadow.OffsetX, shadow.OffsetY, 0);

    const double weakening = 3 - std::clamp(shadow.Intensity, 0, 100) / 100.0 * 2;
    const bool is_rgb = image.PixelFormat() == ra24RGB;
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* alphas = alpha.RowPointer(y);
        const uint8_t* shades = shade.RowPointer(y);
        for (int x = 0; x < image.Width(); ++x) {
            if (alphas[x] == 0 && shades[x] != 0) {
                if (is_rgb) image.SetPixelRGB(x, y, shadow.ShadowColor);
                if (image.PixelFormat() == ra1g) image.RowPointer(y)[x / 8] &= ~(0x80 >> x % 8);
                alphas[x] = shades[x] / weakening;
            } else if (is_rgb && alphas[x] > 0 && alphas[x] < 255) {
                alphas[x] = LayShadowUnder(*image.RGBPixelAddress(x, y), alphas[x], shadow.ShadowColor, shades[x]);
            }
        }
    }
    alpha.Full = false;
}

void RoundCornersAlpha(TRasterBitmap& image, int radius_x, int radius_y) {
    if (image.HasNoImage() || radius_x <= 0 || radius_y <= 0) return;
    TRasterBitmap& alpha = *image.GetAlphaChannel();
    const int width = image.Width(), height = image.Height();
    const auto clear_both_sides = [&](int left, int top, int right, int bottom) {
        alpha.FillRegion(left, top, right, bottom, 0);
        alpha.FillRegion(width - 1 - right, top, width - 1 - left, bottom, 0);
    };
    std::vector<TPoint> curve(radius_x + radius_y);
    BezierCurvePoints({0, radius_y}, {0, 0}, {radius_x, 0}, {radius_x, 0}, curve);
    for (const TPoint point : curve) clear_both_sides(0, 0, point.X, point.Y);
    BezierCurvePoints({width, height - radius_y}, {width, height}, {width - radius_x, height},
                      {width - radius_x, height}, curve);
    for (const TPoint point : curve) {
        clear_both_sides(std::min(point.X, width - 1), std::min(point.Y, height - 1), width - 1, height - 1);
    }
    alpha.RecalcFullFlag();
}

}  // namespace reelpost::image
