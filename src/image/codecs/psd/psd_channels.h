#pragma once

#include <zlib.h>

#include <memory>

#include "image/codecs/psd/psd_layout.h"

namespace reelpost::image::psd {

/// The most bytes of rows that `packed` bytes of channel data can unpack to under `compression`; under one that is
/// not known, as much as under any.
uint64_t MostUnpackedBytes(int64_t packed, int compression = ccZip);

/// The stored rows of one or more channels of the same size, in file order.
class ChannelRows {
public:
    /// Reads the row byte counts of run-length data, or the `data_length` bytes of zip data, which are inflated a row
    /// at a time as the rows are asked for.
    ChannelRows(TStream& in, const Header& header, int width, int rows, int compression, int64_t data_length = 0);
    ~ChannelRows();

    /// The next row, unpacked; false when the file holds less, which leaves the rest of the row zero.
    bool Next(std::span<uint8_t>& row);
    /// Passes over the next `count` rows.
    bool Skip(int count);
    bool IsKnownCompression() const { return compression_ <= ccZipPredicted; }

private:
    void Unpredict();
    bool InflateRow();

    TStream& in_;
    const Header& header_;
    const int compression_;
    Bytes row_, packed_;
    std::vector<uint16_t> counts_;
    size_t next_ = 0;
    Bytes deflated_;
    std::unique_ptr<z_stream> inflater_;
    bool complete_ = true;
};

/// Spreads one unpacked channel row into row `y` of `bitmap`, whose format is that of the layout.
void SpreadRow(ByteSpan row, int id, int y, const Layout& layout, const Header& header, TRasterBitmap& bitmap,
               int transparent_index);

}  // namespace reelpost::image::psd
