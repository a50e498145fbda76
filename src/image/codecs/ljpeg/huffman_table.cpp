#include "image/codecs/ljpeg/huffman_table.h"

namespace reelpost::image::ljpeg {

bool HuffmanTable::Define(std::span<const uint8_t, 16> counts, ByteSpan symbols) {
    int total = 0;
    for (uint8_t count : counts) total += count;
    if (total > kMostSymbols || size_t(total) > symbols.size()) return false;
    for (int i = 0; i < total; ++i) {
        if (symbols[i] > 16) return false;
        symbols_[i] = symbols[i];
    }
    last_symbol_ = total > 0 ? symbols[total - 1] : 0;
    fast_.fill({});
    int32_t code = 0, index = 0;
    for (int length = 1; length <= 16; ++length) {
        first_code_[length] = code;
        first_index_[length] = index;
        for (int i = 0; i < counts[length - 1]; ++i, ++code, ++index) {
            // More codes than the length has room for.
            if (code >= 1 << length) return false;
            longest_ = length;
            if (length > kLookupBits) continue;
            const int shift = kLookupBits - length;
            for (int fill = 0; fill < 1 << shift; ++fill)
                fast_[(code << shift) | fill] = {symbols_[index], uint8_t(length)};
        }
        end_code_[length] = code;
        code <<= 1;
    }
    return true;
}

HuffmanTable::Match HuffmanTable::Lookup(uint32_t next_16_bits) const {
    const Match fast = fast_[next_16_bits >> (16 - kLookupBits)];
    if (fast.length != 0) return fast;
    for (int length = kLookupBits + 1; length <= longest_; ++length) {
        const int32_t code = int32_t(next_16_bits >> (16 - length));
        if (code < end_code_[length] && code >= first_code_[length])
            return {symbols_[first_index_[length] + code - first_code_[length]], uint8_t(length)};
    }
    return {last_symbol_, uint8_t(std::max(longest_, 1))};
}

}  // namespace reelpost::image::ljpeg
