#pragma once

namespace reelpost::tree {

enum THintAnimationType { hatNone, hatFade, hatSlide, hatSystemDefault };
enum TTreeHintMode { hmDefault, hmHint, hmHintAndDefault, hmTooltip };

/// Which nodes are searched as the user types, from where and which way.
enum TTreeIncrementalSearch { isAll, isNone, isInitializedOnly, isVisibleOnly };
enum TTreeSearchStart { ssAlwaysStartOver, ssLastHit, ssFocusedNode };
enum TTreeSearchDirection { sdForward, sdBackward };

}  // namespace reelpost::tree
