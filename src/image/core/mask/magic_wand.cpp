#include "image/core/mask/magic_wand.h"

#include <set>

namespace reelpost::image {

namespace {

TRasterMask GrowRegion(const TRasterBitmap& image, TPoint seed, int tolerance) {
    if (image.HasNoImage() || !image.Bounds().Contains(seed)) return {};
    TRasterMask region(image.Width(), image.Height(), 1);
    const TRGB seed_color = image.GetPixelAsRGB(seed.X, seed.Y);
    const auto joins = [&, bounds = image.Bounds()](int x, int y) {
        return bounds.Contains({x, y}) && !region.IsPointInside(x, y) &&
               ColorWithinTolerance(seed_color, image.GetPixelAsRGB(x, y), tolerance);
    };
    struct Segment {
        int y, left, right;
    };
    std::vector<Segment> to_scan{{seed.Y, seed.X, seed.X}};
    while (!to_scan.empty()) {
        const auto [y, first, last] = to_scan.back();
        to_scan.pop_back();
        for (int x = first; x <= last; ++x) {
            if (!joins(x, y)) continue;
            int left = x;
            while (joins(left - 1, y)) --left;
            while (joins(x + 1, y)) ++x;
            for (int i = left; i <= x; ++i) region.SetPixel(i, y, 1);
            to_scan.push_back({y - 1, left, x});
            to_scan.push_back({y + 1, left, x});
        }
    }
    return region;
}

/// Sets the region's pixels in `mask`, moved so that `origin` lands at its corner, and none outside `limits`.
void Stamp(const TRasterMask& region, bool widen, const TRect& limits, TPoint origin, int value, TRasterMask& mask) {
    const int reach = widen ? 1 : 0;
    for (int y = region.Y1; y <= region.Y2; ++y) {
        for (int x = region.X1; x <= region.X2; ++x) {
            if (!region.IsPointInside(x, y)) continue;
            const TRect dab = TRect::At({x, y}, {1, 1}).Inflated(reach, reach).Intersected(limits);
            for (int v = dab.Top; v < dab.Bottom; ++v) {
                for (int u = dab.Left; u < dab.Right; ++u) mask.SetPixel(u - origin.X, v - origin.Y, value);
            }
        }
    }
}

/// Indexed by chain code: counter-clockwise from the right.
constexpr TPoint kMoves[] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

/// Walks around a shape on a grid so fine that the outlines of neighbouring pixels never touch.
class OutlineTracer {
public:
    static constexpr int kCellsPerPixel = 4;
    static constexpr int kMargin = 2;

    explicit OutlineTracer(const TRasterMask& shape) : shape_(shape) {}

    /// The boundary cell nearest to the top left corner.
    TPoint Start() const {
        TPoint best;
        int64_t least = INT64_MAX;
        for (int64_t y = 0; y <= shape_.Height() * int64_t{kCellsPerPixel} + 1 && y * y < least; ++y) {
            for (int64_t x = 0; x <= shape_.Width() * int64_t{kCellsPerPixel} + 1 && x * x + y * y < least; ++x) {
                const TPoint cell{int(x) + kMargin - 1, int(y) + kMargin - 1};
                if (!IsBoundary(cell)) continue;
                best = cell;
                least = x * x + y * y;
            }
        }
        return best;
    }

    std::vector<int> ChainCodes(TPoint start) const {
        std::set<std::pair<int, int>> visited;
        std::vector<int> codes;
        TPoint at = start;
        const auto is_open = [&](int code) {
            const TPoint next = at + kMoves[code];
            return IsBoundary(next) && !visited.contains({next.X, next.Y});
        };
        for (int heading = 1;; at = at + kMoves[heading]) {
            visited.insert({at.X, at.Y});
            const std::array choices{heading, 0, 2, 4, 6, 1, 3, 5, 7};
            const auto choice = std::ranges::find_if(choices, is_open);
            if (choice == choices.end()) break;
            codes.push_back(heading = *choice);
        }
        if (const auto* closing = std::ranges::find(kMoves, start - at); closing != std::end(kMoves))
            codes.push_back(closing - kMoves);
        return codes;
    }

private:
    bool IsFilled(TPoint cell) const {
        return cell.X >= kMargin && cell.Y >= kMargin &&
               shape_.IsPointInside((cell.X - kMargin) / kCellsPerPixel, (cell.Y - kMargin) / kCellsPerPixel);
    }

    bool IsBoundary(TPoint cell) const {
        return !IsFilled(cell) &&
               std::ranges::any_of(std::array{0, 2, 4, 6}, [&](int code) { return IsFilled(cell + kMoves[code]); });
    }

    const TRasterMask& shape_;
};

}  // namespace

bool ColorWithinTolerance(TRGB seed, TRGB color, int tolerance) {
    return std::max({std::abs(seed.R - color.R), std::abs(seed.G - color.G), std::abs(seed.B - color.B)}) <= tolerance;
}

void MagicWandToMask(const TRasterBitmap& image, TPoint seed, int value, TRasterMask& mask, int tolerance, bool widen) {
    Stamp(GrowRegion(image, seed, tolerance), widen, image.Bounds(), {}, value, mask);
}

std::vector<TPoint> MagicWandPolygon(const TRasterBitmap& image, TPoint seed, int tolerance, bool widen) {
    const TRasterMask region = GrowRegion(image, seed, tolerance);
    if (region.IsEmpty()) return {};
    const TRect box{region.X1, region.Y1, region.X2 + 1, region.Y2 + 1};
    TRasterMask shape(box.Width(), box.Height(), 1);
    Stamp(region, widen, box, box.TopLeft(), 1, shape);

    const OutlineTracer tracer(shape);
    std::vector<TPoint> corners;
    TPoint cell = tracer.Start();
    int heading = -1;
    for (const int code : tracer.ChainCodes(cell)) {
        if (std::exchange(heading, code) != code) {
            corners.push_back({box.Left + (cell.X - 1) / OutlineTracer::kCellsPerPixel,
                               box.Top + (cell.Y - 1) / OutlineTracer::kCellsPerPixel});
        }
        cell = cell + kMoves[code];
    }
    return corners;
}

void ColorRangeToMask(const TRasterBitmap& image, TPoint seed, int value, TRasterMask& mask, int tolerance) {
    if (image.HasNoImage() || !image.Bounds().Contains(seed)) return;
    const TRGB seed_color = image.GetPixelAsRGB(seed.X, seed.Y);
    std::vector<TRGB> row(image.Width());
    for (int y = 0; y < image.Height(); ++y) {
        image.ReadRowAsRGB(0, y, row);
        for (int x = 0; x < image.Width(); ++x) {
            if (ColorWithinTolerance(seed_color, row[x], tolerance)) mask.SetPixel(x, y, value);
        }
    }
}

}  // namespace reelpost::image
