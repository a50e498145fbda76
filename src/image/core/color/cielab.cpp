#include "image/core/color/cielab.h"

#include <array>

#include "image/core/pixels/numbers.h"

namespace reelpost::image {

namespace {

/// Below this luminance the cube root gives way to a straight line.
constexpr double kLinearLimit = 0.008856;
constexpr double kLinearSlope = 7.787;
constexpr double kLinearOffset = 16.0 / 116;

double Linearized(uint8_t level) {
    static const auto table = [] {
        std::array<double, 256> linear;
        for (int i = 0; i < 256; ++i) {
            const double value = i / 255.0;
            linear[i] = value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        }
        return linear;
    }();
    return table[level];
}

uint8_t Encoded(double linear) {
    return ClampByte(Round(255 * (linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055)));
}

double Compress(double t) { return t > kLinearLimit ? std::cbrt(t) : kLinearSlope * t + kLinearOffset; }
double Expand(double f) { return f * f * f > kLinearLimit ? f * f * f : (f - kLinearOffset) / kLinearSlope; }

}  // namespace

TCIELab RGBToCIELab(TRGB color) {
    const double r = Linearized(color.R), g = Linearized(color.G), b = Linearized(color.B);
    const double y = 0.212671 * r + 0.71516 * g + 0.072169 * b;
    const double fx = Compress((0.412453 * r + 0.35758 * g + 0.180423 * b) / 0.95047);
    const double fy = Compress(y);
    const double fz = Compress((0.019334 * r + 0.119193 * g + 0.950227 * b) / 1.088883);
    const double lightness = y > kLinearLimit ? 116 * fy - 16 : 903.3 * y;
    // The nudge keeps white at 255 however the sum for its luminance was rounded.
    return {Trunc<uint8_t>(lightness * 255 / 100 + 1e-9), Trunc<int8_t>(500 * (fx - fy)),
            Trunc<int8_t>(200 * (fy - fz))};
}

TRGB CIELabToRGB(TCIELab pixel) {
    const double fy = (pixel.L * 100 / 255.0 + 16) / 116;
    const double x = Expand(fy + pixel.A / 500.0) * 0.95047;
    const double y = Expand(fy);
    const double z = Expand(fy - pixel.B / 200.0) * 1.08883;
    return MakeRGB(Encoded(3.2406 * x - 1.5372 * y - 0.4986 * z), Encoded(-0.9689 * x + 1.8758 * y + 0.0415 * z),
                   Encoded(0.0557 * x - 0.204 * y + 1.057 * z));
}

}  // namespace reelpost::image
