#include "image/core/drawing/row_renderer.h"

#include "image/core/pixels/bits.h"
#include "image/core/pixels/numbers.h"
#include "image/core/pixels/pixel_conversion.h"

namespace reelpost::image {

namespace {

/// Only these formats are adjusted and blended; the others are just drawn.
constexpr bool IsRGBFormat(TRasterPixelFormat format) {
    return format == ra24RGB || format == ra32RGB || format == raRGB48;
}

double ContrastFactor(double contrast) { return contrast >= 0 ? contrast / 10 + 1 : 1 - std::sqrt(-contrast) / 10; }

/// With a factor of sixteen fraction bits.
uint8_t AdjustByte(int level, double offset, double factor) {
    return Trunc<uint8_t>(std::floor((level + offset - 128) * std::trunc(factor * 65536) / 65536) + 128);
}

template <typename Level>
TRGB InDisplayRange(Level level, const DisplaySettings& display) {
    double low = display.DisplayMin, high = display.DisplayMax;
    if (low == high) return ToRGB(level);
    const double range = high - low;
    if constexpr (std::is_integral_v<Level>) low = std::trunc(low), high = std::trunc(high);
    return MakeGray(Trunc<uint8_t>((std::min(std::max<double>(level, low), high) - low) / range * 255));
}

}  // namespace

RowRenderer::RowRenderer(const TRasterBitmap& source, const TRasterBitmap* alpha, std::span<const int> columns,
                         uint8_t opacity, TRasterBlendOperation operation)
    : source_(source),
      alpha_(alpha),
      columns_(columns),
      opacity_(opacity),
      format_(source.PixelFormat()),
      operation_(IsRGBFormat(format_) ? operation : boCopy),
      adjusts_(IsRGBFormat(format_) && (source.AdjustEnabled || source.Contrast != 0 || operation != boCopy)),
      contrast_factor_(ContrastFactor(source.Contrast)),
      colors_(columns.size()) {
    std::ranges::copy(source.Palette(), table_.begin());
    for (int level = 0; level < 256; ++level) {
        const auto adjusted = [&](int channel) {
            return AdjustByte(level, source.ChannelOffsets[channel], contrast_factor_);
        };
        if (format_ == ra8g) table_[level] = InDisplayRange<uint8_t>(level, source);
        if (adjusts_) table_[level] = MakeRGB(adjusted(0), adjusted(1), adjusted(2));
    }
}

uint8_t RowRenderer::AdjustWord(int level, int offset) const {
    return ClampByte(Trunc((level - 32768.0 + offset) * contrast_factor_ + 32768) >> 8);
}

template <typename Pixel>
TRGB RowRenderer::ColorOf(Pixel pixel) const {
    if constexpr (std::is_same_v<Pixel, uint8_t>) {
        return table_[pixel];
    } else if constexpr (std::is_arithmetic_v<Pixel>) {
        return InDisplayRange(pixel, source_);
    } else if constexpr (std::is_same_v<Pixel, TRGB48>) {
        if (!adjusts_) return ToRGB(pixel);
        const auto& offsets = source_.ChannelOffsets;
        return MakeRGB(AdjustWord(pixel.R, offsets[0]), AdjustWord(pixel.G, offsets[1]),
                       AdjustWord(pixel.B, offsets[2]));
    } else {
        const TRGB color = ToRGB(pixel);
        return adjusts_ ? MakeRGB(table_[color.R].R, table_[color.G].G, table_[color.B].B) : color;
    }
}

void RowRenderer::FetchColors(int source_y) {
    const uint8_t* row = source_.RowPointer(source_y);
    const auto fetch = [&](auto color_at) { std::ranges::transform(columns_, colors_.begin(), color_at); };
    if (format_ == ra1g) fetch([row](int x) { return TestBitMSB(row, x) ? kWhite : kBlack; });
    WithPixelType(format_, [&]<typename Pixel>(Pixel) {
        fetch([this, row](int x) { return ColorOf(reinterpret_cast<const Pixel*>(row)[x]); });
    });
    fetched_y_ = source_y;
}

void RowRenderer::RenderRow(int source_y, TRGB* target) {
    if (source_y != fetched_y_) FetchColors(source_y);
    const std::span<const int> columns = columns_;
    const TRGB* colors = colors_.data();
    if (operation_ != boCopy) {
        blended_.assign(target, target + columns.size());
        ApplyBlendOperation(colors, blended_, operation_);
        colors = blended_.data();
    }
    const uint8_t opacity = opacity_;
    if (alpha_ != nullptr) {
        const uint8_t* alpha = alpha_->RowPointer(source_y);
        for (size_t x = 0; x < columns.size(); ++x)
            target[x] = Mix(target[x], colors[x], std::min(opacity, alpha[columns[x]]));
    } else if (opacity < 255) {
        for (size_t x = 0; x < columns.size(); ++x) target[x] = Mix(target[x], colors[x], opacity);
    } else {
        std::copy_n(colors, columns.size(), target);
    }
}

}  // namespace reelpost::image
