#include "image/codecs/psd/packbits.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace reelpost::image::psd {

namespace {

constexpr size_t kLongestPacket = 128, kShortestRepeat = 4;

/// Literal packets of at most 128 bytes each.
uint8_t* PutLiterals(uint8_t* out, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const size_t packet = std::min(count, kLongestPacket);
        *out++ = uint8_t(packet - 1);
        std::memcpy(out, bytes, packet);
        out += packet;
        bytes += packet;
        count -= packet;
    }
    return out;
}

}  // namespace

void PackBits(ByteSpan row, Bytes& out) {
    const size_t n = row.size(), start = out.size();
    out.resize(start + n + n / kLongestPacket + 2);
    const uint8_t* in = row.data();
    uint8_t* const first = out.data() + start;
    uint8_t* put = first;
    size_t p = 0, literal = 0;
    while (p < n) {
        // Eight pairs of neighbours at a time: where none of the first six starts three equal pairs, no repeat starts.
        if (p + 9 <= n) {
            uint64_t here, next;
            std::memcpy(&here, in + p, 8);
            std::memcpy(&next, in + p + 1, 8);
            const uint64_t differ = here ^ next;
            constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
            // A byte's top bit is set where the pair is equal.
            const uint64_t equal = ~(((differ & kLow7) + kLow7) | differ | kLow7);
            const uint64_t starts = equal & (equal >> 8) & (equal >> 16) & 0x0000808080808080;
            if (starts == 0) {
                p += 6;
                continue;
            }
            p += std::countr_zero(starts) / 8;
        }
        // A repeat is worth a packet from four equal bytes on.
        if (p + kShortestRepeat > n || in[p] != in[p + 1] || in[p] != in[p + 2] || in[p] != in[p + 3]) {
            ++p;
            continue;
        }
        size_t run = kShortestRepeat;
        while (run < kLongestPacket && p + run < n && in[p + run] == in[p]) ++run;
        put = PutLiterals(put, in + literal, p - literal);
        *put++ = uint8_t(1 - int(run));
        *put++ = in[p];
        literal = p += run;
    }
    put = PutLiterals(put, in + literal, n - literal);
    out.resize(start + (put - first));
}

}  // namespace reelpost::image::psd
