#pragma once

#include <functional>

#include "platform/gui/input.h"

namespace reelpost::tree {

enum THintAnimationType { hatNone, hatFade, hatSlide, hatSystemDefault };
enum TTreeHintMode { hmDefault, hmHint, hmHintAndDefault, hmTooltip };

/// Which nodes are searched as the user types, from where and which way.
enum TTreeIncrementalSearch { isAll, isNone, isInitializedOnly, isVisibleOnly };
enum TTreeSearchStart { ssAlwaysStartOver, ssLastHit, ssFocusedNode };
enum TTreeSearchDirection { sdForward, sdBackward };

enum TAutoScrollDirection { sdLeft, sdUp, sdRight, sdDown };
using TAutoScrollDirections = FlagSet<TAutoScrollDirection, uint8_t>;

/// Whether any node may be dragged, or only those that `OnDragAllowed` names.
enum TDragMode { dmManual, dmAutomatic };

struct TMouseMessage {
    TMouseButton Button = mbLeft;
    TShiftState Shift;
    /// In client coordinates.
    TPoint Position;
};

/// Answers whether to go on. The last call of an animation has zeros for both.
using AnimationCallback = std::function<bool(int step, int step_size)>;

constexpr TShiftState kModifierKeys{ssShift, ssAlt, ssCtrl};

}  // namespace reelpost::tree
