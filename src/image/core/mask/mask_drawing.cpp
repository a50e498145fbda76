#include <QPainter>

#include "image/core/mask/raster_mask.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/pixel_types.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {
namespace {

/// Both ends included.
struct Range {
    int first;
    int last;
};

/// Maps one axis between the plane and its stretched copy, in fixed point.
class Axis {
public:
    static Axis Columns(const TRect& source, TSize size) { return {source.Left, source.Width(), size.Width}; }
    static Axis Rows(const TRect& source, TSize size) { return {source.Top, source.Height(), size.Height}; }

    int SourceOf(int position) const { return origin_ + (step_ * position >> kFractionBits); }

    /// The positions that are filled from the plane's pixels `first` to `last`.
    Range Filled(int first, int last) const {
        const double zoom = double(size_) / source_size_;
        return Clipped(Trunc((first - origin_) * zoom), Trunc((last - origin_ + 1) * zoom));
    }

    /// The positions that can show those pixels, with one to spare.
    Range Shown(int first, int last) const { return Clipped(PositionOf(first), PositionOf(last + 1) + 1); }

private:
    static constexpr int kFractionBits = 14;

    Axis(int origin, int source_size, int size)
        : origin_(origin),
          source_size_(source_size),
          size_(size),
          step_(std::max<int64_t>((int64_t{source_size} << kFractionBits) / size, 1)) {}

    int64_t PositionOf(int source) const { return (int64_t{source - origin_} << kFractionBits) / step_; }
    Range Clipped(int64_t first, int64_t last) const {
        return {int(std::clamp<int64_t>(first, 0, size_)), int(std::clamp<int64_t>(last, -1, size_ - 1))};
    }

    int origin_;
    int source_size_;
    int size_;
    int64_t step_;
};

bool IsSet(const TRasterMask& mask, const uint8_t* row, int x) {
    return mask.BitsPerPixel() == 1 ? TestBitMSB(row, x) : row[x] != 0;
}

/// For a pixel that is not on the plane's edge.
bool HasClearNeighbour(const TRasterMask& mask, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        const uint8_t* row = mask.RowPointer(y + dy);
        if (!IsSet(mask, row, x - 1) || !IsSet(mask, row, x) || !IsSet(mask, row, x + 1)) return true;
    }
    return false;
}

/// The border pixels of `stretched`, which is the `source` part of `mask`.
std::vector<TPoint> FindBorder(const TRasterMask& mask, const TRect& source, const TRasterMask& stretched) {
    const TSize size{stretched.Width(), stretched.Height()};
    const Axis columns = Axis::Columns(source, size), rows = Axis::Rows(source, size);
    const Range xs = columns.Shown(mask.X1, mask.X2), ys = rows.Shown(mask.Y1, mask.Y2);

    // Where the view cuts through the selection, there is no border.
    const auto is_border = [&](int x, int y) {
        if (x == 0) return columns.SourceOf(x) <= mask.X1;
        if (x == xs.last) return columns.SourceOf(x) >= mask.X2 || source.Width() == mask.Width();
        if (y == 0) return rows.SourceOf(y) <= mask.Y1;
        if (y == ys.last) return rows.SourceOf(y) >= mask.Y2 || source.Height() == mask.Height();
        return HasClearNeighbour(stretched, x, y);
    };

    std::vector<TPoint> border;
    for (int y = ys.first; y <= ys.last; ++y) {
        const uint8_t* row = stretched.RowPointer(y);
        for (int x = xs.first; x <= xs.last; ++x) {
            if (IsSet(stretched, row, x) && is_border(x, y)) border.push_back({x, y});
        }
    }
    return border;
}

/// Drops what lies before 0 from the target's extent, and as much from the source's.
void ClipAtZero(int& target_start, int target_size, int& source_start, int source_size) {
    if (target_start >= 0) return;
    source_start += Round(-double(target_start) * source_size / target_size);
    target_start = 0;
}

}  // namespace

const TRasterMask& TRasterMask::StretchMaskBits(const TRect& source, TSize size) const {
    if (!stretch_cache_) stretch_cache_ = std::make_shared<TRasterMask>();
    TRasterMask& stretched = *stretch_cache_;
    if (TSize{stretched.width_, stretched.height_} == size && stretched.bits_per_pixel_ == bits_per_pixel_) {
        stretched.Clear();
    } else {
        stretched.AllocateBits(size.Width, size.Height, bits_per_pixel_);
    }

    const Axis columns = Axis::Columns(source, size), rows = Axis::Rows(source, size);
    const Range xs = columns.Filled(X1, X2), ys = rows.Filled(Y1, Y2);
    for (int y = ys.first; y <= ys.last; ++y) {
        const int source_y = rows.SourceOf(y);
        if (!Contains(0, source_y)) continue;
        const uint8_t* from = RowPointer(source_y);
        uint8_t* to = stretched.RowPointer(y);
        for (int x = xs.first; x <= xs.last; ++x) {
            const int source_x = columns.SourceOf(x);
            if (source_x < 0 || source_x >= width_) continue;
            if (bits_per_pixel_ == 1) {
                WriteBitMSB(to, x, TestBitMSB(from, source_x));
            } else {
                to[x] = from[source_x];
            }
        }
    }
    return stretched;
}

void TRasterMask::DrawInverted(TCanvas& canvas, const TRect& target, const TRect& source) const {
    if (IsEmpty() || bits_per_pixel_ != 1 || source.IsEmpty()) return;
    TBitmap part(source.Width(), source.Height(), pf1bit);
    const TRect inside = source.Intersected({0, 0, width_, height_});
    for (int y = inside.Top; y < inside.Bottom; ++y) {
        CopyBits(part.ScanLine(y - source.Top), RowPointer(y), inside.Left - source.Left, inside.Left, inside.Width(),
                 row_length_);
    }
    const TCopyMode mode = std::exchange(canvas.CopyMode, cmSrcInvert);
    canvas.CopyRect(target, part, part.Bounds());
    canvas.CopyMode = mode;
}

void TRasterMask::DrawOutline(TCanvas& canvas, const TRect& target, const TRect& source, int phase, TColor color1,
                              TColor color2) const {
    if (IsEmpty() || bits_.empty() || target.IsEmpty() || source.IsEmpty()) return;
    const std::vector<TPoint> border = FindBorder(*this, source, StretchMaskBits(source, target.Size()));
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    const QColor dashes[] = {ToQColor(color2), ToQColor(color1)};
    canvas.Paint(target, [&](QPainter& painter) {
        for (const TPoint offset : border) {
            const TPoint at = target.TopLeft() + offset;
            painter.fillRect(at.X, at.Y, 1, 1, dashes[(unsigned(at.X + at.Y) + phase) % 8 / 4]);
        }
    });
}

void TRasterMask::MarkOuterArea(TBitmap& bitmap, TRect target, TRect source) const {
    constexpr TRGB kMark = MakeGray(97);
    if (IsEmpty() || bits_.empty() || target.IsEmpty()) return;
    if (bitmap.PixelFormat() != pf24bit) throw EInvalidOperation("A selection is marked in a 24-bit bitmap");
    ClipAtZero(target.Left, target.Width(), source.Left, source.Width());
    ClipAtZero(target.Top, target.Height(), source.Top, source.Height());
    if (target.IsEmpty() || source.IsEmpty()) return;

    const TRasterMask& stretched = StretchMaskBits(source, target.Size());
    const Range xs = Axis::Columns(source, target.Size()).Shown(0, width_ - 1);
    const Range ys = Axis::Rows(source, target.Size()).Shown(0, height_ - 1);
    const int last_x = std::min(xs.last, bitmap.Width() - 1 - target.Left);
    const int last_y = std::min(ys.last, bitmap.Height() - 1 - target.Top);
    for (int y = ys.first; y <= last_y && xs.first <= last_x; ++y) {
        const uint8_t* row = stretched.RowPointer(y);
        TRGB* pixels = reinterpret_cast<TRGB*>(bitmap.ScanLine(target.Top + y)) + target.Left;
        for (int x = xs.first + (xs.first + y) % 2; x <= last_x; x += 2) {
            if (!IsSet(stretched, row, x)) pixels[x] = kMark;
        }
    }
}

}  // namespace reelpost::image
