#pragma once

#include <algorithm>

namespace reelpost::inline platform {

struct TPoint {
    int X = 0;
    int Y = 0;

    constexpr TPoint operator+(TPoint other) const { return {X + other.X, Y + other.Y}; }
    constexpr TPoint operator-(TPoint other) const { return {X - other.X, Y - other.Y}; }
    constexpr bool operator==(const TPoint&) const = default;
};

struct TSize {
    int Width = 0;
    int Height = 0;

    constexpr bool operator==(const TSize&) const = default;
};

/// The right and bottom edges lie outside the rectangle.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static constexpr TRect At(TPoint corner, TSize size) {
        return {corner.X, corner.Y, corner.X + size.Width, corner.Y + size.Height};
    }

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TSize Size() const { return {Width(), Height()}; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }

    [[nodiscard]] constexpr TRect Moved(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    [[nodiscard]] constexpr TRect Inflated(int dx, int dy) const {
        return {Left - dx, Top - dy, Right + dx, Bottom + dy};
    }
    [[nodiscard]] constexpr TRect Normalized() const {
        return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
    }

    /// All zero when the two do not overlap.
    [[nodiscard]] constexpr TRect Intersected(const TRect& r) const {
        const TRect common{std::max(Left, r.Left), std::max(Top, r.Top), std::min(Right, r.Right),
                           std::min(Bottom, r.Bottom)};
        return common.IsEmpty() ? TRect{} : common;
    }

    /// The smallest rectangle around both; an empty one does not count.
    [[nodiscard]] constexpr TRect United(const TRect& r) const {
        if (IsEmpty() || r.IsEmpty()) return IsEmpty() ? r : *this;
        return {std::min(Left, r.Left), std::min(Top, r.Top), std::max(Right, r.Right), std::max(Bottom, r.Bottom)};
    }

    constexpr bool operator==(const TRect&) const = default;
};

}  // namespace reelpost::inline platform
