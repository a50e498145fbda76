#include "platform/graphics/raster_operation.h"

#include <cmath>
#include <deque>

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
    std::vector<uint32_t> row;
    for (const TRect& r : region.Rects()) {
        row.resize(size_t(r.Width()));
        for (int y = r.Top; y < r.Bottom; ++y) {
            bitmap.ReadArgb(r.Left, y, row);
            for (int x = r.Left; x < r.Right; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double wa = ((b.X - px) * (c.Y - py) - (c.X - px) * (b.Y - py)) / area;
                const double wb = ((c.X - px) * (a.Y - py) - (a.X - px) * (c.Y - py)) / area;
                const double wc = 1 - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                auto mix = [&](auto channel) {
                    return int(std::lround(wa * channel(a.Color) + wb * channel(b.Color) + wc * channel(c.Color)));
                };
                row[size_t(x - r.Left)] = qRgb(mix(GetRValue), mix(GetGValue), mix(GetBValue));
            }
            bitmap.WriteArgb(r.Left, y, row);
        }
    }
}

}  // namespace reelpost::inline platform
