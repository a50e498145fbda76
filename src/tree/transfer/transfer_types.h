#pragma once

#include <memory>

#include "platform/gui/input.h"
#include "tree/transfer/data_object.h"
#include "tree/view/view_types.h"

class QObject;

namespace reelpost::tree {

class ITreeDragManager;

/// `doScroll` is no operation: an effect has it while the target scrolls.
enum TDragOperation { doCopy, doMove, doLink, doScroll = 31 };
using TDragOperations = FlagSet<TDragOperation>;
/// On its way to a drop target, what the source allows; on its way back, what the target chose.
using TDropEffect = TDragOperations;

/// A local drag carries no data and stays within the process.
enum TTreeDragType { dtOLE, dtLocal };
enum TTreeDragImageKind { diComplete, diMainColumnOnly, diNoImage };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

/// Which nodes of a string tree are exported.
enum TExportSource : uint8_t { esAll, esInitialized, esSelected, esCutCopySet, esVisible };

using TFormatArray = std::vector<TClipboardFormat>;

/// The source is a tree, the drag object of a local drag, or null for anything else.
using TTreeDragOverEvent =
    TreeEvent<QObject* /*source*/, TShiftState, TDragState, TPoint, TDropMode, TDropEffect&, bool& /*accept*/>;
/// A local drag has no data object and no formats.
using TTreeDragDropEvent =
    TreeEvent<QObject* /*source*/, IDataObject*, const TFormatArray&, TShiftState, TPoint, TDropEffect&, TDropMode>;
using TTreeRenderOLEDataEvent = TreeEvent<const TFormatEtc&, TStgMedium&, bool /*for_clipboard*/, TransferResult&>;
using TTreeGetUserClipboardFormatsEvent = TreeEvent<TFormatEtcArray&>;
using TTreeCreateDataObjectEvent = TreeEvent<std::shared_ptr<IDataObject>&>;
using TTreeCreateDragManagerEvent = TreeEvent<std::shared_ptr<ITreeDragManager>&>;

}  // namespace reelpost::tree
