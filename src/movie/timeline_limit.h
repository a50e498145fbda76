#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/base/exception.h"
#include "platform/base/number_text.h"
#include "platform/base/xml_node.h"

namespace reelpost::movie {

/// The most frames that a timeline's header counts.
constexpr int64_t kMostTimelineFrames = UINT16_MAX;

/// The frames that a "Frame" element closes: at least one, whatever it asks for.
constexpr double ClosedFrames(double asked) { return std::max(asked, 1.0); }

/// Refuses the "Frame" element that would make its timeline longer than a timeline holds.
[[noreturn]] inline void RefuseFrames(const XmlNode& node, int64_t frames_before, double asked) {
    throw EInvalidOperation("The frame element" + node.PlaceText() + " asks for " + FloatToStr(asked) +
                            " frames after " + std::to_string(frames_before) + ", but a timeline holds at most " +
                            std::to_string(kMostTimelineFrames));
}

}  // namespace reelpost::movie
