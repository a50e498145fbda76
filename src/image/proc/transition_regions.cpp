#include "image/proc/transition_regions.h"

#include <cmath>
#include <random>
#include <vector>

#include "platform/base/rounding.h"

namespace reelpost::image {

int TransitionRandom(int n) {
    static std::minstd_rand generator{std::random_device{}()};
    return n > 0 ? std::uniform_int_distribution<int>(0, n - 1)(generator) : 0;
}

void TriangleRegion(SpanRegion& r, int x1, int y1, int x2, int y2, int x3, int y3) {
    const TPoint points[] = {{x1, y1}, {x2, y2}, {x3, y3}};
    r.AddPolygon(points);
}

void PieRegion(SpanRegion& r, int cx, int cy, int radius, double a0, double a1, int n) {
    // The centre and n points on the arc: the last stretch of the arc stays open.
    std::vector<TPoint> points{{cx, cy}};
    for (int k = 0; k < n; ++k) {
        const double a = a0 + k * (a1 - a0) / n;
        points.push_back({cx + Round(radius * std::cos(a)), cy + Round(radius * std::sin(a))});
    }
    r.AddPolygon(points);
}

void RotatePoints(std::span<TPoint> points, int cx, int cy, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (TPoint& p : points) {
        const double dx = p.X - cx, dy = p.Y - cy;
        p = {cx + Round(c * dx - s * dy), cy + Round(s * dx + c * dy)};
    }
}

/// Bars five pixels thick every ten: the first set grows during the first half, the set between them in the second.
/// Kind 1 grows from the right (or bottom), 2 from the left (or top), 3 from both sides, 4 and 5 one set from each.
void BarsRegion(SpanRegion& r, int xe, int ye, int w, int h, int step, int hk, int vk) {
    if (hk != 0 && xe <= w) {
        const int a = w < step + xe ? w : xe;
        for (int i = 0; i < h + 5; i += 10) {
            if (hk == 1 || hk == 5) r.AddRect({w - a, i, w, i + 5});
            if (hk == 2 || hk == 4) r.AddRect({0, i, a, i + 5});
            if (hk == 3) {
                r.AddRect({0, i + 5, a, i + 10});
                r.AddRect({w - a, i, w, i + 5});
            }
        }
    } else if (hk != 0) {
        for (int i = 5; i < h + 5; i += 10) {
            r.AddRect({0, i - 5, w, i});
            if (hk == 1 || hk == 4) r.AddRect({2 * w - xe, i, w, i + 5});
            if (hk == 2 || hk == 5) r.AddRect({0, i, xe - w, i + 5});
        }
    }
    if (vk != 0 && ye <= h) {
        const int b = h < step + ye ? h : ye;
        for (int j = 0; j < w + 5; j += 10) {
            if (vk == 1 || vk == 5) r.AddRect({j, h - b, j + 5, h});
            if (vk == 2 || vk == 4) r.AddRect({j, 0, j + 5, b});
            if (vk == 3) {
                r.AddRect({j + 5, 0, j + 10, b});
                r.AddRect({j, h - b, j + 5, h});
            }
        }
    } else if (vk != 0) {
        for (int j = 5; j < w + 5; j += 10) {
            r.AddRect({j - 5, 0, j, h});
            if (vk == 1 || vk == 4) r.AddRect({j, 2 * h - ye, j + 5, h});
            if (vk == 2 || vk == 5) r.AddRect({j, 0, j + 5, ye - h});
        }
    }
}

/// Ragged bands five pixels thick: 1 from the right (or bottom), 2 from the left (or top), 3 out of the centre line,
/// 4 in towards it.
void ShredsRegion(SpanRegion& r, int xe, int ye, int w, int h, int hk, int vk) {
    if (hk != 0) {
        const int jitter = xe < w ? w / 7 : 0;
        for (int t = 0; t < h; t += 5) {
            const int bottom = t + 5 + h % 5;
            const int r1 = TransitionRandom(jitter), r2 = TransitionRandom(jitter), r3 = TransitionRandom(jitter),
                      r4 = TransitionRandom(jitter);
            if (hk == 1) r.AddRect({w - xe + r1 - r2, t, w, bottom});
            if (hk == 2) r.AddRect({0, t, xe + r1 - r2, bottom});
            if (hk == 3) {
                r.AddRect({(w - xe + r1 - r2) / 2, t, w / 2, bottom});
                r.AddRect({w / 2, t, (xe + w + r3 - r4) / 2, bottom});
            }
            if (hk == 4) {
                r.AddRect({w - (xe + r1 - r2) / 2, t, w, bottom});
                r.AddRect({0, t, (xe + r3 - r4) / 2, bottom});
            }
        }
    }
    if (vk != 0) {
        const int jitter = ye < h ? h / 7 : 0;
        for (int l = 0; l < w; l += 5) {
            const int right = l + 5 + w % 5;
            const int r1 = TransitionRandom(jitter), r2 = TransitionRandom(jitter), r3 = TransitionRandom(jitter),
                      r4 = TransitionRandom(jitter);
            if (vk == 1) r.AddRect({l, h - ye + r1 - r2, right, h});
            if (vk == 2) r.AddRect({l, 0, right, ye + r1 - r2});
            if (vk == 3) {
                r.AddRect({l, (h - ye + r1 - r2) / 2, right, h / 2});
                r.AddRect({l, h / 2, right, (ye + h + r3 - r4) / 2});
            }
            if (vk == 4) {
                r.AddRect({l, h - (ye + r1 - r2) / 2, right, h});
                r.AddRect({l, 0, right, (ye + r3 - r4) / 2});
            }
        }
    }
}

/// A solid part with squares scattered ahead of it, denser near its edge: 1 from the right (or bottom), any other
/// kind from the left (or top).
void SpecklesRegion(SpanRegion& r, int xe, int ye, int w, int h, int hk, int vk) {
    // Whether square i of a zone of `zone` pixels in squares of `size` is drawn.
    const auto drawn = [](int i, int zone, int size) {
        const int q = i <= ((3 * zone) / size) / 4 ? 1 : 0;
        return q >= TransitionRandom(i);
    };
    if (hk != 0) {
        const int zone = xe < w ? w / 10 : 0, size = std::max(zone / 20, 2);
        for (int t = 0; t < h; t += size / 2) {
            r.AddRect(hk == 1 ? TRect{w - xe, t, w, t + size} : TRect{0, t, xe, t + size});
            for (int i = zone / size; i >= 1; --i) {
                if (!drawn(i, zone, size)) continue;
                const int left = hk == 1 ? w - xe - i * size : xe + i * size - size;
                r.AddRect({left, t, left + size, t + size});
            }
        }
    }
    if (vk != 0) {
        const int zone = ye < h ? h / 10 : 0, size = std::max(zone / 20, 2);
        for (int l = 0; l < w; l += size / 2) {
            r.AddRect(vk == 1 ? TRect{l, h - ye, l + size, h} : TRect{l, 0, l + size, ye});
            for (int i = zone / size; i >= 1; --i) {
                if (!drawn(i, zone, size)) continue;
                const int top = vk == 1 ? h - ye - i * size : ye + i * size - size;
                r.AddRect({l, top, l + size, top + size});
            }
        }
    }
}

/// Strips of a thickness that grows with the progress, one every `pitch` pixels.
void StripsRegion(SpanRegion& r, const TransitionExtents& e, TStripDirection direction, int pitch) {
    const int p = std::max(pitch, 1), t = e.P * p / 100;
    switch (direction) {
        case kRight:
            for (int k = 0; k * p < e.W; ++k) r.AddRect({k * p, 0, k * p + t, e.H});
            break;
        case kLeft:
            for (int k = 0; e.W - k * p >= 0; ++k) r.AddRect({e.W - t - k * p, 0, e.W - k * p, e.H});
            break;
        case kDown:
            for (int k = 0; k * p < e.H; ++k) r.AddRect({0, k * p, e.W, k * p + t});
            break;
        case kUp:
            for (int k = 0; e.H - k * p >= 0; ++k) r.AddRect({0, e.H - t - k * p, e.W, e.H - k * p});
            break;
    }
}

/// Bands that grow out of their centre lines, one every `pitch` pixels.
void BandsRegion(SpanRegion& r, const TransitionExtents& e, bool horizontal, int pitch) {
    const int c = std::max(pitch, 1), d = e.P * c / 200;
    if (horizontal) {
        for (int k = 0; c / 2 + k * c - d < e.H; ++k) r.AddRect({0, c / 2 + k * c - d, e.W, c / 2 + k * c + d});
    } else {
        for (int k = 0; c / 2 + k * c - d < e.W; ++k) r.AddRect({c / 2 + k * c - d, 0, c / 2 + k * c + d, e.H});
    }
}

}  // namespace reelpost::image
