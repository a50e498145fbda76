#include "image/core/buffer/work_bitmap.h"
#include "image/core/pixels/numbers.h"
#include "image/core/resample/kernels.h"
#include "image/core/resample/methods.h"
#include "image/core/resample/sample_rows.h"

namespace reelpost::image {

namespace {

/// Weights come in whole blocks, padded with zeros, so that the loops over them vectorise without a remainder.
constexpr size_t kBlock = 8;
constexpr int kWeightScale = 256;
constexpr int kReciprocalBits = 40;
/// A thread costs about as much to start as filtering this many source pixels.
constexpr int64_t kPixelsPerThread = 1 << 16;

/// The run of source pixels that make one target pixel, along one axis.
struct Contributors {
    int first = 0;
    int count = 0;
    std::vector<int16_t> weights;
    /// Of the sum of `weights`. It is precise enough for the product to equal the truncated quotient.
    int64_t reciprocal = 0;
    /// In place of `weights`, in a reduction so strong that those all round to 0. They add up to 1.
    std::vector<double> fine_weights;

    uint8_t Normalize(int total) const { return ClampByte(static_cast<int>(total * reciprocal >> kReciprocalBits)); }

    template <typename SampleAt>
    uint8_t ApplyFineWeights(SampleAt sample_at) const {
        // The nudge keeps a flat area from dropping a level.
        double total = 1e-6;
        for (int i = 0; i < count; ++i) total += fine_weights[i] * sample_at(first + i);
        return Trunc<uint8_t>(total);
    }
};

/// Beyond its edges, the image is mirrored.
int MirroredIndex(int64_t index, int size) {
    const int64_t mirrored = index < 0 ? -index : index >= size ? 2 * int64_t{size} - 1 - index : index;
    return static_cast<int>(std::clamp<int64_t>(mirrored, 0, size - 1));
}

Contributors ContributorsAt(double center, double stretch, FilterKernel kernel, int source_size) {
    struct Tap {
        int index;
        double weight;
    };
    std::vector<Tap> taps;
    const double reach = kernel.support * stretch;
    for (auto j = Trunc<int64_t>(std::floor(center - reach)); j <= std::ceil(center + reach); ++j) {
        const double weight = kernel.weight((center - j) / stretch) * kWeightScale / stretch;
        if (weight != 0) taps.push_back({MirroredIndex(j, source_size), weight});
    }

    int sum = 0;
    for (const Tap& tap : taps) sum += Round(tap.weight);
    if (sum > 0) std::erase_if(taps, [](const Tap& tap) { return Round(tap.weight) == 0; });
    const auto [lowest, highest] = std::ranges::minmax(taps, {}, &Tap::index);
    Contributors result{lowest.index, highest.index - lowest.index + 1};
    if (sum > 0) {
        result.weights.resize((result.count + kBlock - 1) / kBlock * kBlock);
        for (const Tap& tap : taps) result.weights[tap.index - result.first] += Round(tap.weight);
        result.reciprocal = ((int64_t{1} << kReciprocalBits) + sum - 1) / sum;
    } else {
        double fine_sum = 0;
        for (const Tap& tap : taps) fine_sum += tap.weight;
        result.fine_weights.resize(result.count);
        for (const Tap& tap : taps) result.fine_weights[tap.index - result.first] += tap.weight / fine_sum;
    }
    return result;
}

/// The first and the last pixels of source and target lie on each other.
std::vector<Contributors> ContributorsOfAxis(int source_size, int target_size, FilterKernel kernel) {
    const int ends = source_size > 1 && target_size > 1 ? 1 : 0;
    const double scale = static_cast<double>(target_size - ends) / (source_size - ends);
    std::vector<Contributors> axis;
    axis.reserve(target_size);
    for (int i = 0; i < target_size; ++i)
        axis.push_back(ContributorsAt(i / scale, std::max(1 / scale, 1.0), kernel, source_size));
    return axis;
}

/// Filters along rows. It takes the channels apart first, which turns each sum into a plain dot product.
template <size_t kChannels>
class RowFilter {
public:
    RowFilter(int source_width, std::span<const Contributors> columns)
        : width_(source_width), stride_(width_ + kBlock), planes_(stride_ * kChannels), columns_(columns) {}

    [[gnu::always_inline]] void Apply(const uint8_t* source, uint8_t* target) {
        SplitChannels(source, planes_.data());
        for (const Contributors& column : columns_) {
            FilterPixel(column, target);
            target += kChannels;
        }
    }

private:
    [[gnu::always_inline]] void SplitChannels(const uint8_t* __restrict source, int16_t* __restrict planes) const {
        for (size_t x = 0; x < width_; ++x) {
            for (size_t c = 0; c < kChannels; ++c) planes[c * stride_ + x] = source[x * kChannels + c];
        }
    }

    [[gnu::always_inline]] void FilterPixel(const Contributors& column, uint8_t* __restrict pixel) const {
        if (column.weights.empty()) {
            for (size_t c = 0; c < kChannels; ++c)
                pixel[c] = column.ApplyFineWeights([&](int x) { return planes_[c * stride_ + x]; });
            return;
        }
        const int16_t* samples = planes_.data() + column.first;
        int totals[kChannels] = {};
        for (size_t i = 0; i < column.weights.size() / kBlock * kBlock; ++i) {
            for (size_t c = 0; c < kChannels; ++c) totals[c] += column.weights[i] * samples[c * stride_ + i];
        }
        for (size_t c = 0; c < kChannels; ++c) pixel[c] = column.Normalize(totals[c]);
    }

    size_t width_;
    size_t stride_;
    std::vector<int16_t> planes_;
    std::span<const Contributors> columns_;
};

[[gnu::always_inline]] inline void CombineRows(TRasterWorkBitmap& work, const Contributors& rows, std::span<int> totals,
                                               uint8_t* __restrict target) {
    if (rows.weights.empty()) {
        for (size_t x = 0; x < totals.size(); ++x)
            target[x] = rows.ApplyFineWeights([&](int y) { return work.RowPointer(y)[x]; });
        return;
    }
    std::ranges::fill(totals, 0);
    for (int i = 0; i < rows.count; ++i) {
        const uint8_t* samples = work.RowPointer(rows.first + i);
        const int16_t weight = rows.weights[i];
        for (size_t x = 0; x < totals.size(); ++x) totals[x] += weight * int16_t{samples[x]};
    }
    for (size_t x = 0; x < totals.size(); ++x) target[x] = rows.Normalize(totals[x]);
}

// Each pass over a band of rows is built twice: with 256-bit vectors the loops take two thirds of the time, and not
// every processor has them. The loader picks the build that fits.
// ThreadSanitizer cannot run the loader's choice, which comes before it is set up.
#ifdef __SANITIZE_THREAD__
#define REELPOST_VECTOR_CLONES
#else
#define REELPOST_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#endif

template <size_t kChannels>
[[gnu::always_inline]] inline void FilterRowBand(RowFilter<kChannels>& filter, SampleRows& rows,
                                                 TRasterWorkBitmap& work, int first, int last) {
    for (int y = first; y < last; ++y) filter.Apply(rows.Read(y), work.RowPointer(y));
}

REELPOST_VECTOR_CLONES void FilterRowBand(RowFilter<1>& filter, SampleRows& rows, TRasterWorkBitmap& work, int first,
                                          int last) {
    FilterRowBand<1>(filter, rows, work, first, last);
}

REELPOST_VECTOR_CLONES void FilterRowBand(RowFilter<3>& filter, SampleRows& rows, TRasterWorkBitmap& work, int first,
                                          int last) {
    FilterRowBand<3>(filter, rows, work, first, last);
}

REELPOST_VECTOR_CLONES void CombineRowBand(TRasterWorkBitmap& work, std::span<const Contributors> contributors,
                                           SampleRows& rows, std::span<int> totals, int first, int last) {
    for (int y = first; y < last; ++y)
        rows.Write(y, [&](uint8_t* samples) { CombineRows(work, contributors[y], totals, samples); });
}

/// Both passes split their rows over the threads; each row of a pass depends on no other row of that pass.
template <size_t kChannels>
void FilterImage(SampleRows& rows, TSize from, TSize to, FilterKernel kernel, unsigned threads,
                 const ProgressCallback& progress) {
    TRasterWorkBitmap work(to.Width, from.Height, 8 * kChannels);
    StepProgress steps(progress, int64_t{from.Height} + to.Width);
    threads = std::min<int64_t>(threads, 1 + int64_t{from.Width} * from.Height / kPixelsPerThread);
    if (threads > 1 && !rows.ShareRows()) threads = 1;

    const std::vector<Contributors> columns = ContributorsOfAxis(from.Width, to.Width, kernel);
    ForEachRowBand(
        from.Height, threads,
        [&](int first, int last) {
            RowFilter<kChannels> row_filter(from.Width, columns);
            FilterRowBand(row_filter, rows, work, first, last);
        },
        [&](int done) { steps.ReportIfChanged(done); });

    const std::vector<Contributors> contributors = ContributorsOfAxis(from.Height, to.Height, kernel);
    ForEachRowBand(
        to.Height, threads,
        [&](int first, int last) {
            std::vector<int> totals(to.Width * kChannels);
            CombineRowBand(work, contributors, rows, totals, first, last);
        },
        [&](int done) { steps.ReportIfChanged(from.Height + int64_t{done} * to.Width / to.Height); });
}

}  // namespace

void ResampleWithKernel(const TRasterBitmap& source, TRasterBitmap& target, TResampleFilter filter,
                        const ProgressCallback& progress, unsigned threads) {
    SampleRows rows(source, target);
    const auto filter_image = rows.Channels() == 3 ? FilterImage<3> : FilterImage<1>;
    filter_image(rows, source.Size(), target.Size(), KernelOf(filter), threads, progress);
}

}  // namespace reelpost::image
