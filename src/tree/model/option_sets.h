#pragma once

#include "platform/base/flag_set.h"

namespace reelpost::tree {

enum TTreePaintOption {
    toHideFocusRect,
    /// The selection shows only while the tree has the focus.
    toHideSelection,
    toHotTrack,
    /// Paints as if the tree always had the focus.
    toPopupMode,
    toShowBackground,
    toShowButtons,
    toShowDropmark,
    toShowHorzGridLines,
    /// Top-level nodes are indented, and have lines and buttons.
    toShowRoot,
    toShowTreeLines,
    toShowVertGridLines,
    toThemeAware,
    toUseBlendedImages,
    toGhostedIfUnfocused,
    /// Vertical grid lines go on below the last node.
    toFullVertGridLines,
    toAlwaysHideSelection,
    toUseBlendedSelection,
    toStaticBackground
};
using TTreePaintOptions = FlagSet<TTreePaintOption, uint32_t>;

enum TTreeAnimationOption { toAnimatedToggle };
using TTreeAnimationOptions = FlagSet<TTreeAnimationOption, uint8_t>;

enum TTreeAutoOption {
    toAutoDropExpand,
    /// The focused node is expanded, and a sibling that loses the focus collapsed.
    toAutoExpand,
    toAutoScroll,
    toAutoScrollOnExpand,
    toAutoSort,
    /// A cell spreads over empty neighbours.
    toAutoSpanColumns,
    toAutoTristateTracking,
    /// A node whose children are all hidden has no button.
    toAutoHideButtons,
    toAutoDeleteMovedNodes,
    toDisableAutoscrollOnFocus,
    toAutoChangeScale,
    toAutoFreeOnCollapse,
    toDisableAutoscrollOnEdit,
    toAutoBidiColumnOrdering
};
using TTreeAutoOptions = FlagSet<TTreeAutoOption, uint16_t>;

enum TTreeSelectionOption {
    toDisableDrawSelection,
    /// Any column can have the focus, not only the main one.
    toExtendedFocus,
    toFullRowSelect,
    toLevelSelectConstraint,
    toMiddleClickSelect,
    toMultiSelect,
    toRightClickSelect,
    toSiblingSelectConstraint,
    toCenterScrollIntoView,
    /// The rubber band need only touch a node's row, not its content.
    toSimpleDrawSelection
};
using TTreeSelectionOptions = FlagSet<TTreeSelectionOption, uint16_t>;

enum TTreeMiscOption {
    toAcceptOLEDrop,
    toCheckSupport,
    toEditable,
    toFullRepaintOnResize,
    /// Cells are selected, painted and edited one by one.
    toGridExtensions,
    toInitOnSave,
    /// Only the main column takes drops.
    toReportMode,
    toToggleOnDblClick,
    toWheelPanning,
    /// Silently blocks every change of the nodes, the making of children on demand included.
    toReadOnly,
    toVariableNodeHeight,
    toFullRowDrag
};
using TTreeMiscOptions = FlagSet<TTreeMiscOption, uint16_t>;

/// The switches of a tree, with their defaults.
struct OptionSets {
    TTreePaintOptions Paint{toShowButtons,   toShowDropmark, toShowRoot,
                            toShowTreeLines, toThemeAware,   toUseBlendedImages};
    TTreeAnimationOptions Animation;
    TTreeAutoOptions Auto{toAutoDropExpand, toAutoScrollOnExpand, toAutoTristateTracking, toAutoDeleteMovedNodes};
    TTreeSelectionOptions Selection;
    TTreeMiscOptions Misc{toAcceptOLEDrop, toFullRepaintOnResize, toInitOnSave, toToggleOnDblClick, toWheelPanning};

    bool Has(TTreePaintOption option) const { return Paint.Has(option); }
    bool Has(TTreeAnimationOption option) const { return Animation.Has(option); }
    bool Has(TTreeAutoOption option) const { return Auto.Has(option); }
    bool Has(TTreeSelectionOption option) const { return Selection.Has(option); }
    bool Has(TTreeMiscOption option) const { return Misc.Has(option); }

    void Set(TTreePaintOption option, bool on) { Paint.Set(option, on); }
    void Set(TTreeAnimationOption option, bool on) { Animation.Set(option, on); }
    void Set(TTreeAutoOption option, bool on) { Auto.Set(option, on); }
    void Set(TTreeSelectionOption option, bool on) { Selection.Set(option, on); }
    void Set(TTreeMiscOption option, bool on) { Misc.Set(option, on); }

    bool operator==(const OptionSets&) const = default;
};

/// A flag of any of the sets.
template <typename Option>
concept TreeOption = requires(OptionSets sets, Option option) {
    sets.Has(option);
};

}  // namespace reelpost::tree
