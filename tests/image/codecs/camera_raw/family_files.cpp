#include <bit>
#include <functional>
#include <map>

#include "raw_files.h"

// The files of the packed, interlaced and scrambled loader families, each laid out as its camera stores it.

namespace reelpost::image::test {

using namespace std::string_literals;

namespace {

/// The expected samples: the mosaic of the visible sites, or the file's own samples, times the loader's scale.
FamilyFile Expect(std::string file, int width, int height, uint32_t pattern, const Patches& patches, int scale,
                  std::vector<int> samples = {}) {
    if (samples.empty()) samples = Mosaic(width, height, pattern, patches);
    FamilyFile family{std::move(file), width, height, std::move(samples), patches, scale};
    for (int& sample : family.samples) sample *= scale;
    return family;
}

/// A sample of the visible mosaic, or `outside` beyond it.
int At(const std::vector<int>& mosaic, int width, int height, int row, int col, int outside) {
    if (row < 0 || row >= height || col < 0 || col >= width) return outside;
    return mosaic[static_cast<size_t>(row) * width + col];
}

std::string Place(std::string file, size_t at, const std::string& bytes) {
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
    file.replace(at, bytes.size(), bytes);
    return file;
}

/// A Canon TIFF whose first strip offset says where the sensor data starts.
std::string CanonTiff(const std::string& model, const std::string& data) {
    constexpr size_t kData = 1024;
    TiffBuilder tiff;
    // A mosaic, as camera files that are TIFF-shaped say.
    tiff.Short(262, 32803);
    tiff.Text(271, "Canon");
    tiff.Text(272, model);
    tiff.Long(273, kData);
    std::string file = tiff.Build(8, "II*\0\x08\0\0\0"s);
    file.resize(kData, '\0');
    return file + data;
}

// Stored black columns of the Canon sensors.
constexpr int kCanonBlack = 20;

FamilyFile BuildCanonPs600File() {
    constexpr int kWidth = 854, kHeight = 613;
    constexpr uint32_t kPattern = 0xE1E4E1E4;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTenBitPatches);
    std::string data;
    for (int irow = 0, row = 0; irow < kHeight; ++irow) {
        for (int g = 0; g < 112; ++g) {
            int x[8];
            for (int i = 0; i < 8; ++i) x[i] = At(mosaic, kWidth, kHeight, row, g * 8 + i, kCanonBlack);
            // Eight bytes carry each value's top eight bits, two more bytes their low two.
            const int low_a = (x[0] & 3) << 6 | (x[1] & 3) << 4 | (x[2] & 3) << 2 | (x[3] & 3);
            const int low_b = (x[7] & 3) << 6 | (x[6] & 3) << 4 | (x[5] & 3) << 2 | (x[4] & 3);
            const int b[10] = {x[0] >> 2, low_a,     x[1] >> 2, x[2] >> 2, x[3] >> 2,
                               x[4] >> 2, x[5] >> 2, x[6] >> 2, x[7] >> 2, low_b};
            for (int byte : b) data += static_cast<char>(byte);
        }
        row += 2;
        if (row >= kHeight) row = 1;
    }
    return Expect(CanonTiff("Canon PowerShot 600", data), kWidth, kHeight, kPattern, kTenBitPatches, 16);
}

FamilyFile BuildCanonA5File() {
    constexpr int kWidth = 960, kHeight = 776, kRawWidth = 992;
    constexpr uint32_t kPattern = 0x1E4E1E4E;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTenBitPatches);
    std::string data;
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kRawWidth; col += 8) {
            // Each half of a group is four values in 40 bits, most significant first, its bytes shuffled.
            uint8_t half[2][5];
            for (int h = 0; h < 2; ++h) {
                uint64_t bits = 0;
                for (int i = 0; i < 4; ++i)
                    bits = bits << 10 | At(mosaic, kWidth, kHeight, row, col + 4 * h + i, kCanonBlack);
                for (int k = 0; k < 5; ++k) half[h][k] = static_cast<uint8_t>(bits >> (32 - 8 * k));
            }
            const auto& [c, d] = half;
            const uint8_t b[10] = {c[1], c[0], c[3], c[2], d[0], c[4], d[2], d[1], d[4], d[3]};
            data.append(reinterpret_cast<const char*>(b), 10);
        }
    }
    return Expect(CanonTiff("Canon PowerShot A5", data), kWidth, kHeight, kPattern, kTenBitPatches, 16);
}

FamilyFile BuildNikonPackedFile() {
    constexpr int kWidth = 64, kHeight = 48;
    constexpr uint32_t kPattern = 0x16161616;
    BitWriter bits(/*stuff_zero=*/false);
    for (int sample : Mosaic(kWidth, kHeight, kPattern, kTwelveBitPatches)) bits.Put(sample, 12);
    return Expect(SensorTiff("NIKON CORPORATION", "NIKON D1", kWidth, kHeight, 1, bits.out), kWidth, kHeight, kPattern,
                  kTwelveBitPatches, 4);
}

FamilyFile BuildNikonInterlacedFile() {
    constexpr int kWidth = 1616, kHeight = 1203;
    constexpr uint32_t kPattern = 0x4B4B4B4B;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTenBitPatches);
    BitWriter bits(/*stuff_zero=*/false);
    for (int irow = 0; irow < kHeight; ++irow) {
        const int row = irow * 2 % kHeight;
        for (int col = 0; col < kWidth; ++col) bits.Put(mosaic[static_cast<size_t>(row) * kWidth + col], 10);
        for (int skipped = 0; skipped < 28; ++skipped) bits.Put(0, 8);
    }
    // No header: the size alone names the E950.
    bits.Pad(2465792);
    return Expect(bits.out, kWidth, kHeight, kPattern, kTenBitPatches, 16);
}

FamilyFile BuildNikonBlockFile() {
    constexpr int kWidth = 1616, kHeight = 1206;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kRGGB, kTwelveBitPatches);
    std::string data;
    for (int irow = 0, row = 0; irow < kHeight; ++irow) {
        for (int col = 0; col < kWidth; col += 8) {
            int x[8];
            for (int i = 0; i < 8; ++i) x[i] = mosaic[static_cast<size_t>(row) * kWidth + col + i];
            const int b[12] = {
                x[2] >> 4, x[1] & 255, (x[0] & 15) << 4 | x[1] >> 8, x[0] >> 4,  (x[4] & 15) << 4 | x[5] >> 8,
                x[4] >> 4, x[3] & 255, (x[2] & 15) << 4 | x[3] >> 8, x[7] & 255, (x[6] & 15) << 4 | x[7] >> 8,
                x[6] >> 4, x[5] & 255};
            for (int byte : b) data += static_cast<char>(byte);
        }
        row += 2;
        if (row >= kHeight) {
            data.resize(data.size() + 8792, '\0');
            row = 1;
        }
    }
    // The E2100 is told from the E2500 by the low bits of its first groups, which these patches set.
    data.resize(2940928, '\0');
    return Expect(data, kWidth, kHeight, kRGGB, kTwelveBitPatches, 4);
}

/// An Olympus TIFF whose second strip offset, the value that the first points at, is where `data` starts.
std::string OlympusTiff(const std::string& model, int width, int height, const std::string& data) {
    constexpr size_t kData = 1024, kStrips = 512;
    TiffBuilder tiff = MosaicDirectory(width, height, "OLYMPUS OPTICAL CO.,LTD", model);
    tiff.Long(273, kStrips, 2);
    std::string file = Place(tiff.Build(8, "II*\0\x08\0\0\0"s), kStrips, Little32(kData) + Little32(kData));
    file.resize(kData, '\0');
    return file + data;
}

FamilyFile BuildOlympusFile() {
    constexpr int kWidth = 96, kHeight = 64;
    constexpr uint32_t kPattern = 0x16161616;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTwelveBitPatches);
    // The even rows, then from the next 2048-byte boundary the odd ones.
    constexpr size_t kField = (kWidth * kHeight * 3 / 4 + 2047) / 2048 * 2048;
    BitWriter bits(/*stuff_zero=*/false);
    for (int row = 0; row < kHeight; row += 2)
        for (int col = 0; col < kWidth; ++col) bits.Put(mosaic[static_cast<size_t>(row) * kWidth + col], 12);
    bits.Pad(kField);
    for (int row = 1; row < kHeight; row += 2)
        for (int col = 0; col < kWidth; ++col) bits.Put(mosaic[static_cast<size_t>(row) * kWidth + col], 12);
    bits.Pad(2 * kField);
    return Expect(OlympusTiff("C5050Z", kWidth, kHeight, bits.out), kWidth, kHeight, kPattern, kTwelveBitPatches, 4);
}

FamilyFile BuildNucoreFile() {
    constexpr int kWidth = 64, kHeight = 48;
    constexpr uint32_t kData = 64;
    std::string file = "BR"s;
    file.resize(10, '\0');
    file += Little32(kData) + Little32(0) + Little32(kWidth) + Little32(kHeight);
    file.resize(kData, '\0');
    for (int sample : Mosaic(kWidth, kHeight, kGRBG, kTwelveBitPatches)) file += Little16(sample);
    return Expect(file, kWidth, kHeight, kGRBG, kTwelveBitPatches, 4);
}

FamilyFile BuildPhaseOneFile() {
    // A LightPhase: 3080 x 2048 inside 3102 x 2060, five rows and 22 columns of margin.
    constexpr int kWidth = 3080, kHeight = 2048, kRawWidth = 3102, kRawHeight = 2060, kTop = 5, kLeft = 22;
    constexpr uint16_t kKeyA = 0x5A3C, kKeyB = 0xC3A5;
    constexpr uint32_t kPattern = 0x94949494;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kSixteenBitPatches);
    std::string file = "MMMMRawT"s + Big32(0);
    file = Place(file, 148, Big32(kRawWidth));
    file = Place(file, 164, Big32(kRawHeight));
    file = Place(file, 308, Big16(kKeyA) + Big16(kKeyB));
    file.resize(12 + size_t{kTop} * kRawWidth * 2, '\0');
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kRawWidth; col += 2) {
            // The loader swaps alternate bits of each pair after taking the keys away; this undoes both.
            const uint32_t t0 = At(mosaic, kWidth, kHeight, row, col - kLeft, 300);
            const uint32_t t1 = At(mosaic, kWidth, kHeight, row, col + 1 - kLeft, 300);
            const uint32_t a = (t1 & 0xAAAA) | (t0 & 0x5555), b = (t0 & 0xAAAA) | (t1 & 0x5555);
            file += Big16(a ^ kKeyA) + Big16(b ^ kKeyB);
        }
    }
    return Expect(file, kWidth, kHeight, kPattern, kSixteenBitPatches, 1);
}

/// The DSC-F828's key stream, as the camera scrambles with it.
class SonyPad {
public:
    explicit SonyPad(uint32_t key) {
        for (int p = 0; p < 4; ++p) pad_[p] = key = key * 48828125u + 1;
        pad_[3] = pad_[3] << 1 | (pad_[0] ^ pad_[2]) >> 31;
        for (int p = 4; p < 127; ++p) pad_[p] = (pad_[p - 4] ^ pad_[p - 2]) << 1 | (pad_[p - 3] ^ pad_[p - 1]) >> 31;
        for (int p = 0; p < 127; ++p) pad_[p] = __builtin_bswap32(pad_[p]);
    }
    /// Scrambles little-endian words in place.
    void Apply(std::string& bytes) {
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            pad_[p_ & 127] = pad_[(p_ + 1) & 127] ^ pad_[(p_ + 65) & 127];
            const uint32_t word = pad_[p_++ & 127];
            for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<char>(bytes[i + k] ^ (word >> (8 * k)));
        }
    }

private:
    std::array<uint32_t, 128> pad_{};
    int p_ = 127;
};

FamilyFile BuildSonyFile() {
    constexpr int kWidth = 3288, kHeight = 2460, kRawWidth = 3360, kLeft = 5;
    constexpr uint32_t kPattern = 0xB4B4B4B4, kFirstKey = 0x13572468, kRowKey = 0x0BADF00D;
    // Dim enough that the strongest multiplier keeps the patches below white.
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTwelveBitPatches);
    TiffBuilder tiff;
    tiff.Short(262, 32803);
    tiff.Text(271, "SONY");
    tiff.Text(272, "DSC-F828");
    std::string file = tiff.Build(8, "II*\0\x08\0\0\0"s);
    // A count byte of 1 puts the key four bytes on.
    file = Place(file, 200896, "\x01"s);
    file = Place(file, 200895 + 4, Big32(kFirstKey));
    std::string head(40, '\0');
    for (int k = 0; k < 4; ++k) head[22 + k] = static_cast<char>(kRowKey >> (8 * k));
    SonyPad(kFirstKey).Apply(head);
    file = Place(file, 164600, head);
    file.resize(862144, '\0');
    SonyPad rows(kRowKey);
    for (int row = 0; row < kHeight; ++row) {
        std::string data;
        for (int col = 0; col < kRawWidth; ++col) data += Big16(At(mosaic, kWidth, kHeight, row, col - kLeft, 64) * 4);
        rows.Apply(data);
        file += data;
    }
    return Expect(file, kWidth, kHeight, kPattern, kTwelveBitPatches, 4);
}

/// The canonical codes of a tree given as its counts of codes of each length from 1 and its symbols: each length's
/// codes follow the shorter ones'.
std::map<int, std::pair<uint32_t, int>> CanonicalCodes(const std::vector<int>& counts,
                                                       const std::vector<int>& symbols) {
    std::map<int, std::pair<uint32_t, int>> codes;
    uint32_t code = 0;
    size_t next = 0;
    for (size_t length = 1; length <= counts.size(); ++length, code <<= 1)
        for (int k = 0; k < counts[length - 1] && next < symbols.size(); ++k)
            codes.try_emplace(symbols[next++], code++, static_cast<int>(length));
    return codes;
}

int BitWidth(int value) { return value == 0 ? 0 : std::bit_width(static_cast<unsigned>(std::abs(value))); }

/// With `low_bits`, every sample has two more bits, all set, stored ahead of the coded data.
FamilyFile CanonCompressed(bool low_bits) {
    constexpr int kWidth = 96, kHeight = 64;
    // The first table set: its first tree for the first difference of a block, its second for the others.
    const auto first = CanonicalCodes({0, 1, 4, 2, 3, 1, 2}, {4, 3, 5, 6, 2, 7, 1, 8, 9, 0, 10, 11, 0xFF});
    const auto second = CanonicalCodes({0, 2, 2, 2, 1, 4, 2, 1, 2, 5, 1, 1, 0, 0, 0, 139},
                                       {0x03, 0x04, 0x02, 0x05, 0x01, 0x06, 0x07, 0x08, 0x12, 0x13, 0x11, 0x14, 0x09,
                                        0x15, 0x22, 0x00, 0x21, 0x16, 0x0A});
    // Same-colour neighbours differ by one, so that every difference but a block's first is coded plainly. The
    // first block of all is skipped and ended at once, which leaves it at the base value and, as its first byte,
    // the stuffed 0xFF that says the file stores no low bits.
    std::vector<int> samples = Mosaic(kWidth, kHeight, kRGGB, kTenBitPatches);
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col) samples[row * kWidth + col] += (col >> 1) & 1;
    std::fill_n(samples.begin(), 64, 512);
    BitWriter bits;
    int carry = 0, base[2]{};
    for (size_t block = 0; block < samples.size() / 64; ++block) {
        int diff[64];
        for (int i = 0; i < 64; ++i) {
            const size_t p = block * 64 + i;
            if (p % kWidth == 0) base[0] = base[1] = 512;
            diff[i] = samples[p] - base[i & 1];
            base[i & 1] = samples[p];
        }
        if (block == 0) {
            bits.Put(first.at(0xFF));
            bits.Put(second.at(0x00));
            continue;
        }
        const int coded = diff[0] - carry;
        carry = diff[0];
        for (int i = 0; i < 64; ++i) {
            const int d = i ? diff[i] : coded, n = BitWidth(d);
            bits.Put((i ? second : first).at(n));
            bits.Put(d >= 0 ? d : d + (1 << n) - 1, n);
        }
    }
    const std::string data = bits.Finish();

    // The heap starts after the header, with the low bits if any; the coded data at 540 after them, then the names,
    // size and table set. Bytes 0xFF followed by more of them are what says that there are low bits.
    constexpr size_t kHeap = 26, kLowBits = size_t{kWidth} * kHeight / 4;
    const size_t data_at = 540 + (low_bits ? kLowBits : 0);
    std::string heap(low_bits ? kLowBits : 0, '\xFF');
    heap.resize(data_at - kHeap, '\0');
    heap += data;
    const std::string names = "Canon\0Canon PowerShot S45\0"s;
    const size_t names_at = heap.size();
    heap += names;
    const size_t size_at = heap.size();
    heap += Little16(0) + Little16(kWidth) + Little16(kHeight);
    const size_t table_at = heap.size();
    heap += Little32(0);
    const size_t directory = heap.size();
    const std::tuple<int, size_t, size_t> records[] = {
        {0x080A, names.size(), names_at}, {0x1031, 6, size_at}, {0x1835, 4, table_at}};
    heap += Little16(std::size(records));
    for (auto [type, length, offset] : records) heap += Little16(type) + Little32(length) + Little32(offset);
    heap += Little32(directory);
    const std::string file = "II"s + Little32(kHeap) + "HEAPCCDR" + Little32(0x00010002) + std::string(8, '\0') + heap;
    if (low_bits)
        for (int& sample : samples) sample = sample << 2 | 3;
    FamilyFile family = Expect(file, kWidth, kHeight, kRGGB, kTenBitPatches, low_bits ? 4 : 16, samples);
    // Against the ten-bit patches, the low bits add almost one more step.
    family.scale = 16;
    family.dither = low_bits ? 2 : 1;
    return family;
}

FamilyFile BuildCanonCompressedFile() { return CanonCompressed(false); }
FamilyFile BuildCanonLowBitsFile() { return CanonCompressed(true); }

/// Rows of 12-bit samples packed most significant first, each row then padded with zero bytes to `row_bytes`.
std::string Packed12Rows(const std::vector<int>& mosaic, int width, int first_row, int rows, int step,
                         size_t row_bytes) {
    BitWriter bits(/*stuff_zero=*/false);
    for (int k = 0, row = first_row; k < rows; ++k, row += step) {
        for (int col = 0; col < width; ++col) bits.Put(mosaic[static_cast<size_t>(row) * width + col], 12);
        bits.Pad(bits.out.size() + row_bytes - size_t{static_cast<unsigned>(width)} * 3 / 2);
    }
    return bits.out;
}

FamilyFile BuildPentaxOptioFile() {
    // No header: 12-bit samples, each row padded to 3136 bytes, and the size names the camera.
    constexpr int kWidth = 2068, kHeight = 1544;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kRGGB, kTwelveBitPatches);
    return Expect(Packed12Rows(mosaic, kWidth, 0, kHeight, 1, 3136), kWidth, kHeight, kRGGB, kTwelveBitPatches, 4);
}

FamilyFile BuildContaxFile() {
    // An N DIGITAL: its mark at offset 25, then from 6656 rows of 12-bit samples packed most significant first.
    constexpr int kWidth = 3072, kHeight = 2047;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kGRBG, kTwelveBitPatches);
    std::string file(6656, '\0');
    file.replace(25, 7, "ARECOYK");
    return Expect(file + Packed12Rows(mosaic, kWidth, 0, kHeight, 1, kWidth * 3 / 2), kWidth, kHeight, kGRBG,
                  kTwelveBitPatches, 4);
}

FamilyFile BuildCasioPacked10File() {
    // A QV-5700: rows of 3232 bytes, groups of five bytes holding four 10-bit values, most significant first.
    constexpr int kWidth = 2576, kHeight = 1924;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kRGGB, kTenBitPatches);
    BitWriter bits(/*stuff_zero=*/false);
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kWidth; ++col) bits.Put(mosaic[static_cast<size_t>(row) * kWidth + col], 10);
        bits.Pad(bits.out.size() + 12);
    }
    return Expect(bits.out, kWidth, kHeight, kRGGB, kTenBitPatches, 16);
}

/// 16-bit samples of the mosaic, big- or little-endian, each row `raw_width` samples long.
std::string Samples16(const std::vector<int>& mosaic, int width, int height, int raw_width, bool big_endian,
                      int factor) {
    std::string data;
    data.reserve(size_t{2} * raw_width * height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < raw_width; ++col) {
            const int sample = At(mosaic, width, height, row, col, 0) * factor;
            data += big_endian ? Big16(sample) : Little16(sample);
        }
    return data;
}

FamilyFile BuildCasioUnpackedFile() {
    // A QV-4000: big-endian 16-bit samples that the loader divides by 4, known by its size.
    constexpr int kWidth = 2260, kHeight = 1700;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kRGGB, kTwelveBitPatches);
    return Expect(Samples16(mosaic, kWidth, kHeight, kWidth, true, 12), kWidth, kHeight, kRGGB, kTwelveBitPatches, 3);
}

FamilyFile BuildOlympusUnpackedFile() {
    // An E-1: little-endian 16-bit samples, divided by 4.
    constexpr int kWidth = 96, kHeight = 64;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kGRBG, kTwelveBitPatches);
    return Expect(OlympusTiff("E-1", kWidth, kHeight, Samples16(mosaic, kWidth, kHeight, kWidth, false, 12)), kWidth,
                  kHeight, kGRBG, kTwelveBitPatches, 3);
}

/// A TIFF that names only the camera; its sensor data starts at `data_at`.
std::string NamedTiff(const std::string& make, const std::string& model, size_t data_at, const std::string& data,
                      const std::function<void(std::string&)>& fill = {}) {
    TiffBuilder tiff;
    tiff.Short(262, 32803);
    if (!make.empty()) tiff.Text(271, make);
    if (!model.empty()) tiff.Text(272, model);
    std::string file = tiff.Build(8, "II*\0\x08\0\0\0"s);
    file.resize(data_at, '\0');
    if (fill) fill(file);
    return file + data;
}

FamilyFile BuildPentaxUnpackedFile() {
    // An *ist D: big-endian 12-bit samples from offset 65536, multiplied by 4.
    constexpr int kWidth = 3040, kHeight = 2024;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kRGGB, kTwelveBitPatches);
    const std::string data = Samples16(mosaic, kWidth, kHeight, kWidth, true, 1);
    return Expect(NamedTiff("PENTAX Corporation", "PENTAX *ist D", 65536, data), kWidth, kHeight, kRGGB,
                  kTwelveBitPatches, 4);
}

FamilyFile BuildKonicaFile() {
    // A KD-400Z: big-endian 10-bit samples, rows of 2336, multiplied by 16; the white balance at 2032.
    constexpr int kWidth = 2312, kHeight = 1712, kRawWidth = 2336;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kRGGB, kKodakPatches);
    const std::string data = Samples16(mosaic, kWidth, kHeight, kRawWidth, true, 1);
    const auto balance = [](std::string& file) {
        file = Place(file, 2032, Big16(300) + Big16(200) + Big16(100) + Big16(100));
    };
    return Expect(NamedTiff("Konica", "Digital Camera KD-400Z", 4034, data, balance), kWidth, kHeight, kRGGB,
                  kKodakPatches, 16);
}

FamilyFile BuildIxpressFile() {
    // A TIFF without a make whose image is 680 x 680; from offset 49384, rows of 4090 samples from the bottom up,
    // each row's columns reversed.
    constexpr int kWidth = 4080, kHeight = 4084;
    constexpr uint32_t kPattern = 0x49494949;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTwelveBitPatches);
    std::string data;
    data.reserve(size_t{8180} * kHeight);
    for (int row = kHeight - 1; row >= 0; --row) {
        for (int k = 0; k < 4090; ++k) data += Big16(At(mosaic, kWidth, kHeight, row, kWidth - 1 - k, 0) * 16);
    }
    TiffBuilder named;
    named.Long(256, 680);
    named.Long(257, 680);
    named.Short(262, 32803);
    std::string file = named.Build(8, "II*\0\x08\0\0\0"s);
    file.resize(49384, '\0');
    return Expect(file + data, kWidth, kHeight, kPattern, kTwelveBitPatches, 16);
}

FamilyFile BuildKodakDc120File() {
    // 848 bytes a row, each row turned by an amount of its own.
    constexpr int kWidth = 848, kHeight = 976;
    constexpr int kMultiplier[] = {162, 192, 187, 92}, kOffset[] = {0, 636, 424, 212};
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kGRBG, kCasioPatches);
    std::string data;
    for (int row = 0; row < kHeight; ++row) {
        std::string bytes(kWidth, '\0');
        for (int col = 0; col < kWidth; ++col)
            bytes[(row * kMultiplier[row & 3] + kOffset[row & 3] + col) % kWidth] =
                static_cast<char>(mosaic[static_cast<size_t>(row) * kWidth + col]);
        data += bytes;
    }
    return Expect(KodakTiff(kWidth, kHeight, 1, data, false, "DC120"), kWidth, kHeight, kGRBG, kCasioPatches, 64);
}

/// Rows of 512 bytes, 501 of them visible, the others a black margin that the DC20 and DC25 ignore.
std::string KodakSmallRows(const std::vector<int>& mosaic) {
    std::string data;
    for (int row = 0; row < 242; ++row)
        for (int col = 0; col < 512; ++col) data += static_cast<char>(At(mosaic, 501, 242, row, col, 30));
    return data;
}

FamilyFile BuildKodakDc20File() {
    constexpr uint32_t kPattern = 0x8D8D8D8D;
    const std::vector<int> mosaic = Mosaic(501, 242, kPattern, kFourColourBytePatches);
    std::string file = std::string(513, '\0') + KodakSmallRows(mosaic);
    file.resize(124928, '\0');
    return Expect(file, 501, 242, kPattern, kFourColourBytePatches, 4);
}

FamilyFile BuildKodakDc25File() {
    constexpr uint32_t kPattern = 0xB4B4B4B4;
    const std::vector<int> mosaic = Mosaic(501, 242, kPattern, kFourColourBytePatches);
    std::string file = KodakTiff(512, 242, 1, "", false, "KODAK DC25");
    file.resize(15937, '\0');
    return Expect(file + KodakSmallRows(mosaic), 501, 242, kPattern, kFourColourBytePatches, 4);
}

/// A headerless Nikon E-model of 12-bit rows: the even rows, then from the middle of the file the odd ones.
std::string NikonFields(const std::vector<int>& mosaic, int width, int height, size_t size) {
    const size_t row_bytes = size_t{static_cast<unsigned>(width)} * 3 / 2;
    std::string file = Packed12Rows(mosaic, width, 0, (height + 1) / 2, 2, row_bytes);
    file.resize(size / 2, '\0');
    file += Packed12Rows(mosaic, width, 1, height / 2, 2, row_bytes);
    file.resize(size, '\0');
    return file;
}

FamilyFile BuildNikonE4300File() {
    constexpr int kWidth = 2288, kHeight = 1710;
    constexpr uint32_t kPattern = 0x16161616;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTwelveBitPatches);
    return Expect(NikonFields(mosaic, kWidth, kHeight, 5869568), kWidth, kHeight, kPattern, kTwelveBitPatches, 4);
}

FamilyFile BuildNikonE990File() {
    // The zeros between the fields tell the E990 from the E995.
    constexpr int kWidth = 2064, kHeight = 1540;
    constexpr uint32_t kPattern = 0xB4B4B4B4;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTwelveBitPatches);
    return Expect(NikonFields(mosaic, kWidth, kHeight, 4771840), kWidth, kHeight, kPattern, kTwelveBitPatches, 4);
}

FamilyFile BuildNikonD100File() {
    // Marked as compressed but packed: after every tenth sample a zero byte, which is what tells the two apart. The
    // directory's width is three short of the picture's, six of the rows'.
    constexpr int kWidth = 67, kHeight = 48, kRawWidth = 70;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kGRBG, kTwelveBitPatches);
    BitWriter bits(/*stuff_zero=*/false);
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kRawWidth; ++col) {
            bits.Put(At(mosaic, kWidth, kHeight, row, col, 0), 12);
            if (col % 10 == 9) bits.Put(0, 8);
        }
    }
    return Expect(SensorTiff("NIKON CORPORATION", "NIKON D100 ", kWidth - 3, kHeight, 34713, bits.out), kWidth, kHeight,
                  kGRBG, kTwelveBitPatches, 4);
}

FamilyFile BuildNikonE995File() {
    // The same layout with no zeros between the fields, and the E995's colours.
    constexpr int kWidth = 2064, kHeight = 1540;
    constexpr uint32_t kPattern = 0xE1E1E1E1;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTwelveBitPatches);
    std::string file = NikonFields(mosaic, kWidth, kHeight, 4771840);
    std::fill_n(file.begin() + 2383920, 2000, '\x12');
    return Expect(file, kWidth, kHeight, kPattern, kTwelveBitPatches, 4);
}

/// Nikon's tree: counts of codes of each length from 1, then the difference sizes in code order.
const std::map<int, std::pair<uint32_t, int>>& NikonCodes() {
    static const auto codes =
        CanonicalCodes({0, 1, 5, 1, 1, 1, 1, 1, 1, 2}, {5, 4, 3, 6, 2, 7, 1, 0, 8, 9, 11, 10, 12});
    return codes;
}

int NikonCurve(int value) { return value + (value >> 2); }

/// With `high_start`, the first starting value is 0xFFF0 and every difference of the sites that it predicts is 0:
/// beyond the curve, they take its last value.
FamilyFile BuildNikonCompressedFile(bool high_start) {
    constexpr int kWidth = 64, kHeight = 48;
    constexpr uint32_t kPattern = 0x16161616;
    std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTwelveBitPatches);
    // The first two columns of each row predict from the same site of the row two above, which four starting
    // values begin; later columns from the last value of their parity.
    int vertical[4] = {high_start ? 0xFFF0 : 1000, 1100, 1200, 1300};
    std::string start;
    for (int v : vertical) start += Little16(v);
    BitWriter bits(/*stuff_zero=*/false);
    for (int row = 0; row < kHeight; ++row) {
        int horizontal[2]{};
        for (int col = 0; col < kWidth; ++col) {
            if (high_start && row % 2 == 0 && col % 2 == 0) {
                bits.Put(NikonCodes().at(0));
                mosaic[static_cast<size_t>(row) * kWidth + col] = 4095;
                continue;
            }
            const int value = mosaic[static_cast<size_t>(row) * kWidth + col];
            int& predictor = col < 2 ? vertical[2 * (row & 1) + col] : horizontal[col & 1];
            const int d = value - predictor;
            predictor = value;
            horizontal[col & 1] = value;
            const int n = BitWidth(d);
            bits.Put(NikonCodes().at(n));
            bits.Put(d >= 0 ? d : d + (1 << n) - 1, n);
        }
    }
    const std::string data = bits.Finish();

    // The curve in the maker note's entry 150, after a version word: the starting values, its length, its values.
    std::string curve = Little16(0x0100) + start + Little16(4096);
    for (int i = 0; i < 4096; ++i) curve += Little16(NikonCurve(i));
    std::string note = "Nikon\0\x02\x10\0\0"s;
    note += "II*\0"s + Little32(8);
    note += Little16(1) + Little16(150) + Little16(7) + Little32(curve.size()) + Little32(8 + 2 + 12 + 4) + Little32(0);
    note += curve;

    constexpr size_t kSub = 400, kExif = 600, kNote = 700;
    const size_t data_at = kNote + note.size() + 64;
    TiffBuilder main;
    main.Short(262, 32803);
    main.Text(271, "NIKON CORPORATION");
    main.Text(272, "NIKON D1");
    main.Long(330, kSub);
    main.Long(34665, kExif);
    std::string file = main.Build(8, "II*\0\x08\0\0\0"s);
    TiffBuilder sub;
    sub.Long(256, kWidth);
    sub.Long(257, kHeight);
    sub.Short(259, 34713);
    sub.Short(262, 32803);
    sub.Long(273, data_at);
    file = sub.Build(kSub, file);
    TiffBuilder exif;
    exif.Long(37500, kNote);
    file = exif.Build(kExif, file);
    // The entry names the note's type and length as exiftool reads them.
    file.replace(kExif + 2 + 2, 6, Little16(7) + Little32(note.size()));
    file = Place(file, kNote, note);
    file.resize(data_at, '\0');
    std::vector<int> samples = mosaic;
    for (int& sample : samples) sample = NikonCurve(sample);
    FamilyFile family = Expect(file + data, kWidth, kHeight, kPattern, kTwelveBitPatches, 4, samples);
    for (auto& patch : family.patches)
        for (int& value : patch) value = NikonCurve(value);
    return family;
}

/// Kodak's chunked coding: per chunk, 4-bit lengths two to a byte, low half first, then the values' low bits,
/// least significant first, in 32-bit groups whose bytes come in the order 1, 0, 3, 2. A chunk whose count of values
/// leaves 4 over a multiple of 8 starts its bits with a big-endian group of 16.
class KodakChunk {
public:
    void Add(int d) {
        const int n = BitWidth(d);
        lengths_.push_back(n);
        for (int i = 0; i < n; ++i) bits_.push_back((static_cast<uint32_t>(d >= 0 ? d : d + (1 << n) - 1) >> i) & 1);
    }
    std::string Finish() {
        std::string out;
        for (size_t i = 0; i < lengths_.size(); i += 2)
            out += static_cast<char>(lengths_[i] | (i + 1 < lengths_.size() ? lengths_[i + 1] : 0) << 4);
        size_t next = 0;
        const auto take = [&](int count) {
            uint32_t value = 0;
            for (int i = 0; i < count; ++i, ++next)
                if (next < bits_.size() && bits_[next]) value |= 1u << i;
            return value;
        };
        if (lengths_.size() % 8 == 4) {
            const uint32_t w = take(16);
            out += {static_cast<char>(w >> 8), static_cast<char>(w)};
        }
        while (next < bits_.size()) {
            const uint32_t w = take(32);
            out += {static_cast<char>(w >> 8), static_cast<char>(w), static_cast<char>(w >> 24),
                    static_cast<char>(w >> 16)};
        }
        lengths_.clear();
        bits_.clear();
        return out;
    }

private:
    std::vector<int> lengths_;
    std::vector<bool> bits_;
};

FamilyFile BuildKodak65000File() {
    // Chunks of 256 columns, the last one shorter; each value is the difference from the last of its column
    // parity within the chunk.
    constexpr int kWidth = 356, kHeight = 64;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kGRBG, kTwelveBitPatches);
    std::string data;
    KodakChunk chunk;
    for (int row = 0; row < kHeight; ++row) {
        for (int start = 0; start < kWidth; start += 256) {
            int predictor[2]{};
            for (int col = start; col < std::min(start + 256, kWidth); ++col) {
                const int value = mosaic[static_cast<size_t>(row) * kWidth + col];
                chunk.Add(value - predictor[col & 1]);
                predictor[col & 1] = value;
            }
            data += chunk.Finish();
        }
    }
    return Expect(KodakTiff(kWidth, kHeight, 65000, data, false, "DCS Pro 14n"), kWidth, kHeight, kGRBG,
                  kTwelveBitPatches, 4);
}

FamilyFile BuildKodakYuvFile() {
    // Each 2 x 2 block: four luma differences, one to each row's last luma, then the changes of the chunk's two
    // chroma sums.
    constexpr int kWidth = 356, kHeight = 64;
    const auto patch = [&](int row, int col) {
        return kTwelveBitPatches[(row >= kHeight / 2) * 2 + (col >= kWidth / 2)];
    };
    std::string data;
    KodakChunk chunk;
    for (int row = 0; row < kHeight; row += 2) {
        for (int start = 0; start < kWidth; start += 128) {
            int luma[2]{}, u = 0, v = 0;
            for (int col = start; col < std::min(start + 128, kWidth); col += 2) {
                const auto& p = patch(row, col);
                const int y = p[1];
                chunk.Add(y - luma[0]);
                chunk.Add(0);
                chunk.Add(y - luma[1]);
                chunk.Add(0);
                chunk.Add(p[2] - y - u);
                chunk.Add(p[0] - y - v);
                luma[0] = luma[1] = y;
                u = p[2] - y;
                v = p[0] - y;
            }
            data += chunk.Finish();
        }
    }
    std::vector<int> samples;
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col)
            for (int c = 0; c < 3; ++c) samples.push_back(patch(row, col)[c]);
    return Expect(SensorTiff("KODAK", "DC4800", kWidth, kHeight, 65000, data, false, 2), kWidth, kHeight, 0,
                  kTwelveBitPatches, 4, samples);
}

}  // namespace

// Built once: some are as large as their sensors.
const FamilyFile& CanonPs600File() {
    static const FamilyFile file = BuildCanonPs600File();
    return file;
}
const FamilyFile& CanonA5File() {
    static const FamilyFile file = BuildCanonA5File();
    return file;
}
const FamilyFile& NikonPackedFile() {
    static const FamilyFile file = BuildNikonPackedFile();
    return file;
}
const FamilyFile& NikonInterlacedFile() {
    static const FamilyFile file = BuildNikonInterlacedFile();
    return file;
}
const FamilyFile& NikonBlockFile() {
    static const FamilyFile file = BuildNikonBlockFile();
    return file;
}
const FamilyFile& OlympusFile() {
    static const FamilyFile file = BuildOlympusFile();
    return file;
}
const FamilyFile& NucoreFile() {
    static const FamilyFile file = BuildNucoreFile();
    return file;
}
const FamilyFile& PhaseOneFile() {
    static const FamilyFile file = BuildPhaseOneFile();
    return file;
}
const FamilyFile& SonyFile() {
    static const FamilyFile file = BuildSonyFile();
    return file;
}
const FamilyFile& CanonCompressedFile() {
    static const FamilyFile file = BuildCanonCompressedFile();
    return file;
}
const FamilyFile& CanonLowBitsFile() {
    static const FamilyFile file = BuildCanonLowBitsFile();
    return file;
}

const FamilyFile& PentaxOptioFile() {
    static const FamilyFile file = BuildPentaxOptioFile();
    return file;
}
const FamilyFile& CasioPacked10File() {
    static const FamilyFile file = BuildCasioPacked10File();
    return file;
}
const FamilyFile& CasioUnpackedFile() {
    static const FamilyFile file = BuildCasioUnpackedFile();
    return file;
}
const FamilyFile& OlympusUnpackedFile() {
    static const FamilyFile file = BuildOlympusUnpackedFile();
    return file;
}
const FamilyFile& PentaxUnpackedFile() {
    static const FamilyFile file = BuildPentaxUnpackedFile();
    return file;
}
const FamilyFile& KonicaFile() {
    static const FamilyFile file = BuildKonicaFile();
    return file;
}
const FamilyFile& IxpressFile() {
    static const FamilyFile file = BuildIxpressFile();
    return file;
}
const FamilyFile& KodakDc120File() {
    static const FamilyFile file = BuildKodakDc120File();
    return file;
}
const FamilyFile& KodakDc20File() {
    static const FamilyFile file = BuildKodakDc20File();
    return file;
}
const FamilyFile& KodakDc25File() {
    static const FamilyFile file = BuildKodakDc25File();
    return file;
}
const FamilyFile& NikonE4300File() {
    static const FamilyFile file = BuildNikonE4300File();
    return file;
}
const FamilyFile& NikonE990File() {
    static const FamilyFile file = BuildNikonE990File();
    return file;
}
const FamilyFile& NikonCompressedFile() {
    static const FamilyFile file = BuildNikonCompressedFile(false);
    return file;
}
FamilyFile NikonCompressedHighStartFile() { return BuildNikonCompressedFile(true); }
const FamilyFile& Kodak65000File() {
    static const FamilyFile file = BuildKodak65000File();
    return file;
}

const FamilyFile& KodakYuvFile() {
    static const FamilyFile file = BuildKodakYuvFile();
    return file;
}

const FamilyFile& NikonD100File() {
    static const FamilyFile file = BuildNikonD100File();
    return file;
}

const FamilyFile& NikonE995File() {
    static const FamilyFile file = BuildNikonE995File();
    return file;
}

const FamilyFile& ContaxFile() {
    static const FamilyFile file = BuildContaxFile();
    return file;
}

}  // namespace reelpost::image::test
