#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

SortOrder TBaseLazyTree::HeaderSortOrder() const { return {}; }
TColumnIndex TBaseLazyTree::HeaderMainColumn() const { return kNoColumn; }
bool TBaseLazyTree::IsValidColumn(TColumnIndex) const { return false; }
bool TBaseLazyTree::ColumnAllowsFocus(TColumnIndex) const { return false; }
TColumnIndex TBaseLazyTree::VisibleFocusColumn(TColumnIndex column) const { return column; }

}  // namespace reelpost::tree
