#pragma once

#include <span>
#include <vector>

#include "platform/base/geometry.h"

namespace reelpost::inline platform {
class TBitmap;
}

namespace reelpost::image {

/// A set of pixels of a frame, held as runs per row. Shapes follow the rules of window regions: a rectangle leaves
/// out its right and bottom edges, whichever way round they are given, and a polygon or a rounded corner takes the
/// pixels whose centres lie inside. Whatever falls outside the frame is dropped as it is added.
class SpanRegion {
public:
    struct Span {
        int Left, Right;
    };

    SpanRegion(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Sorted and disjoint, once the region is read.
    std::span<const Span> Row(int y) const;
    bool Contains(int x, int y) const;

    void AddRect(const TRect& rect);
    /// A rectangle whose corners are quarters of a `corner_width` x `corner_height` ellipse.
    void AddRoundRect(const TRect& rect, int corner_width, int corner_height);
    /// Filled by the winding rule.
    void AddPolygon(std::span<const TPoint> points);

    void Intersect(const SpanRegion& other);
    void ExclusiveOr(const SpanRegion& other);

private:
    /// Rectangles wait as they are, and become runs when the region is read: rows between two of their edges
    /// share one set of runs.
    void SpreadRects() const;
    void AddSpan(int y, double left, double right);
    /// Pixel centres in [left, right).
    void AddCentres(int y, double left, double right);
    void Normalize() const;

    int width_, height_;
    /// Moves a row's shared runs into its own.
    void OwnRow(int y) const;

    mutable std::vector<std::vector<Span>> rows_;
    /// Runs that whole bands of rows share, and for each row the band's runs it holds, or -1.
    mutable std::vector<std::vector<Span>> shared_runs_;
    mutable std::vector<int> shared_;
    mutable std::vector<TRect> rects_;
    mutable bool normalized_ = true;
};

/// Copies the pixels of `picture` that the region holds into the same places of `frame`. Both are 24-bit bitmaps
/// at least as large as the region.
void DrawThroughRegion(TBitmap& frame, const SpanRegion& region, const TBitmap& picture);

}  // namespace reelpost::image
