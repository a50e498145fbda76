#include "image/codecs/pcx/pcx_lines.h"

#include <algorithm>

namespace reelpost::image::pcx {
namespace {

constexpr uint8_t kRunFlags = 0xC0;
constexpr size_t kLongestRun = 63;
constexpr size_t kBlockSize = 64 * 1024;

}  // namespace

bool LineDecoder::Available() {
    if (at_ < block_.size()) return true;
    block_start_ += block_.size();
    at_ = 0;
    block_.resize(size_t(std::min<int64_t>(unread_, kBlockSize)));
    block_.resize(stream_.Read(block_.data(), block_.size()));
    unread_ = block_.empty() ? 0 : unread_ - int64_t(block_.size());
    return !block_.empty();
}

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
        if (!Available()) {
            std::fill(line.begin() + filled, line.end(), 0);
            return false;
        }
        if (!run_length_) {
            const size_t count = std::min(line.size() - filled, block_.size() - at_);
            std::copy_n(&block_[at_], count, &line[filled]);
            at_ += count;
            filled += count;
            continue;
        }
        const uint8_t byte = block_[at_++];
        if ((byte & kRunFlags) != kRunFlags) {
            line[filled++] = byte;
        } else if (Available()) {
            pending_ = byte & ~kRunFlags;
            pending_value_ = block_[at_++];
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
