#pragma once

#include <string>

#include "platform/base/byte_writer.h"
#include "platform/base/geometry.h"

namespace reelpost::inline platform {

/// Assembles enhanced metafile records behind a header that `Finish` fills in.
class EmfWriter {
public:
    /// Starts a record; its fields follow through `Out`, and `End` closes it.
    ByteWriter& Begin(uint32_t type);
    ByteWriter& Out() { return out_; }
    void End();
    /// A record of 32-bit fields alone.
    void Add(uint32_t type, std::initializer_list<int32_t> fields);
    void WriteRect(const TRect& inclusive);

    /// Widens the drawing's bounds, in device pixels, inclusive.
    void IncludeBounds(const TRect& inclusive);
    size_t RecordCount() const { return records_; }
    /// The record that `End` or `Add` closed last.
    ByteSpan LastRecord() const { return out_.Data().subspan(record_start_); }

    /// Ends the metafile with its end-of-file record. `frame` is in hundredths of a millimetre, inclusive;
    /// the reference device has 96 dots per inch.
    Bytes Finish(const TRect& frame, uint16_t handles, const std::u16string& description = {});

private:
    ByteWriter out_;
    size_t record_start_ = 0;
    uint32_t records_ = 0;
    bool has_bounds_ = false;
    TRect bounds_;
};

/// The reference screen of a recording: 96 dots per inch.
constexpr TSize kReferencePixels{1920, 1080};
constexpr TSize kReferenceMillimeters{508, 286};

}  // namespace reelpost::inline platform
