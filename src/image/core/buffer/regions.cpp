// Fills, copies of rectangles, and the tests that look at every pixel.
#include "image/core/buffer/raster_bitmap.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/pixel_conversion.h"

namespace reelpost::image {

namespace {

TRGB ColorOf(double value) { return ColorToTRGB(static_cast<TColor>(Trunc<int64_t>(value))); }

bool IsMaximum(TRasterPixelFormat format, double value) {
    if (ChannelCountOf(format) > 1) return ColorOf(value) == kWhite;
    if (format == ra32f) return value == 1;
    if (format == ra1g) return Trunc(value) != 0;
    return Trunc(value) == (1 << BitCountOf(format)) - 1;
}

void FillRun(uint8_t* row, TRasterPixelFormat format, int x, int count, double value) {
    if (format == ra1g) return FillBits(row, x, count, Trunc(value) != 0);
    WithPixelType(format, [&]<typename Pixel>(Pixel) {
        const std::span run(reinterpret_cast<Pixel*>(row) + x, count);
        if constexpr (std::is_same_v<Pixel, float>) {
            std::ranges::fill(run, static_cast<float>(value));
        } else if constexpr (std::is_integral_v<Pixel>) {
            std::ranges::fill(run, static_cast<Pixel>(Trunc<int64_t>(value)));
        } else if constexpr (std::is_same_v<Pixel, TRGB32>) {
            for (const TRGB color = ColorOf(value); TRGB32 & pixel : run) pixel.Color = color;
        } else {
            std::ranges::fill(run, FromRGB<Pixel>(ColorOf(value)));
        }
    });
}

/// One axis of a copy, clipped to both images.
struct Run {
    int source = 0;
    int target = 0;
    int length = 0;
};

Run ClipRun(int64_t source, int64_t target, int64_t length, int source_size, int target_size) {
    const int64_t skipped = std::max<int64_t>(-target, 0);
    source += skipped;
    target += skipped;
    length -= skipped;
    if (source + length <= 0) return {};
    // A run that starts before the source and reaches into it slides in; the target does not follow.
    source = std::max<int64_t>(source, 0);
    length = std::min({length, source_size - source, target_size - target});
    return length > 0 ? Run{static_cast<int>(source), static_cast<int>(target), static_cast<int>(length)} : Run{};
}

/// Calls `transfer(source_y, target_row, columns)` for each row of a clipped copy.
template <typename Transfer>
void TransferRows(const TRasterBitmap& source, TRasterBitmap& target, TPoint from, TPoint to, TSize size,
                  Transfer transfer) {
    const Run columns = ClipRun(from.X, to.X, size.Width, source.Width(), target.Width());
    const Run rows = ClipRun(from.Y, to.Y, size.Height, source.Height(), target.Height());
    if (columns.length == 0) return;
    for (int i = 0; i < rows.length; ++i) transfer(rows.source + i, target.RowPointer(rows.target + i), columns);
}

/// The pixels that a copy of `size` from `from` can reach, in an image of their own.
TRasterBitmap CutOut(const TRasterBitmap& source, TPoint from, TSize size) {
    TRasterBitmap part(ClipRun(from.X, 0, size.Width, source.Width(), INT32_MAX).length,
                       ClipRun(from.Y, 0, size.Height, source.Height(), INT32_MAX).length, source.PixelFormat());
    source.CopyRegionTo(part, from.X, from.Y, 0, 0, size.Width, size.Height);
    return part;
}

template <typename Element, typename Test>
bool AllOf(const TRasterBitmap& image, int64_t per_row, Test test) {
    if (image.HasNoImage()) return true;
    for (int y = 0; y < image.Height(); ++y) {
        if (!std::ranges::all_of(std::span(image.Row<Element>(y), per_row), test)) return false;
    }
    return true;
}

}  // namespace

void TRasterBitmap::FillWithValue(double value) {
    const TRasterPixelFormat format = PixelFormat();
    if (format == raNone) return;
    Full = IsMaximum(format, value);
    if (HasNoImage()) return;
    Bytes row(RowPointer(0), RowPointer(0) + RowLength());
    if (BitCount() <= 8) {
        std::ranges::fill(row, format == ra1g ? (Full ? 255 : 0) : static_cast<uint8_t>(Trunc<int64_t>(value)));
    } else {
        FillRun(row.data(), format, 0, Width(), value);
    }
    for (int y = 0; y < Height(); ++y) std::ranges::copy(row, RowToOverwrite(y));
}

void TRasterBitmap::FillRegion(int x1, int y1, int x2, int y2, double value) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, Width() - 1);
    y2 = std::min(y2, Height() - 1);
    if (HasNoImage() || x2 < x1 || y2 < y1) return;
    const TRasterPixelFormat format = PixelFormat();
    value = std::trunc(value);
    for (int y = y1; y <= y2; ++y) FillRun(RowPointer(y), format, x1, x2 - x1 + 1, value);
    Full = Full && IsMaximum(format, value);
}

void TRasterBitmap::CopyRegionTo(TRasterBitmap& target, int source_x, int source_y, int target_x, int target_y,
                                 int width, int height) const {
    const TPoint from{source_x, source_y}, to{target_x, target_y};
    const TSize size{width, height};
    if (HasNoImage()) return;
    if (&target == this) return CutOut(*this, from, size).CopyRegionTo(target, 0, 0, to.X, to.Y, width, height);

    const TRasterPixelFormat format = PixelFormat();
    const size_t pixel_size = BitCount() / 8;
    if (format == ra1g && target.PixelFormat() == ra24RGB) {
        TransferRows(*this, target, from, to, size, [&](int y, uint8_t* row, Run run) {
            ReadRowAsRGB(run.source, y, std::span(reinterpret_cast<TRGB*>(row) + run.target, run.length));
        });
    } else if (format == target.PixelFormat()) {
        TransferRows(*this, target, from, to, size, [&](int y, uint8_t* row, Run run) {
            if (format == ra1g) return CopyBits(row, RowPointer(y), run.target, run.source, run.length, RowLength());
            std::copy_n(RowPointer(y) + run.source * pixel_size, run.length * pixel_size,
                        row + run.target * pixel_size);
        });
    }
}

void TRasterBitmap::CombineAlphaRegionTo(TRasterBitmap& target, int source_x, int source_y, int target_x, int target_y,
                                         int width, int height) {
    const TRasterBitmap* from = GetAlphaChannel();
    TRasterBitmap* to = target.GetAlphaChannel();
    if (!from || !to || from->PixelFormat() != ra8g || to->PixelFormat() != ra8g) return;
    std::optional<TRasterBitmap> snapshot;
    if (from == to) from = &snapshot.emplace(*from);
    TransferRows(*from, *to, {source_x, source_y}, {target_x, target_y}, {width, height},
                 [&](int y, uint8_t* row, Run run) {
                     const uint8_t* alpha = from->RowPointer(y) + run.source;
                     for (uint8_t& value : std::span(row + run.target, run.length)) value = std::max(value, *alpha++);
                 });
}

void TRasterBitmap::MoveRegion(int x1, int y1, int x2, int y2, int target_x, int target_y, double value) {
    const TSize size{Trunc(double(x2) - x1 + 1), Trunc(double(y2) - y1 + 1)};
    const TRasterBitmap part = CutOut(*this, {x1, y1}, size);
    FillRegion(x1, y1, x2, y2, value);
    part.CopyRegionTo(*this, 0, 0, target_x, target_y, part.Width(), part.Height());
}

void TRasterBitmap::RecalcFullFlag() {
    Full = AllOf<uint8_t>(*this, PixelBytes(Width(), BitCount()), [](uint8_t byte) { return byte == 255; });
}

bool TRasterBitmap::IsAllZero() const {
    return AllOf<uint8_t>(*this, RowLength(), [](uint8_t byte) { return byte == 0; });
}

bool TRasterBitmap::IsAllGray() const {
    switch (PixelFormat()) {
        case ra8p: return std::ranges::all_of(Palette(), IsGray);
        case ra24RGB: return AllOf<TRGB>(*this, Width(), [](TRGB color) { return IsGray(color); });
        case raRGB48: return AllOf<TRGB48>(*this, Width(), [](TRGB48 c) { return c.R == c.G && c.G == c.B; });
        default: return true;
    }
}

}  // namespace reelpost::image
