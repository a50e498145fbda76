#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

void TBaseLazyTree::SwitchRedraw(bool updating) {
    if (isVisible() || !updating) setUpdatesEnabled(!updating);
}

void TBaseLazyTree::UpdateBothScrollBars(bool) {}
bool TBaseLazyTree::ScrollNodeIntoView(PLazyNode, bool, bool) { return false; }
void TBaseLazyTree::MakeTopNode(PLazyNode) {}
TPoint TBaseLazyTree::ScrollOffsets() const { return {}; }
void TBaseLazyTree::ResetScrollOffsets() {}

TRect TBaseLazyTree::RepaintNode(PLazyNode) { return {}; }
void TBaseLazyTree::InvalidateFromNodeDown(PLazyNode) {}
void TBaseLazyTree::InvalidateColumnArea(TColumnIndex) {}
void TBaseLazyTree::RedrawNodeNow(PLazyNode) {}
void TBaseLazyTree::RepaintDropTarget() {}
void TBaseLazyTree::RebuildButtonBitmaps() {}
void TBaseLazyTree::UpdateFrame() {}

}  // namespace reelpost::tree
