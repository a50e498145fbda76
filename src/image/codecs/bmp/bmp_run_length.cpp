#include "image/codecs/bmp/bmp_run_length.h"

#include <algorithm>
#include <utility>

#include "image/core/pixels/pixel_format.h"

namespace reelpost::image {
namespace {

// A pair of bytes is a length and a value, or else zero and one of these. Higher numbers count literal pixels.
enum Escape : uint8_t { kEndOfLine, kEndOfBitmap, kDelta };

constexpr size_t kLongestRun = 255;

void AppendPair(Bytes& out, uint8_t first, uint8_t second) {
    out.push_back(first);
    out.push_back(second);
}

void AppendLiteralChunk(ByteSpan pixels, int bits, Bytes& out) {
    if (pixels.size() > kDelta) {
        AppendPair(out, 0, pixels.size());
        if (bits == 4) {
            AppendNibbles(pixels, out);
        } else {
            out.insert(out.end(), pixels.begin(), pixels.end());
        }
        if (PixelBytes(pixels.size(), bits) % 2 != 0) out.push_back(0);
    } else if (bits == 4) {
        out.push_back(pixels.size());
        AppendNibbles(pixels, out);
    } else {
        for (uint8_t pixel : pixels) AppendPair(out, 1, pixel);
    }
}

void EncodeRow(ByteSpan row, int bits, Bytes& out) {
    size_t x = 0, literals = 0;
    const auto flush_literals = [&] {
        for (size_t count; (count = std::min(x - literals, kLongestRun)) > 0; literals += count)
            AppendLiteralChunk(row.subspan(literals, count), bits, out);
    };
    while (x < row.size()) {
        if (x - literals > kLongestRun) flush_literals();
        size_t run = 1;
        while (x + run < row.size() && run < kLongestRun && row[x + run] == row[x]) ++run;
        if (run > 1) {
            flush_literals();
            AppendPair(out, run, bits == 4 ? row[x] << 4 | row[x] : row[x]);
            literals += run;
        }
        x += run;
    }
    flush_literals();
    AppendPair(out, 0, kEndOfLine);
}

}  // namespace

bool BMPRunLengthDecoder::ReadRow(std::span<uint8_t> indexes) {
    std::ranges::fill(indexes, 0);
    if (ended_ || (rows_to_skip_ > 0 && --rows_to_skip_ > 0)) return true;
    for (uint8_t pair[2]; Read(pair, 2);) {
        if (pair[0] > 0) {
            Put(indexes, &pair[1], pair[0], /*step=*/0);
        } else if (pair[1] == kEndOfLine || pair[1] == kEndOfBitmap) {
            ended_ = pair[1] == kEndOfBitmap;
            x_ = 0;
            return true;
        } else if (pair[1] == kDelta) {
            if (!Read(pair, 2)) break;
            x_ += pair[0];
            rows_to_skip_ = pair[1];
            if (rows_to_skip_ > 0) return true;
        } else {
            uint8_t literals[kLongestRun + 1];
            if (!Read(literals, CalcRowLen(pair[1], bits_, 16))) break;
            Put(indexes, literals, pair[1], /*step=*/1);
        }
    }
    return std::exchange(x_, 0) >= indexes.size();
}

void BMPRunLengthDecoder::Finish() {
    const int64_t position = stream_.Position();
    uint8_t pair[2];
    if (ended_ || !Read(pair, 2) || pair[0] != 0 || pair[1] != kEndOfBitmap) stream_.SetPosition(position);
}

bool BMPRunLengthDecoder::Read(uint8_t* bytes, int64_t count) {
    remaining_ -= count;
    return remaining_ >= 0 && std::cmp_equal(stream_.Read(bytes, count), count);
}

void BMPRunLengthDecoder::Put(std::span<uint8_t> indexes, const uint8_t* bytes, int count, int step) {
    for (int i = 0; i < count && x_ + i < indexes.size(); ++i)
        indexes[x_ + i] = bits_ == 8 ? bytes[i * step] : NibbleOf(bytes[i / 2 * step], i);
    x_ += count;
}

void EncodeBMPRLE8Row(ByteSpan indexes, Bytes& out) { EncodeRow(indexes, 8, out); }
void EncodeBMPRLE4Row(ByteSpan indexes, Bytes& out) { EncodeRow(indexes, 4, out); }
void EncodeBMPEndOfBitmap(Bytes& out) { AppendPair(out, 0, kEndOfBitmap); }

void AppendNibbles(ByteSpan indexes, Bytes& out) {
    for (size_t x = 0; x < indexes.size(); x += 2)
        out.push_back(indexes[x] << 4 | (x + 1 < indexes.size() ? indexes[x + 1] : 0));
}

}  // namespace reelpost::image
