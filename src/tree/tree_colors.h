#pragma once

#include <array>

#include "platform/base/color.h"
#include "platform/base/persistent.h"

namespace reelpost::tree {

class TBaseLazyTree;

/// The colours that a tree paints with, beside its own and its font's.
class TTreeColors : public TPersistent {
public:
    enum Index {
        kDisabled,
        kDropMark,
        kDropTarget,
        kFocusedSelection,
        kGridLine,
        kTreeLine,
        kUnfocusedSelection,
        kBorder,
        kHot,
        kFocusedSelectionBorder,
        kUnfocusedSelectionBorder,
        kDropTargetBorder,
        kSelectionRectangleBlend,
        kSelectionRectangleBorder,
        kHeaderHot,
        kCount
    };

    explicit TTreeColors(TBaseLazyTree& owner);
    TTreeColors(const TTreeColors&) = delete;

    void Assign(const TPersistent& source) override;

    TColor GetIndexedColor(Index index) const { return colors_.at(index); }
    void SetIndexedColor(Index index, TColor color);

    TColor DisabledColor() const { return colors_[kDisabled]; }
    void SetDisabledColor(TColor color) { SetIndexedColor(kDisabled, color); }
    TColor DropMarkColor() const { return colors_[kDropMark]; }
    void SetDropMarkColor(TColor color) { SetIndexedColor(kDropMark, color); }
    TColor DropTargetColor() const { return colors_[kDropTarget]; }
    void SetDropTargetColor(TColor color) { SetIndexedColor(kDropTarget, color); }
    TColor FocusedSelectionColor() const { return colors_[kFocusedSelection]; }
    void SetFocusedSelectionColor(TColor color) { SetIndexedColor(kFocusedSelection, color); }
    TColor GridLineColor() const { return colors_[kGridLine]; }
    void SetGridLineColor(TColor color) { SetIndexedColor(kGridLine, color); }
    TColor TreeLineColor() const { return colors_[kTreeLine]; }
    void SetTreeLineColor(TColor color) { SetIndexedColor(kTreeLine, color); }
    TColor UnfocusedSelectionColor() const { return colors_[kUnfocusedSelection]; }
    void SetUnfocusedSelectionColor(TColor color) { SetIndexedColor(kUnfocusedSelection, color); }
    TColor BorderColor() const { return colors_[kBorder]; }
    void SetBorderColor(TColor color) { SetIndexedColor(kBorder, color); }
    TColor HotColor() const { return colors_[kHot]; }
    void SetHotColor(TColor color) { SetIndexedColor(kHot, color); }
    TColor FocusedSelectionBorderColor() const { return colors_[kFocusedSelectionBorder]; }
    void SetFocusedSelectionBorderColor(TColor color) { SetIndexedColor(kFocusedSelectionBorder, color); }
    TColor UnfocusedSelectionBorderColor() const { return colors_[kUnfocusedSelectionBorder]; }
    void SetUnfocusedSelectionBorderColor(TColor color) { SetIndexedColor(kUnfocusedSelectionBorder, color); }
    TColor DropTargetBorderColor() const { return colors_[kDropTargetBorder]; }
    void SetDropTargetBorderColor(TColor color) { SetIndexedColor(kDropTargetBorder, color); }
    TColor SelectionRectangleBlendColor() const { return colors_[kSelectionRectangleBlend]; }
    void SetSelectionRectangleBlendColor(TColor color) { SetIndexedColor(kSelectionRectangleBlend, color); }
    TColor SelectionRectangleBorderColor() const { return colors_[kSelectionRectangleBorder]; }
    void SetSelectionRectangleBorderColor(TColor color) { SetIndexedColor(kSelectionRectangleBorder, color); }
    TColor HeaderHotColor() const { return colors_[kHeaderHot]; }
    void SetHeaderHotColor(TColor color) { SetIndexedColor(kHeaderHot, color); }

private:
    TBaseLazyTree& owner_;
    std::array<TColor, kCount> colors_;
};

}  // namespace reelpost::tree
