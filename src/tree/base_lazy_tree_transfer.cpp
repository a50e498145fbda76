#include "tree/base_lazy_tree.h"

#include "tree/transfer/accessibility_bridge.h"
#include "tree/transfer/drag_manager.h"
#include "tree/transfer/drag_source.h"
#include "tree/transfer/drop_site.h"
#include "tree/transfer/node_transfer.h"

namespace reelpost::tree {

// ---- Formats and data ----

void TBaseLazyTree::SetClipboardFormats(std::vector<std::string> descriptions) {
    clipboard_formats_.Clear();
    for (const std::string& description : descriptions) clipboard_formats_.Add(description);
}

TFormatEtcArray TBaseLazyTree::CollectClipboardFormats() {
    const TClipboardFormats* chosen = clipboard_formats_.Descriptions().empty() ? nullptr : &clipboard_formats_;
    TFormatEtcArray formats = RegisteredClipboardFormats().FormatsForClass(*this, chosen);
    Fire(OnGetUserClipboardFormats, formats);
    return formats;
}

TransferResult TBaseLazyTree::RenderDataForFormat(const TFormatEtc& format, TStgMedium& medium, bool for_clipboard) {
    medium = {};
    if (format.Format == TreeDataFormat() && format.Media.HasAny({tmMemory, tmStream})) {
        return transfer_->RenderNodes(format, medium, for_clipboard);
    }
    return DoRenderOLEData(format, medium, for_clipboard);
}

TransferResult TBaseLazyTree::DoRenderOLEData(const TFormatEtc& format, TStgMedium& medium, bool for_clipboard) {
    TransferResult result = TransferResult::kFailed;
    Fire(OnRenderOLEData, format, medium, for_clipboard, result);
    return result;
}

TBaseLazyTree* TBaseLazyTree::SourceTreeFromDataObject(IDataObject* data) { return NodeTransfer::SourceOf(data); }

bool TBaseLazyTree::InsertTransferredNodes(TBaseLazyTree* source, IDataObject& data, PLazyNode target,
                                           TTreeNodeAttachMode mode, bool optimized) {
    return transfer_->Insert(source, data, target, mode, optimized);
}

// ---- The clipboard ----

void TBaseLazyTree::CopySelectionToClipboard() { transfer_->OfferSelection(tsCopyPending); }

void TBaseLazyTree::CutSelectionToClipboard() {
    if (!HasOption(toReadOnly)) transfer_->OfferSelection(tsCutPending);
}

bool TBaseLazyTree::PasteClipboard() { return transfer_->Paste(); }
void TBaseLazyTree::MarkNodesForCutCopy() { transfer_->MarkSelection(); }
void TBaseLazyTree::ClearCutCopyMarks() { transfer_->ClearMarks(); }
void TBaseLazyTree::ReleaseClipboard() { transfer_->WithdrawOffer(); }

// ---- Starting drags ----

ITreeDragManager& TBaseLazyTree::DragManager() {
    if (!drag_manager_) drag_manager_ = DoCreateDragManager();
    if (!drag_manager_) drag_manager_ = std::make_shared<TTreeDragManager>(*this);
    return *drag_manager_;
}

bool TBaseLazyTree::IsOleDropTarget() const { return drag_manager_ && drag_manager_->DragIsOver(); }

std::shared_ptr<ITreeDragManager> TBaseLazyTree::DoCreateDragManager() {
    std::shared_ptr<ITreeDragManager> manager;
    Fire(OnCreateDragManager, manager);
    return manager;
}

std::shared_ptr<IDataObject> TBaseLazyTree::DoCreateDataObject() {
    std::shared_ptr<IDataObject> data;
    Fire(OnCreateDataObject, data);
    return data;
}

void TBaseLazyTree::BeginDrag(bool immediate, int threshold) { drag_source_->Begin(immediate, threshold); }
bool TBaseLazyTree::Dragging() const { return drag_source_->IsDragging(); }
void TBaseLazyTree::PerformOleDrag(TPoint point) { drag_source_->PerformOleDrag(point); }
void TBaseLazyTree::FinishLocalDrag() { drag_source_->FinishLocalDrag(); }
void TBaseLazyTree::DragCanceled() { FinishLocalDrag(); }

void TBaseLazyTree::BuildNodeDragPicture(TPoint point, const IDataObject* data) {
    drag_source_->BuildPicture(point, data);
}

void TBaseLazyTree::StartOleDragLoop(TDragOperations allowed, std::shared_ptr<IDataObject> data, TDropEffect& effect) {
    effect = drag_source_->RunOleLoop(allowed, std::move(data));
}

std::unique_ptr<QObject> TBaseLazyTree::DoStartDrag() {
    std::unique_ptr<QObject> drag_object;
    Fire(OnStartDrag, drag_object);
    if (drag_object) DoStateChange({tsUserDragObject});
    return drag_object;
}

void TBaseLazyTree::DoEndDrag(QObject* target, TPoint point) {
    const ScopeExit finish([this] { FinishLocalDrag(); });
    Fire(OnEndDrag, target, point);
}

// ---- Taking drops ----

TransferResult TBaseLazyTree::HandleOleDragEnter(IDataObject&, TShiftState keys, TPoint point, TDropEffect& effect) {
    return drop_site_->Tracker().Enter(keys, point, effect);
}

TransferResult TBaseLazyTree::HandleOleDragOver(QObject* source, TShiftState keys, TPoint point, TDropEffect& effect,
                                                TDragState state) {
    return drop_site_->Tracker().Over(source, keys, point, effect, state);
}

void TBaseLazyTree::HandleOleDragLeave() { drop_site_->Tracker().Leave(); }

TransferResult TBaseLazyTree::HandleOleDrop(IDataObject& data, TShiftState keys, TPoint point, TDropEffect& effect) {
    return drop_site_->Tracker().Drop(data, keys, point, effect);
}

TDropEffect TBaseLazyTree::ChooseDropEffect(QObject* source, TShiftState shift, TDropEffect allowed, TPoint) {
    return drop_site_->Tracker().ChooseEffect(source, shift, allowed);
}

void TBaseLazyTree::ExpandDropTargetNode() { drop_site_->Tracker().ExpandTarget(); }

bool TBaseLazyTree::DoDragOver(QObject* source, TShiftState shift, TDragState state, TPoint point, TDropMode mode,
                               TDropEffect& effect) {
    bool accept = false;
    Fire(OnDragOver, source, shift, state, point, mode, effect, accept);
    return accept;
}

void TBaseLazyTree::DoDragDrop(QObject* source, IDataObject* data, const TFormatArray& formats, TShiftState shift,
                               TPoint point, TDropEffect& effect, TDropMode mode) {
    Fire(OnDragDrop, source, data, formats, shift, point, effect, mode);
}

// ---- Accessibility ----

QAccessibleInterface* TBaseLazyTree::ClientAccessible() const { return accessibility_->Client(); }
QAccessibleInterface* TBaseLazyTree::ItemAccessible() const { return accessibility_->Item(); }
bool TBaseLazyTree::QueryItem(TreeItem& item) { return accessibility_->QueryItem(item); }

std::optional<TRect> TBaseLazyTree::QueryItemRect(PLazyNode node, bool text_only) {
    if (node == nullptr || !NodeIsVisible(node)) return std::nullopt;
    return GetCellRect(node, kNoColumn, text_only);
}

PLazyNode TBaseLazyTree::QueryRelatedItem(ItemRelation relation, PLazyNode node) {
    return accessibility_->RelatedItem(relation, node);
}

}  // namespace reelpost::tree
