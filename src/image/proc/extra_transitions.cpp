// The table of named transitions, and the drawings of those that the engine leaves to it.
#include "image/proc/extra_transitions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "image/proc/halftone_stretch.h"
#include "image/proc/span_region.h"
#include "image/proc/transition_regions.h"
#include "platform/base/rounding.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::image {

TransitionExtents ExtentsFromPercent(const TRect& rect, int granularity, int percent) {
    TransitionExtents e{rect.Width(), rect.Height(), 0, 0, 0, percent};
    if (e.W <= 0 || e.H <= 0) return e;
    if (e.W >= e.H) {
        e.X = MulDiv(e.W, percent, 100);
        e.Y = MulDiv(e.X, e.H, e.W);
        e.S = MulDiv(e.W, granularity, 90);
    } else {
        e.Y = MulDiv(e.H, percent, 100);
        e.X = MulDiv(e.Y, e.W, e.H);
        e.S = MulDiv(e.H, granularity, 90);
    }
    // Frames under 45 pixels would give no step at all, and several drawings divide by it.
    e.S = std::max(e.S, 1);
    return e;
}

namespace {

/// Stretches `from`, cut to the picture, onto `to` turned over as asked. The turned rectangle covers the same
/// pixels as `to`.
void MirroredStretchCopy(TBitmap& canvas, TRect to, const TBitmap& picture, TRect from, bool left_right,
                         bool top_bottom) {
    from = from.Intersected(picture.Bounds());
    if (from.IsEmpty()) return;
    if (left_right) std::swap(to.Left, to.Right);
    if (top_bottom) std::swap(to.Top, to.Bottom);
    HalftoneStretch(canvas, to, picture, from);
}

/// What a row draws with: copies of the next picture, moves within the canvas, and a region through which the
/// whole next picture is drawn once the row is done.
class EffectDrawing {
public:
    EffectDrawing(TBitmap& canvas, const TBitmap& next, const TRect& rect)
        : canvas_(canvas), next_(next), width_(rect.Width()), height_(rect.Height()) {}

    /// The whole next picture stretched into `to`.
    void Whole(const TRect& to) { HalftoneStretch(canvas_, to, next_, next_.Bounds()); }
    void Copy(const TRect& to, const TRect& from) { HalftoneStretch(canvas_, to, next_, from); }
    void Unscaled(const TRect& rect) { CopyUnscaled(canvas_, next_, rect); }
    void Mirrored(const TRect& to, const TRect& from, bool left_right, bool top_bottom) {
        MirroredStretchCopy(canvas_, to, next_, from, left_right, top_bottom);
    }
    /// Moves what the canvas holds, stretched when the sizes differ.
    void MoveCanvas(const TRect& from, const TRect& to) {
        if (from.Width() == to.Width() && from.Height() == to.Height() && Inside(from) && Inside(to))
            return ShiftCanvas(from, to);
        const TBitmap before = canvas_;
        HalftoneStretch(canvas_, to, before, from);
    }

    SpanRegion& Region() {
        if (!region_) region_.emplace(width_, height_);
        return *region_;
    }
    SpanRegion NewRegion() const { return {width_, height_}; }
    void SetRegion(SpanRegion region) { region_ = std::move(region); }

    void Finish() {
        if (region_) DrawThroughRegion(canvas_, *region_, next_);
    }

private:
    bool Inside(const TRect& rect) const {
        return rect.Left >= 0 && rect.Top >= 0 && rect.Right <= canvas_.Width() && rect.Bottom <= canvas_.Height() &&
               rect.Left < rect.Right && rect.Top < rect.Bottom;
    }

    /// A move without stretching needs no copy of the canvas: rows go in the order that reads each before it is
    /// overwritten.
    void ShiftCanvas(const TRect& from, const TRect& to) {
        const int rows = from.Height();
        const size_t bytes = 3 * size_t(from.Width());
        const bool downwards = to.Top > from.Top;
        for (int i = 0; i < rows; ++i) {
            const int r = downwards ? rows - 1 - i : i;
            std::memmove(canvas_.ScanLine(to.Top + r) + 3 * to.Left, canvas_.ScanLine(from.Top + r) + 3 * from.Left,
                         bytes);
        }
    }

    TBitmap& canvas_;
    const TBitmap& next_;
    int width_, height_;
    std::optional<SpanRegion> region_;
};

using E = TransitionExtents;
using D = EffectDrawing;

int AtLeastOne(int v) { return v <= 0 ? 1 : v; }

/// Where an unroll's curl ends: it grows with the progress until a fifth, then stays a tenth of the side until the
/// last fifth, where it closes in on the edge.
int CurlEnd(int done, int side) {
    if (done < side / 5) return done + done / 2;
    if (side < done + side / 5) return done + (side - done) / 2;
    return done + side / 10;
}
int CurlStart(int done, int side) {
    const int rest = side - done;
    if (done < side / 5) return rest - done / 2;
    if (rest < side / 5) return rest - rest / 2;
    return rest - side / 10;
}

void RotatedPolygon(D& d, std::vector<TPoint> points, const E& e) {
    RotatePoints(points, e.W / 2, e.H / 2, e.P * std::numbers::pi / 50);
    d.Region().AddPolygon(points);
}

int SweepRadius(const E& e) {
    return static_cast<int>(std::ceil(std::sqrt(double(e.W / 2) * (e.W / 2) + double(e.H / 2) * (e.H / 2))));
}

struct Row {
    TRasterTransitionType Value;
    std::string_view Name;
    void (*Draw)(const E&, D&);
};

constexpr double kPi = std::numbers::pi;

// clang-format off
constexpr Row kRows[] = {
    // Growing and moving pictures.
    {rattExpandFromLeft, "Expand from Left", [](const E& e, D& d) { d.Whole({0, 0, e.X, e.H}); }},
    {rattExpandFromRight, "Expand from Right", [](const E& e, D& d) { d.Whole({e.W - e.X, 0, e.W, e.H}); }},
    {rattExpandFromTop, "Expand from Top", [](const E& e, D& d) { d.Whole({0, 0, e.W, e.Y}); }},
    {rattExpandFromBottom, "Expand from Bottom", [](const E& e, D& d) { d.Whole({0, e.H - e.Y, e.W, e.H}); }},
    {rattExpandFromTopLeft, "Expand from Top Left", [](const E& e, D& d) { d.Whole({0, 0, e.X, e.Y}); }},
    {rattExpandFromTopRight, "Expand from Top Right", [](const E& e, D& d) { d.Whole({e.W - e.X, 0, e.W, e.Y}); }},
    {rattExpandFromBottomLeft, "Expand from Bottom Left", [](const E& e, D& d) { d.Whole({0, e.H - e.Y, e.X, e.H}); }},
    {rattExpandFromBottomRight, "Expand from Bottom Right",
     [](const E& e, D& d) { d.Whole({e.W - e.X, e.H - e.Y, e.W, e.H}); }},
    {rattExpandInFromLeft, "Expand in from Left",
     [](const E& e, D& d) { d.Copy({e.X - e.W, 0, e.W, e.H}, {e.W - e.X, 0, e.W, e.H}); }},
    {rattExpandInFromRight, "Expand in from Right",
     [](const E& e, D& d) { d.Copy({0, 0, 2 * e.W - e.X, e.H}, {0, 0, e.X, e.H}); }},
    {rattExpandInFromTop, "Expand in from Top",
     [](const E& e, D& d) { d.Copy({0, e.Y - e.H, e.W, e.H}, {0, e.H - e.Y, e.W, e.H}); }},
    {rattExpandInFromBottom, "Expand in from Bottom",
     [](const E& e, D& d) { d.Copy({0, 0, e.W, 2 * e.H - e.Y}, {0, 0, e.W, e.Y}); }},
    {rattExpandInToVerticalCenter, "Expand in to Vertical Center",
     [](const E& e, D& d) { d.Copy({e.X - e.W, 0, 2 * e.W - e.X, e.H}, {(e.W - e.X) / 2, 0, (e.W + e.X) / 2, e.H}); }},
    {rattExpandInToHorizon, "Expand in to Horizon",
     [](const E& e, D& d) { d.Copy({0, e.Y - e.H, e.W, 2 * e.H - e.Y}, {0, (e.H - e.Y) / 2, e.W, (e.H + e.Y) / 2}); }},
    {rattExpandInFromSides, "Expand in from Sides", [](const E& e, D& d) {
         d.Copy({0, 0, e.X / 2 + 1, e.H}, {0, 0, e.W / 2 + 1, e.H});
         d.Copy({e.W - e.X / 2 - 1, 0, e.W, e.H}, {e.W / 2, 0, e.W, e.H});
     }},
    {rattExpandInFromTopAndBottom, "Expand in from Top and Bottom", [](const E& e, D& d) {
         d.Copy({0, 0, e.W, e.Y / 2 + 1}, {0, 0, e.W, e.H / 2 + 1});
         d.Copy({0, e.H - e.Y / 2 - 1, e.W, e.H}, {0, e.H / 2, e.W, e.H});
     }},
    {rattExpandOutFromHorizon, "Expand out from Horizon",
     [](const E& e, D& d) { d.Whole({0, (e.H - e.Y) / 2, e.W, (e.H + e.Y) / 2}); }},
    {rattExpandOutFromVerticalCenter, "Expand out from Vertical Center",
     [](const E& e, D& d) { d.Whole({(e.W - e.X) / 2, 0, (e.W + e.X) / 2, e.H}); }},

    // Wipes, build-ups and unrolls.
    {rattWipeFromTopLeft, "Wipe from Top Left", [](const E& e, D& d) { d.Unscaled({0, 0, e.X, e.Y}); }},
    {rattWipeFromTopRight, "Wipe from Top Right", [](const E& e, D& d) { d.Unscaled({e.W - e.X, 0, e.W, e.Y}); }},
    {rattWipeFromBottomLeft, "Wipe from Bottom Left", [](const E& e, D& d) { d.Unscaled({0, e.H - e.Y, e.X, e.H}); }},
    {rattWipeFromBottomRight, "Wipe from Bottom Right",
     [](const E& e, D& d) { d.Unscaled({e.W - e.X, e.H - e.Y, e.W, e.H}); }},
    {rattWipeFromHorizon, "Wipe from Horizon",
     [](const E& e, D& d) { d.Unscaled({0, (e.H - e.Y) / 2, e.W, (e.H + e.Y) / 2}); }},
    {rattWipeInFromSides, "Wipe in from Sides", [](const E& e, D& d) {
         d.Unscaled({0, 0, e.X / 2 + 1, e.H});
         d.Unscaled({e.W - e.X / 2 - 1, 0, e.W, e.H});
     }},
    {rattWipeOutFromVerticalCenter, "Wipe out from Vertical Center",
     [](const E& e, D& d) { d.Unscaled({(e.W - e.X) / 2, 0, (e.W + e.X) / 2, e.H}); }},
    {rattBuildUpFromLeft, "Build up from Left", [](const E& e, D& d) {
         d.Unscaled({e.W - e.X, 0, e.W, e.H});
         d.Copy({0, 0, e.W - e.X, e.H}, {std::max(e.W - e.X - e.W / e.S, 0), 0, e.W - e.X, e.H});
     }},
    {rattBuildUpFromRight, "Build up from Right", [](const E& e, D& d) {
         d.Unscaled({0, 0, e.X, e.H});
         d.Copy({e.X, 0, e.W, e.H}, {e.X, 0, std::min(e.W / e.S + e.X, e.W), e.H});
     }},
    {rattBuildUpFromTop, "Build up from Top", [](const E& e, D& d) {
         d.Unscaled({0, e.H - e.Y, e.W, e.H});
         d.Copy({0, 0, e.W, e.H - e.Y}, {0, std::max(e.H - e.Y - e.H / e.S, 0), e.W, e.H - e.Y});
     }},
    {rattBuildUpFromBottom, "Build up from Bottom", [](const E& e, D& d) {
         d.Unscaled({0, 0, e.W, e.Y});
         d.Copy({0, e.Y, e.W, e.H}, {0, e.Y, e.W, std::min(e.H / e.S + e.Y, e.H)});
     }},
    {rattUnrollFromLeft, "Unroll from Left", [](const E& e, D& d) {
         const int r = CurlEnd(e.X, e.W);
         d.Mirrored({e.X, 0, r, e.H}, {r, 0, 2 * r - e.X, e.H}, true, false);
         d.Unscaled({0, 0, e.X, e.H});
     }},
    {rattUnrollFromRight, "Unroll from Right", [](const E& e, D& d) {
         const int rest = e.W - e.X, l = CurlStart(e.X, e.W);
         d.Mirrored({l, 0, rest, e.H}, {2 * l - rest, 0, l, e.H}, true, false);
         d.Unscaled({e.W - e.X, 0, e.W, e.H});
     }},
    {rattUnrollFromTop, "Unroll from Top", [](const E& e, D& d) {
         const int r = CurlEnd(e.Y, e.H);
         d.Mirrored({0, e.Y, e.W, r}, {0, r, e.W, 2 * r - e.Y}, false, true);
         d.Unscaled({0, 0, e.W, e.Y});
     }},
    {rattUnrollFromBottom, "Unroll from Bottom", [](const E& e, D& d) {
         const int rest = e.H - e.Y, l = CurlStart(e.Y, e.H);
         d.Mirrored({0, l, e.W, rest}, {0, 2 * l - rest, e.W, l}, false, true);
         d.Unscaled({0, e.H - e.Y, e.W, e.H});
     }},

    // Slides and shrinks.
    {rattSlideInFromLeft, "Slide in from Left", [](const E& e, D& d) { d.Whole({e.X - e.W, 0, e.X, e.H}); }},
    {rattSlideInFromRight, "Slide in from Right", [](const E& e, D& d) { d.Whole({e.W - e.X, 0, 2 * e.W - e.X, e.H}); }},
    {rattSlideInFromTop, "Slide in from Top", [](const E& e, D& d) { d.Whole({0, e.Y - e.H, e.W, e.Y}); }},
    {rattSlideInFromBottom, "Slide in from Bottom", [](const E& e, D& d) { d.Whole({0, e.H - e.Y, e.W, 2 * e.H - e.Y}); }},
    {rattSlideInFromTopAndBottom, "Slide in from Top and Bottom", [](const E& e, D& d) {
         d.Unscaled({0, 0, e.W, e.Y / 2 + 1});
         d.Unscaled({0, e.H - e.Y / 2 - 1, e.W, e.H});
     }},
    {rattShrinkToTopLeft, "Shrink to Top Left",
     [](const E& e, D& d) { d.Copy({0, 0, 2 * e.W - e.X, 2 * e.H - e.Y}, {0, 0, e.X, e.Y}); }},
    {rattShrinkToTopRight, "Shrink to Top Right",
     [](const E& e, D& d) { d.Copy({e.X - e.W, 0, e.W, 2 * e.H - e.Y}, {e.W - e.X, 0, e.W, e.Y}); }},
    {rattShrinkToBottomLeft, "Shrink to Bottom Left",
     [](const E& e, D& d) { d.Copy({0, e.Y - e.H, 2 * e.W - e.X, e.H}, {0, e.H - e.Y, e.X, e.H}); }},
    {rattShrinkToBottomRight, "Shrink to Bottom Right",
     [](const E& e, D& d) { d.Copy({e.X - e.W, e.Y - e.H, e.W, e.H}, {e.W - e.X, e.H - e.Y, e.W, e.H}); }},
    {rattShrinkToCenter, "Shrink to Center", [](const E& e, D& d) {
         d.Copy({e.X - e.W, e.Y - e.H, 2 * e.W - e.X, 2 * e.H - e.Y},
                {(e.W - e.X) / 2, (e.H - e.Y) / 2, (e.W + e.X) / 2, (e.H + e.Y) / 2});
     }},

    // Quarters.
    {rattQuartersWipeInToCenter, "Quarters Wipe in to Center", [](const E& e, D& d) {
         d.Unscaled({0, 0, e.X / 2 + 1, e.Y / 2 + 1});
         d.Unscaled({0, e.H - e.Y / 2 - 1, e.X / 2 + 1, e.H});
         d.Unscaled({e.W - e.X / 2 - 1, e.H - e.Y / 2 - 1, e.W, e.H});
         d.Unscaled({e.W - e.X / 2 - 1, 0, e.W, e.Y / 2 + 1});
     }},
    {rattQuartersExpandToCenter, "Quarters Expand to Center", [](const E& e, D& d) {
         const int hw = e.W / 2 + 1, hh = e.H / 2 + 1;
         d.Copy({0, 0, e.X / 2 + 1, e.Y / 2 + 1}, {0, 0, hw, hh});
         d.Copy({0, e.H - e.Y / 2, e.X / 2 + 1, e.H}, {0, hh, hw, e.H});
         d.Copy({e.W - e.X / 2, e.H - e.Y / 2, e.W, e.H}, {hw, hh, e.W, e.H});
         d.Copy({e.W - e.X / 2, 0, e.W, e.Y / 2 + 1}, {hw, 0, e.W, hh});
     }},
    {rattQuartersSlideInToCenter, "Quarters Slide in to Center", [](const E& e, D& d) {
         const int hw = e.W / 2 + 1, hh = e.H / 2 + 1;
         d.Copy({(e.X - e.W) / 2, 0, e.X / 2 + 1, hh}, {0, 0, hw, hh});
         d.Copy({e.W / 2 - 1, (e.Y - e.H) / 2, e.W, e.Y / 2 + 1}, {e.W / 2 - 1, 0, e.W, hh});
         d.Copy({e.W - e.X / 2, e.H / 2 - 1, (e.W - e.X) / 2 + e.W, e.H}, {hw, e.H / 2 - 1, e.W, e.H});
         d.Copy({0, e.H - e.Y / 2, hw, (e.H - e.Y) / 2 + e.H}, {0, hh, hw, e.H});
     }},

    // Curved and circular wipes.
    {rattCurvedWipeFromLeft, "Curved Wipe from Left",
     [](const E& e, D& d) { d.Region().AddRoundRect({-2 * e.W, -5, 2 * e.X, e.H + 5}, 2 * e.W, 2 * e.W); }},
    {rattCurvedWipeFromRight, "Curved Wipe from Right",
     [](const E& e, D& d) { d.Region().AddRoundRect({e.W - 2 * e.X, -5, 3 * e.W, e.H + 5}, 2 * e.W, 2 * e.W); }},
    {rattCurvedWipeFromTop, "Curved Wipe from Top",
     [](const E& e, D& d) { d.Region().AddRoundRect({-5, -2 * e.H, e.W + 5, 2 * e.Y}, 2 * e.H, 2 * e.H); }},
    {rattCurvedWipeFromBottom, "Curved Wipe from Bottom",
     [](const E& e, D& d) { d.Region().AddRoundRect({-5, e.H - 2 * e.Y, e.W + 5, 3 * e.H}, 2 * e.H, 2 * e.H); }},
    {rattCurvedWipeFromTopLeft, "Curved Wipe from Top Left",
     [](const E& e, D& d) { d.Region().AddRoundRect({-2 * e.W, -2 * e.H, 2 * e.X, 2 * e.Y}, 2 * e.W, 2 * e.H); }},
    {rattCurvedWipeFromTopRight, "Curved Wipe from Top Right",
     [](const E& e, D& d) { d.Region().AddRoundRect({e.W - 2 * e.X, -2 * e.H, 3 * e.W, 2 * e.Y}, 2 * e.W, 2 * e.H); }},
    {rattCurvedWipeFromBottomLeft, "Curved Wipe from Bottom Left",
     [](const E& e, D& d) { d.Region().AddRoundRect({-2 * e.W, e.H - 2 * e.Y, 2 * e.X, 3 * e.H}, 2 * e.W, 2 * e.H); }},
    // Its corner is 2H wide, unlike its three siblings'.
    {rattCurvedWipeFromBottomRight, "Curved Wipe from Bottom Right", [](const E& e, D& d) {
         d.Region().AddRoundRect({e.W - 2 * e.X, e.H - 2 * e.Y, 3 * e.W, 3 * e.H}, 2 * e.H, 2 * e.H);
     }},
    {rattCircularWipeFromCenter, "Circular Wipe from Center", [](const E& e, D& d) {
         d.Region().AddRoundRect({e.W / 2 - e.X, e.H / 2 - e.Y, e.W / 2 + e.X, e.H / 2 + e.Y}, 9 * e.X / 5, 9 * e.Y / 5);
     }},
    {rattCircularWipeToCenter, "Circular Wipe to Center", [](const E& e, D& d) {
         SpanRegion& whole = d.Region();
         whole.AddRect({0, 0, e.W, e.H});
         SpanRegion hole = d.NewRegion();
         hole.AddRoundRect({e.X - e.W / 2, e.Y - e.H / 2, 3 * e.W / 2 - e.X, 3 * e.H / 2 - e.Y},
                           9 * (e.W - e.X) / 5, 9 * (e.H - e.Y) / 5);
         whole.ExclusiveOr(hole);
     }},

    // Bars.
    {rattBarsInFromLeft, "Bars in from Left", [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 0, e.W, e.H, e.S, 2, 0); }},
    {rattBarsInFromRight, "Bars in from Right", [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 0, e.W, e.H, e.S, 1, 0); }},
    {rattBarsFromTop, "Bars from Top", [](const E& e, D& d) { BarsRegion(d.Region(), 0, 2 * e.Y, e.W, e.H, e.S, 0, 2); }},
    {rattBarsFromBottom, "Bars from Bottom", [](const E& e, D& d) { BarsRegion(d.Region(), 0, 2 * e.Y, e.W, e.H, e.S, 0, 1); }},
    {rattBarsLeftThenRight, "Bars Left then Right",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 0, e.W, e.H, e.S, 4, 0); }},
    {rattBarsRightThenLeft, "Bars Right then Left",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 0, e.W, e.H, e.S, 5, 0); }},
    {rattBarsTopThenBottom, "Bars Top then Bottom",
     [](const E& e, D& d) { BarsRegion(d.Region(), 0, 2 * e.Y, e.W, e.H, e.S, 0, 4); }},
    {rattBarsBottomThenTop, "Bars Bottom then Top",
     [](const E& e, D& d) { BarsRegion(d.Region(), 0, 2 * e.Y, e.W, e.H, e.S, 0, 5); }},
    {rattBarsFrombothSides, "Bars from both Sides", [](const E& e, D& d) { BarsRegion(d.Region(), e.X, 0, e.W, e.H, 0, 3, 0); }},
    {rattBarsFromTopAndBottom, "Bars from Top and Bottom",
     [](const E& e, D& d) { BarsRegion(d.Region(), 0, e.Y, e.W, e.H, 0, 0, 3); }},

    // Shreds.
    {rattShreddedFromLeft, "Shredded from Left", [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, 0, e.W, e.H, 2, 0); }},
    {rattShreddedFromRight, "Shredded from Right", [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, 0, e.W, e.H, 1, 0); }},
    {rattShreddedFromTop, "Shredded from Top", [](const E& e, D& d) { ShredsRegion(d.Region(), 0, e.Y, e.W, e.H, 0, 2); }},
    {rattShreddedFromBottom, "Shredded from Bottom", [](const E& e, D& d) { ShredsRegion(d.Region(), 0, e.Y, e.W, e.H, 0, 1); }},
    {rattShreddedFromTopAndLeft, "Shredded from Top and Left",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 2, 2); }},
    {rattShreddedFromTopAndRight, "Shredded from Top and Right",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 1, 2); }},
    {rattShreddedFromBottomAndLeft, "Shredded from Bottom and Left",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 2, 1); }},
    {rattShreddedFromBottomAndRight, "Shredded from Bottom and Right",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 1, 1); }},
    {rattShreddedFromHorizonAndLeft, "Shredded from Horizon and Left",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 2, 3); }},
    {rattShreddedFromHorizonAndRight, "Shredded from Horizon and Right",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 1, 3); }},
    {rattShreddedFromTopAndVerticalCenter, "Shredded from Top and Vertical Center",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 3, 2); }},
    {rattShreddedFromBottomAndVerticalCenter, "Shredded from Bottom and Vertical Center",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 3, 1); }},
    {rattShreddedToCenter, "Shredded to Center", [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 4, 4); }},
    {rattShreddedFromCenter, "Shredded from Center", [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, e.Y, e.W, e.H, 3, 3); }},
    {rattShreddedInToHorizon, "Shredded in to Horizon", [](const E& e, D& d) { ShredsRegion(d.Region(), 0, e.Y, e.W, e.H, 0, 4); }},
    {rattShreddedInToVerticalCenter, "Shredded in to Vertical Center",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, 0, e.W, e.H, 4, 0); }},
    {rattShreddedOutFromHorizon, "Shredded out from Horizon",
     [](const E& e, D& d) { ShredsRegion(d.Region(), 0, e.Y, e.W, e.H, 0, 3); }},
    {rattShreddedOutFromVerticalCenter, "Shredded out from Vertical Center",
     [](const E& e, D& d) { ShredsRegion(d.Region(), e.X, 0, e.W, e.H, 3, 0); }},
    {rattRectangularShred, "Rectangular Shred", [](const E& e, D& d) {
         const int x = e.X / e.S, y = e.Y / e.S, n = e.S > 1 ? e.S / 2 : e.S, w = e.W / n, h = e.H / n;
         for (int c = 0; c <= n; ++c)
             for (int k = 0; k <= n; ++k) d.Region().AddRect({k * w - x, c * h - y, k * w + x, c * h + y});
     }},
    {rattTriangularShredToTopLeft, "Triangular Shred to Top Left", [](const E& e, D& d) {
         const int n = e.S > 1 ? e.S / 2 : e.S, x = e.X / n, y = e.Y / n, w = e.W / n, h = e.H / n;
         for (int c = 0; c <= n; ++c)
             for (int k = 0; k <= n; ++k)
                 TriangleRegion(d.Region(), k * w - x, c * h - y, k * w + x, c * h - y, k * w - x, c * h + y);
     }},

    // Crisscrosses.
    {rattCrisscrossWipeFromTopLeft, "Crisscross Wipe from Top Left",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 2, 2); }},
    {rattCrisscrossWipeFromTopRight, "Crisscross Wipe from Top Right",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 1, 2); }},
    {rattCrisscrossWipeFromBottomLeft, "Crisscross Wipe from Bottom Left",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 2, 1); }},
    {rattCrisscrossWipeFromBottomRight, "Crisscross Wipe from Bottom Right",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 1, 1); }},
    {rattCrisscrossWipeBounceFromTopLeft, "Crisscross Wipe Bounce from Top Left",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 4, 4); }},
    {rattCrisscrossWipeBounceFromTopRight, "Crisscross Wipe Bounce from Top Right",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 5, 4); }},
    {rattCrisscrossWipeBounceFromBottomLeft, "Crisscross Wipe Bounce from Bottom Left",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 4, 5); }},
    {rattCrisscrossWipeBounceFromBottomRight, "Crisscross Wipe Bounce from Bottom Right",
     [](const E& e, D& d) { BarsRegion(d.Region(), 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 5, 5); }},
    {rattCrisscrossWipeFromLeftRightAndTop, "Crisscross Wipe from Left Right and Top",
     [](const E& e, D& d) { BarsRegion(d.Region(), e.X, e.Y, e.W, e.H, e.S, 3, 2); }},
    {rattCrisscrossWipeFromLeftRightAndBottom, "Crisscross Wipe from Left Right and Bottom",
     [](const E& e, D& d) { BarsRegion(d.Region(), e.X, e.Y, e.W, e.H, e.S, 3, 1); }},
    {rattCrisscrossWipeFromLeftTopAndBottom, "Crisscross Wipe from Left Top and Bottom",
     [](const E& e, D& d) { BarsRegion(d.Region(), e.X, e.Y, e.W, e.H, e.S, 2, 3); }},
    {rattCrisscrossWipeFromTopLeftRightAndBottom, "Crisscross Wipe from Top Left Right and Bottom",
     [](const E& e, D& d) { BarsRegion(d.Region(), e.X, e.Y, e.W, e.H, 0, 3, 3); }},
    {rattCrisscrossWipeFromRightTopAndBottom, "Crisscross Wipe from Right Top and Bottom",
     [](const E& e, D& d) { BarsRegion(d.Region(), e.X, e.Y, e.W, e.H, e.S, 1, 3); }},
    {rattCrisscrossWipeFromBottomLeftTopRight, "Crisscross Wipe from Bottom Left Top Right", [](const E& e, D& d) {
         BarsRegion(d.Region(), 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 1, 1);
         SpanRegion other = d.NewRegion();
         BarsRegion(other, 2 * e.X, 2 * e.Y, e.W, e.H, e.S, 2, 2);
         d.Region().Intersect(other);
     }},

    // Triangles, sweeps and turns.
    {rattWipeDiagonalFromTopLeft, "Wipe diagonal from Top Left",
     [](const E& e, D& d) { TriangleRegion(d.Region(), 0, 0, 2 * e.X, 0, 0, 2 * e.Y); }},
    {rattWipeDiagonalFromTopRight, "Wipe diagonal from Top Right",
     [](const E& e, D& d) { TriangleRegion(d.Region(), e.W, 0, e.W - 2 * e.X, 0, e.W, 2 * e.Y); }},
    {rattWipeDiagonalFromBottomLeft, "Wipe diagonal from Bottom Left",
     [](const E& e, D& d) { TriangleRegion(d.Region(), 0, e.H, 2 * e.X, e.H, 0, e.H - 2 * e.Y); }},
    {rattWipeDiagonalFromBottomRight, "Wipe diagonal from Bottom Right",
     [](const E& e, D& d) { TriangleRegion(d.Region(), e.W, e.H, e.W - 2 * e.X, e.H, e.W, e.H - 2 * e.Y); }},
    {rattDiagonalSweepClockwise, "Diagonal Sweep Clockwise", [](const E& e, D& d) {
         TriangleRegion(d.Region(), e.W, 0, 0, 0, e.W, e.Y);
         TriangleRegion(d.Region(), e.W, e.H, 0, e.H, 0, e.H - e.Y);
     }},
    {rattDiagonalSweepCounterClockwise, "Diagonal Sweep Counter-Clockwise", [](const E& e, D& d) {
         TriangleRegion(d.Region(), 0, e.H, 0, 0, e.X, e.H);
         TriangleRegion(d.Region(), e.W, e.H, e.W, 0, e.W - e.X, 0);
     }},
    {rattSweepClockwise, "Sweep Clockwise", [](const E& e, D& d) {
         if (e.P > 0) PieRegion(d.Region(), e.W / 2, e.H / 2, SweepRadius(e), -kPi / 2, e.P * kPi / 50 - kPi / 2, e.P);
     }},
    {rattSweepCounterClockwise, "Sweep Counter-Clockwise", [](const E& e, D& d) {
         if (e.P > 0) PieRegion(d.Region(), e.W / 2, e.H / 2, SweepRadius(e), -kPi / 2, -e.P * kPi / 50 - kPi / 2, e.P);
     }},
    {rattStarburstClockwiseFromCenter, "Starburst Clockwise from Center", [](const E& e, D& d) {
         const int cx = e.W / 2, cy = e.H / 2;
         TriangleRegion(d.Region(), cx, cy, 0, e.H, 0, e.H - e.Y);
         TriangleRegion(d.Region(), 0, 0, e.X, 0, cx, cy);
         TriangleRegion(d.Region(), e.W - e.X, e.H, cx, cy, e.W, e.H);
         TriangleRegion(d.Region(), cx, cy, e.W, 0, e.W, e.Y);
     }},
    {rattRotationalRectangle, "Rotational Rectangle", [](const E& e, D& d) {
         const int cx = e.W / 2, cy = e.H / 2, a = e.X / 2, b = e.Y / 2;
         RotatedPolygon(d, {{cx - a, cy - b}, {cx + a, cy - b}, {cx + a, cy + b}, {cx - a, cy + b}}, e);
     }},
    {rattRotationalStar, "Rotational Star", [](const E& e, D& d) {
         const int cx = e.W / 2, cy = e.H / 2, a = e.X / 2, b = e.Y / 2;
         RotatedPolygon(d,
                        {{cx - 2 * e.X, cy}, {cx - a, cy - b}, {cx, cy - 2 * e.Y}, {cx + a, cy - b}, {cx + 2 * e.X, cy},
                         {cx + a, cy + b}, {cx, cy + 2 * e.Y}, {cx - a, cy + b}},
                        e);
     }},

    // Speckles.
    {rattSpeckledWipeFromLeft, "Speckled Wipe from Left",
     [](const E& e, D& d) { SpecklesRegion(d.Region(), e.X, e.Y, e.W, e.H, 2, 0); }},
    {rattSpeckledWipeFromRight, "Speckled Wipe from Right",
     [](const E& e, D& d) { SpecklesRegion(d.Region(), e.X, e.Y, e.W, e.H, 1, 0); }},
    {rattSpeckledWipeFromTop, "Speckled Wipe from Top",
     [](const E& e, D& d) { SpecklesRegion(d.Region(), e.X, e.Y, e.W, e.H, 0, 2); }},
    {rattSpeckledWipeFromBottom, "Speckled Wipe from Bottom",
     [](const E& e, D& d) { SpecklesRegion(d.Region(), e.X, e.Y, e.W, e.H, 0, 1); }},

    // Pushes: they move the previous tick's frame, so the moves add up from tick to tick.
    {rattPushLeftAndSlideOut, "Push Left and Slide out", [](const E& e, D& d) {
         d.MoveCanvas({e.X, 0, e.W, e.H}, {0, 0, e.W - e.X, e.H});
         d.Copy({e.W - e.X, 0, e.W, e.H}, {0, 0, e.X, e.H});
     }},
    {rattPushRightAndSlideOut, "Push Right and Slide out", [](const E& e, D& d) {
         d.MoveCanvas({0, 0, e.W - e.X, e.H}, {e.X, 0, e.W, e.H});
         d.Copy({0, 0, e.X, e.H}, {e.W - e.X, 0, e.W, e.H});
     }},
    {rattPushUpAndSlideOut, "Push up and Slide out", [](const E& e, D& d) {
         d.MoveCanvas({0, e.Y, e.W, e.H}, {0, 0, e.W, e.H - e.Y});
         d.Copy({0, e.H - e.Y, e.W, e.H}, {0, 0, e.W, e.Y});
     }},
    {rattPushDownAndSlideOut, "Push down and Slide out", [](const E& e, D& d) {
         d.MoveCanvas({0, 0, e.W, e.H - e.Y}, {0, e.Y, e.W, e.H});
         d.Copy({0, 0, e.W, e.Y}, {0, e.H - e.Y, e.W, e.H});
     }},
    {rattPushAndSqueezeLeft, "Push and Squeeze Left", [](const E& e, D& d) {
         d.MoveCanvas({0, 0, e.W, e.H}, {0, 0, e.W - e.X, e.H});
         d.Copy({e.W - e.X, 0, e.W, e.H}, {0, 0, e.X, e.H});
     }},
    {rattPushAndSqueezeRight, "Push and Squeeze Right", [](const E& e, D& d) {
         d.MoveCanvas({0, 0, e.W, e.H}, {e.X, 0, e.W, e.H});
         d.Copy({0, 0, e.X, e.H}, {e.W - e.X, 0, e.W, e.H});
     }},
    {rattPushAndSqueezeUp, "Push and Squeeze up", [](const E& e, D& d) {
         d.MoveCanvas({0, 0, e.W, e.H}, {0, 0, e.W, e.H - e.Y});
         d.Copy({0, e.H - e.Y, e.W, e.H}, {0, 0, e.W, e.Y});
     }},
    {rattPushAndSqueezeDown, "Push and Squeeze down", [](const E& e, D& d) {
         d.MoveCanvas({0, 0, e.W, e.H}, {0, e.Y, e.W, e.H});
         d.Copy({0, 0, e.W, e.Y}, {0, e.H - e.Y, e.W, e.H});
     }},

    // Blinds and rectangles.
    {rattHorizontalBlinds, "Horizontal Blinds", [](const E& e, D& d) { StripsRegion(d.Region(), e, kDown, e.H / e.S); }},
    {rattVerticalBlinds, "Vertical Blinds", [](const E& e, D& d) { StripsRegion(d.Region(), e, kRight, e.W / e.S); }},
    {rattUnevenBlindsFromLeft, "Uneven Blinds from Left",
     [](const E& e, D& d) { StripsRegion(d.Region(), e, kRight, AtLeastOne(e.X)); }},
    {rattUnevenBlindsFromRight, "Uneven Blinds from Right",
     [](const E& e, D& d) { StripsRegion(d.Region(), e, kLeft, AtLeastOne(e.X)); }},
    {rattUnevenBlindsFromTop, "Uneven Blinds from Top",
     [](const E& e, D& d) { StripsRegion(d.Region(), e, kDown, AtLeastOne(e.Y)); }},
    {rattUnevenBlindsFromBottom, "Uneven Blinds from Bottom",
     [](const E& e, D& d) { StripsRegion(d.Region(), e, kUp, AtLeastOne(e.Y)); }},
    {rattRectanglesFromTheLeft, "Rectangles from the Left", [](const E& e, D& d) {
         BandsRegion(d.Region(), e, true, e.H / e.S);
         StripsRegion(d.Region(), e, kRight, AtLeastOne(e.X));
     }},
    {rattRectanglesFromTheRight, "Rectangles from the Right", [](const E& e, D& d) {
         BandsRegion(d.Region(), e, true, e.H / e.S);
         StripsRegion(d.Region(), e, kLeft, AtLeastOne(e.X));
     }},
    {rattRectanglesFromTheTop, "Rectangles from the Top", [](const E& e, D& d) {
         BandsRegion(d.Region(), e, false, e.W / e.S);
         StripsRegion(d.Region(), e, kDown, AtLeastOne(e.Y));
     }},
    {rattRectanglesFromTheBottom, "Rectangles from the Bottom", [](const E& e, D& d) {
         BandsRegion(d.Region(), e, false, e.W / e.S);
         StripsRegion(d.Region(), e, kUp, AtLeastOne(e.Y));
     }},
};
// clang-format on

constexpr const Row* FindRow(TRasterTransitionType value) {
    for (const Row& row : kRows)
        if (row.Value == value) return &row;
    return nullptr;
}

template <TRasterTransitionType Value>
void DrawRow(TBitmap& canvas, const TBitmap& /*previous*/, const TBitmap& next, const TRect& rect, int granularity,
             int percent) {
    constexpr const Row* row = FindRow(Value);
    static_assert(row != nullptr, "every drawn transition has a row");
    EffectDrawing drawing(canvas, next, rect);
    row->Draw(ExtentsFromPercent(rect, granularity, percent), drawing);
    drawing.Finish();
}

/// The names of the transitions that the engine draws itself.
constexpr std::string_view kEngineNames[] = {
    "Cross Fade",
    "Fade Out",
    "Fade In",
    "Fade Out then In",
    "Wipe Left to Right",
    "Wipe Left to Right 2",
    "Wipe Right to Left",
    "Wipe Right to Left 2",
    "Wipe Top to Bottom",
    "Wipe Top to Bottom 2",
    "Wipe Bottom to Top",
    "Wipe Bottom to Top 2",
    "Slide from Top Left",
    "Slide from Top Right",
    "Slide from Bottom Left",
    "Slide from Bottom Right",
    "Push Left to Right",
    "Slide Out Left to Right",
    "Push Right to Left",
    "Slide Out Right to Left",
    "Push Top to Bottom",
    "Slide Out Top to Bottom",
    "Push Bottom to Top",
    "Slide Out Bottom to Top",
    "Random Points",
    "Random Boxes",
    "Wipe Out from Center",
    "Wipe In to Center",
    "Expand Out from Center",
    "Expand In to Center",
};

template <size_t... Index>
constexpr std::array<TEffect, sizeof...(Index)> BuildTable(std::index_sequence<Index...>) {
    return {{[] {
        constexpr auto value = static_cast<TRasterTransitionType>(Index + 1);
        if constexpr (value <= rattCenterZoom2) {
            return TEffect{kEngineNames[Index], nullptr};
        } else {
            return TEffect{FindRow(value)->Name, &DrawRow<value>};
        }
    }()...}};
}

static_assert(std::size(kEngineNames) == rattCenterZoom2);
static_assert(std::size(kRows) == rattPanZoom - 1 - rattCenterZoom2);

}  // namespace

const std::array<TEffect, rattPanZoom - 1> Effects = BuildTable(std::make_index_sequence<rattPanZoom - 1>());

}  // namespace reelpost::image
