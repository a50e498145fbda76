#pragma once

#include <map>

#include "tree/transfer/data_object.h"

namespace reelpost::tree {

/// A tree's offer to the clipboard or to a drop target. Each format is rendered when it is asked for: from the nodes
/// marked for cut or copy, or for a drag from the selection. Once the tree is gone, only stored data is left.
class TTreeDataObject : public IDataObject {
public:
    TTreeDataObject(TBaseLazyTree& owner, bool for_clipboard);
    TTreeDataObject(const TTreeDataObject&) = delete;
    /// The end of the tree's latest clipboard object ends its cut or copy.
    ~TTreeDataObject() override;

    TransferResult GetData(const TFormatEtc& request, TStgMedium& medium) override;
    TransferResult SetData(const TFormatEtc& format, const TStgMedium& medium, bool release) override;
    TransferResult DAdvise(const TFormatEtc& format, AdviseSink sink, int& connection) override;
    TransferResult DUnadvise(int connection) override;
    TransferResult EnumDAdvise(std::vector<int>& connections) const override;

private:
    struct Advice {
        TFormatEtc format;
        AdviseSink sink;
    };

    TransferResult Serve(const TFormatEtc& request, TStgMedium& medium);

    uint32_t owner_token_;
    bool for_clipboard_;
    std::map<TClipboardFormat, TStgMedium> stored_;
    std::map<int, Advice> advice_;
    int last_connection_ = 0;
};

}  // namespace reelpost::tree
