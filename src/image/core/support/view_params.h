#pragma once

#include <cstdint>

namespace reelpost::image {

/// How one scroll bar of a view steps, in pixels of the image times the zoom.
struct TRasterScrollBarParams {
    /// -1 is one such pixel.
    int LineStep = -1;
    /// -1 is the size of the client area.
    int PageStep = -1;
    /// Whether the view follows the scroll box while it is dragged.
    bool Tracking = true;
};

enum TMouseWheelAction : uint8_t { waNone, waScroll, waZoom };

enum TMouseWheelStepKind : uint8_t {
    wsAbsolute,    ///< Zoomed pixels, or percentage points of zoom.
    wsPercentage,  ///< Of the client size, or of the present zoom.
};

/// What the mouse wheel does in a view.
struct TRasterMouseWheelParams {
    bool InvertDirection = false;
    TMouseWheelAction Action = waZoom;
    TMouseWheelStepKind StepKind = wsPercentage;
    int Step = 8;
    /// Whether zooming keeps the point under the mouse in place, rather than the view's centre.
    bool ZoomAtCursor = false;
};

}  // namespace reelpost::image
