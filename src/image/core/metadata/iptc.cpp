#include "image/core/metadata/iptc.h"

#include <algorithm>
#include <optional>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace reelpost::image {
namespace {

using Record = TRasterIPTCInfoList::Record;

constexpr std::string_view kResourceBlockSignature = "Photoshop 3.0";
constexpr std::string_view kIPTCResource = "8BIM\x04\x04";
constexpr uint8_t kRecordMark = 0x1C;
constexpr size_t kRecordHeaderSize = 5;
constexpr uint16_t kMaxShortLength = 0x7FFF;
/// In place of a short length: four bytes of length follow.
constexpr uint16_t kLongLength = 0x8004;

constexpr int kApplicationRecord = 2;
constexpr int kVersionDataSet = 0;

void WriteRecord(ByteWriter& out, const Record& record) {
    out.Write<uint8_t>(kRecordMark);
    out.Write<uint8_t>(record.RecordNumber);
    out.Write<uint8_t>(record.DataSet);
    if (record.Data.size() <= kMaxShortLength) {
        out.Write<uint16_t>(record.Data.size());
    } else {
        out.Write<uint16_t>(kLongLength);
        out.Write<uint32_t>(record.Data.size());
    }
    out.WriteBytes(record.Data);
}

void WriteResourceHeader(ByteWriter& out, size_t data_size) {
    out.WriteText(kResourceBlockSignature);
    out.Write<uint8_t>(0);
    out.WriteText(kIPTCResource);
    out.WriteZeros(2);  // An empty name.
    out.Write<uint32_t>(data_size);
}

/// What follows the header of the IPTC resource; empty without one.
ByteSpan ResourceData(ByteSpan block) {
    const size_t resource = AsText(block).find(kIPTCResource);
    if (resource == std::string_view::npos) return {};
    const ByteSpan rest = block.subspan(resource + kIPTCResource.size());
    if (rest.empty()) return {};
    // The name has a length byte and is padded to an even size.
    const size_t header_size = ((rest[0] + 2) & ~1) + sizeof(uint32_t);
    return rest.subspan(std::min(header_size, rest.size()));
}

/// Skips whatever comes before the first record. Of a run of marks, the last one starts it.
ByteSpan FromFirstRecord(ByteSpan data) {
    size_t start = std::ranges::find(data, kRecordMark) - data.begin();
    while (start + 1 < data.size() && data[start + 1] == kRecordMark) ++start;
    return data.subspan(start);
}

std::optional<Record> ReadRecord(ByteReader& in) {
    if (in.Remaining() <= kRecordHeaderSize || in.Read<uint8_t>() != kRecordMark) return {};
    Record record;
    record.RecordNumber = in.Read<uint8_t>();
    record.DataSet = in.Read<uint8_t>();
    uint64_t length = in.Read<uint16_t>();
    if (length > kMaxShortLength) {
        if (in.Remaining() < sizeof(int32_t)) return {};
        length = std::abs(int64_t{in.Read<int32_t>()});
    }
    if (length > in.Remaining()) return {};
    const ByteSpan data = in.ReadBytes(length);
    record.Data.assign(data.begin(), data.end());
    return record;
}

}  // namespace

int TRasterIPTCInfoList::AddRecord(int record_number, int data_set, ByteSpan data) {
    records_.push_back({record_number, data_set, Bytes(data.begin(), data.end())});
    changed_ = true;
    return Count() - 1;
}

void TRasterIPTCInfoList::Clear() {
    records_.clear();
    changed_ = true;
}

void TRasterIPTCInfoList::Assign(const TRasterIPTCInfoList* other) {
    if (!other) return;
    records_ = other->records_;
    changed_ = true;
}

Bytes TRasterIPTCInfoList::SaveToBuffer(bool photoshop_header) const {
    if (records_.empty()) return {};
    ByteWriter data(std::endian::big);
    for (const Record& record : records_) {
        const bool is_version = record.RecordNumber == kApplicationRecord && record.DataSet == kVersionDataSet;
        if (!is_version && !record.Data.empty()) WriteRecord(data, record);
    }

    ByteWriter out(std::endian::big);
    if (photoshop_header) {
        WriteResourceHeader(out, data.Size());
    } else {
        WriteRecord(out, {kApplicationRecord, kVersionDataSet, {0, 2}});
    }
    out.WriteBytes(data.Data());
    out.WriteZeros(out.Size() % 2);
    return out.Take();
}

bool TRasterIPTCInfoList::LoadFromBuffer(ByteSpan block) {
    Clear();
    if (block.empty()) return false;
    if (AsText(block).starts_with(kResourceBlockSignature)) block = ResourceData(block);
    ByteReader in(FromFirstRecord(block), std::endian::big);
    while (std::optional<Record> record = ReadRecord(in)) records_.push_back(std::move(*record));
    changed_ = false;
    return !records_.empty();
}

const Record& TRasterIPTCInfoList::At(int index) const {
    if (index < 0 || index >= Count()) throw EListError::OutOfBounds(index);
    return records_[index];
}

}  // namespace reelpost::image
