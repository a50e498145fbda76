#pragma once

#include "platform/base/flag_set.h"

namespace reelpost::tree {

enum TDragOperation { doCopy, doMove, doLink };
using TDragOperations = FlagSet<TDragOperation, uint8_t>;

enum TTreeDragType { dtOLE, dtLocal };
enum TTreeDragImageKind { diComplete, diMainColumnOnly, diNoImage };

}  // namespace reelpost::tree
