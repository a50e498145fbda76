#pragma once

#include <chrono>

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// Scrolls for the wheel, while something is dragged near or beyond an edge, and while the tree is panned.
class AutoScroller : public InputPart {
public:
    using InputPart::InputPart;

    /// How far the mouse may be from where panning started before anything moves.
    static constexpr int kDeadZone = 8;

    void Wheel(TScrollBarKind kind, TShiftState shift, int notches);

    bool Allowed() const;
    TAutoScrollDirections DirectionsAt(TPoint point);
    void Check(TPoint point);
    void Tick();
    void Step();
    void Stop();

private:
    using Clock = std::chrono::steady_clock;

    /// Those in which there is more to see.
    TAutoScrollDirections OpenDirections() const;
    TPoint StepAt(TPoint point) const;

    TAutoScrollDirections directions_;
    std::optional<Clock::time_point> near_edge_since_;
};

}  // namespace reelpost::tree
