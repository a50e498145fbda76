#include "image/proc/halftone_stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace reelpost::image {
namespace {

/// For each target pixel of one axis that lies inside the target, the run of source pixels that fall on it.
struct AxisMap {
    int First = 0;  // the first target pixel mapped
    std::vector<int> Begin, End;

    bool AllSingle() const {
        for (size_t i = 0; i < Begin.size(); ++i)
            if (End[i] - Begin[i] != 1) return false;
        return true;
    }
};

AxisMap MapAxis(int to_begin, int to_end, int from_begin, int from_end, int target_size, int source_size) {
    AxisMap map;
    const bool flip = (to_end < to_begin) != (from_end < from_begin);
    const int64_t to_length = std::abs(to_end - to_begin), from_length = std::abs(from_end - from_begin);
    const int to_low = std::min(to_begin, to_end), from_low = std::min(from_begin, from_end);
    if (to_length == 0 || from_length == 0 || source_size <= 0) return map;
    const int first = std::max(to_low, 0), last = std::min<int64_t>(to_low + to_length, target_size);
    map.First = first;
    for (int i = first; i < last; ++i) {
        const int64_t k = flip ? to_length - 1 - (i - to_low) : i - to_low;
        int begin = static_cast<int>(from_low + k * from_length / to_length);
        int end = static_cast<int>(from_low + (k + 1) * from_length / to_length);
        end = std::max(end, begin + 1);
        begin = std::clamp(begin, 0, source_size - 1);
        end = std::clamp(end, begin + 1, source_size);
        map.Begin.push_back(begin);
        map.End.push_back(end);
    }
    return map;
}

}  // namespace

void HalftoneStretch(TBitmap& target, const TRect& to, const TBitmap& source, const TRect& from) {
    const AxisMap columns = MapAxis(to.Left, to.Right, from.Left, from.Right, target.Width(), source.Width());
    const AxisMap rows = MapAxis(to.Top, to.Bottom, from.Top, from.Bottom, target.Height(), source.Height());
    const size_t width = columns.Begin.size();
    if (width == 0 || rows.Begin.empty()) return;
    const bool straight = to.Right - to.Left == from.Right - from.Left && from.Left >= 0 &&
                          from.Right <= source.Width() && from.Right > from.Left;
    if (columns.AllSingle()) {
        for (size_t r = 0; r < rows.Begin.size(); ++r) {
            uint8_t* out = target.ScanLine(rows.First + int(r)) + 3 * columns.First;
            const uint8_t* in = source.ScanLine(rows.Begin[r]);
            if (straight) {
                CopyRowBytes(out, in + 3 * columns.Begin[0], 3 * width);
                continue;
            }
            for (size_t c = 0; c < width; ++c, out += 3) std::memcpy(out, in + 3 * columns.Begin[c], 3);
        }
        return;
    }
    std::vector<uint32_t> sums(3 * width);
    for (size_t r = 0; r < rows.Begin.size(); ++r) {
        std::ranges::fill(sums, 0);
        for (int y = rows.Begin[r]; y < rows.End[r]; ++y) {
            const uint8_t* in = source.ScanLine(y);
            for (size_t c = 0; c < width; ++c) {
                uint32_t b = 0, g = 0, red = 0;
                for (int x = columns.Begin[c]; x < columns.End[c]; ++x) {
                    b += in[3 * x];
                    g += in[3 * x + 1];
                    red += in[3 * x + 2];
                }
                sums[3 * c] += b;
                sums[3 * c + 1] += g;
                sums[3 * c + 2] += red;
            }
        }
        uint8_t* out = target.ScanLine(rows.First + int(r)) + 3 * columns.First;
        const uint32_t row_count = rows.End[r] - rows.Begin[r];
        for (size_t c = 0; c < width; ++c) {
            const uint32_t count = row_count * (columns.End[c] - columns.Begin[c]);
            for (int k = 0; k < 3; ++k) out[3 * c + k] = static_cast<uint8_t>((sums[3 * c + k] + count / 2) / count);
        }
    }
}

namespace {

/// A copy of a size known when compiling, which becomes a few moves.
template <size_t N>
void Move(uint8_t* to, const uint8_t* from, size_t at) {
    std::memcpy(to + at, from + at, N);
}

}  // namespace

void CopyRowBytes(uint8_t* to, const uint8_t* from, size_t count) {
    // The last moves may cover bytes already copied.
    if (count < 16) {
        if (count >= 8) {
            Move<8>(to, from, 0);
            Move<8>(to, from, count - 8);
        } else if (count >= 4) {
            Move<4>(to, from, 0);
            Move<4>(to, from, count - 4);
        } else {
            for (size_t i = 0; i < count; ++i) to[i] = from[i];
        }
        return;
    }
    size_t i = 0;
    for (; i + 32 <= count; i += 32) Move<32>(to, from, i);
    if (i + 16 <= count) {
        Move<16>(to, from, i);
        i += 16;
    }
    if (i < count) Move<16>(to, from, count - 16);
}

void CopyUnscaled(TBitmap& target, const TBitmap& source, const TRect& rect) {
    const int left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
    const int right = std::min({rect.Right, target.Width(), source.Width()});
    const int bottom = std::min({rect.Bottom, target.Height(), source.Height()});
    if (right <= left) return;
    for (int y = top; y < bottom; ++y)
        CopyRowBytes(target.ScanLine(y) + 3 * left, source.ScanLine(y) + 3 * left, 3 * size_t(right - left));
}

}  // namespace reelpost::image
