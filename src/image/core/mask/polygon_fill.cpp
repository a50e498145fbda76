#include <algorithm>

#include "image/core/mask/raster_mask.h"

namespace reelpost::image {

namespace {

/// A side of a polygon that is not horizontal. It crosses the rows from its top to just above its bottom.
struct Edge {
    TPoint top;
    TPoint bottom;

    /// The nearest column; a half goes toward the top end.
    int ColumnAt(int y) const {
        const int64_t dx = int64_t{bottom.X} - top.X;
        const uint64_t height = int64_t{bottom.Y} - top.Y;
        const uint64_t run = static_cast<uint64_t>(std::abs(dx)) * static_cast<uint64_t>(int64_t{y} - top.Y);
        const int64_t columns = run / height + (run % height * 2 > height);
        return static_cast<int>(top.X + (dx < 0 ? -columns : columns));
    }
};

/// The edges, the one that starts highest last.
std::vector<Edge> EdgesOf(std::span<const TPoint> points) {
    std::vector<Edge> edges;
    for (size_t i = 0; i < points.size(); ++i) {
        const TPoint from = points[i], to = points[(i + 1) % points.size()];
        if (from.Y != to.Y) edges.push_back(from.Y < to.Y ? Edge{from, to} : Edge{to, from});
    }
    std::ranges::sort(edges, std::greater(), [](const Edge& edge) { return edge.top.Y; });
    return edges;
}

/// Answers whether any pixel was written.
bool FillSpans(TRasterMask& mask, int value, std::vector<Edge> waiting) {
    if (waiting.empty()) return false;
    bool written = false;
    std::vector<Edge> active;
    std::vector<int> columns;
    for (int y = std::max(waiting.back().top.Y, 0); y < mask.Height() && !(waiting.empty() && active.empty()); ++y) {
        for (; !waiting.empty() && waiting.back().top.Y <= y; waiting.pop_back()) active.push_back(waiting.back());
        std::erase_if(active, [&](const Edge& edge) { return edge.bottom.Y <= y; });

        columns.clear();
        for (const Edge& edge : active) columns.push_back(std::max(edge.ColumnAt(y), 0));
        std::ranges::sort(columns);
        for (size_t i = 0; i + 1 < columns.size(); i += 2)
            written |= mask.FillRow(value, columns[i], columns[i + 1] - 1, y) > 0;
    }
    return written;
}

}  // namespace

void TRasterMask::FillPolygon(int value, std::span<const TPoint> points) {
    if (!FillSpans(*this, value, EdgesOf(points))) return EmptyBox();
    if (value == 0) return;
    for (const TPoint point : points) {
        X1 = std::min(X1, point.X);
        Y1 = std::min(Y1, point.Y);
        if (point.X > X2) X2 = point.X - 1;
        if (point.Y > Y2) Y2 = point.Y - 1;
    }
    ClampBox();
}

void TRasterMask::FillPolygons(int value, std::span<const TPoint> points) {
    for (auto start = points.begin();;) {
        const auto end = std::ranges::find(start, points.end(), kPolygonSeparator, &TPoint::X);
        FillPolygon(value, {start, end});
        if (end == points.end()) break;
        start = end + 1;
    }
    CheckFull();
}

}  // namespace reelpost::image
