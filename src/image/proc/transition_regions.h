#pragma once

#include <span>

#include "image/proc/extra_transitions.h"
#include "image/proc/span_region.h"

// The shapes through which the clipping transitions draw the next picture. Each adds to a region.

namespace reelpost::image {

/// Uniform in [0, n); 0 when n is not positive.
int TransitionRandom(int n);

enum TStripDirection { kRight, kLeft, kDown, kUp };

void TriangleRegion(SpanRegion& r, int x1, int y1, int x2, int y2, int x3, int y3);
/// The centre and n points of the arc from angle a0 towards a1, in radians: the arc's last stretch stays open.
void PieRegion(SpanRegion& r, int cx, int cy, int radius, double a0, double a1, int n);
/// Turns the points about (cx, cy) by `angle` radians, to the nearest pixel.
void RotatePoints(std::span<TPoint> points, int cx, int cy, double angle);
/// Bars five pixels thick every ten: the first set grows during the first half, the set between them in the second.
/// Kind 1 grows from the right (or bottom), 2 from the left (or top), 3 from both sides, 4 and 5 one set from each.
void BarsRegion(SpanRegion& r, int xe, int ye, int w, int h, int step, int hk, int vk);
/// Ragged bands five pixels thick: 1 from the right (or bottom), 2 from the left (or top), 3 out of the centre line,
/// 4 in towards it.
void ShredsRegion(SpanRegion& r, int xe, int ye, int w, int h, int hk, int vk);
/// A solid part with squares scattered ahead of it, denser near its edge: 1 from the right (or bottom), any other
/// kind from the left (or top).
void SpecklesRegion(SpanRegion& r, int xe, int ye, int w, int h, int hk, int vk);
/// Strips of a thickness that grows with the progress, one every `pitch` pixels.
void StripsRegion(SpanRegion& r, const TransitionExtents& e, TStripDirection direction, int pitch);
/// Bands that grow out of their centre lines, one every `pitch` pixels.
void BandsRegion(SpanRegion& r, const TransitionExtents& e, bool horizontal, int pitch);

}  // namespace reelpost::image
