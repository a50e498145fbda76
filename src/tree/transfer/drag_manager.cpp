#include "tree/transfer/drag_manager.h"

#include "tree/base_lazy_tree.h"
#include "tree/transfer/tree_data_object.h"

namespace reelpost::tree {

std::shared_ptr<IDataObject> TTreeDragManager::CurrentDataObject() {
    if (data_) return data_;
    if (auto data = owner_.DoCreateDataObject()) return data;
    return std::make_shared<TTreeDataObject>(owner_, /*for_clipboard=*/false);
}

TBaseLazyTree* TTreeDragManager::SourceTree() const { return dynamic_cast<TBaseLazyTree*>(source_.data()); }

TransferResult TTreeDragManager::DragEnter(std::shared_ptr<IDataObject> data, TShiftState keys, TPoint point,
                                           TDropEffect& effect) {
    data_ = data;
    source_ = owner_.SourceTreeFromDataObject(data.get());
    return owner_.HandleOleDragEnter(*data, keys, point, effect);
}

TransferResult TTreeDragManager::DragOver(TShiftState keys, TPoint point, TDropEffect& effect) {
    return owner_.HandleOleDragOver(SourceTree(), keys, point, effect, dsDragMove);
}

TransferResult TTreeDragManager::DragLeave() {
    const ScopeExit release([this] { Release(); });
    owner_.HandleOleDragLeave();
    return TransferResult::kOk;
}

TransferResult TTreeDragManager::Drop(std::shared_ptr<IDataObject> data, TShiftState keys, TPoint point,
                                      TDropEffect& effect) {
    const ScopeExit release([this] { Release(); });
    return owner_.HandleOleDrop(*data, keys, point, effect);
}

void TTreeDragManager::Release() {
    source_ = nullptr;
    data_ = nullptr;
}

DragVerdict TTreeDragManager::QueryContinueDrag(bool escape_pressed, TShiftState keys) const {
    if (escape_pressed || keys.HasAll({ssLeft, ssRight})) return DragVerdict::kCancel;
    return keys.HasAny({ssLeft, ssRight}) ? DragVerdict::kContinue : DragVerdict::kDrop;
}

}  // namespace reelpost::tree
