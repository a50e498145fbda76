// Rotation by quarter turns and three shears: rows, columns, and rows again.
#include "image/core/pixels/numbers.h"
#include "image/core/transform/flip.h"
#include "image/core/transform/planes.h"
#include "image/core/transform/rotate.h"
#include "image/core/transform/rotation_frame.h"

namespace reelpost::image {

namespace {

/// The weight of a whole pixel.
constexpr int kUnit = 4096;

struct ShearPlan {
    ShearPlan(TSize size, double angle)
        : positive(angle > 0),
          tangent(std::abs(std::sin(ToRadians(angle) / 2) / std::cos(ToRadians(angle) / 2))),
          sine(std::abs(std::sin(ToRadians(angle)))) {
        first_width = Round(size.Height * tangent + size.Width + 1);
        top_trim = Round((first_width - size.Width) * sine);
        const int untrimmed_height = Round(sine * first_width + size.Height + 1);
        left_trim = Round(tangent * (untrimmed_height - size.Height - top_trim));
        result.Height = std::max(untrimmed_height - 2 * top_trim, 1);
        result.Width = std::max(Round(tangent * result.Height + first_width + 1 - 2.0 * left_trim), 1);
    }

    double RowShift(int y, int height) const { return (positive ? y : height - y) * tangent; }
    double ColumnShift(int x) const { return (positive ? first_width - x : x) * sine; }

    bool positive;
    double tangent, sine;
    int first_width, top_trim, left_trim;
    TSize result;
};

/// A row or a column.
template <typename Pixel>
struct Line {
    Pixel* first;
    int length;
    ptrdiff_t stride = 1;
};

/// What a shift has beyond whole pixels, in `kUnit`s; it is negative where the shift was rounded up.
double FractionOf(double shift) { return (shift - Round(shift)) * kUnit; }

/// Places `from` at `start` in `to`, each pixel taking `spill` of its predecessor.
template <typename Pixel>
void ShiftLine(Line<const Pixel> from, Line<Pixel> to, int start, std::optional<int> spill, Pixel background) {
    const int count = from.length + (spill > 0 ? 1 : 0);
    Pixel previous = background;
    for (int i = 0; i < count; ++i) {
        const Pixel current = i < from.length ? from.first[i * from.stride] : background;
        if (const int at = start + i; at >= 0 && at < to.length) {
            to.first[at * to.stride] = !spill ? current : PerChannel<Pixel>([&](auto channel) {
                const int sum = channel(previous) * *spill + channel(current) * (kUnit - *spill);
                return ClampByte(Round((sum + kUnit / 2) / double(kUnit)));
            });
        }
        previous = current;
    }
}

template <typename Pixel>
TRasterBitmap Sheared(const TRasterBitmap& plane, const ShearPlan& plan, bool antialias, Pixel background,
                      const ProgressCallback& progress) {
    TRasterBitmap result = BlankLike(plane, plan.result);
    const int height = plane.Height(), width = plan.first_width;
    const auto spill = [&](int weight) { return antialias ? std::optional(weight) : std::nullopt; };
    const auto report = [&, factor = 100.0 / (height + width + plan.result.Height)](int lines) {
        if (progress) progress(Trunc(lines * factor));
    };

    PixelGrid<Pixel> first(width, height, background);
    for (int y = 0; y < height; ++y) {
        const double shift = plan.RowShift(y, height);
        ShiftLine<Pixel>({plane.Row<Pixel>(y), plane.Width()}, {first.Row(y), width}, Round(shift),
                         spill(Trunc(FractionOf(shift))), background);
        report(y);
    }
    PixelGrid<Pixel> second(width, plan.result.Height, background);
    for (int x = 0; x < width; ++x) {
        const double shift = plan.ColumnShift(x);
        ShiftLine<Pixel>({first.Row(0) + x, height, width}, {second.Row(0) + x, second.Height(), width},
                         Round(shift) - plan.top_trim, spill(Round(FractionOf(shift))), background);
        report(height + x);
    }
    for (int y = 0; y < second.Height(); ++y) {
        const double shift = plan.RowShift(y, second.Height());
        Pixel* row = result.Row<Pixel>(y);
        std::fill_n(row, result.Width(), background);
        ShiftLine<Pixel>({second.Row(y), width}, {row, result.Width()}, Round(shift) - plan.left_trim,
                         spill(Round(FractionOf(shift))), background);
        report(height + width + y);
    }
    return result;
}

template <typename Pixel>
void TurnAndShear(TRasterBitmap& image, double angle, bool antialias, Pixel background,
                  const ProgressCallback& progress) {
    int thousandths = Trunc<int64_t>(angle * 1000) % 360'000;
    for (; thousandths > 45'000; thousandths -= 90'000) RotateQuarterCCW(image);
    for (; thousandths < -45'000; thousandths += 90'000) RotateQuarterCW(image);
    if (thousandths == 0) return;
    const ShearPlan plan(image.Size(), thousandths / 1000.0);
    ReplacePlanes(image, [&](const TRasterBitmap& plane, bool is_alpha) {
        return is_alpha ? Sheared<uint8_t>(plane, plan, antialias, 0, {})
                        : Sheared(plane, plan, antialias, background, progress);
    });
}

}  // namespace

void RotateByShear(TRasterBitmap& image, double angle, bool antialias, TRGB background,
                   const ProgressCallback& progress) {
    if (image.PixelFormat() == ra24RGB) return TurnAndShear(image, angle, antialias, background, progress);
    RotateBilevel(image, angle, background.R != 0 && background.G != 0 && background.B != 0, progress);
}

void RotateByShearGray8(TRasterBitmap& image, double angle, bool antialias, uint8_t fill,
                        const ProgressCallback& progress) {
    if (image.BitCount() == 8) TurnAndShear(image, angle, antialias, fill, progress);
}

}  // namespace reelpost::image
