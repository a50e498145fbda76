#include "image/codecs/psd/packbits.h"

#include <algorithm>

namespace reelpost::image::psd {

bool UnpackBits(ByteSpan packed, std::span<uint8_t> row) {
    size_t in = 0, out = 0;
    while (in < packed.size() && out < row.size()) {
        const auto header = static_cast<int8_t>(packed[in++]);
        if (header == -128) continue;
        if (header >= 0) {
            const size_t count = std::min({size_t(header) + 1, packed.size() - in, row.size() - out});
            std::copy_n(packed.begin() + in, count, row.begin() + out);
            in += header + 1;
            out += count;
        } else {
            if (in == packed.size()) break;
            const size_t count = std::min<size_t>(1 - header, row.size() - out);
            std::fill_n(row.begin() + out, count, packed[in++]);
            out += count;
        }
    }
    return out == row.size();
}

namespace {

void Literal(ByteSpan row, size_t from, size_t to, Bytes& out) {
    if (from == to) return;
    out.push_back(uint8_t(to - from - 1));
    out.insert(out.end(), row.begin() + from, row.begin() + to);
}

}  // namespace

void PackBits(ByteSpan row, Bytes& out) {
    constexpr size_t kLongestRun = 128, kShortestRepeat = 4;
    size_t p = 0, s = 0;
    while (p < row.size()) {
        size_t run = 1;
        while (run < kLongestRun && p + run < row.size() && row[p + run] == row[p]) ++run;
        if (run >= kShortestRepeat) {
            Literal(row, s, p, out);
            out.push_back(uint8_t(1 - int(run)));
            out.push_back(row[p]);
            s = p += run;
        } else if (p - s == kLongestRun) {
            Literal(row, s, p, out);
            s = p;
        } else {
            ++p;
        }
    }
    Literal(row, s, p, out);
}

}  // namespace reelpost::image::psd
