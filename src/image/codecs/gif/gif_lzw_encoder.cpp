#include <algorithm>

#include "image/codecs/gif/gif_format.h"
#include "image/codecs/gif/gif_lzw.h"

namespace reelpost::image {
namespace {

using namespace gif;

constexpr size_t kPacketSize = 254;
constexpr size_t kFlushSize = 256 * kPacketSize;

}  // namespace

GIFImageDataWriter::GIFImageDataWriter(TStream& stream, int bits_per_pixel)
    : stream_(stream),
      code_size_(std::clamp(bits_per_pixel, 2, 8)),
      clear_code_(1 << code_size_),
      width_(code_size_ + 1),
      packed_(kFlushSize + sizeof bits_) {
    stream_.WriteValue<uint8_t>(code_size_);
    StartTable();
}

void GIFImageDataWriter::StartTable() {
    PutCode(clear_code_);
    slots_.assign(1 << kSlotBits, 0);
    next_code_ = clear_code_ + 2;
    width_ = code_size_ + 1;
}

inline void GIFImageDataWriter::PutCode(uint32_t code) {
    bits_ |= uint64_t{code} << bit_count_;
    bit_count_ += width_;
    Store<uint64_t>(&packed_[packed_size_], bits_);
    packed_size_ += bit_count_ / 8;
    bits_ >>= bit_count_ / 8 * 8;
    bit_count_ %= 8;
    if (packed_size_ >= kFlushSize) Flush(kFlushSize);
    if (next_code_ >= 1u << width_ && width_ < kWidestCode) ++width_;
}

void GIFImageDataWriter::Write(ByteSpan indexes) {
    if (indexes.empty()) return;
    const uint32_t pixel_mask = clear_code_ - 1;
    if (prefix_ < 0) {
        prefix_ = indexes[0] & pixel_mask;
        indexes = indexes.subspan(1);
    }
    uint32_t* const slots = slots_.data();
    uint32_t prefix = prefix_;
    for (uint32_t pixel : indexes) {
        pixel &= pixel_mask;
        const uint32_t key = prefix << 8 | pixel;
        // Only the last step depends on the prefix, which the previous lookup has just delivered.
        uint32_t slot = (pixel * 0x9E3779B1u >> (32 - kSlotBits)) ^ (prefix << 2);
        while (slots[slot] != 0 && slots[slot] >> kWidestCode != key) slot = (slot + 1) % (1 << kSlotBits);
        if (slots[slot] != 0) {
            prefix = slots[slot] % kCodeCount;
            continue;
        }
        PutCode(prefix);
        prefix = pixel;
        if (next_code_ < kCodeCount) {
            slots[slot] = key << kWidestCode | next_code_++;
        } else {
            StartTable();
        }
    }
    prefix_ = prefix;
}

void GIFImageDataWriter::Finish() {
    if (prefix_ >= 0) PutCode(prefix_);
    PutCode(clear_code_ + 1);
    if (bit_count_ > 0) packed_[packed_size_++] = bits_;
    Flush(packed_size_);
    stream_.WriteValue<uint8_t>(0);
}

void GIFImageDataWriter::Flush(size_t count) {
    Bytes blocks;
    AppendSubBlocks(blocks, {packed_.data(), count}, kPacketSize);
    stream_.WriteBytes(blocks);
    std::copy(packed_.begin() + count, packed_.begin() + packed_size_, packed_.begin());
    packed_size_ -= count;
}

void GIFLZWCompress(TStream& stream, int height, int width, bool interlaced, const uint8_t* indexes,
                    int bits_per_pixel) {
    GIFImageDataWriter writer(stream, bits_per_pixel);
    for (int64_t y : StoredRowOrder(height, interlaced))
        writer.Write({indexes + y * width, static_cast<size_t>(width)});
    writer.Finish();
}

}  // namespace reelpost::image
