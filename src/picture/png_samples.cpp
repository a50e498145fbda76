#include "picture/png_samples.h"

#include <algorithm>
#include <cstring>

#include "picture/png_header_chunk.h"

namespace reelpost::picture {

namespace {

/// A sample of `bits` bits, packed most significant bits first.
struct PackedField {
    PackedField(size_t index, int bits) : byte(index * bits / 8), shift(8 - bits - index * bits % 8) {}
    size_t byte;
    int shift;
};

uint8_t ReadPacked(const uint8_t* row, size_t index, int bits) {
    const PackedField field(index, bits);
    return row[field.byte] >> field.shift & ((1 << bits) - 1);
}

void WritePacked(uint8_t* row, size_t index, int bits, uint8_t value) {
    const PackedField field(index, bits);
    const int mask = ((1 << bits) - 1) << field.shift;
    row[field.byte] = (row[field.byte] & ~mask) | (value << field.shift & mask);
}

bool IsIdentity(const std::array<uint8_t, 256>& table) {
    for (int i = 0; i < 256; ++i) {
        if (table[i] != i) return false;
    }
    return true;
}

/// Colour samples into blue, green, red triples; `stride` bytes a pixel, alpha after the colour when there is one.
template <int SampleBytes, bool Alpha>
void PlaceColour(const uint8_t* samples, uint8_t* dib, uint8_t* alpha, const std::array<uint8_t, 256>& gamma,
                 PngColumns columns) {
    constexpr int stride = SampleBytes * (Alpha ? 4 : 3);
    for (uint32_t k = 0; k < columns.count; ++k, samples += stride) {
        const size_t column = columns.first + size_t{k} * columns.step;
        uint8_t* pixel = dib + 3 * column;
        pixel[0] = gamma[samples[2 * SampleBytes]];
        pixel[1] = gamma[samples[SampleBytes]];
        pixel[2] = gamma[samples[0]];
        if constexpr (Alpha) alpha[column] = samples[3 * SampleBytes];
    }
}

/// The fast road of the common case: eight-bit RGB without gamma, one row after another.
void PlacePlainRgb(const uint8_t* samples, uint8_t* dib, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k, samples += 3, dib += 3) {
        dib[0] = samples[2];
        dib[1] = samples[1];
        dib[2] = samples[0];
    }
}

template <int SampleBytes, bool Alpha>
void TakeColour(uint8_t* samples, const uint8_t* dib, const uint8_t* alpha, const std::array<uint8_t, 256>& inverse,
                PngColumns columns) {
    constexpr int stride = SampleBytes * (Alpha ? 4 : 3);
    for (uint32_t k = 0; k < columns.count; ++k, samples += stride) {
        const size_t column = columns.first + size_t{k} * columns.step;
        const uint8_t* pixel = dib + 3 * column;
        const uint8_t values[4] = {inverse[pixel[2]], inverse[pixel[1]], inverse[pixel[0]],
                                   Alpha ? alpha[column] : uint8_t(0)};
        // A 16-bit sample repeats its byte, so that 255 stays the largest value.
        for (int channel = 0; channel < (Alpha ? 4 : 3); ++channel) {
            samples[channel * SampleBytes] = values[channel];
            if constexpr (SampleBytes == 2) samples[channel * 2 + 1] = values[channel];
        }
    }
}

void PlaceConverted(TChunkIHDR& header, const std::array<uint8_t, 256>& gamma, const uint8_t* samples, int y,
                    PngColumns columns) {
    uint8_t* dib = header.DibRow(y);
    uint8_t* alpha = header.AlphaRow(y);
    const int depth = header.BitDepth;
    const bool sixteen = depth == 16;
    switch (header.ColorType) {
        case ctGrey:
        case ctPalette: {
            const int dib_bits = header.DibBitCount();
            if (depth == dib_bits && columns.step == 1) {
                std::memcpy(dib, samples, (size_t{columns.count} * depth + 7) / 8);
                return;
            }
            // Two-bit grey takes every fifth level of the sixteen.
            const int scale = depth == 2 && header.ColorType == ctGrey ? 5 : 1;
            for (uint32_t k = 0; k < columns.count; ++k) {
                const uint8_t value = sixteen ? samples[2 * k] : ReadPacked(samples, k, depth) * scale;
                WritePacked(dib, columns.first + size_t{k} * columns.step, dib_bits, value);
            }
            return;
        }
        case ctGreyAlpha: {
            const int stride = sixteen ? 4 : 2;
            for (uint32_t k = 0; k < columns.count; ++k, samples += stride) {
                const size_t column = columns.first + size_t{k} * columns.step;
                dib[column] = samples[0];
                alpha[column] = samples[stride / 2];
            }
            return;
        }
        case ctRGB:
            if (!sixteen && columns.step == 1 && IsIdentity(gamma)) return PlacePlainRgb(samples, dib, columns.count);
            return sixteen ? PlaceColour<2, false>(samples, dib, alpha, gamma, columns)
                           : PlaceColour<1, false>(samples, dib, alpha, gamma, columns);
        case ctRGBAlpha:
            return sixteen ? PlaceColour<2, true>(samples, dib, alpha, gamma, columns)
                           : PlaceColour<1, true>(samples, dib, alpha, gamma, columns);
        default: return;
    }
}

void TakeConverted(const TChunkIHDR& header, const std::array<uint8_t, 256>& inverse, uint8_t* samples, size_t size,
                   int y, PngColumns columns) {
    const uint8_t* dib = header.DibRow(y);
    const uint8_t* alpha = header.AlphaRow(y);
    const bool sixteen = header.BitDepth == 16;
    switch (header.ColorType) {
        case ctGrey:
        case ctPalette: {
            const int bits = header.DibBitCount();
            if (sixteen) {
                for (uint32_t k = 0; k < columns.count; ++k) {
                    samples[2 * k] = samples[2 * k + 1] = dib[columns.first + size_t{k} * columns.step];
                }
            } else if (columns.step == 1) {
                std::memcpy(samples, dib, size);
            } else {
                std::fill_n(samples, size, 0);
                for (uint32_t k = 0; k < columns.count; ++k) {
                    WritePacked(samples, k, bits, ReadPacked(dib, columns.first + size_t{k} * columns.step, bits));
                }
            }
            return;
        }
        case ctGreyAlpha: {
            const int sample_bytes = sixteen ? 2 : 1;
            for (uint32_t k = 0; k < columns.count; ++k, samples += 2 * sample_bytes) {
                const size_t column = columns.first + size_t{k} * columns.step;
                std::fill_n(samples, sample_bytes, dib[column]);
                std::fill_n(samples + sample_bytes, sample_bytes, alpha[column]);
            }
            return;
        }
        case ctRGB:
            return sixteen ? TakeColour<2, false>(samples, dib, alpha, inverse, columns)
                           : TakeColour<1, false>(samples, dib, alpha, inverse, columns);
        case ctRGBAlpha:
            return sixteen ? TakeColour<2, true>(samples, dib, alpha, inverse, columns)
                           : TakeColour<1, true>(samples, dib, alpha, inverse, columns);
        default: return;
    }
}

/// Whether pixel `column` of image row `y` shows what `stored`, its samples in the file, gave it on reading.
bool ShowsStoredSamples(const TChunkIHDR& header, const std::array<uint8_t, 256>& gamma, const uint8_t* stored, int y,
                        size_t column) {
    const uint8_t* dib = header.DibRow(y);
    const uint8_t* alpha = header.AlphaRow(y);
    const int sample_bytes = header.BitDepth == 16 ? 2 : 1;
    switch (header.ColorType) {
        case ctGrey:
        case ctPalette: return dib[column] == stored[0];
        case ctGreyAlpha: return dib[column] == stored[0] && alpha[column] == stored[sample_bytes];
        case ctRGB:
        case ctRGBAlpha: {
            const uint8_t* pixel = dib + 3 * column;
            const bool colour = pixel[0] == gamma[stored[2 * sample_bytes]] &&
                                pixel[1] == gamma[stored[sample_bytes]] && pixel[2] == gamma[stored[0]];
            return colour && (header.ColorType == ctRGB || alpha[column] == stored[3 * sample_bytes]);
        }
        default: return false;
    }
}

}  // namespace

void PlaceSamples(TChunkIHDR& header, const std::array<uint8_t, 256>& gamma, const uint8_t* samples, int y,
                  PngColumns columns) {
    PlaceConverted(header, gamma, samples, y, columns);
    const size_t stride = header.FileSampleBytes();
    if (stride == 0) return;
    uint8_t* stored = header.FileSampleRow(y);
    for (uint32_t k = 0; k < columns.count; ++k)
        std::memcpy(stored + (columns.first + size_t{k} * columns.step) * stride, samples + k * stride, stride);
}

const uint8_t* UnchangedFileSamples(const TChunkIHDR& header, const std::array<uint8_t, 256>& gamma, int x, int y) {
    const size_t stride = header.FileSampleBytes();
    if (stride == 0) return nullptr;
    const uint8_t* stored = header.FileSampleRow(y) + size_t(x) * stride;
    return ShowsStoredSamples(header, gamma, stored, y, x) ? stored : nullptr;
}

void TakeSamples(const TChunkIHDR& header, const std::array<uint8_t, 256>& gamma,
                 const std::array<uint8_t, 256>& inverse, uint8_t* samples, size_t size, int y, PngColumns columns) {
    TakeConverted(header, inverse, samples, size, y, columns);
    const size_t stride = header.FileSampleBytes();
    for (uint32_t k = 0; k < columns.count && stride != 0; ++k) {
        const uint8_t* stored = UnchangedFileSamples(header, gamma, columns.first + k * columns.step, y);
        if (stored) std::memcpy(samples + k * stride, stored, stride);
    }
}

}  // namespace reelpost::picture
