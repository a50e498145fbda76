#include "image/proc/span_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/bitmap.h"

namespace reelpost::image {
namespace {

using Span = SpanRegion::Span;

/// Walks two sorted, disjoint rows and keeps the pixels for which `keep` says yes.
template <typename Keep>
std::vector<Span> Combine(std::span<const Span> a, std::span<const Span> b, Keep keep) {
    std::vector<int> edges;
    edges.reserve(2 * (a.size() + b.size()));
    for (const Span& s : a) edges.insert(edges.end(), {s.Left, s.Right});
    for (const Span& s : b) edges.insert(edges.end(), {s.Left, s.Right});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<Span> result;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const int left = edges[i], right = edges[i + 1];
        while (ia < a.size() && a[ia].Right <= left) ++ia;
        while (ib < b.size() && b[ib].Right <= left) ++ib;
        const bool in_a = ia < a.size() && a[ia].Left <= left;
        const bool in_b = ib < b.size() && b[ib].Left <= left;
        if (!keep(in_a, in_b)) continue;
        if (!result.empty() && result.back().Right == left) {
            result.back().Right = right;
        } else {
            result.push_back({left, right});
        }
    }
    return result;
}

}  // namespace

SpanRegion::SpanRegion(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rows_(height_) {}

std::span<const Span> SpanRegion::Row(int y) const {
    Normalize();
    if (y < 0 || y >= height_) return {};
    return rows_[y];
}

bool SpanRegion::Contains(int x, int y) const {
    return std::ranges::any_of(Row(y), [x](const Span& s) { return x >= s.Left && x < s.Right; });
}

void SpanRegion::AddSpan(int y, double left, double right) {
    const int l = static_cast<int>(std::max(left, 0.0));
    const int r = static_cast<int>(std::min(right, static_cast<double>(width_)));
    if (y < 0 || y >= height_ || l >= r) return;
    rows_[y].push_back({l, r});
    normalized_ = false;
}

void SpanRegion::AddCentres(int y, double left, double right) {
    // Pixel x is in when x + 0.5 lies in [left, right).
    AddSpan(y, std::max(std::ceil(left - 0.5), -1.0), std::max(std::ceil(right - 0.5), -1.0));
}

void SpanRegion::AddRect(const TRect& rect) {
    const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, height_);
    for (int y = top; y < bottom; ++y) AddSpan(y, rect.Left, rect.Right);
}

void SpanRegion::AddRoundRect(const TRect& rect, int corner_width, int corner_height) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
    const double a = std::min<double>(std::abs(corner_width), rect.Right - rect.Left) / 2;
    const double b = std::min<double>(std::abs(corner_height), rect.Bottom - rect.Top) / 2;
    const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, height_);
    for (int y = top; y < bottom; ++y) {
        const double centre = y + 0.5;
        // How far into a corner's band the row lies, as a part of the ellipse's half height.
        double depth = 0;
        if (centre < rect.Top + b) depth = (rect.Top + b - centre) / b;
        if (centre > rect.Bottom - b) depth = (centre - (rect.Bottom - b)) / b;
        const double inset = b > 0 && a > 0 ? a - a * std::sqrt(std::max(0.0, 1 - depth * depth)) : 0;
        AddCentres(y, rect.Left + inset, rect.Right - inset);
    }
}

void SpanRegion::AddPolygon(std::span<const TPoint> points) {
    if (points.size() < 3) return;
    int low = points[0].Y, high = points[0].Y;
    for (const TPoint& p : points) {
        low = std::min(low, p.Y);
        high = std::max(high, p.Y);
    }
    struct Crossing {
        double X;
        int Winding;
    };
    std::vector<Crossing> crossings;
    for (int y = std::max(low, 0); y < std::min(high, height_); ++y) {
        const double centre = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const TPoint& p = points[i];
            const TPoint& q = points[(i + 1) % points.size()];
            if (p.Y == q.Y) continue;
            const bool down = q.Y > p.Y;
            const double y0 = down ? p.Y : q.Y, y1 = down ? q.Y : p.Y;
            if (centre < y0 || centre >= y1) continue;
            const double x = p.X + (centre - p.Y) * (q.X - p.X) / double(q.Y - p.Y);
            crossings.push_back({x, down ? 1 : -1});
        }
        std::ranges::sort(crossings, {}, &Crossing::X);
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].Winding;
            if (winding != 0) AddCentres(y, crossings[i].X, crossings[i + 1].X);
        }
    }
}

void SpanRegion::Normalize() const {
    if (normalized_) return;
    for (std::vector<Span>& row : rows_) {
        if (row.size() < 2) continue;
        std::ranges::sort(row, {}, &Span::Left);
        size_t kept = 0;
        for (size_t i = 1; i < row.size(); ++i) {
            if (row[i].Left <= row[kept].Right) {
                row[kept].Right = std::max(row[kept].Right, row[i].Right);
            } else {
                row[++kept] = row[i];
            }
        }
        row.resize(kept + 1);
    }
    normalized_ = true;
}

void SpanRegion::Intersect(const SpanRegion& other) {
    Normalize();
    for (int y = 0; y < height_; ++y) rows_[y] = Combine(rows_[y], other.Row(y), [](bool a, bool b) { return a && b; });
}

void SpanRegion::ExclusiveOr(const SpanRegion& other) {
    Normalize();
    for (int y = 0; y < height_; ++y) rows_[y] = Combine(rows_[y], other.Row(y), [](bool a, bool b) { return a != b; });
}

void DrawThroughRegion(TBitmap& frame, const SpanRegion& region, const TBitmap& picture) {
    const int height = std::min({region.Height(), frame.Height(), picture.Height()});
    const int width = std::min({region.Width(), frame.Width(), picture.Width()});
    for (int y = 0; y < height; ++y) {
        const std::span<const Span> spans = region.Row(y);
        if (spans.empty()) continue;
        uint8_t* to = frame.ScanLine(y);
        const uint8_t* from = picture.ScanLine(y);
        for (const Span& s : spans) {
            const int right = std::min(s.Right, width);
            if (right > s.Left) std::memcpy(to + 3 * s.Left, from + 3 * s.Left, 3 * size_t(right - s.Left));
        }
    }
}

}  // namespace reelpost::image
