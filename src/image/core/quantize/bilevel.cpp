#include "image/core/quantize/bilevel.h"

#include "image/core/pixels/bits.h"
#include "image/core/pixels/pixel_conversion.h"

namespace reelpost::image {

namespace {

/// By column, then by row.
constexpr uint8_t OrderedDitherMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},  //
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},  //
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},  //
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};
constexpr int kNearlyWhite = 251;

/// A grey image's levels are taken as they are, whatever the weights in force add up to.
GrayWeights WeightsFor(const TRasterBitmap& image) {
    return IsGrayFormat(image.PixelFormat()) ? GrayWeights{0, 100, 0} : GrayWeights();
}

template <typename Visit>
void ForEachRow(const TRasterBitmap& image, Visit visit) {
    if (image.HasNoImage()) return;
    std::vector<TRGB> colors(image.Width());
    for (int y = 0; y < image.Height(); ++y) {
        image.ReadRowAsRGB(0, y, colors);
        visit(y, std::span<const TRGB>(colors));
    }
}

template <typename IsWhite>
void FillBilevel(const TRasterBitmap& source, TRasterBitmap& target, const ProgressCallback& progress,
                 IsWhite is_white) {
    if (target.PixelFormat() != ra1g || target.Size() != source.Size())
        throw EInvalidOperation("The target must be a 1-bit image of the same size");
    StepProgress steps(progress, source.Height());
    ForEachRow(source, [&](int y, std::span<const TRGB> colors) {
        uint8_t* bits = target.RowToOverwrite(y);
        for (int x = 0; x < std::ssize(colors); ++x) WriteBitMSB(bits, x, is_white(x, y, colors[x]));
        steps.Report(y + 1);
    });
    target.Full = false;
}

/// The level that leaves the most information in the dark and the light part together.
std::optional<int> MaxEntropyThreshold(const TRasterBitmap& image) {
    const std::array<int64_t, 256> histogram = GrayHistogram(image);
    const int64_t total = int64_t{image.Width()} * image.Height();
    const auto entropy_of = [&](int64_t count) {
        const double share = static_cast<double>(count) / total;
        return count == 0 ? 0 : -share * std::log(share);
    };
    double entropy = 0;
    for (const int64_t count : histogram) entropy += entropy_of(count);

    std::optional<int> threshold;
    double best_score = 0, dark_entropy = 0;
    int64_t dark = 0;
    for (int level = 1; level < 256; ++level) {
        dark += histogram[level - 1];
        dark_entropy += entropy_of(histogram[level - 1]);
        if (dark == 0 || dark == total) continue;
        const double share = static_cast<double>(dark) / total;
        const double score =
            std::log(share - share * share) + dark_entropy / share + (entropy - dark_entropy) / (1 - share);
        // Two levels score exactly 0, give or take the rounding.
        if (score > best_score + 1e-12) threshold = level, best_score = score;
    }
    return threshold;
}

int ResolveThreshold(const TRasterBitmap& image, int threshold) {
    if (threshold != kMeanThreshold && threshold != kMaxEntropyThreshold) return threshold;
    if (threshold == kMaxEntropyThreshold) {
        if (const std::optional<int> level = MaxEntropyThreshold(image)) return *level;
    }
    // At 0, black itself would count as white.
    return std::max<int>(WeightsFor(image).Level(MeanRGB(image)), 1);
}

template <typename Fill>
void ConvertInPlace(TRasterBitmap& image, Fill fill) {
    if (image.PixelFormat() != ra24RGB) return;
    TRasterBitmap bilevel(image.Width(), image.Height(), ra1g);
    if (bilevel.HasNoImage()) return image.ChangePixelFormat(ra1g);
    fill(bilevel);
    image.AssignNoAlpha(bilevel);
}

}  // namespace

void ThresholdToBilevel(const TRasterBitmap& source, TRasterBitmap& target, int threshold,
                        const ProgressCallback& progress) {
    const int level = source.PixelFormat() == ra1g ? 255 : ResolveThreshold(source, threshold);
    FillBilevel(source, target, progress,
                [level, weights = WeightsFor(source)](int, int, TRGB color) { return weights.Level(color) >= level; });
}

void DitherToBilevel(const TRasterBitmap& source, TRasterBitmap& target, const ProgressCallback& progress) {
    FillBilevel(source, target, progress, [weights = WeightsFor(source)](int x, int y, TRGB color) {
        return std::min({color.R, color.G, color.B}) >= kNearlyWhite ||
               weights.Level(color) / 4 > OrderedDitherMatrix[x % 8][y % 8];
    });
}

void ConvertToBilevelThreshold(TRasterBitmap& image, int threshold, const ProgressCallback& progress) {
    ConvertInPlace(image, [&](TRasterBitmap& bilevel) { ThresholdToBilevel(image, bilevel, threshold, progress); });
}

void ConvertToBilevelOrdered(TRasterBitmap& image, const ProgressCallback& progress) {
    ConvertInPlace(image, [&](TRasterBitmap& bilevel) { DitherToBilevel(image, bilevel, progress); });
}

std::array<int64_t, 256> GrayHistogram(const TRasterBitmap& image) {
    std::array<int64_t, 256> histogram{};
    ForEachRow(image, [&, weights = WeightsFor(image)](int, std::span<const TRGB> colors) {
        for (const TRGB color : colors) ++histogram[weights.Level(color)];
    });
    return histogram;
}

TRGB MeanRGB(const TRasterBitmap& image) {
    if (image.HasNoImage()) return kBlack;
    int64_t red = 0, green = 0, blue = 0;
    ForEachRow(image, [&](int, std::span<const TRGB> colors) {
        int64_t row_red = 0, row_green = 0, row_blue = 0;
        for (const TRGB color : colors) row_red += color.R, row_green += color.G, row_blue += color.B;
        red += row_red / std::ssize(colors);
        green += row_green / std::ssize(colors);
        blue += row_blue / std::ssize(colors);
    });
    return MakeRGB(red / image.Height(), green / image.Height(), blue / image.Height());
}

std::optional<TwoColorImage> TwoColorsToBilevel(const TRasterBitmap& image) {
    if (image.HasNoImage()) return std::nullopt;
    TRasterBitmap bits(image.Width(), image.Height(), ra1g);
    const TRGB first = image.GetPixelAsRGB(0, 0);
    std::optional<TRGB> second;
    std::vector<TRGB> colors(image.Width());
    for (int y = 0; y < image.Height(); ++y) {
        image.ReadRowAsRGB(0, y, colors);
        uint8_t* row = bits.RowToOverwrite(y);
        for (size_t x = 0; x < colors.size(); ++x) {
            if (colors[x] == first) continue;
            if (second && colors[x] != *second) return std::nullopt;
            second = colors[x];
            WriteBitMSB(row, x, true);
        }
    }
    if (!second) return std::nullopt;
    const auto gray = [](TRGB color) { return Round(GrayWeights().Hundredths(color) / 100.0); };
    if (gray(*second) >= gray(first)) return TwoColorImage{std::move(bits), first, *second};
    InvertBitmapBits(bits);
    return TwoColorImage{std::move(bits), *second, first};
}

void InvertBitmapBits(TRasterBitmap& image) {
    if (image.HasNoImage()) return;
    for (int y = 0; y < image.Height(); ++y) InvertBytes(image.RowPointer(y), image.RowLength());
    image.Full = false;
}

}  // namespace reelpost::image
