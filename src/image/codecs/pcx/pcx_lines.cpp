#include "image/codecs/pcx/pcx_lines.h"

#include <algorithm>

namespace reelpost::image::pcx {
namespace {

constexpr uint8_t kRunFlags = 0xC0;
constexpr size_t kLongestRun = 63;

}  // namespace

bool LineDecoder::Decode(std::span<uint8_t> line) {
    size_t filled = 0;
    while (filled < line.size()) {
        if (pending_ > 0) {
            const size_t count = std::min(pending_, line.size() - filled);
            std::fill_n(&line[filled], count, pending_value_);
            filled += count;
            pending_ -= count;
            continue;
        }
        if (position_ >= data_.size()) {
            std::fill(line.begin() + filled, line.end(), 0);
            return false;
        }
        if (!run_length_) {
            const size_t count = std::min(line.size() - filled, data_.size() - position_);
            std::copy_n(&data_[position_], count, &line[filled]);
            position_ += count;
            filled += count;
            continue;
        }
        const uint8_t byte = data_[position_++];
        if ((byte & kRunFlags) != kRunFlags) {
            line[filled++] = byte;
        } else if (position_ < data_.size()) {
            pending_ = byte & ~kRunFlags;
            pending_value_ = data_[position_++];
        }
    }
    return true;
}

size_t EncodePCXLine(ByteSpan line, Bytes& out) {
    const size_t start = out.size();
    for (size_t i = 0; i < line.size();) {
        const uint8_t value = line[i];
        size_t run = 1;
        while (run < kLongestRun && i + run < line.size() && line[i + run] == value) ++run;
        if (run > 1 || (value & kRunFlags) == kRunFlags) out.push_back(kRunFlags | run);
        out.push_back(value);
        i += run;
    }
    if (line.size() % 2 != 0) out.push_back(0);
    return out.size() - start;
}

}  // namespace reelpost::image::pcx
