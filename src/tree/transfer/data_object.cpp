#include "tree/transfer/data_object.h"

namespace reelpost::tree {

TFormatEtcArray TEnumFormatEtc::Next(size_t count) {
    const auto first = formats_.begin() + index_;
    index_ += std::min(count, formats_.size() - index_);
    return {first, formats_.begin() + index_};
}

bool TEnumFormatEtc::Skip(size_t count) {
    if (count > formats_.size() - index_) return false;
    index_ += count;
    return true;
}

TransferResult IDataObject::Compare(const TFormatEtc& offer, const TFormatEtc& request) {
    if (offer.Format != request.Format) return TransferResult::kWrongFormat;
    if (!offer.Media.HasAny(request.Media)) return TransferResult::kWrongMedium;
    if (offer.Aspect != request.Aspect) return TransferResult::kWrongAspect;
    return offer.Index == request.Index ? TransferResult::kOk : TransferResult::kWrongIndex;
}

TransferResult IDataObject::QueryGetData(const TFormatEtc& request) const {
    TransferResult result = TransferResult::kWrongFormat;
    for (const TFormatEtc& offer : formats_) {
        if (offer.Format == request.Format) result = Compare(offer, request);
        if (result == TransferResult::kOk) break;
    }
    return result;
}

std::optional<TEnumFormatEtc> IDataObject::EnumFormatEtc(DataDirection direction) const {
    if (direction != DataDirection::kGet) return std::nullopt;
    return TEnumFormatEtc(formats_);
}

TFormatEtcArray IDataObject::OfferedFormats() const {
    std::optional<TEnumFormatEtc> formats = EnumFormatEtc(DataDirection::kGet);
    if (!formats) return {};
    formats->Reset();
    return formats->Next(SIZE_MAX);
}

Bytes ContentOf(const TStgMedium& medium) {
    if (!medium.Stream) return medium.Memory ? *medium.Memory : Bytes();
    TStream& stream = *medium.Stream;
    const PositionRestorer restorer(stream);
    stream.SetPosition(0);
    return stream.ReadBytes(stream.Size());
}

Bytes WithByteCount(ByteSpan nodes) {
    Bytes block(sizeof(uint32_t) + nodes.size());
    Store<uint32_t>(block.data(), nodes.size());
    std::ranges::copy(nodes, block.begin() + sizeof(uint32_t));
    return block;
}

}  // namespace reelpost::tree
