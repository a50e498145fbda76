#include "image/core/filters/alpha_effects.h"

#include "image/core/filters/convolution.h"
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

int MarginOf(const ShadowShape& shadow, double radius) {
    return std::max(2 * std::max(std::abs(shadow.OffsetX), std::abs(shadow.OffsetY)) + Trunc(radius * 5), 1);
}

/// What the alpha of pure shadow is divided by.
double WeakeningOf(const ShadowShape& shadow) { return 3 - std::clamp(shadow.Intensity, 0, 100) / 100.0 * 2; }

/// `shade` is the shadow's alpha, and covers `area` of the image.
void ComposeShadow(TRasterBitmap& image, const TRasterBitmap& shade, const TRect& area, TRGB color, double weakening) {
    TRasterBitmap& alpha = *image.GetAlphaChannel();
    const bool is_rgb = image.PixelFormat() == ra24RGB;
    for (int y = area.Top; y < area.Bottom; ++y) {
        uint8_t* alphas = alpha.RowPointer(y);
        const uint8_t* shades = shade.RowPointer(y - area.Top);
        for (int x = area.Left; x < area.Right; ++x) {
            const uint8_t shadow_alpha = shades[x - area.Left];
            if (alphas[x] == 0 && shadow_alpha != 0) {
                if (is_rgb) image.SetPixelRGB(x, y, color);
                if (image.PixelFormat() == ra1g) image.RowPointer(y)[x / 8] &= ~(0x80 >> x % 8);
                alphas[x] = shadow_alpha / weakening;
            } else if (is_rgb && alphas[x] > 0 && alphas[x] < 255) {
                alphas[x] = LayShadowUnder(*image.RGBPixelAddress(x, y), alphas[x], color, shadow_alpha);
            }
        }
    }
    alpha.Full = false;
}

}  // namespace

void AddSoftShadow(TRasterBitmap& image, const ShadowShape& shadow, bool grow_canvas) {
    if (image.HasNoImage()) return;
    image.GetAlphaChannel()->Full = false;
    if (grow_canvas) {
        const int margin = MarginOf(shadow, shadow.Radius);
        image.ResizeCanvas(image.Width() + margin, image.Height() + margin, 0, 0, rhCenter, rvCenter);
    }
    TRasterBitmap shade(*image.GetAlphaChannel());
    GaussianBlur(shade, shadow.Radius);
    shade.MoveRegion(0, 0, image.Width() - 1, image.Height() - 1, shadow.OffsetX, shadow.OffsetY, 0);
    ComposeShadow(image, shade, image.Bounds(), shadow.ShadowColor, WeakeningOf(shadow));
}

int AddSoftShadowRect(TRasterBitmap& image, const ShadowShape& shadow, const TRect& area) {
    const int margin = MarginOf(shadow, shadow.Radius == 0 ? 2 : shadow.Radius);
    const TRect reach = area.Inflated(margin, margin).Intersected(image.Bounds());
    if (image.HasNoImage() || reach.IsEmpty()) return margin;
    TRasterBitmap shade(reach.Width(), reach.Height(), ra8g);
    image.GetAlphaChannel()->CopyRegionTo(shade, reach.Left, reach.Top, 0, 0, reach.Width(), reach.Height());

    const TRect soft = area.Inflated(margin / 2, margin / 2).Moved(-reach.Left, -reach.Top).Intersected(shade.Bounds());
    if (soft.IsEmpty()) return margin;
    if (shadow.Radius == 0) ConvolveGray8Rect(shade, kBlurKernel, soft);
    GaussianBlurGray8(shade, soft.Left, soft.Top, soft.Right - 1, soft.Bottom - 1, shadow.Radius);
    shade.MoveRegion(soft.Left, soft.Top, soft.Right - 1, soft.Bottom - 1, soft.Left + shadow.OffsetX,
                     soft.Top + shadow.OffsetY, 0);
    ComposeShadow(image, shade, reach, shadow.ShadowColor, image.PixelFormat() == ra1g ? 1 : WeakeningOf(shadow));
    return margin;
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
