#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/base/stream.h"
#include "tree/clipboard_formats.h"

namespace reelpost::tree {

enum class TransferResult {
    kOk,
    kFailed,
    /// A handler threw.
    kUnexpected,
    kNotImplemented,
    kSameFormat,
    kNoConnection,
    // Why a request matches no offer.
    kWrongFormat,
    kWrongMedium,
    kWrongAspect,
    kWrongIndex
};

/// Data in one format: a block of memory or a stream, shared by whoever holds a copy of this record.
struct TStgMedium {
    std::shared_ptr<Bytes> Memory;
    std::shared_ptr<TStream> Stream;

    static TStgMedium Of(Bytes bytes) { return {.Memory = std::make_shared<Bytes>(std::move(bytes))}; }
    bool IsEmpty() const { return !Memory && !Stream; }
};

/// A cursor over its own copy of a list of formats.
class TEnumFormatEtc {
public:
    explicit TEnumFormatEtc(TFormatEtcArray formats) : formats_(std::move(formats)) {}

    /// Up to `count` formats; none at the end.
    TFormatEtcArray Next(size_t count);
    /// Stays where it is when fewer remain.
    bool Skip(size_t count);
    void Reset() { index_ = 0; }
    TEnumFormatEtc Clone() const { return *this; }

private:
    TFormatEtcArray formats_;
    size_t index_ = 0;
};

enum class DataDirection { kGet = 1, kSet = 2 };

/// What lies on the clipboard or is being dragged. Unless a descendant says otherwise, it can only be read.
class IDataObject {
public:
    using AdviseSink = std::function<void(const TFormatEtc&, const TStgMedium&)>;

    virtual ~IDataObject() = default;

    /// Never throws, and leaves the medium empty when it fails.
    virtual TransferResult GetData(const TFormatEtc& request, TStgMedium& medium) = 0;
    /// Whether the request matches an offer; if not, what is wrong with the last offer of its format.
    virtual TransferResult QueryGetData(const TFormatEtc& request) const;
    /// Only the formats that can be read are listed.
    virtual std::optional<TEnumFormatEtc> EnumFormatEtc(DataDirection direction) const;
    virtual TransferResult GetDataHere(const TFormatEtc&, TStgMedium&) { return TransferResult::kNotImplemented; }
    virtual TransferResult GetCanonicalFormatEtc(const TFormatEtc&) const { return TransferResult::kSameFormat; }

    /// With `release` the medium is taken over; without, a block of memory is copied.
    virtual TransferResult SetData(const TFormatEtc&, const TStgMedium&, bool /*release*/) {
        return TransferResult::kNotImplemented;
    }
    /// After every `SetData`, the sink gets the data in the format that it asked for.
    virtual TransferResult DAdvise(const TFormatEtc&, AdviseSink, int& /*connection*/) {
        return TransferResult::kNotImplemented;
    }
    virtual TransferResult DUnadvise(int /*connection*/) { return TransferResult::kNotImplemented; }
    virtual TransferResult EnumDAdvise(std::vector<int>& /*connections*/) const {
        return TransferResult::kNotImplemented;
    }

    /// The enumerator's whole list.
    TFormatEtcArray OfferedFormats() const;

protected:
    static TransferResult Compare(const TFormatEtc& offer, const TFormatEtc& request);

    TFormatEtcArray formats_;
};

/// All of a medium's bytes. A stream's position is left as it was.
Bytes ContentOf(const TStgMedium& medium);

/// In a block of memory, a tree's nodes follow a count of their bytes; in a stream they stand alone.
Bytes WithByteCount(ByteSpan nodes);

}  // namespace reelpost::tree
