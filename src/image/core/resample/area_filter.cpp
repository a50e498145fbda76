#include "image/core/pixels/numbers.h"
#include "image/core/resample/kernels.h"
#include "image/core/resample/methods.h"

namespace reelpost::image {

namespace {

/// Added before a fraction is dropped, so that a flat area does not lose a level to rounding errors.
constexpr double kNudge = 1e-6;
/// Edges of source and target pixels that are this close count as one.
constexpr double kSameEdge = 0.0001;

enum class Interpolation { kNone, kLinear, kCubic };

/// A stretch of one axis that lies within one source pixel and one target pixel.
struct Segment {
    int source;
    int target;
    /// Its share of the target pixel.
    double weight;
    /// Where in the source pixel it ends, which is where it is sampled.
    double end;
};

struct Axis {
    Axis(int source_size, int target_size, bool cubic)
        : last(source_size - 1),
          interpolation(target_size <= source_size ? Interpolation::kNone
                        : cubic                    ? Interpolation::kCubic
                                                   : Interpolation::kLinear) {
        const double step = static_cast<double>(source_size) / target_size;
        double position = 0;
        for (int source = 0, target = 0; target < target_size;) {
            const double target_edge = (target + 1) * step;
            const bool completes_target = source + 1 + kSameEdge >= target_edge;
            const double end = completes_target ? target_edge : source + 1;
            if (end != position) segments.push_back({source, target, (end - position) / step, end - source});
            position = end;
            ++(completes_target ? target : source);
        }
    }

    int Clamped(int index) const { return std::clamp(index, 0, last); }

    /// `sample_at(-1)` to `sample_at(2)` are the segment's source pixel and its neighbours.
    template <typename SampleAt>
    double Interpolate(const Segment& segment, double maximum, SampleAt sample_at) const {
        if (interpolation == Interpolation::kNone) return sample_at(0);
        if (interpolation == Interpolation::kLinear)
            return (1 - segment.end) * sample_at(0) + segment.end * sample_at(1);
        return CubicInterpolate(sample_at(-1), sample_at(0), sample_at(1), sample_at(2), segment.end, maximum);
    }

    int last;
    Interpolation interpolation;
    std::vector<Segment> segments;
};

template <typename Sample>
class AreaFilter {
public:
    AreaFilter(const TRasterBitmap& source, TSize size, bool cubic)
        : source_(source),
          channels_(source.ChannelCount()),
          horizontal_(source.Width(), size.Width, cubic),
          vertical_(source.Height(), size.Height, cubic),
          totals_(size.Width * channels_) {}

    void Run(TRasterBitmap& target, const ProgressCallback& progress) {
        auto segment = vertical_.segments.begin();
        for (int y = 0; y < target.Height(); ++y) {
            std::ranges::fill(totals_, kNudge);
            for (; segment != vertical_.segments.end() && segment->target == y; ++segment) Accumulate(*segment);
            std::ranges::transform(totals_, reinterpret_cast<Sample*>(target.RowToOverwrite(y)), Trunc<Sample>);
            if (progress) progress(static_cast<int>(int64_t{y + 1} * 100 / target.Height()));
        }
    }

private:
    static constexpr double kMaximum = std::numeric_limits<Sample>::max();

    struct CachedRow {
        int y = -1;
        std::vector<double> values;
    };

    /// A source row, sampled for each horizontal segment. Any four rows in a run are held at once.
    const double* SampledRow(int y) {
        CachedRow& row = cache_[y % cache_.size()];
        if (row.y == y) return row.values.data();
        row.y = y;
        row.values.resize(horizontal_.segments.size() * channels_);
        const bool whole_levels =
            horizontal_.interpolation == Interpolation::kCubic && vertical_.interpolation == Interpolation::kCubic;
        const Sample* samples = source_.Row<Sample>(y);
        double* next = row.values.data();
        for (const Segment& segment : horizontal_.segments) {
            for (size_t c = 0; c < channels_; ++c) {
                const double value = horizontal_.Interpolate(segment, kMaximum, [&](int offset) {
                    return samples[horizontal_.Clamped(segment.source + offset) * channels_ + c];
                });
                *next++ = whole_levels ? static_cast<int>(value + kNudge) : value;
            }
        }
        return row.values.data();
    }

    void Accumulate(const Segment& band) {
        std::array<const double*, 4> rows;
        for (int i = 0; i < 4; ++i) rows[i] = SampledRow(vertical_.Clamped(band.source + i - 1));
        size_t next = 0;
        for (const Segment& segment : horizontal_.segments) {
            for (size_t c = 0; c < channels_; ++c, ++next) {
                const double value =
                    vertical_.Interpolate(band, kMaximum, [&](int offset) { return rows[offset + 1][next]; });
                totals_[segment.target * channels_ + c] += band.weight * segment.weight * value;
            }
        }
    }

    const TRasterBitmap& source_;
    size_t channels_;
    Axis horizontal_;
    Axis vertical_;
    std::vector<double> totals_;
    std::array<CachedRow, 4> cache_;
};

}  // namespace

void ResampleArea(const TRasterBitmap& source, TRasterBitmap& target, bool cubic, const ProgressCallback& progress) {
    if (source.BitCount() == 8 * source.ChannelCount()) {
        AreaFilter<uint8_t>(source, target.Size(), cubic).Run(target, progress);
    } else {
        AreaFilter<uint16_t>(source, target.Size(), cubic).Run(target, progress);
    }
}

}  // namespace reelpost::image
