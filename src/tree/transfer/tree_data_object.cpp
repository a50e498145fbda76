#include "tree/transfer/tree_data_object.h"

#include "platform/gui/message_box.h"
#include "tree/base_lazy_tree.h"
#include "tree/transfer/node_transfer.h"

namespace reelpost::tree {

TTreeDataObject::TTreeDataObject(TBaseLazyTree& owner, bool for_clipboard)
    : owner_token_(owner.transfer_->Token()), for_clipboard_(for_clipboard) {
    formats_ = owner.CollectClipboardFormats();
    if (for_clipboard) owner.transfer_->ClipboardObjectMade(*this);
}

TTreeDataObject::~TTreeDataObject() {
    TBaseLazyTree* owner = TreeToken::Resolve(owner_token_);
    if (for_clipboard_ && owner != nullptr) Guarded([&] { owner->transfer_->ClipboardObjectReleased(*this); });
}

TransferResult TTreeDataObject::GetData(const TFormatEtc& request, TStgMedium& medium) {
    TransferResult result = TransferResult::kFailed;
    try {
        result = Serve(request, medium);
    } catch (...) {
        // Whoever asks may be another program, which can only be told that there is no data.
    }
    if (result != TransferResult::kOk) medium = {};
    return result;
}

TransferResult TTreeDataObject::Serve(const TFormatEtc& request, TStgMedium& medium) {
    TBaseLazyTree* owner = TreeToken::Resolve(owner_token_);
    if (request.Format == TreeReferenceFormat()) {
        if (owner == nullptr || owner->States().Has(tsClipboardFlushing)) return TransferResult::kFailed;
        medium = TStgMedium::Of(TreeToken::ToReference(owner_token_));
        return TransferResult::kOk;
    }
    if (const TransferResult offered = QueryGetData(request); offered != TransferResult::kOk) return offered;
    if (const auto stored = stored_.find(request.Format); stored != stored_.end()) {
        medium = stored->second;
        return medium.IsEmpty() ? TransferResult::kWrongMedium : TransferResult::kOk;
    }
    return owner != nullptr ? owner->RenderDataForFormat(request, medium, for_clipboard_) : TransferResult::kFailed;
}

TransferResult TTreeDataObject::SetData(const TFormatEtc& format, const TStgMedium& medium, bool release) {
    if (!release && medium.IsEmpty()) return TransferResult::kWrongMedium;
    if (IDataObject::QueryGetData(format) != TransferResult::kOk) formats_.push_back(format);
    stored_[format.Format] = !release && medium.Memory ? TStgMedium::Of(*medium.Memory) : medium;

    // A copy, since a sink may connect or disconnect others.
    for (const auto& [connection, advice] : std::map(advice_)) {
        TStgMedium data;
        if (!advice_.contains(connection)) continue;
        GetData(advice.format, data);
        advice.sink(advice.format, data);
    }
    return TransferResult::kOk;
}

TransferResult TTreeDataObject::DAdvise(const TFormatEtc& format, AdviseSink sink, int& connection) {
    if (!sink) return TransferResult::kFailed;
    connection = ++last_connection_;
    advice_[connection] = {format, std::move(sink)};
    return TransferResult::kOk;
}

TransferResult TTreeDataObject::DUnadvise(int connection) {
    if (last_connection_ == 0) return TransferResult::kNotImplemented;
    return advice_.erase(connection) > 0 ? TransferResult::kOk : TransferResult::kNoConnection;
}

TransferResult TTreeDataObject::EnumDAdvise(std::vector<int>& connections) const {
    connections.clear();
    for (const auto& entry : advice_) connections.push_back(entry.first);
    return last_connection_ == 0 ? TransferResult::kNotImplemented : TransferResult::kOk;
}

}  // namespace reelpost::tree
