#pragma once

#include <array>
#include <functional>
#include <string>

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

// Camera files built from their layouts, with colour patches whose values the tests know.

namespace reelpost::image::test {

/// A camera colour of each of the four quadrants of a sensor, top left, top right, bottom left, bottom right.
using Patches = std::array<std::array<int, 4>, 4>;

/// The sensor samples of a colour filter mosaic, row by row.
std::vector<int> Mosaic(int width, int height, uint32_t pattern, const Patches& patches);

/// A little-endian TIFF structure built entry by entry; values that do not fit in four bytes follow the directory.
class TiffBuilder {
public:
    void Short(uint16_t tag, uint16_t value) { entries_.push_back({tag, 3, 1, value, {}}); }
    void Long(uint16_t tag, uint32_t value, uint32_t count = 1) { entries_.push_back({tag, 4, count, value, {}}); }
    void Text(uint16_t tag, std::string text) {
        text.push_back('\0');
        entries_.push_back({tag, 2, static_cast<uint32_t>(text.size()), 0, text});
    }
    /// The directory at offset `at`, its data after it; answers the whole file's bytes up to there. Offsets count
    /// from `base`.
    std::string Build(size_t at, std::string file = {}, size_t base = 0) const;

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
        std::string data;
    };
    std::vector<Entry> entries_;
};

/// Bits of values, most significant first; a JPEG-style stream has a zero byte after every 0xFF.
class BitWriter {
public:
    explicit BitWriter(bool stuff_zero = true) : stuff_zero_(stuff_zero) {}
    void Put(uint32_t bits, int count);
    void Put(std::pair<uint32_t, int> code) { Put(code.first, code.second); }
    /// Fills the last byte with ones and answers the bytes.
    std::string Finish();
    /// Fills the last byte with zeros, and the bytes up to `size` with zero bytes.
    void Pad(size_t size);
    std::string out;

private:
    bool stuff_zero_;
    uint32_t byte_ = 0;
    int filled_ = 0;
};

/// A directory that names a camera and its mosaic of width x height samples.
TiffBuilder MosaicDirectory(int width, int height, const std::string& make, const std::string& model);

std::string Little16(uint32_t value);
std::string Little32(uint32_t value);
std::string Big16(uint32_t value);
std::string Big32(uint32_t value);

constexpr uint32_t kRGGB = 0x94949494;
constexpr uint32_t kGRBG = 0x61616161;

// Camera colours in four quadrants: red, green, blue and a neutral grey.
constexpr Patches kPatches{
    {{20000, 6000, 4000, 0}, {5000, 24000, 7000, 0}, {3000, 8000, 21000, 0}, {14000, 14000, 14000, 0}}};
constexpr Patches kCasioPatches{{{200, 60, 40, 0}, {50, 240, 70, 0}, {30, 80, 210, 0}, {140, 140, 140, 0}}};
constexpr Patches kKodakPatches{{{200, 90, 60, 0}, {70, 210, 90, 0}, {50, 100, 190, 0}, {150, 150, 150, 0}}};
// Below the white level once balanced.
constexpr Patches kRolleiPatches{{{400, 150, 100, 0}, {120, 450, 150, 0}, {80, 170, 420, 0}, {300, 300, 300, 0}}};

/// A Leaf back's TIFF: big-endian 16-bit samples at the offset that tag 324 gives.
std::string LeafFile(int width, int height, const Patches& patches);
/// A Casio QV-2000UX: no header, 8-bit samples from offset 3264, known by its size.
std::string CasioFile();
/// The tone curve of `KodakFile`, for 8-bit samples.
int KodakCurve(int byte);
/// A Kodak DCS760C: a TIFF whose sub-directory holds the sensor's size and data, 8-bit samples through a tone curve
/// that the small directory at offset 12 points at.
std::string KodakFile();
/// A lossless JPEG of two interleaved columns, as cameras store their samples, with one difference table for each.
std::string LosslessJpeg(int width, int height, const std::vector<int>& samples);
/// A Kodak DCS760C's TIFF with the given compression and sensor data; with `curve`, the tone curve of `KodakCurve`.
std::string KodakTiff(int width, int height, int compression, const std::string& data, bool curve,
                      const std::string& model = "DCS760C");
/// The same TIFF for any camera: the sensor's size, compression, photometric value and data in a sub-directory.
std::string SensorTiff(const std::string& make, const std::string& model, int width, int height, int compression,
                       const std::string& data, bool curve = false, int photometric = 32803);
/// A 48 x 32 Kodak DCS760C whose samples are such a JPEG.
std::string KodakLosslessFile(const std::string& jpeg);
/// A Rollei d530flex: a text header, then groups of ten bytes. Each group holds five values in its low bits and, in
/// the top six bits of its even bytes, three values of the second part of the image.
std::string RolleiFile(bool with_end_mark = true);

/// A Kodak DC40 or DC50 of 768 x 512: every value of its planes coded plainly, from the plain bits that `patches`
/// give for red, green and blue in each quadrant.
std::string Dc4050File(bool dc40, const Patches& patches);

/// A FinePix S5000: a "FUJIFILM" header before a TIFF structure, and the sensor's samples laid along diagonals.
/// Each quadrant of the picture that the turn gives back has one patch; with `black_top`, its first rows are black.
std::string FujiFile(const Patches& patches, bool black_top = false);
/// The same for the other Fuji layouts: "FinePix E550", "FinePix F700" (samples stored as they are, after 16 others
/// in each row) and "FinePixS2Pro" (turned the other way).
std::string FujiFile(const std::string& model, const Patches& patches, bool black_top = false);

/// A Sigma SD9 with a Foveon sensor: three Huffman-coded layer values per site and its names in the property
/// section at the end.
std::string SigmaFile(int width, int height, const Patches& patches);

// Patches at the depths that the sensors store, with a fourth colour for the four-colour mosaics.
constexpr Patches kTenBitPatches{
    {{800, 240, 160, 400}, {200, 960, 280, 600}, {120, 320, 840, 500}, {560, 560, 560, 560}}};
// Each value leaves 3 in its low two bits, as the E2100's data does; dim enough that strong multipliers stay below
// white.
constexpr Patches kTwelveBitPatches{
    {{1603, 483, 323, 803}, {403, 1923, 563, 1203}, {243, 643, 1683, 1003}, {1123, 1123, 1123, 1123}}};
// Bytes of four camera colours.
constexpr Patches kFourColourBytePatches{
    {{200, 60, 40, 100}, {50, 220, 70, 150}, {30, 80, 210, 120}, {140, 140, 140, 140}}};
// Twelve times the 12-bit patches: below 0xFFFF once balanced.
constexpr Patches kSixteenBitPatches{{{38436, 11556, 7716, 19236},
                                      {9636, 46116, 13476, 28836},
                                      {5796, 15396, 40356, 24036},
                                      {26916, 26916, 26916, 26916}}};

/// A file of one loader family, and the samples that its loader leaves on the visible sites, row by row.
struct FamilyFile {
    std::string file;
    int width, height;
    std::vector<int> samples;
    /// The camera colours of its quadrants, and the scale that the loader gives them.
    Patches patches;
    int scale;
    /// How far above its patch a sample may lie.
    int dither = 0;
};
const FamilyFile& CanonPs600File();
const FamilyFile& CanonA5File();
/// A Nikon D1 TIFF of 12-bit samples packed without gaps.
const FamilyFile& NikonPackedFile();
/// A headerless Nikon E950: the even rows of 10-bit samples, then the odd ones.
const FamilyFile& NikonInterlacedFile();
/// A headerless Nikon E2100: 12-bit samples in blocks of 12 bytes, the even rows first.
const FamilyFile& NikonBlockFile();
/// An Olympus C5050Z: its two fields of 12-bit rows, each starting on a 2048-byte boundary.
const FamilyFile& OlympusFile();
/// A Nucore file with the "BR" header and little-endian samples.
const FamilyFile& NucoreFile();
/// A Canon CIFF file of Huffman-coded blocks from the first table set, without low bits.
const FamilyFile& CanonCompressedFile();
/// The same with two more bits of every sample stored ahead of the coded ones.
const FamilyFile& CanonLowBitsFile();
/// A Phase One LightPhase whose sample pairs are keyed and their bits interleaved.
const FamilyFile& PhaseOneFile();
/// A Sony DSC-F828 whose rows are scrambled with a key stream.
const FamilyFile& SonyFile();
/// A headerless Pentax Optio S: 12-bit samples packed most significant first, rows padded to 3136 bytes.
const FamilyFile& PentaxOptioFile();
/// A Contax N DIGITAL: a mark in its header, then the same packing without padding.
const FamilyFile& ContaxFile();
/// A headerless Casio QV-5700: 10-bit samples in groups of five bytes, rows of 3232 bytes.
const FamilyFile& CasioPacked10File();
/// A headerless Casio QV-4000: big-endian 16-bit samples that keep a quarter.
const FamilyFile& CasioUnpackedFile();
/// An Olympus E-1: little-endian 16-bit samples that keep a quarter.
const FamilyFile& OlympusUnpackedFile();
/// A Pentax *ist D: big-endian 12-bit samples from offset 65536.
const FamilyFile& PentaxUnpackedFile();
/// A Konica KD-400Z: big-endian 10-bit samples in rows wider than the picture, and a white balance.
const FamilyFile& KonicaFile();
/// An Imacon Ixpress: a TIFF without a make, its rows stored bottom up and right to left.
const FamilyFile& IxpressFile();
/// A Kodak DC120 whose rows are each turned by an amount of their own.
const FamilyFile& KodakDc120File();
/// A headerless Kodak DC20 and a Kodak DC25: four-colour 8-bit rows with a margin on the right.
const FamilyFile& KodakDc20File();
const FamilyFile& KodakDc25File();
/// Headerless Nikon E4300 and E990: 12-bit rows, the odd ones from the middle of the file.
const FamilyFile& NikonE4300File();
const FamilyFile& NikonE990File();
/// An E990's size whose bytes between the fields are not blank: an E995.
const FamilyFile& NikonE995File();
/// A Nikon D1 whose samples are Huffman-coded differences, mapped through the curve of its maker note.
const FamilyFile& NikonCompressedFile();
/// The same whose first starting value is 0xFFF0, which leaves the sites it predicts beyond the curve.
FamilyFile NikonCompressedHighStartFile();
/// A Nikon D100 of 12-bit samples whose compression tag claims more: a zero byte follows every tenth sample.
const FamilyFile& NikonD100File();
/// A Kodak DCS Pro 14n whose rows are coded in chunks of 256 columns.
const FamilyFile& Kodak65000File();
/// A Kodak DC4800 whose pixels are coded as luma and chroma differences, in chunks of 128 columns; its samples are
/// each pixel's red, green and blue.
const FamilyFile& KodakYuvFile();

/// One read, as the image I/O component does it.
struct RawRead {
    TIOParamsVals params;
    TRasterBitmap bitmap;
    TProgressRecord progress;

    bool Read(const std::string& file, bool params_only = false);
    /// Red, green and blue of a pixel, 8 or 16 bits as decoded.
    std::array<int, 3> Pixel(int x, int y) const;
};

/// What exiftool says of a file: one line per tag asked for.
std::string Exiftool(const std::string& file, const std::vector<std::string>& tags,
                     const std::string& extension = "raw");

}  // namespace reelpost::image::test
