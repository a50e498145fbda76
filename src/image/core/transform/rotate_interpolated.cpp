// Rotation that samples the source between its pixels.
#include "image/core/pixels/numbers.h"
#include "image/core/transform/planes.h"
#include "image/core/transform/rotate.h"
#include "image/core/transform/rotation_frame.h"

namespace reelpost::image {

namespace {

/// Cubic convolution with a = -1.
std::array<double, 4> CubicWeights(double d) {
    return {-d * (1 - d) * (1 - d), 1 - 2 * d * d + d * d * d, d * (1 + d - d * d), d * d * (d - 1)};
}

/// Reads a plane as if it lay in a border, and an endless field, of the background.
template <typename Pixel>
class Sampler {
public:
    Sampler(const TRasterBitmap& plane, Pixel background) : grid_(plane), background_(background) {}

    Pixel Bilinear(double x, double y) const {
        const int left = Trunc(x), top = Trunc(y);
        const double fx = x - std::floor(x), fy = y - std::floor(y);
        const Pixel p00 = At(left, top), p10 = At(left + 1, top), p01 = At(left, top + 1), p11 = At(left + 1, top + 1);
        return PerChannel<Pixel>([&](auto channel) {
            const double upper = channel(p00) + (channel(p10) - channel(p00)) * fx;
            const double lower = channel(p01) + (channel(p11) - channel(p01)) * fx;
            return Trunc<uint8_t>(upper + (lower - upper) * fy);
        });
    }

    Pixel Bicubic(double x, double y) const {
        // The weights add up to 1 only nearly, which must not darken a flat area by a level.
        constexpr double kNudge = 1e-6;
        const int left = Trunc(x), top = Trunc(y);
        const auto across = CubicWeights(x - left), down = CubicWeights(y - top);
        std::array<Pixel, 16> block;
        for (int i = 0; i < 16; ++i) block[i] = At(left - 1 + i % 4, top - 1 + i / 4);
        return PerChannel<Pixel>([&](auto channel) {
            double sum = kNudge;
            for (int i = 0; i < 16; ++i) sum += channel(block[i]) * across[i % 4] * down[i / 4];
            return Trunc<uint8_t>(sum);
        });
    }

private:
    Pixel At(int x, int y) const {
        x -= RotationFrame::kBorder;
        y -= RotationFrame::kBorder;
        return grid_.Contains(x, y) ? grid_.Row(y)[x] : background_;
    }

    PixelGrid<Pixel> grid_;
    Pixel background_;
};

template <typename Pixel>
TRasterBitmap Interpolated(const TRasterBitmap& plane, double angle, TAntialiasMode mode, Pixel background,
                           const ProgressCallback& progress) {
    const RotationFrame frame(plane.Size(), angle, RotationFrame::kBorder);
    TRasterBitmap result = BlankLike(plane, frame.Size);
    const Sampler<Pixel> sampler(plane, background);
    for (int j = 0; j < frame.Size.Height; ++j) {
        Pixel* row = result.Row<Pixel>(j);
        const double dy = j - frame.TargetY;
        for (int i = 0; i < frame.Size.Width; ++i) {
            const double dx = i - frame.TargetX;
            const double x = dx * frame.Cos + frame.SourceX - dy * frame.Sin;
            const double y = dx * frame.Sin + frame.SourceY + dy * frame.Cos;
            row[i] = mode == amBicubic ? sampler.Bicubic(x, y) : sampler.Bilinear(x, y);
        }
        if (progress) progress(Trunc(j * 100.0 / frame.Size.Height));
    }
    return result;
}

template <typename Pixel>
void Interpolate(TRasterBitmap& image, double angle, TAntialiasMode mode, Pixel background,
                 const ProgressCallback& progress) {
    if (!std::isfinite(angle)) return;
    ReplacePlanes(image, [&](const TRasterBitmap& plane, bool is_alpha) {
        return is_alpha ? Interpolated<uint8_t>(plane, angle, mode, 0, {})
                        : Interpolated(plane, angle, mode, background, progress);
    });
}

}  // namespace

void RotateInterpolated(TRasterBitmap& image, double angle, TAntialiasMode mode, TRGB background,
                        const ProgressCallback& progress) {
    if (image.PixelFormat() == ra24RGB) Interpolate(image, angle, mode, background, progress);
}

void RotateInterpolatedGray8(TRasterBitmap& image, double angle, TAntialiasMode mode, uint8_t fill) {
    if (image.BitCount() == 8) Interpolate(image, angle, mode, fill, {});
}

}  // namespace reelpost::image
