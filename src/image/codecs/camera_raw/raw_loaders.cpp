#include "image/codecs/camera_raw/raw_loaders.h"

#include <strings.h>

#include <algorithm>

namespace reelpost::image {
namespace {

uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void UnpackedLoadRaw(TRawDecoderState& s, bool big_endian, int shift) {
    const LoaderProgress progress(s, s.height);
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        const Bytes data = ReadRow(s, size_t{2} * s.raw_width);
        for (int col = 0; col < s.width && col < s.raw_width; ++col) {
            const uint8_t* p = &data[2 * col];
            const int sample = big_endian ? p[0] << 8 | p[1] : p[1] << 8 | p[0];
            s.PutSample(row, col, ((sample << 8) >> (shift + 8)) & 0xFFFF);
        }
    }
}

}  // namespace

void FinishBits(TRawDecoderState& s) {
    if (s.bits_past_end * 8 > s.bit_count) s.damaged = true;
}

std::array<uint16_t, 4096> ReadKodakCurve(TRawDecoderState& s) {
    std::array<uint16_t, 4096> curve;
    for (int i = 0; i < 4096; ++i) curve[i] = i;
    if (!SameKodak(s)) return curve;
    if (s.curve_offset) {
        s.Seek(12);
        const uint32_t count = s.Read16();
        for (uint32_t i = 0; i < count && s.Position() < s.FileSize(); ++i) {
            const uint32_t tag = s.Read16();
            s.Read16();
            const uint32_t length = s.Read32();
            const uint32_t value = s.Read32();
            if (tag == 0x090D) {
                s.curve_offset = value;
                s.curve_length = length;
            }
        }
    }
    if (s.curve_offset && s.curve_length > 0) {
        s.Seek(s.curve_offset);
        const int length = std::min(s.curve_length, 4096);
        for (int i = 0; i < length; ++i) curve[i] = static_cast<uint16_t>(s.Read16());
        std::fill(curve.begin() + length, curve.end(), curve[length - 1]);
        s.white_level = curve[4095] << 2;
    }
    s.Seek(s.data_offset);
    return curve;
}

Bytes ReadRow(TRawDecoderState& s, size_t count) {
    Bytes row(count);
    s.ReadData(row.data(), count);
    if (s.damaged) throw SensorDataEnded{};
    return row;
}

bool SameKodak(const TRawDecoderState& s) { return strcasecmp(s.make.c_str(), "KODAK") == 0; }

uint32_t TakeBits(TRawDecoderState& s, int n) {
    if (n == 0) return 0;
    const auto refill = [&] {
        while (s.bit_count < 25) {
            uint8_t byte = 0;
            if (s.stream->Read(&byte, 1) != 1) ++s.bits_past_end;
            if (byte == 0xFF && s.skip_stuffed_zero) {
                uint8_t dropped;
                (void)s.stream->Read(&dropped, 1);
            }
            s.bit_buffer = s.bit_buffer << 8 | byte;
            s.bit_count += 8;
        }
    };
    if (n < 0) {
        s.bit_buffer = 0;
        s.bit_count = 0;
        s.bits_past_end = 0;
        refill();
        return 0;
    }
    refill();
    const uint32_t value = s.bit_buffer << (32 - s.bit_count) >> (32 - n);
    s.bit_count -= n;
    // Bits handed out from beyond the end: the rest of the data can only be zeros.
    if (s.bits_past_end * 8 > s.bit_count) {
        s.damaged = true;
        throw SensorDataEnded{};
    }
    refill();
    return value;
}

void UnpackedBigLoadRaw(TRawDecoderState& s) { UnpackedLoadRaw(s, true, 0); }
void UnpackedBigQuarterLoadRaw(TRawDecoderState& s) { UnpackedLoadRaw(s, true, 2); }
void UnpackedBigTimes4LoadRaw(TRawDecoderState& s) { UnpackedLoadRaw(s, true, -2); }
void UnpackedBigTimes16LoadRaw(TRawDecoderState& s) { UnpackedLoadRaw(s, true, -4); }
void UnpackedLittleQuarterLoadRaw(TRawDecoderState& s) { UnpackedLoadRaw(s, false, 2); }

void EightBitLoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        const Bytes data = ReadRow(s, s.raw_width);
        for (int col = 0; col < s.width && col < s.raw_width; ++col) s.PutSample(row, col, data[col] << 6);
    }
}

void MsbPacked12LoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    TakeBits(s, -1);
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        for (int col = 0; col < s.width; ++col) s.PutSample(row, col, TakeBits(s, 12) << 2);
        for (int skip = s.width * 3 / 2; skip < s.raw_width; ++skip) TakeBits(s, 8);
    }
    FinishBits(s);
}

void CanonPacked10LoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    const size_t row_bytes = size_t{10} * (s.raw_width / 8);
    int64_t black_sum = 0;
    std::vector<int> values(row_bytes / 10 * 8);
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        const Bytes data = ReadRow(s, row_bytes);
        for (size_t g = 0; g < row_bytes / 10; ++g) {
            const uint8_t* b = &data[g * 10];
            const int x[8] = {b[1] << 2 | b[0] >> 6, b[0] << 4 | b[3] >> 4, b[3] << 6 | b[2] >> 2, b[2] << 8 | b[5],
                              b[4] << 2 | b[7] >> 6, b[7] << 4 | b[6] >> 4, b[6] << 6 | b[9] >> 2, b[9] << 8 | b[8]};
            for (int i = 0; i < 8; ++i) values[g * 8 + i] = x[i] & 0x3FF;
        }
        for (int col = 0; col < static_cast<int>(values.size()); ++col) {
            if (col < s.width)
                s.PutSample(row, col, values[col] << 4);
            else
                black_sum += values[col];
        }
    }
    if (s.width < s.raw_width)
        s.black = static_cast<int>((black_sum << 4) / (int64_t{s.raw_width - s.width} * s.height));
}

void CasioPacked10LoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        const Bytes data = ReadRow(s, 3232);
        for (int g = 0; g < 644; ++g) {
            const uint8_t* b = &data[g * 5];
            const int x[4] = {b[0] << 2 | b[1] >> 6, b[1] << 4 | b[2] >> 4, b[2] << 6 | b[3] >> 2, b[3] << 8 | b[4]};
            for (int i = 0; i < 4 && g * 4 + i < s.width; ++i) s.PutSample(row, g * 4 + i, (x[i] & 0x3FF) << 4);
        }
    }
}

void RolleiPacked10LoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.raw_height);
    int64_t first = 0;
    int64_t second = int64_t{s.raw_width} * s.raw_height * 5 / 8;
    uint32_t bits = 0;
    const auto put = [&](int64_t position, int value) {
        const int64_t row = position / s.raw_width - s.top_margin;
        const int64_t col = position % s.raw_width - s.left_margin;
        if (row >= 0 && row < s.height && col >= 0 && col < s.width)
            s.PutSample(static_cast<int>(row), static_cast<int>(col), (value & 0x3FF) << 4);
    };
    if (s.raw_width <= 0) return;
    uint8_t b[10];
    while (s.stream->Read(b, sizeof b) == sizeof b) {
        if (first % s.raw_width == 0) progress.Row(static_cast<int>(first / s.raw_width));
        for (int i = 0; i < 10; i += 2) {
            put(first++, b[i] << 8 | b[i + 1]);
            bits = bits << 6 | b[i] >> 2;
        }
        // Each group's five leading bytes carry 30 bits, three values of ten.
        for (int i = 10; i < 16; i += 2) put(second++, static_cast<int>(bits >> (14 - i) * 5));
    }
    // Every position needs its group.
    if (first < int64_t{s.raw_width} * s.raw_height * 5 / 8) s.damaged = true;
}

void IxpressReversedLoadRaw(TRawDecoderState& s) {
    const LoaderProgress progress(s, s.height);
    s.Seek(49384);
    for (int row = s.height - 1, done = 0; row >= 0; --row, ++done) {
        progress.Row(done);
        const Bytes data = ReadRow(s, 8180);
        for (int col = 0; col < s.width && s.width - 1 - col < 4090; ++col)
            s.PutSample(row, col, BigEndian16(&data[2 * (s.width - 1 - col)]));
    }
}

void KodakEasyLoadRaw(TRawDecoderState& s) {
    const std::array<uint16_t, 4096> curve = ReadKodakCurve(s);
    if (s.width < s.raw_width) s.black = 0;
    const LoaderProgress progress(s, s.height);
    int64_t black = s.black;
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        const Bytes data = ReadRow(s, s.raw_width);
        for (int col = 0; col < s.raw_width; ++col) {
            const int site = col - s.left_margin;
            if (site >= 0 && site < s.width)
                s.PutSample(row, site, curve[data[col]] << 2);
            else
                black += curve[data[col]];
        }
    }
    if (s.width < s.raw_width) black = (black << 2) / (int64_t{s.raw_width - s.width} * s.height);
    if (s.model.starts_with("DC2")) black = 0;
    s.black = static_cast<int>(black);
}

void KodakDc120ShuffledLoadRaw(TRawDecoderState& s) {
    constexpr int kMultiplier[] = {162, 192, 187, 92};
    constexpr int kOffset[] = {0, 636, 424, 212};
    const LoaderProgress progress(s, s.height);
    for (int row = 0; row < s.height; ++row) {
        progress.Row(row);
        const Bytes data = ReadRow(s, 848);
        for (int col = 0; col < s.width; ++col)
            s.PutSample(row, col, data[(row * kMultiplier[row & 3] + kOffset[row & 3] + col) % 848] << 6);
    }
}

namespace {

/// Stores a sample of the 45-degree layout; sites beyond the image are dropped.
void PutTurned(TRawDecoderState& s, int row, int col, int value) {
    if (row >= 0 && row < s.height && col >= 0 && col < s.width) s.PutSample(row, col, value & 0xFFFF);
}

/// Rows of big-endian 16-bit samples, each sample going where `site` puts it.
template <typename Site>
void LoadTurned(TRawDecoderState& s, int rows, int samples_per_row, Site site) {
    const LoaderProgress progress(s, rows);
    for (int r = 0; r < rows; ++r) {
        progress.Row(r);
        const Bytes data = ReadRow(s, size_t{2} * samples_per_row);
        site(r, [&](int c) { return BigEndian16(&data[2 * c]); });
    }
    s.fuji_rotated = true;
}

/// The rotated layout of the FinePix S5000, S7000 and E550: `d` + 1 samples of each row run along a diagonal.
void FujiRotatedLoadRaw(TRawDecoderState& s, int samples_per_row, int last_diagonal, int rows) {
    s.fuji_layout_corner = last_diagonal;
    LoadTurned(s, rows, samples_per_row, [&](int r, auto sample) {
        for (int c = 0; c <= last_diagonal; ++c)
            PutTurned(s, last_diagonal - c + (r >> 1), c + ((r + 1) >> 1), sample(c) << 2);
    });
}

}  // namespace

void FujiS2ProLoadRaw(TRawDecoderState& s) {
    s.Seek(s.Position() + 141376);
    s.fuji_layout_corner = 2143;
    LoadTurned(s, 2144, 2944, [&](int r, auto sample) {
        for (int c = 0; c <= 2879; ++c) PutTurned(s, r + ((c + 1) >> 1), 2143 - r + (c >> 1), sample(c) << 2);
    });
}

void FujiS5000LoadRaw(TRawDecoderState& s) {
    s.Seek(s.Position() + 11824);
    FujiRotatedLoadRaw(s, 1472, 1423, 2152);
}

void FujiE550LoadRaw(TRawDecoderState& s) { FujiRotatedLoadRaw(s, 2048, 2047, 3080); }

void FujiInterleavedLoadRaw(TRawDecoderState& s) {
    s.fuji_layout_corner = 1439;
    LoadTurned(s, 2168, 2944, [&](int r, auto sample) {
        for (int c = 0; c < 1440; ++c) PutTurned(s, 1439 - c + (r >> 1), c + ((r + 1) >> 1), sample(16 + c));
    });
}

namespace {

/// Where a loader starts reading and how many sites `sites` / `bytes` of its data hold at the densest.
struct SensorCoding {
    RawLoader loader;
    int64_t sites, bytes;
    /// Loaders that read from places of their own count from the file's start.
    bool from_data_offset = true;
    /// Loaders that read every stored row whole need those bytes however few of its samples the picture keeps.
    bool whole_rows = false;
};

constexpr SensorCoding kSensorCodings[] = {
    // Samples of 16 bits.
    {UnpackedBigLoadRaw, 1, 2, true, true},
    {UnpackedBigQuarterLoadRaw, 1, 2, true, true},
    {UnpackedBigTimes4LoadRaw, 1, 2, true, true},
    {UnpackedBigTimes16LoadRaw, 1, 2, true, true},
    {UnpackedLittleQuarterLoadRaw, 1, 2, true, true},
    {PhaseOneXorLoadRaw, 1, 2, true, true},
    {NucoreLoadRaw, 1, 2},
    {IxpressReversedLoadRaw, 1, 2, false},
    // Samples of 12 bits.
    {MsbPacked12LoadRaw, 2, 3},
    {NikonBlock12LoadRaw, 2, 3},
    {OlympusInterlaced12LoadRaw, 2, 3},
    // Coolpix files may keep their second field from the middle of the file.
    {NikonPacked12LoadRaw, 2, 3, false, true},
    // Samples of 10 bits.
    {CanonPacked10LoadRaw, 4, 5, true, true},
    {CanonPs600LoadRaw, 4, 5},
    {NikonInterlaced10LoadRaw, 4, 5},
    {RolleiPacked10LoadRaw, 4, 5},
    {CasioPacked10LoadRaw, 4, 5},
    // Samples of 8 bits.
    {EightBitLoadRaw, 1, 1, true, true},
    {KodakEasyLoadRaw, 1, 1, true, true},
    {KodakDc120ShuffledLoadRaw, 1, 1},
    // Entropy-coded data, counted at a bit a sample.
    {JpegLosslessLoadRaw, 8, 1},
    {NikonCompressedLoadRaw, 8, 1},
    {Kodak65000LoadRaw, 8, 1},
    {Kodak65000YuvLoadRaw, 8, 1},
    {KodakDc4050LoadRaw, 8, 1},
    // A JPEG codes 8 x 64 pixels a byte at the densest, and each of its pixels gives two rows of sites.
    {KodakYccJpegLoadRaw, 1024, 1},
    // The same, read from places of their own.
    {CanonCompressedLoadRaw, 8, 1, false},
    {SigmaFoveonLoadRaw, 8, 1, false},
    {SonyF828LoadRaw, 8, 1, false},
    // Turned layouts lay fewer stored samples than the picture has sites.
    {FujiS2ProLoadRaw, 8, 1},
    {FujiS5000LoadRaw, 8, 1},
    {FujiE550LoadRaw, 8, 1},
    {FujiInterleavedLoadRaw, 8, 1},
};

}  // namespace

int64_t MostSensorSites(TRawDecoderState& s) {
    const auto found = std::ranges::find(kSensorCodings, s.loader, &SensorCoding::loader);
    const SensorCoding coding = found != std::end(kSensorCodings) ? *found : SensorCoding{s.loader, 8, 1, false};
    const int64_t from = coding.from_data_offset ? std::max(s.data_offset, 0) : 0;
    const int64_t bytes = std::max<int64_t>(0, s.FileSize() - from);
    const int64_t sites = bytes / coding.bytes * coding.sites + bytes % coding.bytes * coding.sites / coding.bytes;
    if (!coding.whole_rows || s.raw_width <= s.width || s.width <= 0) return sites;
    // Of the stored rows, the picture keeps its width.
    return sites / s.raw_width * s.width + sites % s.raw_width * s.width / s.raw_width;
}

}  // namespace reelpost::image
