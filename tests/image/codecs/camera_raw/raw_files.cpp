#include "raw_files.h"

#include "image/codecs/camera_raw/camera_raw.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image::test {

std::vector<int> Mosaic(int width, int height, uint32_t pattern, const Patches& patches) {
    std::vector<int> samples(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const int quadrant = (row >= height / 2) * 2 + (col >= width / 2);
            const int color = pattern >> ((((row << 1) & 14) + (col & 1)) << 1) & 3;
            samples[static_cast<size_t>(row) * width + col] = patches[quadrant][color];
        }
    }
    return samples;
}

std::string Little16(uint32_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
std::string Little32(uint32_t value) { return Little16(value) + Little16(value >> 16); }
std::string Big16(uint32_t value) { return {static_cast<char>(value >> 8), static_cast<char>(value)}; }
std::string Big32(uint32_t value) { return Big16(value >> 16) + Big16(value); }

std::string TiffBuilder::Build(size_t at, std::string file, size_t base) const {
    file.resize(at, '\0');
    size_t data_at = at + 2 + 12 * entries_.size() + 4;
    std::string data;
    file += Little16(entries_.size());
    for (const Entry& entry : entries_) {
        file += Little16(entry.tag) + Little16(entry.type) + Little32(entry.count);
        if (entry.data.empty()) {
            file += entry.type == 3 ? Little16(entry.value) + Little16(0) : Little32(entry.value);
        } else if (entry.data.size() <= 4) {
            // Four bytes or fewer stand in the entry itself.
            file += entry.data + std::string(4 - entry.data.size(), '\0');
        } else {
            file += Little32(data_at + data.size() - base);
            data += entry.data;
        }
    }
    file += Little32(0);
    return file + data;
}

bool RawRead::Read(const std::string& file, bool params_only) {
    TMemoryStream stream;
    stream.WriteText(file);
    stream.SetPosition(0);
    ReadCameraRAWStream(stream, bitmap, params, progress, params_only);
    return !progress.Aborted();
}

std::array<int, 3> RawRead::Pixel(int x, int y) const {
    const uint8_t* row = bitmap.RowPointer(y);
    if (bitmap.PixelFormat() == raRGB48) {
        const auto* words = reinterpret_cast<const uint16_t*>(row) + 3 * x;
        return {words[0], words[1], words[2]};
    }
    return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
}

std::string Exiftool(const std::string& file, const std::vector<std::string>& tags, const std::string& extension) {
    const reelpost::test::TempFolder folder;
    const std::string path = folder.Write("camera." + extension, file);
    std::vector<std::string> arguments{"exiftool", "-s3", "-n"};
    for (const std::string& tag : tags) arguments.push_back("-" + tag);
    arguments.push_back(path);
    return reelpost::test::OutputOf(arguments);
}

using namespace std::string_literals;

TiffBuilder MosaicDirectory(int width, int height, const std::string& make, const std::string& model) {
    TiffBuilder tiff;
    tiff.Long(256, width);
    tiff.Long(257, height);
    tiff.Short(262, 32803);
    tiff.Text(271, make);
    tiff.Text(272, model);
    return tiff;
}

std::string LeafFile(int width, int height, const Patches& patches) {
    std::string data;
    for (int sample : Mosaic(width, height, kRGGB, patches)) data += Big16(sample);
    TiffBuilder tiff = MosaicDirectory(width, height, "Leaf", "Valeo 6");
    constexpr size_t kDataAt = 512;
    tiff.Long(324, kDataAt);
    std::string file = tiff.Build(8, "II*\0\x08\0\0\0"s);
    file.resize(kDataAt, '\0');
    return file + data;
}

std::string CasioFile() {
    std::string file(3264, '\0');
    for (int sample : Mosaic(1632, 1208, kRGGB, kCasioPatches)) file += static_cast<char>(sample);
    file.resize(1976352, '\0');
    return file;
}

int KodakCurve(int byte) { return byte * byte >> 4; }

std::string KodakTiff(int width, int height, int compression, const std::string& data, bool curve,
                      const std::string& model) {
    return SensorTiff("KODAK", model, width, height, compression, data, curve);
}

std::string SensorTiff(const std::string& make, const std::string& model, int width, int height, int compression,
                       const std::string& data, bool curve, int photometric) {
    constexpr uint32_t kIfd = 64, kSubIfd = 400, kCurve = 600, kDecoy = 1200, kData = 1400;
    std::string file = "II*\0"s + Little32(kIfd);
    file.resize(12, '\0');
    if (curve) file += Little16(1) + Little16(0x090D) + Little16(3) + Little32(256) + Little32(kCurve);
    TiffBuilder main;
    main.Long(256, 24);
    main.Long(257, 16);
    main.Short(262, 32803);
    main.Text(271, make);
    main.Text(272, model);
    main.Long(330, kSubIfd);
    file = main.Build(kIfd, file);
    TiffBuilder sub;
    sub.Long(256, width);
    sub.Long(257, height);
    sub.Short(259, compression);
    sub.Short(262, photometric);
    sub.Long(273, kData);
    // A curve of its own, which the directory at offset 12 overrides.
    if (curve) sub.Long(291, kDecoy, 4);
    file = sub.Build(kSubIfd, file);
    file.resize(kCurve, '\0');
    if (curve)
        for (int i = 0; i < 256; ++i) file += Little16(KodakCurve(i));
    file.resize(kData, '\0');
    return file + data;
}

void BitWriter::Put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
        byte_ = byte_ << 1 | (bits >> i & 1);
        if (++filled_ < 8) continue;
        out += static_cast<char>(byte_);
        if (byte_ == 0xFF && stuff_zero_) out += '\0';
        byte_ = 0;
        filled_ = 0;
    }
}

std::string BitWriter::Finish() {
    while (filled_) Put(1, 1);
    return out;
}

void BitWriter::Pad(size_t size) {
    if (filled_) Put(0, 8 - filled_);
    out.resize(size, '\0');
}

namespace {

// The usual table of difference sizes: counts of codes of each length, then the sizes 0 to 11.
constexpr uint8_t kCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1};

}  // namespace

std::string KodakFile() {
    std::string data;
    for (int sample : Mosaic(48, 32, kGRBG, kKodakPatches)) data += static_cast<char>(sample);
    return KodakTiff(48, 32, 1, data, true);
}

std::string LosslessJpeg(int width, int height, const std::vector<int>& samples) {
    // Canonical codes: each length's codes follow the last of the shorter ones.
    std::array<std::pair<uint32_t, int>, 12> codes;
    uint32_t code = 0;
    int symbol = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1)
        for (int k = 0; k < kCounts[length - 1]; ++k) codes[symbol++] = {code++, length};
    std::string table(kCounts, kCounts + 16);
    for (int size = 0; size < 12; ++size) table += static_cast<char>(size);
    std::string jpeg = "\xFF\xD8"s;
    jpeg += "\xFF\xC3"s + Big16(2 + 6 + 6) + '\x0C' + Big16(height) + Big16(width / 2) + '\x02' +
            "\x01\x11\x00\x02\x11\x00"s;
    jpeg += "\xFF\xC4"s + Big16(2 + 2 * (1 + table.size())) + '\0' + table + '\x01' + table;
    jpeg += "\xFF\xDA"s + Big16(2 + 8) + "\x02\x01\x00\x02\x11\x01\x00\x00"s;
    BitWriter bits;
    int vertical[2] = {2048, 2048}, horizontal[2]{};
    for (int row = 0; row < height; ++row) {
        for (int j = 0; j < width; ++j) {
            const int value = samples[static_cast<size_t>(row) * width + j];
            int& predictor = j < 2 ? vertical[j] : horizontal[j & 1];
            const int d = value - predictor;
            predictor = value;
            horizontal[j & 1] = value;
            const int size = d == 0 ? 0 : std::bit_width(static_cast<unsigned>(std::abs(d)));
            bits.Put(codes[size].first, codes[size].second);
            bits.Put(d >= 0 ? d : d + (1 << size) - 1, size);
        }
    }
    return jpeg + bits.Finish() + "\xFF\xD9"s;
}

std::string KodakLosslessFile(const std::string& jpeg) { return KodakTiff(48, 32, 7, jpeg, false); }

std::string RolleiFile(bool with_end_mark) {
    constexpr int kRawWidth = 1316, kRawHeight = 1032;
    const std::string header = "DSC-Image\nHDR=1024\nX  =1316\nY  =1032\n"s + (with_end_mark ? "EOHD\n" : "");
    std::string file = header;
    file.resize(1024, '\0');
    // The visible area starts at row 1, column 6.
    std::vector<int> positions(static_cast<size_t>(kRawWidth) * kRawHeight);
    const std::vector<int> visible = Mosaic(1300, 1030, 0x16161616, kRolleiPatches);
    for (int row = 0; row < 1030; ++row)
        for (int col = 0; col < 1300; ++col) positions[(row + 1) * kRawWidth + col + 6] = visible[row * 1300 + col];
    const size_t second = positions.size() * 5 / 8;
    for (size_t group = 0; 5 * group < second; ++group) {
        uint32_t bits = 0;
        for (int k = 0; k < 3; ++k) {
            const size_t at = second + 3 * group + k;
            bits = bits << 10 | (at < positions.size() ? positions[at] : 0);
        }
        for (int k = 0; k < 5; ++k) {
            const int value = positions[5 * group + k];
            file += static_cast<char>((bits >> (24 - 6 * k) & 63) << 2 | value >> 8);
            file += static_cast<char>(value);
        }
    }
    return file;
}

namespace {

/// Where each Fuji layout puts the samples of its rows.
struct FujiLayout {
    std::string_view model;
    size_t skipped;
    int rows, samples, first, used;
    uint32_t pattern;
    /// Whether the samples of a row run down the picture and the rows from right to left, not the other way.
    bool mirrored;

    /// Sensor site (row, column) of sample c of row r, and the quadrant of the turned picture that it lies in.
    std::pair<int, int> Site(int r, int c) const {
        if (mirrored) return {r + ((c + 1) >> 1), rows - 1 - r + (c >> 1)};
        return {used - 1 - c + (r >> 1), c + ((r + 1) >> 1)};
    }
    int Quadrant(int r, int c) const {
        if (mirrored) return (c >= used / 2) * 2 + (r < rows / 2);
        return (r >= rows / 2) * 2 + (c >= used / 2);
    }
};

constexpr FujiLayout kFujiLayouts[] = {
    {"FinePix S5000", 11824, 2152, 1472, 0, 1424, 0x49494949, false},
    {"FinePix E550", 0, 3080, 2048, 0, 2048, 0x49494949, false},
    {"FinePix F700", 0, 2168, 2944, 16, 1440, 0x49494949, false},
    {"FinePixS2Pro", 141376, 2144, 2944, 0, 2880, 0x61616161, true},
};

}  // namespace

std::string FujiFile(const std::string& model, const Patches& patches, bool black_top) {
    const FujiLayout& layout =
        *std::find_if(std::begin(kFujiLayouts), std::end(kFujiLayouts), [&](auto& l) { return l.model == model; });
    constexpr size_t kTiff = 200, kData = 1024;
    std::string file = "FUJIFILM";
    file.resize(84, '\0');
    file += Big32(kTiff - 12);
    file.resize(100, '\0');
    file += Big32(kData);
    file.resize(kTiff, '\0');
    file += "II*\0"s + Little32(8);
    TiffBuilder tiff;
    tiff.Text(271, "FUJIFILM");
    tiff.Text(272, model);
    file = tiff.Build(kTiff + 8, file, kTiff);
    file.resize(kData + layout.skipped, '\0');
    file.reserve(file.size() + size_t{2} * layout.rows * layout.samples);
    for (int r = 0; r < layout.rows; ++r) {
        for (int k = 0; k < layout.samples; ++k) {
            const int c = k - layout.first;
            int value = 0;
            if (c >= 0 && c < layout.used && !(black_top && r < 16)) {
                const auto [row, col] = layout.Site(r, c);
                const int color = layout.pattern >> ((((row << 1) & 14) + (col & 1)) << 1) & 3;
                value = patches[layout.Quadrant(r, c)][color];
            }
            file += Big16(value);
        }
    }
    return file;
}

std::string FujiFile(const Patches& patches, bool black_top) { return FujiFile("FinePix S5000", patches, black_top); }

std::string SigmaFile(int width, int height, const Patches& patches) {
    std::string file = "FOVb";
    file.resize(248, '\0');
    file += Little32(width) + Little32(height);
    file.resize(260, '\0');
    // Differences: none, then for each colour the step to each patch from the one on its left.
    std::vector<int> differences{0};
    for (int q = 0; q < 4; ++q)
        for (int c = 0; c < 3; ++c) differences.push_back(patches[q][c] - (q & 1 ? patches[q - 1][c] : 0));
    for (int i = 0; i < 1024; ++i) file += Little16(i < static_cast<int>(differences.size()) ? differences[i] : 0);
    // Codes of four bits for the first 16 symbols.
    for (uint32_t i = 0; i < 1024; ++i) file += Little32(i < 16 ? 4u << 27 | i : 0);
    std::vector<uint32_t> words;
    int used = 32;
    for (int row = 0; row < height; ++row) {
        const int half = row >= height / 2;
        for (int col = 0; col < width; ++col) {
            for (int c = 0; c < 3; ++c) {
                const int symbol = col == 0 ? 1 + 6 * half + c : col == width / 2 ? 4 + 6 * half + c : 0;
                for (int bit = 3; bit >= 0; --bit) {
                    if (used == 32) words.push_back(0), used = 0;
                    words.back() |= uint32_t(symbol >> bit & 1) << (31 - used++);
                }
            }
        }
        // Each row starts with a fresh word, and one that ended a word exactly is followed by one that is skipped.
        if (used == 32) words.push_back(0);
        used = 32;
    }
    for (uint32_t word : words) file += Big32(word);
    const size_t section = file.size();
    file += std::string(8, 'x') + Little32(0);
    file.resize(section + 24, '\0');
    for (char c : "CAMMANUF\0SIGMA\0CAMMODEL\0SD9\0"s) file += Little16(static_cast<uint8_t>(c));
    const size_t directory = file.size();
    file += "CAMF" + Little32(section) + Little32(directory);
    return file;
}

std::string Dc4050File(bool dc40, const Patches& patches) {
    constexpr int kWidth = 768, kHeight = 512;
    // Every pair of columns holds its four values plainly: tree 1 then tree 8 name the plain token each time.
    constexpr uint32_t kFirstPlain = 0xFF, kNextPlain = 0b110;
    const int plain_bits = dc40 ? 5 : 6;
    std::string data;
    uint64_t word = 0;
    int filled = 0;
    const auto put = [&](uint32_t bits, int count) {
        word = word << count | bits;
        for (filled += count; filled >= 8; filled -= 8) data += static_cast<char>(word >> (filled - 8));
    };
    for (int band = 0; band < kHeight; band += 4) {
        for (int c = 0; c < 3; ++c) put(16, 6);
        for (int c = 0; c < 3; ++c) {
            // The luma plane is green; the first chroma plane red, the second blue.
            const int channel = c == 0 ? 1 : c == 1 ? 0 : 2;
            for (int pass = 0; pass < (c == 0 ? 2 : 1); ++pass) {
                for (int col = kWidth / 2 - 2; col >= 0; col -= 2) {
                    put(col == kWidth / 2 - 2 ? kFirstPlain : kNextPlain, col == kWidth / 2 - 2 ? 8 : 3);
                    // Each plane column covers two sensor columns.
                    const int q = (band >= kHeight / 2 ? 2 : 0) + (col >= kWidth / 4 ? 1 : 0);
                    for (int k = 0; k < 4; ++k) put(patches[q][channel], plain_bits);
                }
            }
        }
    }
    if (filled) put(0, 8 - filled);
    std::string file = KodakTiff(kWidth, kHeight, 1, "", false, dc40 ? "Digital Camera 40" : "KODAK DC50 ZOOM");
    file.resize(dc40 ? 1152 : 19712, '\0');
    return file + data;
}

}  // namespace reelpost::image::test
