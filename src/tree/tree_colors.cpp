#include "tree/tree_colors.h"

#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

TTreeColors::TTreeColors(TBaseLazyTree& owner) : owner_(owner) {
    colors_.fill(clHighlight);
    for (Index index : {kDisabled, kTreeLine, kHeaderHot}) colors_[index] = clBtnShadow;
    for (Index index : {kGridLine, kUnfocusedSelection, kBorder, kUnfocusedSelectionBorder}) colors_[index] = clBtnFace;
    colors_[kHot] = clWindowText;
}

void TTreeColors::Assign(const TPersistent& source) {
    const auto* colors = dynamic_cast<const TTreeColors*>(&source);
    if (colors == nullptr) return TPersistent::Assign(source);
    colors_ = colors->colors_;
    if (owner_.IsLive()) owner_.RebuildButtonBitmaps();
    if (owner_.UpdateCount() == 0) owner_.Invalidate();
}

void TTreeColors::SetIndexedColor(Index index, TColor color) {
    if (std::exchange(colors_.at(index), color) == color || !owner_.IsLive()) return;
    if (index == kTreeLine) owner_.RebuildButtonBitmaps();
    index == kBorder ? owner_.UpdateFrame() : owner_.Invalidate();
}

}  // namespace reelpost::tree
