#include "tree/transfer/node_transfer.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/base/byte_reader.h"
#include "platform/base/memory_stream.h"
#include "tree/base_lazy_tree.h"
#include "tree/model/tree_model.h"
#include "tree/transfer/mime_bridge.h"
#include "tree/transfer/tree_data_object.h"

namespace reelpost::tree {

namespace {

constexpr TLazyTreeStates kClipboardStates{tsCutPending, tsCopyPending};

TFormatEtc RequestFor(TClipboardFormat format) { return {.Format = format, .Media = {tmMemory, tmStream}}; }

/// Nothing for a block that is shorter than it claims.
std::optional<Bytes> NodeBytesOf(const TStgMedium& medium) {
    if (medium.Stream) return ContentOf(medium);
    if (!medium.Memory || medium.Memory->size() < sizeof(uint32_t)) return std::nullopt;
    ByteReader block(*medium.Memory);
    const auto count = block.Read<uint32_t>();
    if (count > block.Remaining()) return std::nullopt;
    const auto first = medium.Memory->begin() + sizeof count;
    return Bytes(first, first + count);
}

}  // namespace

void NodeTransfer::ForgetNode(PLazyNode node) {
    dragged_.Strike(node);
    to_delete_.Strike(node);
    for (TrackedNodes* nodes : moving_) nodes->Strike(node);
}

// ---- The clipboard ----

void NodeTransfer::OfferSelection(TLazyTreeState state) {
    if (tree_.SelectedCount() == 0) return;
    auto offer = std::make_unique<DataObjectMime>(std::make_shared<TTreeDataObject>(tree_, /*for_clipboard=*/true));
    // The marks come first: whoever watches the clipboard reads it as soon as it changes.
    tree_.ClearCutCopyMarks();
    tree_.MarkNodesForCutCopy();
    tree_.DoStateChange({state});
    tree_.Invalidate();
    QGuiApplication::clipboard()->setMimeData(offer.release());
}

void NodeTransfer::MarkSelection() {
    for (PLazyNode node : tree_.CollectSelectedNodes(/*resolve=*/false)) {
        if (!node->States.Has(nsDisabled)) node->States.Include(nsMarkedForCutCopy);
    }
}

void NodeTransfer::ClearMarks() {
    if (!tree_.States().HasAny(kClipboardStates)) return;
    for (PLazyNode node = tree_.GetFirstNodeNoInit(); node != nullptr; node = tree_.GetNextNodeNoInit(node)) {
        node->States.Exclude(nsMarkedForCutCopy);
    }
    tree_.Invalidate();
    tree_.DoStateChange({}, kClipboardStates);
}

void NodeTransfer::ClipboardObjectReleased(const IDataObject& object) {
    if (clipboard_object_ != &object) return;
    clipboard_object_ = nullptr;
    if (!tree_.States().Has(tsClipboardFlushing)) tree_.ClearCutCopyMarks();
}

void NodeTransfer::WithdrawOffer() {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    const auto* offer = dynamic_cast<const DataObjectMime*>(clipboard.mimeData());
    if (offer != nullptr && offer->DataObject().get() == clipboard_object_) clipboard.clear();
    clipboard_object_ = nullptr;
    tree_.DoStateChange({}, kClipboardStates);
}

bool NodeTransfer::Paste() {
    if (tree_.HasOption(toReadOnly)) return false;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr) RaiseTreeError(TreeError::kClipboardFailed);
    const std::shared_ptr<IDataObject> data = DataObjectOf(*mime);
    const QPointer<TBaseLazyTree> source = tree_.SourceTreeFromDataObject(data.get());
    const bool is_cut = source && source->States().Has(tsCutPending);
    const bool pasted =
        tree_.InsertTransferredNodes(source, *data, tree_.FocusedNode(), tree_.DefaultPasteMode, is_cut);
    // Moving took the nodes out of their source. Those still there were refused, and must not be lost.
    if (is_cut && source && source->States().Has(tsCutPending)) source->ClearCutCopyMarks();
    return pasted;
}

// ---- Nodes as data ----

TransferResult NodeTransfer::RenderNodes(const TFormatEtc& request, TStgMedium& medium, bool for_clipboard) {
    auto stream = std::make_shared<TMemoryStream>();
    tree_.WriteNodesForTransfer(*stream, for_clipboard);
    stream->SetPosition(0);
    if (request.Media.Has(tmStream)) {
        medium.Stream = stream;
    } else if (stream->Size() > 0) {
        medium = TStgMedium::Of(WithByteCount(stream->Data()));
    }
    return medium.IsEmpty() ? TransferResult::kFailed : TransferResult::kOk;
}

TBaseLazyTree* NodeTransfer::SourceOf(IDataObject* data) {
    TStgMedium medium;
    if (data == nullptr || data->GetData(RequestFor(TreeReferenceFormat()), medium) != TransferResult::kOk)
        return nullptr;
    return TreeToken::ResolveReference(ContentOf(medium));
}

bool NodeTransfer::Insert(TBaseLazyTree* source, IDataObject& data, PLazyNode target, TTreeNodeAttachMode mode,
                          bool optimized) {
    const bool moves = optimized && source != nullptr;
    // Before anything can refuse them, so that the end of a drag does not delete what never arrived.
    TNodeArray nodes = moves ? source->transfer_->HandOverNodes() : TNodeArray();
    const bool offered = data.QueryGetData(RequestFor(TreeDataFormat())) == TransferResult::kOk;
    if (!offered || tree_.HasOption(toReadOnly)) return offered;

    const auto update = tree_.UpdateScope();
    if (target == nullptr) target = tree_.RootNode();
    if (target == tree_.RootNode() && mode == amInsertBefore) mode = amAddChildFirst;
    if (target == tree_.RootNode() && mode == amInsertAfter) mode = amAddChildLast;
    if (!moves) return CopyIn(data, target, mode, source == &tree_ ? crNodeCopied : crNodeAdded);
    MoveIn(*source, std::move(nodes), target, mode);
    return true;
}

TNodeArray NodeTransfer::HandOverNodes() {
    if (!tree_.States().Has(tsOLEDragging)) return tree_.CollectCutCopyNodes(/*resolve=*/true);
    to_delete_ = {};
    TNodeArray nodes;
    dragged_.ForEach([&](PLazyNode node) { nodes.push_back(node); });
    return nodes;
}

void NodeTransfer::MoveIn(TBaseLazyTree& source, TNodeArray nodes, PLazyNode target, TTreeNodeAttachMode mode) {
    // In these modes each node lands in front of the one before it.
    if (mode == amInsertAfter || mode == amAddChildFirst) std::ranges::reverse(nodes);
    TrackedNodes moving(std::move(nodes));
    source.transfer_->moving_.push_back(&moving);
    const ScopeExit done([&] { source.transfer_->moving_.pop_back(); });
    const NodeWatch destination(model_.store, target);
    moving.ForEach([&](PLazyNode node) {
        if (destination && !IsDescendantOf(target, node)) source.MoveNode(node, target, mode);
    });
}

bool NodeTransfer::CopyIn(IDataObject& data, PLazyNode target, TTreeNodeAttachMode mode, TChangeReason reason) {
    TStgMedium medium;
    if (data.GetData(RequestFor(TreeDataFormat()), medium) != TransferResult::kOk) return false;
    const std::optional<Bytes> bytes = NodeBytesOf(medium);
    if (!bytes) return false;
    // A node that has children is never asked for them, so the new ones would take the place of its own.
    if (mode == amAddChildFirst || mode == amAddChildLast) {
        model_.expander.EnsureChildRecords(model_.expander.Initialized(target));
    }
    ViewStream stream(*bytes);
    if (mode != amNoWhere) ReadNodes(stream, target, mode, reason);
    return true;
}

void NodeTransfer::ReadNodes(TStream& stream, PLazyNode target, TTreeNodeAttachMode mode, TChangeReason reason) {
    // In these modes a node must follow the one before it to keep the source's order.
    const bool chains = mode == amInsertAfter || mode == amAddChildFirst;
    PLazyNode previous = nullptr;
    while (stream.Remaining() > 0) {
        const NodeWatch target_alive(model_.store, target), previous_alive(model_.store, previous);
        const NodeWatch node(
            model_.store, tree_.InsertStreamedNode(stream, kTreeStreamVersion, previous != nullptr ? previous : target,
                                                   previous != nullptr ? amInsertAfter : mode));
        const bool allowed = tree_.DoNodeCopying(node.Get(), target);
        if (node) allowed ? tree_.DoNodeCopied(node.Get()) : tree_.RemoveNode(node.Get());
        if (node && allowed) tree_.ScheduleStructureChange(node.Get(), reason);
        if (!target_alive) return;
        previous = node && allowed && chains ? node.Get() : previous_alive.Get();
        if (mode == amInsertAfter && previous != nullptr) target = previous;
    }
}

// ---- The drag selection ----

void NodeTransfer::RememberDragSelection() {
    dragged_ = to_delete_ = TrackedNodes(tree_.CollectSelectedNodes(/*resolve=*/true));
}

void NodeTransfer::DeleteDraggedNodes() {
    const auto update = tree_.UpdateScope();
    to_delete_.ForEach([this](PLazyNode node) { tree_.RemoveNode(node); });
}

}  // namespace reelpost::tree
