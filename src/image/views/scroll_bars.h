#pragma once

#include "platform/gui/custom_control.h"

// The views set their scroll bars one property at a time. A range includes both of its ends and the page, so the
// position stops a page short of the maximum. None of these calls the control's `Scrolled`.

namespace reelpost::image {

void ScrollBarSetRange(TCustomControl& control, TScrollBarKind kind, int min, int max);
/// No more than the range.
void ScrollBarSetPage(TCustomControl& control, TScrollBarKind kind, int page);
void ScrollBarSetPosition(TCustomControl& control, TScrollBarKind kind, int position);
void ScrollBarEnableArrows(TCustomControl& control, TScrollBarKind kind, bool enable);
void ScrollBarShow(TCustomControl& control, TScrollBarKind kind, bool show);
/// Draws both bars without relief, or as the style draws them.
void ScrollBarSetFlat(TCustomControl& control, bool flat);

}  // namespace reelpost::image
