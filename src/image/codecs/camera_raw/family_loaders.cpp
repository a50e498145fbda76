// The loaders of single camera families whose rows come interlaced, in blocks or scrambled.

#include "image/codecs/camera_raw/raw_loaders.h"

namespace reelpost::image {
namespace {

/// The number after the "E" of a Nikon Coolpix model.
int CoolpixNumber(const std::string& model) { return model.size() > 1 ? std::atoi(model.c_str() + 1) : 0; }

}  // namespace

void CanonPs600LoadRaw(TRawDecoderState& s) {
    constexpr int kRowBytes = 1120, kStoredColumns = 896;
    const LoaderProgress progress(s, s.height);
    int64_t black_sum = 0;
    for (int irow = 0, row = 0; irow < s.height; ++irow) {
        progress.Row(irow);
        const Bytes data = ReadRow(s, kRowBytes);
        for (int g = 0, col = 0; g < kRowBytes / 10; ++g) {
            const uint8_t* b = &data[g * 10];
            const int x[8] = {b[0] << 2 | b[1] >> 6,       b[2] << 2 | (b[1] >> 4 & 3), b[3] << 2 | (b[1] >> 2 & 3),
                              b[4] << 2 | (b[1] & 3),      b[5] << 2 | (b[9] & 3),      b[6] << 2 | (b[9] >> 2 & 3),
                              b[7] << 2 | (b[9] >> 4 & 3), b[8] << 2 | b[9] >> 6};
            for (int i = 0; i < 8; ++i, ++col) {
                if (col < s.width)
                    s.PutSample(row, col, (x[i] & 0x3FF) << 4);
                else if (col < kStoredColumns)
                    black_sum += x[i] & 0x3FF;
            }
        }
        // The even rows come first, then the odd ones.
        row += 2;
        if (row >= s.height) row = 1;
    }
    if (s.width < kStoredColumns)
        s.black = static_cast<int>((black_sum << 4) / (int64_t{kStoredColumns - s.width} * s.height));
}

void NikonPacked12LoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    const bool coolpix = s.model.starts_with("E");
    const int half = std::max(s.height / 2, 1);
    TakeBits(s, -1);
    for (int irow = 0; irow < s.height; ++irow) {
        progress.Row(irow);
        int row = irow;
        if (coolpix) {
            row = irow / half + irow * 2 % s.height;
            if (row == 1 && CoolpixNumber(s.model) < 5000) {
                s.Seek(s.FileSize() / 2);
                TakeBits(s, -1);
            }
        }
        for (int col = 0; col < s.raw_width; ++col) {
            const int value = TakeBits(s, 12);
            const int x = col - s.left_margin;
            if (x >= 0 && x < s.width && row < s.height) s.PutSample(row, x, value << 2);
            if (s.tiff_compression == 34713 && col % 10 == 9) TakeBits(s, 8);
        }
    }
    FinishBits(s);
}

void NikonBlock12LoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    const size_t row_bytes = size_t{3} * s.width / 2;
    for (int irow = 0, row = 0; irow < s.height; ++irow) {
        progress.Row(irow);
        const Bytes data = ReadRow(s, row_bytes);
        for (size_t g = 0, col = 0; g + 12 <= row_bytes; g += 12) {
            const uint8_t* b = &data[g];
            const int x[8] = {b[2] >> 4 | b[3] << 4, b[2] << 8 | b[1],  b[7] >> 4 | b[0] << 4,  b[7] << 8 | b[6],
                              b[4] >> 4 | b[5] << 4, b[4] << 8 | b[11], b[9] >> 4 | b[10] << 4, b[9] << 8 | b[8]};
            for (int i = 0; i < 8 && col < static_cast<size_t>(s.width); ++i, ++col)
                s.PutSample(row, static_cast<int>(col), (x[i] & 0xFFF) << 2);
        }
        // The even rows come first, then, after a gap, the odd ones.
        row += 2;
        if (row >= s.height) {
            s.Seek(s.Position() + (s.width == 1616 ? 8792 : 424));
            row = 1;
        }
    }
}

void NikonInterlaced10LoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    TakeBits(s, -1);
    for (int irow = 0; irow < s.height; ++irow) {
        progress.Row(irow);
        const int row = irow * 2 % s.height;
        for (int col = 0; col < s.width; ++col) s.PutSample(row, col, TakeBits(s, 10) << 4);
        for (int i = 0; i < 28; ++i) TakeBits(s, 8);
    }
    FinishBits(s);
}

void OlympusInterlaced12LoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    const int half = std::max(s.height / 2, 1);
    // The first field's size, rounded up to 2048 bytes.
    const int64_t field = -((-int64_t{s.width} * s.height * 3 / 4) & ~int64_t{0x7FF});
    for (int irow = 0; irow < s.height; ++irow) {
        progress.Row(irow);
        const int row = irow * 2 % s.height + irow / half;
        if (row < 2) {
            s.Seek(s.data_offset + row * field);
            TakeBits(s, -1);
        }
        for (int col = 0; col < s.width; ++col) {
            const int value = TakeBits(s, 12);
            if (row < s.height) s.PutSample(row, col, value << 2);
        }
    }
    FinishBits(s);
}

void NucoreLoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    const bool interlaced = s.model.starts_with("B") && s.width == 2598;
    for (int irow = 0; irow < s.height; ++irow) {
        progress.Row(irow);
        const Bytes data = ReadRow(s, size_t{2} * s.width);
        const int row = interlaced ? s.height - 1 - irow / 2 - (irow & 1 ? s.height / 2 : 0) : irow;
        if (row < 0 || row >= s.height) continue;
        for (int col = 0; col < s.width; ++col)
            s.PutSample(row, col, (data[2 * col] << 2 | data[2 * col + 1] << 10) & 0xFFFF);
    }
}

void PhaseOneXorLoadRaw(TRawDecoderState& s) {
    s.Seek(s.data_offset + 8);
    const int64_t skip = s.Read32();
    s.Seek(s.Position() + skip + 296);
    const uint32_t key_a = s.Read16(), key_b = s.Read16();
    s.Seek(s.data_offset + 12 + int64_t{s.top_margin} * s.raw_width * 2);
    const LoaderProgress progress(s, s.height);
    std::vector<uint16_t> samples(s.raw_width + 1);
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        const Bytes data = ReadRow(s, size_t{2} * s.raw_width);
        for (int i = 0; i < s.raw_width; ++i) samples[i] = static_cast<uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
        for (int i = 0; i + 1 < s.raw_width; i += 2) {
            const uint32_t a = samples[i] ^ key_a, b = samples[i + 1] ^ key_b;
            samples[i] = static_cast<uint16_t>((b & 0xAAAA) | (a & 0x5555));
            samples[i + 1] = static_cast<uint16_t>((a & 0xAAAA) | (b & 0x5555));
        }
        for (int col = 0; col < s.width && col + s.left_margin < s.raw_width; ++col)
            s.PutSample(row, col, samples[col + s.left_margin]);
    }
}

}  // namespace reelpost::image
