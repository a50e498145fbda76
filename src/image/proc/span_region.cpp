#include "image/proc/span_region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "image/proc/halftone_stretch.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::image {
namespace {

using Span = SpanRegion::Span;

/// Walks two sorted, disjoint rows at once and keeps the pixels for which `keep` says yes.
template <typename Keep>
std::vector<Span> Combine(std::span<const Span> a, std::span<const Span> b, Keep keep) {
    std::vector<Span> result;
    result.reserve(a.size() + b.size());
    size_t ia = 0, ib = 0;
    // Each list's edges come in order: left, right, left, right, ...; the sweep stops at every one of them.
    const auto edge = [](std::span<const Span> spans, size_t i) {
        return i / 2 < spans.size() ? (i % 2 == 0 ? spans[i / 2].Left : spans[i / 2].Right) : INT_MAX;
    };
    int position = std::min(edge(a, 0), edge(b, 0));
    while (position != INT_MAX) {
        while (edge(a, ia) <= position) ++ia;
        while (edge(b, ib) <= position) ++ib;
        // An odd count of edges passed means being inside that list's span.
        const bool in_a = ia % 2 == 1, in_b = ib % 2 == 1;
        const int next = std::min(edge(a, ia), edge(b, ib));
        if (keep(in_a, in_b) && next != INT_MAX) {
            if (!result.empty() && result.back().Right == position) {
                result.back().Right = next;
            } else {
                result.push_back({position, next});
            }
        }
        position = next;
    }
    return result;
}

}  // namespace

SpanRegion::SpanRegion(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rows_(height_), shared_(height_, -1) {}

std::span<const Span> SpanRegion::Row(int y) const {
    Normalize();
    if (y < 0 || y >= height_) return {};
    return shared_[y] >= 0 ? shared_runs_[shared_[y]] : rows_[y];
}

bool SpanRegion::Contains(int x, int y) const {
    return std::ranges::any_of(Row(y), [x](const Span& s) { return x >= s.Left && x < s.Right; });
}

void SpanRegion::AddSpan(int y, double left, double right) {
    const int l = static_cast<int>(std::max(left, 0.0));
    const int r = static_cast<int>(std::min(right, static_cast<double>(width_)));
    if (y < 0 || y >= height_ || l >= r) return;
    OwnRow(y);
    rows_[y].push_back({l, r});
    normalized_ = false;
}

void SpanRegion::AddCentres(int y, double left, double right) {
    // Pixel x is in when x + 0.5 lies in [left, right).
    AddSpan(y, std::max(std::ceil(left - 0.5), -1.0), std::max(std::ceil(right - 0.5), -1.0));
}

void SpanRegion::AddRect(const TRect& rect) {
    // As a window region does, a rectangle given from right to left or bottom to top covers the same pixels as
    // the one with its edges swapped.
    const auto [left, right] = std::minmax(rect.Left, rect.Right);
    const auto [top, bottom] = std::minmax(rect.Top, rect.Bottom);
    const TRect kept{std::max(left, 0), std::max(top, 0), std::min(right, width_), std::min(bottom, height_)};
    if (kept.Left >= kept.Right || kept.Top >= kept.Bottom) return;
    rects_.push_back(kept);
    normalized_ = false;
}

void SpanRegion::SpreadRects() const {
    if (rects_.empty()) return;
    std::vector<const TRect*> by_top;
    for (const TRect& rect : rects_) by_top.push_back(&rect);
    std::ranges::sort(by_top, {}, &TRect::Top);
    // The rectangles that cover the present row, by their left edges, and the runs they make.
    std::vector<const TRect*> active;
    size_t next_top = 0;
    int next_bottom = INT_MAX;
    for (int y = by_top.front()->Top; y < height_ && (next_top < by_top.size() || !active.empty()); ++y) {
        bool changed = false;
        if (y >= next_bottom) {
            std::erase_if(active, [y](const TRect* rect) { return rect->Bottom <= y; });
            changed = true;
        }
        const size_t old_count = active.size();
        while (next_top < by_top.size() && by_top[next_top]->Top <= y) active.push_back(by_top[next_top++]);
        if (active.size() > old_count) {
            const auto added = active.begin() + std::ptrdiff_t(old_count);
            std::sort(added, active.end(), [](const TRect* a, const TRect* b) { return a->Left < b->Left; });
            std::inplace_merge(active.begin(), added, active.end(),
                               [](const TRect* a, const TRect* b) { return a->Left < b->Left; });
            changed = true;
        }
        if (changed) {
            next_bottom = INT_MAX;
            for (const TRect* rect : active) next_bottom = std::min(next_bottom, rect->Bottom);
            std::vector<Span>& runs = shared_runs_.emplace_back();
            for (const TRect* rect : active) {
                if (!runs.empty() && rect->Left <= runs.back().Right) {
                    runs.back().Right = std::max(runs.back().Right, rect->Right);
                } else {
                    runs.push_back({rect->Left, rect->Right});
                }
            }
        }
        if (active.empty()) continue;
        const int band = int(shared_runs_.size()) - 1;
        if (rows_[y].empty() && shared_[y] < 0) {
            shared_[y] = band;
        } else {
            OwnRow(y);
            rows_[y].insert(rows_[y].end(), shared_runs_[band].begin(), shared_runs_[band].end());
        }
    }
    rects_.clear();
}

void SpanRegion::OwnRow(int y) const {
    if (shared_[y] < 0) return;
    const std::vector<Span>& runs = shared_runs_[std::exchange(shared_[y], -1)];
    rows_[y].insert(rows_[y].end(), runs.begin(), runs.end());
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
    SpreadRects();
    for (std::vector<Span>& row : rows_) {
        if (row.size() < 2) continue;
        // Shapes are mostly added from left to right.
        if (!std::ranges::is_sorted(row, {}, &Span::Left)) std::ranges::sort(row, {}, &Span::Left);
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
    other.Normalize();
    std::vector<Span> common;
    // Rows whose runs both regions share with the row above share their common runs with it too.
    int last_a = -1, last_b = -1, last_band = -1;
    for (int y = 0; y < height_; ++y) {
        const int band_a = shared_[y], band_b = y < other.height_ ? other.shared_[y] : -1;
        if (band_a >= 0 && band_b >= 0 && band_a == last_a && band_b == last_b) {
            rows_[y].clear();
            shared_[y] = last_band;
            continue;
        }
        const std::span<const Span> a = Row(y), b = other.Row(y);
        common.clear();
        for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
            const int left = std::max(a[i].Left, b[j].Left), right = std::min(a[i].Right, b[j].Right);
            if (left < right) common.push_back({left, right});
            a[i].Right < b[j].Right ? ++i : ++j;
        }
        rows_[y].clear();
        if (band_a >= 0 && band_b >= 0) {
            last_a = band_a;
            last_b = band_b;
            last_band = int(shared_runs_.size());
            shared_runs_.emplace_back(common.begin(), common.end());
            shared_[y] = last_band;
        } else {
            last_a = last_b = -1;
            rows_[y].assign(common.begin(), common.end());
            shared_[y] = -1;
        }
    }
}

void SpanRegion::ExclusiveOr(const SpanRegion& other) {
    Normalize();
    for (int y = 0; y < height_; ++y) {
        rows_[y] = Combine(Row(y), other.Row(y), [](bool a, bool b) { return a != b; });
        shared_[y] = -1;
    }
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
            if (right > s.Left) CopyRowBytes(to + 3 * s.Left, from + 3 * s.Left, 3 * size_t(right - s.Left));
        }
    }
}

}  // namespace reelpost::image
