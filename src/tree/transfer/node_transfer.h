#pragma once

#include "tree/transfer/tracked_nodes.h"
#include "tree/transfer/transfer_types.h"
#include "tree/transfer/tree_token.h"

namespace reelpost::tree {

struct TreeModel;

/// Gets nodes out of a tree and into it: through the clipboard, and at both ends of a drag.
class NodeTransfer {
public:
    NodeTransfer(TBaseLazyTree& tree, TreeModel& model) : tree_(tree), model_(model), token_(tree) {}

    uint32_t Token() const { return token_.Value(); }
    void ForgetNode(PLazyNode node);

    /// `state` is `tsCutPending` or `tsCopyPending`.
    void OfferSelection(TLazyTreeState state);
    void MarkSelection();
    void ClearMarks();
    bool Paste();
    /// Empties the clipboard, if it still holds this tree's offer.
    void WithdrawOffer();
    void ClipboardObjectMade(const IDataObject& object) { clipboard_object_ = &object; }
    void ClipboardObjectReleased(const IDataObject& object);

    TransferResult RenderNodes(const TFormatEtc& request, TStgMedium& medium, bool for_clipboard);
    static TBaseLazyTree* SourceOf(IDataObject* data);
    bool Insert(TBaseLazyTree* source, IDataObject& data, PLazyNode target, TTreeNodeAttachMode mode, bool optimized);

    /// The drag selection: the topmost nodes that were selected when the drag began.
    void RememberDragSelection();
    void ForgetDragSelection() { dragged_ = to_delete_ = {}; }
    void NodeMoved(PLazyNode node) { to_delete_.Strike(node); }
    /// Completes a move whose target has made copies.
    void DeleteDraggedNodes();

private:
    /// The nodes of the running drag or else of the cut, whose fate the receiver decides from now on.
    TNodeArray HandOverNodes();
    void MoveIn(TBaseLazyTree& source, TNodeArray nodes, PLazyNode target, TTreeNodeAttachMode mode);
    bool CopyIn(IDataObject& data, PLazyNode target, TTreeNodeAttachMode mode, TChangeReason reason);
    void ReadNodes(TStream& stream, PLazyNode target, TTreeNodeAttachMode mode, TChangeReason reason);

    TBaseLazyTree& tree_;
    TreeModel& model_;
    TreeToken token_;
    /// The latest one; an older one may linger, but no longer speaks for the marks.
    const IDataObject* clipboard_object_ = nullptr;
    TrackedNodes dragged_;
    /// The dragged nodes that nobody has moved or tried to move.
    TrackedNodes to_delete_;
    /// This tree's nodes in the moves that are running.
    std::vector<TrackedNodes*> moving_;
};

}  // namespace reelpost::tree
