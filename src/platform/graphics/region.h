#pragma once

#include <span>
#include <vector>

#include "platform/base/geometry.h"

class QRegion;

namespace reelpost::inline platform {

/// Any set of pixels.
class TRegion {
public:
    TRegion() = default;
    TRegion(const TRect& rect);

    bool IsEmpty() const { return rects_.empty(); }
    bool Contains(TPoint point) const;
    TRect Bounds() const;
    /// Disjoint, from top to bottom.
    std::span<const TRect> Rects() const { return rects_; }

    [[nodiscard]] TRegion Moved(int dx, int dy) const;
    [[nodiscard]] TRegion United(const TRegion& other) const;
    [[nodiscard]] TRegion Intersected(const TRegion& other) const;
    [[nodiscard]] TRegion Subtracted(const TRegion& other) const;

private:
    friend QRegion ToQRegion(const TRegion&);
    friend TRegion ToRegion(const QRegion&);

    std::vector<TRect> rects_;
};

}  // namespace reelpost::inline platform
