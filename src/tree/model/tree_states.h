#pragma once

#include "platform/base/flag_set.h"

namespace reelpost::tree {

enum TLazyTreeState {
    // Updates and notifications.
    tsUpdating,
    tsChangePending,
    tsStructureChangePending,
    /// Changes are reported at once, whatever the change delay.
    tsSynchMode,
    tsUpdateHiddenChildrenNeeded,
    tsCheckPropagation,
    tsExpanding,
    tsCollapsing,
    // The position cache.
    tsValidationNeeded,
    tsValidating,
    tsStopValidation,
    tsUseCache,
    // The window.
    tsNeedRootCountUpdate,
    tsNeedScale,
    tsWindowCreating,
    tsSizing,
    tsPainting,
    tsUseThemes,
    tsThumbTracking,
    tsInAnimation,
    tsHint,
    tsCancelHintAnimation,
    tsPopupMenuShown,
    // The mouse.
    tsLeftButtonDown,
    tsMiddleButtonDown,
    tsRightButtonDown,
    tsLeftDblClick,
    tsMiddleDblClick,
    tsRightDblClick,
    tsClearPending,
    tsToggleFocusedSelection,
    tsDrawSelPending,
    tsDrawSelecting,
    tsMouseCheckPending,
    tsScrollPending,
    tsScrolling,
    tsWheelPanning,
    tsWheelScrolling,
    // The keyboard and the editor.
    tsKeyCheckPending,
    tsIncrementalSearchPending,
    tsIncrementalSearching,
    tsEditPending,
    tsEditing,
    // Drags and the clipboard.
    tsOLEDragPending,
    tsOLEDragging,
    tsLocalDragPending,
    tsLocalDragging,
    tsUserDragObject,
    tsCopyPending,
    tsCutPending,
    tsClipboardFlushing
};
using TLazyTreeStates = FlagSet<TLazyTreeState, uint64_t>;

enum TChangeReason : uint8_t {
    crIgnore,
    /// Several changes are reported as one.
    crAccumulated,
    crChildAdded,
    crChildDeleted,
    crNodeAdded,
    crNodeCopied,
    crNodeMoved
};

enum TTreeUpdateState { usBegin, usBeginSynch, usSynch, usUpdate, usEnd, usEndSynch };

enum TreeTimer {
    kExpandTimer = 1,
    kEditTimer = 2,
    kScrollTimer = 4,
    kChangeTimer = 5,
    kStructureChangeTimer = 6,
    kSearchTimer = 7
};

}  // namespace reelpost::tree
