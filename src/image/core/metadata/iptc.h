#pragma once

#include "platform/base/bytes.h"

namespace reelpost::image {

/// An image's IPTC records. An index outside the list throws `EListError`.
class TRasterIPTCInfoList {
public:
    struct Record {
        int RecordNumber = 0;
        int DataSet = 0;
        Bytes Data;
        bool operator==(const Record&) const = default;
    };

    int Count() const { return records_.size(); }
    const std::vector<Record>& Records() const { return records_; }
    int GetRecordNumber(int index) const { return At(index).RecordNumber; }
    int GetDataSet(int index) const { return At(index).DataSet; }
    ByteSpan GetData(int index) const { return At(index).Data; }

    /// Whether the list was edited since it was parsed, so that the block it came from is out of date.
    bool Changed() const { return changed_; }

    /// Answers the new record's index.
    int AddRecord(int record_number, int data_set, ByteSpan data);
    void Clear();
    /// Null changes nothing.
    void Assign(const TRasterIPTCInfoList* other);

    /// A bare block, or with `photoshop_header` the body of an APP13 segment. Empty when there are no records.
    Bytes SaveToBuffer(bool photoshop_header) const;
    /// Replaces the records by those of either kind of block, as far as it is intact. True when there was any.
    bool LoadFromBuffer(ByteSpan block);

private:
    const Record& At(int index) const;

    std::vector<Record> records_;
    bool changed_ = false;
};

}  // namespace reelpost::image
