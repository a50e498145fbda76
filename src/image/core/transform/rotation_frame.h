#pragma once

#include <numbers>

#include "platform/base/geometry.h"
#include "platform/base/rounding.h"

namespace reelpost::image {

constexpr double ToRadians(double degrees) { return degrees * std::numbers::pi / 180; }

/// A turn about the centre of an image that is padded by a border, which is cut from the result again.
struct RotationFrame {
    /// Wide enough for a bicubic sample to fade into the background.
    static constexpr int kBorder = 3;

    RotationFrame(TSize source, double angle, int border)
        : Cos(std::cos(ToRadians(angle))), Sin(std::sin(ToRadians(angle))) {
        const double span_x = source.Width + 2.0 * border - 1, span_y = source.Height + 2.0 * border - 1;
        const int width = Round(std::abs(Cos) * span_x + std::abs(Sin) * span_y);
        const int height = Round(std::abs(Sin) * span_x + std::abs(Cos) * span_y);
        Size = {std::max(width - 2 * border, 1), std::max(height - 2 * border, 1)};
        SourceX = span_x / 2;
        SourceY = span_y / 2;
        TargetX = (width - 1) / 2.0 - border;
        TargetY = (height - 1) / 2.0 - border;
    }

    double Cos, Sin;
    /// Of the result, without the border.
    TSize Size;
    /// The centre in the padded source, and in the result.
    double SourceX, SourceY, TargetX, TargetY;
};

}  // namespace reelpost::image
