#pragma once

#include <gmock/gmock.h>

#include "image/core/buffer/equality.h"
#include "image/core/buffer/raster_bitmap.h"
#include "image/core/pixels/bits.h"

namespace reelpost::image {

inline void PrintTo(TRGB color, std::ostream* out) {
    *out << '(' << +color.R << ' ' << +color.G << ' ' << +color.B << ')';
}

constexpr TRasterPixelFormat kAllFormats[] = {ra1g,  ra8p,   ra8g,    ra16g,    ra24RGB,
                                              ra32f, raCMYK, raRGB48, raCIELab, ra32RGB};

template <typename ColorAt>
TRasterBitmap Painted(int width, int height, ColorAt color_at) {
    TRasterBitmap image(width, height, ra24RGB);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.SetPixelRGB(x, y, color_at(x, y));
    }
    return image;
}

inline TRasterBitmap Flat(int width, int height, TRGB color) {
    return Painted(width, height, [=](int, int) { return color; });
}

/// Smooth, colourful, and nowhere symmetric.
inline TRasterBitmap Waves(int width, int height) {
    const auto wave = [](double phase) { return static_cast<uint8_t>(128 + 110 * std::sin(phase)); };
    return Painted(width, height,
                   [&](int x, int y) { return MakeRGB(wave(x / 13.0), wave(y / 11.0 + 1), wave((x + 2 * y) / 29.0)); });
}

inline TRasterBitmap Converted(TRasterBitmap image, TRasterPixelFormat format) {
    image.ChangePixelFormat(format);
    return image;
}

/// One row of greys.
inline TRasterBitmap Levels(const std::vector<int>& levels, TRasterPixelFormat format = ra24RGB) {
    return Converted(Painted(levels.size(), 1, [&](int x, int) { return MakeGray(levels[x]); }), format);
}

/// The green values of a row.
inline std::vector<int> LevelsOf(const TRasterBitmap& image, int y = 0) {
    std::vector<int> levels;
    for (int x = 0; x < image.Width(); ++x) levels.push_back(image.GetPixelAsRGB(x, y).G);
    return levels;
}

/// Red, green and blue bytes without padding, as other programs exchange them.
inline std::string RGBBytesOf(const TRasterBitmap& image) {
    std::string bytes;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const TRGB color = image.GetPixelAsRGB(x, y);
            bytes += {char(color.R), char(color.G), char(color.B)};
        }
    }
    return bytes;
}

inline double MeanDifference(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return INFINITY;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(uint8_t(a[i]) - uint8_t(b[i]));
    return sum / a.size();
}

inline std::string SizeText(TSize size) { return std::to_string(size.Width) + "x" + std::to_string(size.Height); }

/// Changes a process-wide setting for one test.
template <typename T>
class ScopedSetting {
public:
    ScopedSetting(T& setting, std::type_identity_t<T> value) : setting_(setting), old_(std::exchange(setting, value)) {}
    ~ScopedSetting() { setting_ = old_; }

private:
    T& setting_;
    T old_;
};

}  // namespace reelpost::image
