#include "platform/graphics/region.h"

#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

TRegion::TRegion(const TRect& rect) {
    if (!rect.IsEmpty()) rects_.push_back(rect);
}

bool TRegion::Contains(TPoint point) const {
    return std::ranges::any_of(rects_, [&](const TRect& rect) { return rect.Contains(point); });
}

TRect TRegion::Bounds() const {
    TRect bounds;
    for (const TRect& rect : rects_) bounds = bounds.United(rect);
    return bounds;
}

TRegion TRegion::Moved(int dx, int dy) const {
    TRegion moved = *this;
    for (TRect& rect : moved.rects_) rect = rect.Moved(dx, dy);
    return moved;
}

TRegion TRegion::United(const TRegion& other) const { return ToRegion(ToQRegion(*this) | ToQRegion(other)); }
TRegion TRegion::Intersected(const TRegion& other) const { return ToRegion(ToQRegion(*this) & ToQRegion(other)); }
TRegion TRegion::Subtracted(const TRegion& other) const { return ToRegion(ToQRegion(*this) - ToQRegion(other)); }

}  // namespace reelpost::inline platform
