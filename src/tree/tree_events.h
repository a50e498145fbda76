#pragma once

#include <functional>

#include "platform/base/stream.h"
#include "tree/model/column_index.h"
#include "tree/model/lazy_node.h"
#include "tree/model/tree_states.h"

namespace reelpost::inline platform {
class TCanvas;
}

namespace reelpost::tree {

class TBaseLazyTree;

template <typename... Arguments>
using TreeEvent = std::function<void(TBaseLazyTree& sender, Arguments...)>;

using TTreeChangeEvent = TreeEvent<PLazyNode>;
using TTreeChangingEvent = TreeEvent<PLazyNode, bool& /*allowed*/>;
using TTreeFreeNodeEvent = TreeEvent<PLazyNode>;
using TTreeGetNodeDataSizeEvent = TreeEvent<int& /*size*/>;
using TTreeNodeMovingEvent = TreeEvent<PLazyNode, PLazyNode /*target*/, bool& /*allowed*/>;
using TTreeNodeMovedEvent = TreeEvent<PLazyNode>;
using TTreeNodeCopyingEvent = TreeEvent<PLazyNode, PLazyNode /*target*/, bool& /*allowed*/>;
using TTreeNodeCopiedEvent = TreeEvent<PLazyNode>;
/// The parent of a top-level node is null.
using TTreeInitNodeEvent = TreeEvent<PLazyNode /*parent*/, PLazyNode, TLazyNodeInitStates&>;
using TTreeInitChildrenEvent = TreeEvent<PLazyNode, uint32_t& /*count*/>;
using TTreeMeasureItemEvent = TreeEvent<TCanvas&, PLazyNode, int& /*height*/>;
using TTreeFocusChangingEvent =
    TreeEvent<PLazyNode /*old*/, PLazyNode /*new*/, TColumnIndex /*old*/, TColumnIndex /*new*/, bool& /*allowed*/>;
using TTreeFocusChangeEvent = TreeEvent<PLazyNode, TColumnIndex>;
using TTreeCheckChangingEvent = TreeEvent<PLazyNode, TCheckState& /*new*/, bool& /*allowed*/>;
using TTreeStructureChangeEvent = TreeEvent<PLazyNode, TChangeReason>;
using TTreeStateChangeEvent = TreeEvent<TLazyTreeStates /*enter*/, TLazyTreeStates /*leave*/>;
using TTreeUpdatingEvent = TreeEvent<TTreeUpdateState>;
/// A negative result puts the first node first.
using TTreeCompareEvent = TreeEvent<PLazyNode, PLazyNode, TColumnIndex, int& /*result*/>;
using TTreeSaveNodeEvent = TreeEvent<PLazyNode, TStream&>;

}  // namespace reelpost::tree
