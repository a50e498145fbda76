#include "image/core/quantize/box_quantizer.h"

#include "image/core/buffer/raster_bitmap.h"
#include "platform/base/rounding.h"

namespace reelpost::image {

namespace {

constexpr int kBins = 32;
constexpr int kCells = kBins * kBins * kBins;

using Histogram = std::vector<int64_t>;

constexpr int CellOf(int red, int green, int blue) { return red << 10 | green << 5 | blue; }
constexpr int CellOf(TRGB color) { return CellOf(color.R >> 3, color.G >> 3, color.B >> 3); }

/// A box as seen along one channel.
struct Axis {
    int low = 0;
    int end = kBins;
    std::array<int64_t, kBins> counts{};
    double mean = 0;
};

struct Box {
    /// Red, green, blue.
    std::array<Axis, 3> axes;
    int64_t count = 0;
    double variance = 0;

    template <typename Visit>
    void ForEachCell(Visit visit) const {
        for (int red = axes[0].low; red < axes[0].end; ++red) {
            for (int green = axes[1].low; green < axes[1].end; ++green) {
                for (int blue = axes[2].low; blue < axes[2].end; ++blue) visit(red, green, blue);
            }
        }
    }

    /// Counts the pixels within the bounds. The variance is weighted by the box's share of all `total` pixels.
    void Measure(const Histogram& histogram, int64_t total) {
        count = 0;
        variance = 0;
        for (Axis& axis : axes) axis.counts = {};
        ForEachCell([&](int red, int green, int blue) {
            const int64_t pixels = histogram[CellOf(red, green, blue)];
            axes[0].counts[red] += pixels;
            axes[1].counts[green] += pixels;
            axes[2].counts[blue] += pixels;
            count += pixels;
        });
        if (count == 0) return;
        for (Axis& axis : axes) {
            double sum = 0, squares = 0;
            for (int bin = axis.low; bin < axis.end; ++bin) {
                sum += axis.counts[bin] * bin;
                squares += axis.counts[bin] * bin * bin;
            }
            axis.mean = sum / count;
            variance += squares - axis.mean * axis.mean * count;
        }
        variance /= total;
    }

    /// The box must hold pixels.
    void Shrink() {
        for (Axis& axis : axes) {
            while (axis.counts[axis.low] == 0) ++axis.low;
            while (axis.counts[axis.end - 1] == 0) --axis.end;
        }
    }

    TRGB MeanColor() const {
        return MakeRGB(Round(axes[0].mean) << 3, Round(axes[1].mean) << 3, Round(axes[2].mean) << 3);
    }
};

/// The first bin of the upper half. Only bins around the mean are tried.
int CutPoint(const Axis& axis, int64_t count) {
    const int first = Round((axis.low + axis.mean) / 2);
    const int last = std::min(Round((axis.end + axis.mean) / 2), axis.end - 1);
    int64_t below = 0;
    for (int bin = axis.low; bin < first; ++bin) below += axis.counts[bin];

    int best = first;
    double best_score = -1, moment = 0;
    for (int bin = first; bin <= last; ++bin) {
        below += axis.counts[bin];
        if (below == count) break;
        moment += static_cast<double>(axis.counts[bin]) * bin / count;
        const double score = static_cast<double>(below) / (count - below) * (axis.mean - moment) * (axis.mean - moment);
        if (score > best_score) best = bin, best_score = score;
    }
    return best + 1;
}

/// The cut, along one of the channels, that leaves the least variance.
std::optional<std::array<Box, 2>> BestCut(const Box& box, const Histogram& histogram, int64_t total) {
    std::optional<std::array<Box, 2>> best;
    const auto variance = [](const std::array<Box, 2>& halves) { return halves[0].variance + halves[1].variance; };
    for (size_t channel = 0; channel < box.axes.size(); ++channel) {
        std::array halves{box, box};
        halves[0].axes[channel].end = halves[1].axes[channel].low = CutPoint(box.axes[channel], box.count);
        for (Box& half : halves) half.Measure(histogram, total);
        if (halves[0].count == 0 || halves[1].count == 0) continue;
        for (Box& half : halves) half.Shrink();
        if (!best || variance(halves) < variance(*best)) best = halves;
    }
    return best;
}

std::vector<Box> CutIntoBoxes(const Histogram& histogram, int64_t total, size_t limit) {
    std::vector<Box> boxes(1);
    boxes[0].Measure(histogram, total);
    while (boxes.size() < limit) {
        Box& widest = *std::ranges::max_element(boxes, {}, &Box::variance);
        if (widest.variance <= 0) break;
        if (const auto halves = BestCut(widest, histogram, total)) {
            widest = (*halves)[0];
            boxes.push_back((*halves)[1]);
        } else {
            widest.variance = 0;
        }
    }
    return boxes;
}

Histogram HistogramOf(const TRasterBitmap& source) {
    Histogram histogram(kCells);
    std::vector<TRGB> colors(source.Width());
    for (int y = 0; y < source.Height(); ++y) {
        source.ReadRowAsRGB(0, y, colors);
        for (const TRGB color : colors) ++histogram[CellOf(color)];
    }
    return histogram;
}

TRasterBitmap ImageOf(const TBitmap& bitmap) {
    TRasterBitmap image;
    image.CopyFromPlatformBitmap(bitmap);
    return image;
}

}  // namespace

BoxQuantizer::BoxQuantizer(const TRasterBitmap& source, std::span<TRGB> palette) : box_of_cell_(kCells) {
    if (palette.empty()) return;
    const auto boxes = CutIntoBoxes(HistogramOf(source), int64_t{source.Width()} * source.Height(), palette.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        palette[i] = boxes[i].MeanColor();
        boxes[i].ForEachCell([&](int red, int green, int blue) { box_of_cell_[CellOf(red, green, blue)] = i; });
    }
}

BoxQuantizer::BoxQuantizer(const TBitmap& source, std::span<TRGB> palette) : BoxQuantizer(ImageOf(source), palette) {}

int BoxQuantizer::IndexOf(TRGB color) const { return box_of_cell_[CellOf(color)]; }

}  // namespace reelpost::image
