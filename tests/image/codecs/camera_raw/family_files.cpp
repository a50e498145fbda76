#include <bit>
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

FamilyFile BuildOlympusFile() {
    constexpr int kWidth = 96, kHeight = 64;
    constexpr uint32_t kPattern = 0x16161616;
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kTwelveBitPatches);
    // The even rows, then from the next 2048-byte boundary the odd ones.
    constexpr size_t kData = 1024, kField = (kWidth * kHeight * 3 / 4 + 2047) / 2048 * 2048;
    BitWriter bits(/*stuff_zero=*/false);
    for (int row = 0; row < kHeight; row += 2)
        for (int col = 0; col < kWidth; ++col) bits.Put(mosaic[static_cast<size_t>(row) * kWidth + col], 12);
    bits.Pad(kField);
    for (int row = 1; row < kHeight; row += 2)
        for (int col = 0; col < kWidth; ++col) bits.Put(mosaic[static_cast<size_t>(row) * kWidth + col], 12);
    bits.Pad(2 * kField);
    TiffBuilder tiff = MosaicDirectory(kWidth, kHeight, "OLYMPUS OPTICAL CO.,LTD", "C5050Z");
    // The second strip offset is the one that counts: the value that the first points at.
    constexpr size_t kStrips = 512;
    tiff.Long(273, kStrips, 2);
    std::string file = Place(tiff.Build(8, "II*\0\x08\0\0\0"s), kStrips, Little32(kData) + Little32(kData));
    file.resize(kData, '\0');
    return Expect(file + bits.out, kWidth, kHeight, kPattern, kTwelveBitPatches, 4);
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
    const std::vector<int> mosaic = Mosaic(kWidth, kHeight, kPattern, kSixteenBitPatches);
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
        for (int col = 0; col < kRawWidth; ++col) data += Big16(At(mosaic, kWidth, kHeight, row, col - kLeft, 256));
        rows.Apply(data);
        file += data;
    }
    return Expect(file, kWidth, kHeight, kPattern, kSixteenBitPatches, 1);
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

}  // namespace reelpost::image::test
