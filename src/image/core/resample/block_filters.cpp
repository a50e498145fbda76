// The filters that count marked pixels in a block of the source for each target pixel.
#include <numeric>

#include "image/core/pixels/bits.h"
#include "image/core/pixels/numbers.h"
#include "image/core/resample/methods.h"

namespace reelpost::image {

namespace {

/// Both ends are inclusive.
struct Range {
    int first;
    int last;

    int64_t Size() const { return last - first + 1; }
};

/// How many pixels are marked in any block of one band of rows.
class BandCounts {
public:
    /// Only `columns` will be asked about.
    explicit BandCounts(Range columns) : columns_(columns), before_(columns.Size() + 1) {}

    template <typename IsMarked>
    void Count(const TRasterBitmap& source, Range rows, IsMarked is_marked) {
        std::ranges::fill(before_, 0);
        for (int y = rows.first; y <= rows.last; ++y) {
            const uint8_t* row = source.RowPointer(y);
            for (int x = columns_.first; x <= columns_.last; ++x) before_[x - columns_.first + 1] += is_marked(row, x);
        }
        std::partial_sum(before_.begin(), before_.end(), before_.begin());
    }

    int64_t In(Range columns) const {
        return before_[columns.last - columns_.first + 1] - before_[columns.first - columns_.first];
    }

private:
    Range columns_;
    std::vector<int64_t> before_;
};

/// From where the pixel before starts to where this one does; the last reaches the edge, so that no mark is lost.
Range ProjectedRange(int64_t index, int source_size, int target_size) {
    const auto start = [&](int64_t i) { return static_cast<int>(i * source_size / target_size); };
    return {start(std::max<int64_t>(index - 1, 0)), index == target_size - 1 ? source_size - 1 : start(index)};
}

}  // namespace

void ProjectToBilevel(const TRasterBitmap& source, TRasterBitmap& target, bool white_wins,
                      const ProgressCallback& progress) {
    const auto wins = [white_wins, bilevel = source.PixelFormat() == ra1g](const uint8_t* row, int x) {
        if (bilevel) return TestBitMSB(row, x) == white_wins;
        const TRGB c = reinterpret_cast<const TRGB*>(row)[x];
        return white_wins ? std::min({c.R, c.G, c.B}) > 128 : std::max({c.R, c.G, c.B}) < 128;
    };
    BandCounts counts({0, source.Width() - 1});
    StepProgress steps(progress, target.Height());
    for (int y = 0; y < target.Height(); ++y) {
        counts.Count(source, ProjectedRange(y, source.Height(), target.Height()), wins);
        uint8_t* bits = target.RowToOverwrite(y);
        for (int x = 0; x < target.Width(); ++x)
            WriteBitMSB(bits, x, (counts.In(ProjectedRange(x, source.Width(), target.Width())) > 0) == white_wins);
        steps.Report(y);
    }
}

void AverageBitBlocks(const TRasterBitmap& source, const TRect& area, TRasterBitmap& target) {
    const auto range = [](int start, double center, double before, double after, int size) {
        const auto index = [&](double offset) { return ClampInt(Trunc(start + std::trunc(offset)), 0, size - 1); };
        return Range{index(center - before), index(center + after)};
    };
    const double step_x = static_cast<double>(area.Width()) / target.Width();
    const double step_y = static_cast<double>(area.Height()) / target.Height();
    std::vector<Range> columns;
    for (int x = 0; x < target.Width(); ++x)
        columns.push_back(range(area.Left, step_x * x, step_x / 2, step_x / 2, source.Width()));

    BandCounts counts({columns.front().first, columns.back().last});
    for (int y = 0; y < target.Height(); ++y) {
        const Range rows = range(area.Top, step_y * y, step_y / 2, std::trunc(step_y) / 2, source.Height());
        counts.Count(source, rows, [](const uint8_t* row, int x) { return TestBitMSB(row, x); });
        std::ranges::transform(columns, reinterpret_cast<TRGB*>(target.RowToOverwrite(y)), [&](Range block) {
            return MakeGray(counts.In(block) * 255 / (block.Size() * rows.Size()));
        });
    }
}

}  // namespace reelpost::image
