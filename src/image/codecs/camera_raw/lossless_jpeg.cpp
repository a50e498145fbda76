#include "image/codecs/camera_raw/huffman.h"
#include "image/codecs/camera_raw/raw_loaders.h"

namespace reelpost::image {
namespace {

constexpr uint32_t kStartOfImage = 0xFFD8, kStartOfScan = 0xFFDA, kLosslessFrame = 0xFFC3, kHuffmanTables = 0xFFC4;

/// What the segments before the scan say; `rows` stays 0 for a header that the loader cannot use.
struct LosslessHeader {
    int rows = 0, columns = 0;
    std::array<int, 2> trees{-1, -1};
};

LosslessHeader ReadHeader(TRawDecoderState& s) {
    LosslessHeader header;
    if (s.Read16() != kStartOfImage) return {};
    for (;;) {
        const uint32_t marker = s.Read16();
        const uint32_t length = s.Read16();
        if (marker < 0xFF01 || length < 2 || length - 2 >= 256) return {};
        uint8_t body[256]{};
        s.ReadData(body, length - 2);
        if (s.damaged) return {};
        const size_t size = length - 2;
        if (marker == kLosslessFrame && size >= 5) {
            header.rows = body[1] << 8 | body[2];
            header.columns = 2 * (body[3] << 8 | body[4]);
        } else if (marker == kHuffmanTables) {
            ResetHuffmanPool(s);
            header.trees = {-1, -1};
            for (size_t at = 0; at + 17 <= size && body[at] <= 1;) {
                int symbols = 0;
                for (int i = 1; i <= 16; ++i) symbols += body[at + i];
                if (at + 17 + symbols > size) return {};
                header.trees[body[at]] = BuildHuffmanTree(s, body + at + 1);
                at += 17 + symbols;
            }
        }
        if (marker == kStartOfScan) break;
    }
    if (header.trees[0] < 0 || header.trees[1] < 0 || header.columns <= 0) return {};
    return header;
}

/// Where sample i of the stream lies on the sensor; the widest Canon stores three slices side by side.
std::pair<int64_t, int64_t> SensorPosition(const TRawDecoderState& s, int64_t i, int rows) {
    if (s.raw_width == 5108) {
        const int64_t slice = i / (int64_t{rows} * 1680);
        if (slice > 1) {
            const int64_t rest = i - int64_t{rows} * 3360;
            return {rest / 1748, rest % 1748 + 3360};
        }
        return {(i / 1680) % rows, i % 1680 + slice * 1680};
    }
    return {i / s.raw_width, i % s.raw_width};
}

}  // namespace

void JpegLosslessLoadRaw(TRawDecoderState& s) {
    const std::array<uint16_t, 4096> curve = ReadKodakCurve(s);
    s.byte_order = kMotorola;
    const LosslessHeader header = ReadHeader(s);
    // A header that the loader cannot follow is bad data, not an empty picture.
    if (header.rows <= 0 || s.raw_width <= 0) {
        s.damaged = true;
        return;
    }
    const LoaderProgress progress(s, header.rows);
    s.skip_stuffed_zero = true;
    TakeBits(s, -1);
    int vertical[2] = {2048, 2048}, horizontal[2] = {0, 0};
    int64_t black_sum = 0;
    int smallest = INT32_MAX;
    for (int row = 0; row < header.rows; ++row) {
        progress.Row(row);
        for (int j = 0; j < header.columns; ++j) {
            const int n = DecodeSymbol(s, header.trees[j & 1]);
            if (n > 16) {
                s.damaged = true;
                return;
            }
            const int d = SignedDifference(TakeBits(s, n), n);
            if (j < 2)
                horizontal[j] = vertical[j] += d;
            else
                horizontal[j & 1] += d;
            const int value = std::max(horizontal[j & 1], 0);
            const auto [sensor_row, sensor_col] = SensorPosition(s, int64_t{row} * header.columns + j, header.rows);
            const int64_t r = sensor_row - s.top_margin, c = sensor_col - s.left_margin;
            if (r >= s.height) continue;
            const int v = curve[std::min(value, 4095)];
            if (c < s.width) {
                if (r >= 0 && c >= 0) {
                    s.PutSample(static_cast<int>(r), static_cast<int>(c), v << 2);
                    smallest = std::min(smallest, v);
                }
            } else {
                black_sum += v;
            }
        }
    }
    FinishBits(s);
    if (s.raw_width > s.width) s.black = static_cast<int>(black_sum * 4 / (int64_t{s.raw_width - s.width} * s.height));
    if (SameKodak(s) && smallest != INT32_MAX) s.black = smallest * 4;
}

}  // namespace reelpost::image
