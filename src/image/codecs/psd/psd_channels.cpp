#include "image/codecs/psd/psd_channels.h"

#include <algorithm>

#include "image/codecs/tiff/pack_bits.h"
#include "image/core/pixels/bits.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image::psd {
namespace {

constexpr uint64_t kSkipBlockBytes = 1 << 20;

}  // namespace

uint64_t MostUnpackedBytes(int64_t packed, int compression) {
    const uint64_t bytes = std::max<int64_t>(packed, 0);
    switch (compression) {
        case ccRaw: return bytes;
        // A run of 128 bytes takes two.
        case ccRunLength: return bytes * 64;
        // Deflate expands at most about a thousand times.
        default: return bytes * 1032 + 64;
    }
}

ChannelRows::ChannelRows(TStream& in, const Header& header, int width, int rows, int compression, int64_t data_length)
    : in_(in), header_(header), compression_(compression), row_(header.RowBytes(width)) {
    if (compression == ccRunLength) {
        const int64_t table = int64_t(rows) * 2;
        if (table > in.Remaining()) {
            complete_ = false;
            return;
        }
        const Bytes bytes = in.ReadBytes(table);
        ByteReader counts(bytes, std::endian::big);
        counts_.resize(rows);
        for (uint16_t& count : counts_) count = counts.Read<uint16_t>();
    } else if (compression == ccZip || compression == ccZipPredicted) {
        deflated_ = in.ReadBytes(std::clamp<int64_t>(data_length, 0, in.Remaining()));
        if (uint64_t(row_.size()) * rows > MostUnpackedBytes(deflated_.size())) {
            complete_ = false;
            return;
        }
        inflater_ = std::make_unique<z_stream>();
        inflater_->next_in = deflated_.data();
        inflater_->avail_in = uInt(deflated_.size());
        if (inflateInit(inflater_.get()) != Z_OK) {
            inflater_.reset();
            complete_ = false;
        }
    }
}

ChannelRows::~ChannelRows() {
    if (inflater_) inflateEnd(inflater_.get());
}

bool ChannelRows::InflateRow() {
    if (!complete_ || !inflater_) return false;
    inflater_->next_out = row_.data();
    inflater_->avail_out = uInt(row_.size());
    while (inflater_->avail_out > 0) {
        const int result = inflate(inflater_.get(), Z_NO_FLUSH);
        if (result == Z_OK) continue;
        // The stream ends with the last row, or else it holds fewer rows than the channel has.
        if (result != Z_STREAM_END || inflater_->avail_out > 0) complete_ = false;
        break;
    }
    return complete_;
}

bool ChannelRows::Next(std::span<uint8_t>& row) {
    std::ranges::fill(row_, 0);
    row = row_;
    const size_t index = next_++;
    switch (compression_) {
        case ccRaw: return in_.Read(row_.data(), row_.size()) == row_.size();
        case ccRunLength: {
            if (index >= counts_.size()) return false;
            packed_.resize(counts_[index]);
            const bool whole = in_.Read(packed_.data(), packed_.size()) == packed_.size();
            return MakePackBitsDecoder(packed_)->ReadRow(row_) && whole;
        }
        case ccZip:
        case ccZipPredicted: {
            if (!InflateRow()) return false;
            if (compression_ == ccZipPredicted) Unpredict();
            return true;
        }
        default: return false;
    }
}

void ChannelRows::Unpredict() {
    if (header_.depth == 16) {
        for (size_t i = 2; i + 1 < row_.size(); i += 2) {
            const uint16_t sum = ((row_[i - 2] << 8 | row_[i - 1]) + (row_[i] << 8 | row_[i + 1])) & 0xFFFF;
            row_[i] = sum >> 8;
            row_[i + 1] = sum & 0xFF;
        }
    } else {
        for (size_t i = 1; i < row_.size(); ++i) row_[i] += row_[i - 1];
    }
}

bool ChannelRows::Skip(int count) {
    if (compression_ == ccRaw) {
        const int64_t bytes = int64_t(row_.size()) * count;
        const bool whole = bytes <= in_.Remaining();
        in_.Seek(std::min(bytes, in_.Remaining()), soCurrent);
        return whole;
    }
    if (compression_ == ccRunLength) {
        int64_t bytes = 0;
        for (int i = 0; i < count && next_ < counts_.size(); ++i) bytes += counts_[next_++];
        const bool whole = bytes <= in_.Remaining();
        in_.Seek(std::min(bytes, in_.Remaining()), soCurrent);
        return whole;
    }
    if (!complete_ || !inflater_) return false;
    // Rows that are passed over are inflated a block at a time, which takes a fraction of the time of row by row.
    Bytes block(std::min<uint64_t>(uint64_t(row_.size()) * std::max(count, 0), kSkipBlockBytes));
    for (uint64_t left = uint64_t(row_.size()) * std::max(count, 0); left > 0;) {
        inflater_->next_out = block.data();
        inflater_->avail_out = uInt(std::min<uint64_t>(left, block.size()));
        const uInt asked = inflater_->avail_out;
        const int result = inflate(inflater_.get(), Z_NO_FLUSH);
        left -= asked - inflater_->avail_out;
        if (result == Z_OK) continue;
        if (result != Z_STREAM_END || left > 0) complete_ = false;
        break;
    }
    next_ += count;
    return complete_;
}

namespace {

/// Rows written directly, so the channel no longer counts as opaque throughout.
uint8_t* AlphaRow(TRasterBitmap& bitmap, int y) {
    TRasterBitmap& alpha = *bitmap.GetAlphaChannel();
    alpha.Full = false;
    return alpha.RowPointer(y);
}

uint16_t WordAt(ByteSpan row, int x) { return uint16_t(row[2 * x] << 8 | row[2 * x + 1]); }

/// The byte of each pixel that a colour channel goes to at depth 8.
int BytePosition(const Layout& layout, int id) { return layout.format == ra24RGB ? 2 - id : id; }

void SpreadColor(ByteSpan row, int id, uint8_t* pixels, const Layout& layout, const Header& header, int width) {
    const int step = BitCountOf(layout.format) / 8;
    if (layout.format == ra16g || layout.format == raRGB48) {
        auto* words = reinterpret_cast<uint16_t*>(pixels);
        for (int x = 0; x < width; ++x) words[x * layout.colors + id] = WordAt(row, x);
        return;
    }
    const int wide = header.depth == 16 ? 2 : 1;
    const uint8_t offset = layout.format == raCIELab && id > 0 ? 128 : 0;
    uint8_t* out = pixels + BytePosition(layout, id);
    for (int x = 0; x < width; ++x) out[x * step] = row[x * wide] - offset;
}

}  // namespace

void SpreadRow(ByteSpan row, int id, int y, const Layout& layout, const Header& header, TRasterBitmap& bitmap,
               int transparent_index) {
    const int width = bitmap.Width();
    if (layout.format == ra1g) {
        if (id != 0) return;
        uint8_t* out = bitmap.RowPointer(y);
        const size_t bytes = (width + 7) / 8;
        std::copy_n(row.begin(), bytes, out);
        InvertBytes(out, bytes);
        return;
    }
    if (layout.IsAlpha(id)) {
        uint8_t* alpha = AlphaRow(bitmap, y);
        const int wide = header.depth == 16 ? 2 : 1;
        for (int x = 0; x < width; ++x) alpha[x] = row[x * wide];
        return;
    }
    if (!layout.IsColor(id)) return;
    SpreadColor(row, id, bitmap.RowPointer(y), layout, header, width);
    if (layout.format == ra8p && transparent_index >= 0) {
        uint8_t* alpha = AlphaRow(bitmap, y);
        // An alpha channel of the layer, read before, stays where the index does not say otherwise.
        for (int x = 0; x < width; ++x)
            if (row[x] == transparent_index) alpha[x] = 0;
    }
}

}  // namespace reelpost::image::psd
