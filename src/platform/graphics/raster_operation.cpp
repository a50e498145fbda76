#include "platform/graphics/raster_operation.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <thread>

#include "platform/graphics/emf_fields.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {
namespace {

QRgb Argb(TColor color) { return qRgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

constexpr BrushPattern kHatches[] = {
    {0, 0, 0, 0xFF, 0, 0, 0, 0},                       // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal, top left to bottom right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

int Wrap(int value, int size) { return ((value % size) + size) % size; }

QRegion Unite(std::span<const TRect> rects) {
    if (rects.size() == 1) return ToQRegion(rects[0]);
    if (rects.empty()) return {};
    // Halves at a time, so that each rectangle takes part in few unions.
    const size_t half = rects.size() / 2;
    return Unite(rects.first(half)) | Unite(rects.subspan(half));
}

// Shading a triangle takes a few operations on each pixel's weights, done on several pixels at a time: with 256-bit
// vectors where the processor has them, which the loader picks. Each lane works as one pixel alone would, so that the
// picture is the same on every processor. ThreadSanitizer cannot run the loader's choice, which comes before it is
// set up.
#ifdef __SANITIZE_THREAD__
#define REELPOST_VECTOR_CLONES
#else
#define REELPOST_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#endif

constexpr size_t kLanes = 4;
/// A triangle of fewer pixels than this is shaded on one thread; larger ones take a thread for each as many.
constexpr int64_t kPixelsPerThread = 1 << 18;
constexpr size_t kMostShadingThreads = 8;
constexpr int kRowsPerBand = 16;
using Lanes = double __attribute__((vector_size(kLanes * sizeof(double))));
using LaneMask = int64_t __attribute__((vector_size(kLanes * sizeof(int64_t))));
using WholeLanes = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));

/// Bytes of pixels taken together.
using ByteLanes = uint8_t __attribute__((vector_size(16)));

struct Shading {
    double ax, ay, bx, by, cx, cy, area;
    /// Red, green and blue of each corner.
    std::array<double, 3> a, b, c;
};

std::array<double, 3> Channels(TColor color) {
    return {double(GetRValue(color)), double(GetGValue(color)), double(GetBValue(color))};
}

/// Shades the pixels of one row from `first` whose middles the triangle holds, in groups of `kLanes`; `row` holds
/// whole groups.
REELPOST_VECTOR_CLONES void ShadeRow(const Shading& t, double py, int first, std::span<uint32_t> row) {
    const Lanes steps = {0.5, 1.5, 2.5, 3.5};
    for (size_t i = 0; i < row.size(); i += kLanes) {
        const Lanes px = double(first) + double(i) + steps;
        const Lanes wa = ((t.bx - px) * (t.cy - py) - (t.cx - px) * (t.by - py)) / t.area;
        const Lanes wb = ((t.cx - px) * (t.ay - py) - (t.ax - px) * (t.cy - py)) / t.area;
        const Lanes wc = 1 - wa - wb;
        const LaneMask inside = ~((wa < 0) | (wb < 0) | (wc < 0));
        const Lanes zero = {};
        const auto channel = [&](double at_a, double at_b, double at_c) {
            // Not negative where the weights are not; rounded half up, as std::lround rounds such a value: what
            // the conversion cuts off is exact.
            const Lanes mix = inside ? wa * at_a + wb * at_b + wc * at_c : zero;
            const WholeLanes whole = __builtin_convertvector(mix, WholeLanes);
            return whole - __builtin_convertvector(mix - __builtin_convertvector(whole, Lanes) >= 0.5, WholeLanes);
        };
        const WholeLanes pixel = int32_t(0xFF000000) | (channel(t.a[0], t.b[0], t.c[0]) & 0xFF) << 16 |
                                 (channel(t.a[1], t.b[1], t.c[1]) & 0xFF) << 8 |
                                 (channel(t.a[2], t.b[2], t.c[2]) & 0xFF);
        WholeLanes before;
        std::memcpy(&before, &row[i], sizeof before);
        const WholeLanes after = __builtin_convertvector(inside, WholeLanes) ? pixel : before;
        std::memcpy(&row[i], &after, sizeof after);
    }
}

/// Combines a pen's colour with the 24-bit pixels within `area`, bit by bit: `result(pen byte, destination bit)`
/// gives each bit's outcome for the pen's byte, over a clear destination bit or a set one. Each byte becomes what it
/// is where the destination is clear, with the bits that a set destination bit turns flipped.
template <typename Result>
void CombineWithPen(TBitmap& bitmap, const TRegion& area, QRgb pen, Result result) {
    const uint8_t pens[3] = {uint8_t(qBlue(pen)), uint8_t(qGreen(pen)), uint8_t(qRed(pen))};
    const TRect bounds = area.Bounds().Intersected(bitmap.Bounds());
    std::vector<uint8_t> base(size_t(std::max(bounds.Width(), 0)) * 3), flips(base.size());
    for (size_t i = 0; i < base.size(); ++i) {
        base[i] = result(pens[i % 3], false);
        flips[i] = base[i] ^ result(pens[i % 3], true);
    }
    for (const TRect& r : area.Rects()) {
        const TRect part = r.Intersected(bounds);
        if (part.IsEmpty()) continue;
        const size_t length = size_t(part.Width()) * 3;
        for (int y = part.Top; y < part.Bottom; ++y) {
            uint8_t* pixels = bitmap.ScanLine(y) + size_t(part.Left) * 3;
            size_t i = 0;
            for (; i + sizeof(ByteLanes) <= length; i += sizeof(ByteLanes)) {
                ByteLanes from, turn, lanes;
                std::memcpy(&from, base.data() + i, sizeof from);
                std::memcpy(&turn, flips.data() + i, sizeof turn);
                std::memcpy(&lanes, pixels + i, sizeof lanes);
                lanes = from ^ (turn & lanes);
                std::memcpy(pixels + i, &lanes, sizeof lanes);
            }
            for (; i < length; ++i) pixels[i] = uint8_t(base[i] ^ (flips[i] & pixels[i]));
        }
    }
}

}  // namespace

TRegion RegionOfRects(std::span<const TRect> rects) { return ToRegion(Unite(rects)); }

BrushPattern HatchPattern(uint32_t hatch) { return kHatches[hatch <= HS_DIAGCROSS ? hatch : 0]; }

QImage BrushImage(const LogBrush& brush, TColor text, TColor background, bool opaque) {
    if (brush.Style == BS_HATCHED) {
        QImage tile(8, 8, QImage::Format_ARGB32);
        const BrushPattern rows = HatchPattern(brush.Hatch);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, rows[y] & (0x80 >> x) ? Argb(brush.Color) : opaque ? Argb(background) : 0);
        return tile;
    }
    if ((brush.Style == BS_DIBPATTERNPT || brush.Style == BS_PATTERN || brush.Style == BS_DIBPATTERN) &&
        brush.Pattern && !brush.Pattern->Empty()) {
        QImage tile = ToQImage(*brush.Pattern).convertToFormat(QImage::Format_ARGB32);
        if (brush.MonochromePattern) {
            // Dark bits take the text colour, light ones the background.
            for (int y = 0; y < tile.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
                for (int x = 0; x < tile.width(); ++x) row[x] = qGray(row[x]) < 128 ? Argb(text) : Argb(background);
            }
        }
        return tile;
    }
    QImage tile(1, 1, QImage::Format_ARGB32);
    tile.setPixel(0, 0, Argb(brush.Color));
    return tile;
}

QBrush MakeBrush(const LogBrush& brush, TColor text, TColor background, bool opaque) {
    if (brush.Style == BS_NULL) return Qt::NoBrush;
    if (brush.Style == BS_SOLID) return QColor(Argb(brush.Color));
    return QBrush(BrushImage(brush, text, background, opaque));
}

bool RopUsesSource(uint32_t rop) {
    const uint32_t code = rop >> 16 & 0xFF;
    return (code >> 2 & 0x33) != (code & 0x33);
}

uint32_t TernaryRop(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
    const uint32_t code = rop >> 16 & 0xFF;
    uint32_t result = 0;
    // Bit (P << 2 | S << 1 | D) of the code gives the result for those three input bits.
    for (uint32_t term = 0; term < 8; ++term) {
        if (!(code >> term & 1)) continue;
        result |= (term & 4 ? p : ~p) & (term & 2 ? s : ~s) & (term & 1 ? d : ~d);
    }
    return result;
}

void ApplyTernaryRop(TBitmap& bitmap, const TRegion& area, const QRect& destination, const QImage& source,
                     const QImage& pattern, TPoint brush_origin, uint32_t rop, const QImage& mask) {
    if (destination.isEmpty() || pattern.isNull()) return;
    // A solid brush, no mask and no source that counts combine each pixel's bytes alike; a null source reads as black.
    if (bitmap.PixelFormat() == pf24bit && pattern.size() == QSize(1, 1) && mask.isNull() &&
        (source.isNull() || !RopUsesSource(rop))) {
        const QRgb pen = pattern.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
        CombineWithPen(bitmap, area, pen, [&](uint8_t pen_byte, bool set) {
            return uint8_t(TernaryRop(rop, pen_byte, 0, set ? 0xFF : 0));
        });
        return;
    }
    const QImage src = source.isNull() ? QImage() : source.convertToFormat(QImage::Format_RGB32);
    const QImage chooser = mask.isNull() ? QImage() : mask.convertToFormat(QImage::Format_RGB32);
    // The background operation stands in the top byte, where a mask's dark pixels choose it.
    const uint32_t background_rop = rop >> 8 & 0xFF0000;
    std::vector<uint32_t> row;
    for (const TRect& r : area.Rects()) {
        row.resize(size_t(r.Width()));
        for (int y = r.Top; y < r.Bottom; ++y) {
            bitmap.ReadArgb(r.Left, y, row);
            const int sy = src.isNull() ? 0 : int(int64_t(y - destination.top()) * src.height() / destination.height());
            const auto* pattern_row =
                reinterpret_cast<const QRgb*>(pattern.constScanLine(Wrap(y - brush_origin.Y, pattern.height())));
            for (int x = r.Left; x < r.Right; ++x) {
                uint32_t s = 0;
                if (!src.isNull()) {
                    const int sx = int(int64_t(x - destination.left()) * src.width() / destination.width());
                    s = reinterpret_cast<const QRgb*>(
                        src.constScanLine(std::clamp(sy, 0, src.height() - 1)))[std::clamp(sx, 0, src.width() - 1)];
                }
                const uint32_t p = pattern_row[Wrap(x - brush_origin.X, pattern.width())];
                uint32_t operation = rop;
                if (!chooser.isNull()) {
                    const int mx = int(int64_t(x - destination.left()) * chooser.width() / destination.width());
                    const int my = int(int64_t(y - destination.top()) * chooser.height() / destination.height());
                    const QRgb m = reinterpret_cast<const QRgb*>(chooser.constScanLine(
                        std::clamp(my, 0, chooser.height() - 1)))[std::clamp(mx, 0, chooser.width() - 1)];
                    if (qGray(m) < 128) operation = background_rop;
                }
                uint32_t& d = row[size_t(x - r.Left)];
                d = 0xFF000000 | (TernaryRop(operation, p, s, d) & 0xFFFFFF);
            }
            bitmap.WriteArgb(r.Left, y, row);
        }
    }
}

bool ApplyBinaryRop(TBitmap& bitmap, const TRegion& area, TColor color, int rop2) {
    if (bitmap.PixelFormat() != pf24bit || rop2 < 1 || rop2 > 16) return false;
    // Bit (P << 1 | D) of the operation's number less one gives the result for a pen bit P over a bit D.
    const unsigned code = unsigned(rop2 - 1);
    CombineWithPen(bitmap, area, Argb(color), [&](uint8_t pen, bool destination) {
        const uint8_t clear_pen = code >> (destination ? 1 : 0) & 1 ? 0xFF : 0;
        const uint8_t set_pen = code >> (destination ? 3 : 2) & 1 ? 0xFF : 0;
        return uint8_t((clear_pen & ~pen) | (set_pen & pen));
    });
    return true;
}

TRegion FloodRegion(const TBitmap& bitmap, const TRect& area, TPoint seed, TColor color, bool surface) {
    const TRect box = area.Intersected(bitmap.Bounds());
    if (!box.Contains(seed)) return {};
    const int width = box.Width(), height = box.Height();
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        bitmap.ReadArgb(box.Left, box.Top + y, std::span(pixels).subspan(size_t(y) * width, size_t(width)));
    const uint32_t key = Argb(color) & 0xFFFFFF;
    auto inside = [&](int x, int y) {
        const bool same = (pixels[size_t(y) * width + x] & 0xFFFFFF) == key;
        return surface ? same : !same;
    };
    std::vector<uint8_t> seen(pixels.size());
    std::deque<TPoint> pending{{seed.X - box.Left, seed.Y - box.Top}};
    std::vector<TRect> runs;
    while (!pending.empty()) {
        const TPoint p = pending.front();
        pending.pop_front();
        if (seen[size_t(p.Y) * width + p.X] || !inside(p.X, p.Y)) continue;
        int left = p.X, right = p.X;
        while (left > 0 && !seen[size_t(p.Y) * width + left - 1] && inside(left - 1, p.Y)) --left;
        while (right + 1 < width && !seen[size_t(p.Y) * width + right + 1] && inside(right + 1, p.Y)) ++right;
        for (int x = left; x <= right; ++x) {
            seen[size_t(p.Y) * width + x] = 1;
            if (p.Y > 0) pending.push_back({x, p.Y - 1});
            if (p.Y + 1 < height) pending.push_back({x, p.Y + 1});
        }
        runs.push_back({box.Left + left, box.Top + p.Y, box.Left + right + 1, box.Top + p.Y + 1});
    }
    return RegionOfRects(runs);
}

void FillGradientTriangle(TBitmap& bitmap, const TRegion& clip, GradientVertex a, GradientVertex b, GradientVertex c) {
    const double area = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
    if (area == 0 || !std::isfinite(area)) return;
    const TRect bounds =
        TRect{RoundClamped(std::floor(std::min({a.X, b.X, c.X}))), RoundClamped(std::floor(std::min({a.Y, b.Y, c.Y}))),
              RoundClamped(std::ceil(std::max({a.X, b.X, c.X}))) + 1,
              RoundClamped(std::ceil(std::max({a.Y, b.Y, c.Y}))) + 1}
            .Intersected(bitmap.Bounds());
    const TRegion region = clip.Intersected(bounds);
    // Each weight times the area is a line along a row. Where it crosses zero bounds the pixels that the weights
    // below take; the bounds are widened by more than the rounding of the weights can move them, so that the test of
    // each pixel decides as before, and a row costs only what the triangle covers of it.
    const double largest = std::max({std::abs(a.X), std::abs(a.Y), std::abs(b.X), std::abs(b.Y), std::abs(c.X),
                                     std::abs(c.Y), double(bounds.Right), double(bounds.Bottom)}) +
                           1;
    const double rounding = 64 * std::numeric_limits<double>::epsilon() * largest * largest;
    const auto narrow = [&](double& left, double& right, double at_zero, double slope) {
        // The weight times the area is at_zero + slope * px, and its sign is the area's where the weight is not
        // negative.
        if (slope == 0) return;
        const double margin = 2 + rounding / std::abs(slope);
        const double crossing = -at_zero / slope;
        if (!std::isfinite(crossing) || !std::isfinite(margin)) return;
        if ((slope > 0) == (area > 0)) {
            left = std::max(left, crossing - margin);
        } else {
            right = std::min(right, crossing + margin);
        }
    };
    const Shading shading{a.X, a.Y, b.X, b.Y, c.X, c.Y, area, Channels(a.Color), Channels(b.Color), Channels(c.Color)};
    const auto shade_rows = [&](const TRect& r, int top, int bottom, std::vector<uint32_t>& row) {
        for (int y = top; y < bottom; ++y) {
            const double py = y + 0.5;
            // In pixel middles: px = x + 0.5.
            double left = r.Left + 0.5, right = r.Right - 0.5;
            narrow(left, right, b.X * (c.Y - py) - c.X * (b.Y - py), b.Y - c.Y);
            narrow(left, right, c.X * (a.Y - py) - a.X * (c.Y - py), c.Y - a.Y);
            narrow(left, right, area - (b.X * (c.Y - py) - c.X * (b.Y - py)) - (c.X * (a.Y - py) - a.X * (c.Y - py)),
                   a.Y - b.Y);
            if (!(left <= right)) continue;
            const int first = std::max(r.Left, int(std::floor(left - 0.5)));
            const int last = std::min(r.Right, int(std::ceil(right - 0.5)) + 1);
            if (first >= last) continue;
            const size_t count = size_t(last - first);
            // Whole groups of lanes; those past the end are shaded and not written.
            row.resize((count + kLanes - 1) / kLanes * kLanes);
            bitmap.ReadArgb(first, y, std::span(row).first(count));
            ShadeRow(shading, py, first, row);
            bitmap.WriteArgb(first, y, std::span(row).first(count));
        }
    };
    // Bands of rows of a large triangle are shaded on several threads; each row depends on no other, and the
    // pixels of a direct colour format are the bitmap's own, apart from row to row.
    int64_t pixels = 0;
    for (const TRect& r : region.Rects()) pixels += int64_t(r.Width()) * r.Height();
    static const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const bool direct = bitmap.PixelFormat() == pf24bit || bitmap.PixelFormat() == pf32bit;
    const size_t threads =
        direct ? std::clamp<size_t>(size_t(pixels / kPixelsPerThread), 1, std::min(cores, kMostShadingThreads)) : 1;
    if (threads == 1) {
        std::vector<uint32_t> row;
        for (const TRect& r : region.Rects()) shade_rows(r, r.Top, r.Bottom, row);
        return;
    }
    struct Band {
        TRect rect;
        int top, bottom;
    };
    std::vector<Band> bands;
    for (const TRect& r : region.Rects())
        for (int top = r.Top; top < r.Bottom; top += kRowsPerBand)
            bands.push_back({r, top, std::min(r.Bottom, top + kRowsPerBand)});
    // Each thread's row is as wide as any it takes, so that no thread allocates.
    std::vector<std::vector<uint32_t>> rows(threads, std::vector<uint32_t>(size_t(bounds.Width()) + kLanes));
    std::atomic<size_t> next{0};
    const auto take_bands = [&](std::vector<uint32_t>& row) {
        for (size_t i; (i = next.fetch_add(1)) < bands.size();)
            shade_rows(bands[i].rect, bands[i].top, bands[i].bottom, row);
    };
    std::vector<std::jthread> helpers;
    for (size_t i = 1; i < threads; ++i) helpers.emplace_back(take_bands, std::ref(rows[i]));
    take_bands(rows[0]);
}

}  // namespace reelpost::inline platform
