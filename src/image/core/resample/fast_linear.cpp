#include "image/core/buffer/work_bitmap.h"
#include "image/core/resample/methods.h"
#include "image/core/resample/sample_rows.h"

namespace reelpost::image {

namespace {

constexpr int kFractionBits = 17;

/// The source pixels behind one target pixel, along one axis.
struct Span {
    int first;
    int last;
    /// How far to go from the first to the last, on an axis that interpolates.
    int fraction;
};

struct Axis {
    Axis(int source_size, int target_size, bool always_interpolate)
        : interpolates(always_interpolate || target_size > source_size) {
        for (int64_t i = 0; i < target_size; ++i) {
            const int64_t first = i * source_size / target_size, rest = i * source_size % target_size;
            const int64_t last = interpolates ? std::min<int64_t>(first + 1, source_size - 1)
                                              : std::min<int64_t>(i + 1, target_size - 1) * source_size / target_size;
            spans.push_back({int(first), int(last), int((rest << kFractionBits) / target_size)});
        }
    }

    template <typename SampleAt>
    uint8_t Sample(const Span& span, SampleAt sample_at) const {
        const int first = sample_at(span.first);
        if (interpolates) return first + ((sample_at(span.last) - first) * span.fraction >> kFractionBits);
        int64_t total = first;
        for (int i = span.first + 1; i <= span.last; ++i) total += sample_at(i);
        return total / (span.last - span.first + 1);
    }

    bool interpolates;
    std::vector<Span> spans;
};

}  // namespace

void ResampleFastLinear(const TRasterBitmap& source, TRasterBitmap& target, const ProgressCallback& progress) {
    const bool bilevel = source.PixelFormat() == ra1g;
    const Axis horizontal(source.Width(), target.Width(), bilevel), vertical(source.Height(), target.Height(), bilevel);
    SampleRows rows(source, target);
    const size_t channels = rows.Channels();
    TRasterWorkBitmap work(target.Width(), source.Height(), 8 * channels);
    StepProgress steps(progress, int64_t{source.Height()} + target.Height());

    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t* from = rows.Read(y);
        uint8_t* to = work.RowPointer(y);
        for (const Span& span : horizontal.spans) {
            for (size_t c = 0; c < channels; ++c)
                *to++ = horizontal.Sample(span, [&](int x) { return from[x * channels + c]; });
        }
        steps.Report(y);
    }

    const uint8_t* top = work.RowPointer(0);
    const int64_t row_length = work.RowLength();
    const size_t samples = target.Width() * channels;
    for (int y = 0; y < target.Height(); ++y) {
        rows.Write(y, [&, span = vertical.spans[y]](uint8_t* to) {
            // The rows of a work bitmap run upward in memory.
            for (size_t x = 0; x < samples; ++x)
                to[x] = vertical.Sample(span, [&](int row) { return (top - row * row_length)[x]; });
        });
        steps.Report(int64_t{source.Height()} + y);
    }
}

}  // namespace reelpost::image
