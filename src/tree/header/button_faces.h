#pragma once

#include "platform/graphics/canvas.h"

class QWidget;

namespace reelpost::tree {

enum TTreeHeaderStyle { hsThickButtons, hsFlatButtons, hsPlates, hsXPStyle };

struct ButtonFace {
    bool hot = false;
    bool pressed = false;
    /// Whether the right edge is drawn.
    bool divider = false;
};

/// Each draws the background of a header button. The first answers the area within its edges.
TRect DrawEdgedButton(TCanvas& canvas, const TRect& rect, TTreeHeaderStyle style, ButtonFace face);
void DrawXPStyleButton(TCanvas& canvas, const TRect& rect, ButtonFace face);
void DrawThemedButton(TCanvas& canvas, const TRect& rect, const QWidget& control, ButtonFace face);

/// The widget style's header where it has no buttons.
void DrawThemedHeaderBackground(TCanvas& canvas, const TRect& rect, const QWidget& control);

}  // namespace reelpost::tree
