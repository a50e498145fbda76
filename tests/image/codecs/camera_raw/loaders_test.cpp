#include <gmock/gmock.h>

#include "image/codecs/camera_raw/camera_recognition.h"
#include "image/codecs/jpeg/jpeg.h"
#include "platform/base/memory_stream.h"
#include "raw_files.h"
#include "support/peak_memory.h"

namespace reelpost::image::test {
namespace {

using namespace std::string_literals;

/// The middle of quadrant q, in output pixels.
std::array<int, 3> PatchPixel(const RawRead& read, int q) {
    const int w = read.bitmap.Width(), h = read.bitmap.Height();
    return read.Pixel((q & 1) ? 3 * w / 4 : w / 4, (q & 2) ? 3 * h / 4 : h / 4);
}

/// Whether a pixel's channels stand in the ratios of `expected`, within the rounding of 8 bits and, where the samples
/// vary about `expected`, the share `spread` of each channel by which they do.
void ExpectRatios(const std::array<int, 3>& pixel, const std::array<double, 3>& expected,
                  const std::array<double, 3>& spread = {}) {
    const int strongest = std::max_element(expected.begin(), expected.end()) - expected.begin();
    const double factor = pixel[strongest] / expected[strongest];
    for (int c = 0; c < 3; ++c) {
        const double slack = (spread[c] + spread[strongest]) * expected[c] * factor;
        EXPECT_NEAR(pixel[c], expected[c] * factor, 1.01 + expected[c] * factor / pixel[strongest] + slack);
    }
}

/// Decodes to 24 or 48 bits, dim enough that no patch saturates.
bool ReadAtDepth(RawRead& read, const std::string& file, bool deep, double brightness = 0.35) {
    read.params.NativePixelFormat = deep;
    read.params.RAWBrightness = brightness;
    return read.Read(file);
}

TEST(CameraRawLoaders, KodakSamplesGoThroughTheFilesToneCurve) {
    const std::string file = KodakFile();
    EXPECT_EQ(Exiftool(file, {"IFD0:Make", "IFD0:Model", "SubIFD:ImageWidth", "SubIFD:ImageHeight"}),
              "KODAK\nDCS760C\n48\n32\n");
    RawRead read;
    read.params.RAWBrightness = 0.35;
    ASSERT_TRUE(read.Read(file));
    EXPECT_EQ(read.params.RAWCamera, "KODAK DCS760C ");
    EXPECT_EQ(read.bitmap.Size(), (TSize{46, 30}));
    constexpr double kMultipliers[] = {1.06f, 1, 1.72f};
    for (int q = 0; q < 4; ++q) {
        std::array<double, 3> expected;
        for (int c = 0; c < 3; ++c) expected[c] = std::trunc((KodakCurve(kKodakPatches[q][c]) << 2) * kMultipliers[c]);
        ExpectRatios(PatchPixel(read, q), expected);
    }
}

TEST(CameraRawLoaders, RolleiUnpacksBothPartsOfEachGroup) {
    RawRead read;
    read.params.RAWBrightness = 0.35;
    ASSERT_TRUE(read.Read(RolleiFile()));
    EXPECT_EQ(read.params.RAWCamera, "Rollei d530flex ");
    EXPECT_EQ(read.bitmap.Size(), (TSize{1298, 1028}));
    // The bottom patches lie in the part that the groups' top bits carry.
    for (int q = 0; q < 4; ++q) {
        const std::array<double, 3> expected{std::trunc((kRolleiPatches[q][0] << 4) * double{1.8f}),
                                             kRolleiPatches[q][1] * 16.0,
                                             std::trunc((kRolleiPatches[q][2] << 4) * double{1.3f})};
        ExpectRatios(PatchPixel(read, q), expected);
    }
}

TEST(CameraRawLoaders, LosslessJpegSamplesComeBackWithKodaksBlack) {
    constexpr Patches kPatches{{{1800, 700, 500, 0}, {400, 1900, 600, 0}, {300, 800, 1700, 0}, {1200, 1200, 1200, 0}}};
    RawRead read;
    read.params.RAWBrightness = 0.35;
    ASSERT_TRUE(read.Read(KodakLosslessFile(LosslessJpeg(48, 32, Mosaic(48, 32, kGRBG, kPatches)))));
    // Kodak takes the smallest sample as its black.
    const int black = 300 * 4;
    constexpr double kMultipliers[] = {1.06f, 1, 1.72f};
    for (int q = 0; q < 4; ++q) {
        std::array<double, 3> expected;
        for (int c = 0; c < 3; ++c) expected[c] = std::trunc(((kPatches[q][c] << 2) - black) * kMultipliers[c]);
        ExpectRatios(PatchPixel(read, q), expected);
    }
}

TEST(CameraRawLoaders, BadOrShortLosslessJpegAborts) {
    const std::string good = LosslessJpeg(48, 32, Mosaic(48, 32, kGRBG, kKodakPatches));
    std::string no_start = good, small_marker = good, no_frame = good;
    no_start[1] = '\xD9';
    small_marker[2] = '\x10';
    no_frame[3] = '\xC0';
    for (const std::string& jpeg : {no_start, small_marker, no_frame, good.substr(0, good.size() / 2)}) {
        RawRead read;
        EXPECT_FALSE(read.Read(KodakLosslessFile(jpeg)));
    }
}

/// The samples that a loader leaves in the working image, before any colour work.
std::vector<int> LoadedSamples(const std::string& file) {
    TMemoryStream stream;
    stream.WriteText(file);
    TRawDecoderState state;
    state.stream = &stream;
    if (!RecognizeCamera(state)) return {};
    state.image_width = state.width;
    state.image_height = state.height;
    state.image.assign(size_t(state.width) * state.height, {});
    try {
        state.loader(state);
    } catch (const SensorDataEnded&) {
        return {};
    }
    if (state.damaged) return {};
    // Without a colour filter, every site has its red, green and blue.
    std::vector<int> samples;
    for (int row = 0; row < state.height; ++row)
        for (int col = 0; col < state.width; ++col)
            for (int c = 0; c < (state.cfa_pattern ? 1 : 3); ++c)
                samples.push_back(
                    state.image[row * state.width + col][state.cfa_pattern ? state.FilterColor(row, col) : c]);
    return samples;
}

TEST(CameraRawLoaders, Kodak65000ChunksAreCodedOrRaw) {
    constexpr int kWidth = 16, kHeight = 4;
    std::vector<int> expected;
    std::string coded, raw;
    for (int row = 0; row < kHeight; ++row) {
        // Coded: lengths of 4 bits, differences from the last value of the same column parity.
        coded += std::string(8, '\x44');
        uint32_t word = 0;
        int filled = 0, predictor[2]{};
        for (int col = 0; col < kWidth; ++col) {
            // Four bits hold differences of 8 to 15 either way.
            const int value = 8 + (col & 1) + 8 * (col / 2) + row;
            const int d = value - predictor[col & 1];
            predictor[col & 1] = value;
            word |= uint32_t((d >= 0 ? d : d + 15) & 15) << filled;
            if ((filled += 4) == 32) {
                coded += {char(word >> 8), char(word), char(word >> 24), char(word >> 16)};
                word = filled = 0;
            }
            expected.push_back(value * 4);
        }
        // Raw: groups of six words carry eight 12-bit values; a nibble of 13 among what would be lengths says so.
        for (int group = 0; group < kWidth / 8; ++group) {
            const int v0 = 0xABC, v1 = 0x123;
            const int words[6] = {(v0 >> 8) << 12 | 0xD01,      (v1 >> 8) << 12 | 0x202, (v0 >> 4 & 15) << 12 | 0x303,
                                  (v1 >> 4 & 15) << 12 | 0x404, (v0 & 15) << 12 | 0x505, (v1 & 15) << 12 | 0x606};
            for (int w : words) raw += Big16(w);
        }
    }
    EXPECT_EQ(LoadedSamples(KodakTiff(kWidth, kHeight, 65000, coded, false)), expected);
    const std::vector<int> raw_samples = LoadedSamples(KodakTiff(kWidth, kHeight, 65000, raw, false));
    ASSERT_EQ(raw_samples.size(), size_t{kWidth * kHeight});
    EXPECT_EQ(
        std::vector(raw_samples.begin(), raw_samples.begin() + 8),
        (std::vector<int>{0xABC * 4, 0x123 * 4, 0xD01 * 4, 0x202 * 4, 0x303 * 4, 0x404 * 4, 0x505 * 4, 0x606 * 4}));
    // Cut short, the coded data is damage.
    EXPECT_TRUE(LoadedSamples(KodakTiff(kWidth, kHeight, 65000, coded.substr(0, coded.size() / 2), false)).empty());
}

/// A JPEG of one colour with the bytes of every pair swapped, as the DC120 stores it. A progressive one is stored in
/// RGB, and its frame header may claim `declared_side` pixels square.
std::string SwappedJpeg(int width, int height, bool progressive = false, uint16_t declared_side = 0) {
    TRasterBitmap colour(width, height, ra24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::copy_n("\x3C\x78\xB4", 3, colour.RowPointer(y) + 3 * x);
    TMemoryStream jpeg;
    TIOParamsVals params;
    params.JPEGProgressive = progressive;
    if (progressive) params.JPEGColorSpace = jcRGB;
    TProgressRecord progress;
    WriteJpegStream(jpeg, colour, params, progress);
    std::string swapped(AsText(jpeg.Data()));
    if (declared_side != 0) {
        const size_t frame = swapped.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
        for (size_t at : {frame + 5, frame + 7})
            swapped[at] = char(declared_side >> 8), swapped[at + 1] = char(declared_side);
    }
    swapped.resize((swapped.size() + 1) & ~size_t{1}, '\0');
    for (size_t i = 0; i < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return swapped;
}

TEST(CameraRawLoaders, KodakDc120JpegSpreadsEachPixelOverTwoRows) {
    const std::vector<int> samples = LoadedSamples(KodakTiff(848, 976, 7, SwappedJpeg(848, 488), false, "DC120"));
    ASSERT_EQ(samples.size(), size_t{848 * 976});
    // Green on both diagonal sites, the blue pair's sum beside it and the red pair's below.
    const int expected[2][2] = {{0x78 * 64, 0x3C * 64}, {0xB4 * 64, 0x78 * 64}};
    for (int row : {0, 1, 500, 975})
        for (int col : {0, 1, 400, 847}) EXPECT_NEAR(samples[row * 848 + col], expected[row & 1][col & 1], 3 * 64);
    // A JPEG of one colour takes far fewer bytes than a bit a site, and the whole reader opens it.
    RawRead flat;
    EXPECT_TRUE(flat.Read(KodakTiff(848, 976, 7, SwappedJpeg(848, 488), false, "DC120")));
    // The size that the model implies is checked, before the library holds a progressive picture of the size that
    // its frame claims.
    EXPECT_THROW(LoadedSamples(KodakTiff(848, 976, 7, SwappedJpeg(424, 488), false, "DC120")), Exception);
    for (const uint16_t declared : {5792, 60000}) {
        const std::string large = KodakTiff(848, 976, 7, SwappedJpeg(848, 488, true, declared), false, "DC120");
        reelpost::test::ExpectCostWithin(reelpost::test::CostOf([&] { EXPECT_THROW(LoadedSamples(large), Exception); }),
                                         50 << 20, 1);
    }
    EXPECT_EQ(LoadedSamples(KodakTiff(848, 976, 7, SwappedJpeg(848, 488, true), false, "DC120")), samples);
}

TEST(CameraRawLoaders, KodakDc4050PlanesGiveLumaAndChromaSites) {
    // Plain bits of red, green and blue in each quadrant.
    constexpr Patches kBits{{{20, 16, 12, 0}, {12, 24, 18, 0}, {14, 10, 22, 0}, {17, 17, 17, 0}}};
    for (bool dc40 : {true, false}) {
        const std::vector<int> samples = LoadedSamples(Dc4050File(dc40, kBits));
        ASSERT_EQ(samples.size(), size_t{768 * 512}) << dc40;
        // A plain token is scaled back by the band's multiplier, leaving 16 times its value.
        const auto value = [&](int bits) { return 16 * (dc40 ? bits * 8 + 4 : bits * 4 + 2); };
        for (int q = 0; q < 4; ++q) {
            const int green = value(kBits[q][1]);
            const int red = green + 2 * (value(kBits[q][0]) - 2048), blue = green + 2 * (value(kBits[q][2]) - 2048);
            const int row = (q & 2 ? 384 : 128), col = (q & 1 ? 576 : 192);
            // Green where row + column is even; red beside it on even rows, blue on odd ones.
            const int expected[2][2] = {{green, std::max(red, 0)}, {std::max(blue, 0), green}};
            for (int dy : {0, 1, 2, 3})
                for (int dx : {0, 1})
                    EXPECT_EQ(samples[(row + dy) * 768 + col + dx], expected[dy & 1][dx]) << dc40 << " quadrant " << q;
        }
        // The picture's edges take the one neighbour inside.
        EXPECT_EQ(samples[767], std::max(value(kBits[1][1]) + 2 * (value(kBits[1][0]) - 2048), 0));
        EXPECT_EQ(samples[768], std::max(value(kBits[0][1]) + 2 * (value(kBits[0][2]) - 2048), 0));
    }
    // Cut short, or a band multiplier of 0, is damage.
    const std::string file = Dc4050File(true, kBits);
    EXPECT_TRUE(LoadedSamples(file.substr(0, file.size() / 2)).empty());
    std::string zero = file;
    zero[1152] = '\0';
    EXPECT_TRUE(LoadedSamples(zero).empty());
}

TEST(CameraRawLoaders, KodakDc4050DecodesAt24And48Bits) {
    // DC50 bits of red, green and blue, which give a red, a green, a blue and a grey patch.
    constexpr Patches kBits{{{40, 16, 34, 0}, {28, 30, 28, 0}, {30, 16, 44, 0}, {32, 24, 32, 0}}};
    const std::string file = Dc4050File(false, kBits);
    EXPECT_EQ(Exiftool(file, {"Make", "Model"}), "KODAK\nKODAK DC50 ZOOM\n");
    for (bool deep : {false, true}) {
        RawRead read;
        read.params.NativePixelFormat = deep;
        read.params.RAWBrightness = 0.35;
        ASSERT_TRUE(read.Read(file));
        EXPECT_EQ(read.params.RAWCamera, "KODAK DC50 ");
        EXPECT_EQ(read.bitmap.PixelFormat(), deep ? raRGB48 : ra24RGB);
        EXPECT_EQ(read.bitmap.Size(), (TSize{766, 510}));
        for (int q = 0; q < 4; ++q) {
            const auto value = [&](int c) { return 16 * (kBits[q][c] * 4 + 2); };
            const double green = value(1);
            ExpectRatios(PatchPixel(read, q), {green + 2 * (value(0) - 2048), green, green + 2 * (value(2) - 2048)});
        }
    }
}

/// Whether a loader left every visible site as the family's file says; names the first site that differs.
testing::AssertionResult SameSamples(const std::vector<int>& loaded, const FamilyFile& family) {
    if (loaded.size() != family.samples.size())
        return testing::AssertionFailure() << loaded.size() << " samples, not " << family.samples.size();
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i] != family.samples[i] && !wrong++) first = i;
    if (!wrong) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " sites differ, first (" << first / family.width << ", "
                                       << first % family.width << "): " << loaded[first] << " for "
                                       << family.samples[first];
}

struct Family {
    const char* name;
    const FamilyFile& (*build)();
    /// Its camera as the reader names it, and its multipliers for three-colour checks (none for four colours).
    const char* camera;
    std::array<float, 3> multipliers;
    /// What exiftool reads of its container: make and model; empty where it reads none.
    const char* exiftool;
    const char* extension = "raw";
};

const Family kFamilies[] = {
    {"Canon PowerShot 600", CanonPs600File, "Canon PowerShot 600 ", {}, "Canon\nCanon PowerShot 600\n"},
    {"Canon compressed", CanonCompressedFile, "Canon PowerShot S45 ", {1, 1, 1}, "Canon\nCanon PowerShot S45\n", "crw"},
    {"Canon compressed, low bits", CanonLowBitsFile, "Canon PowerShot S45 ", {1, 1, 1}, "", "crw"},
    {"Canon packed 10-bit", CanonA5File, "Canon PowerShot A5 ", {}, "Canon\nCanon PowerShot A5\n"},
    {"Nikon packed", NikonPackedFile, "NIKON D1 ", {0.838f, 1, 1.095f}, "NIKON CORPORATION\nNIKON D1\n"},
    {"Nikon interlaced", NikonInterlacedFile, "NIKON E950 ", {}, ""},
    {"Nikon blocks", NikonBlockFile, "NIKON E2100 ", {1.945f, 1, 1.04f}, ""},
    {"Olympus", OlympusFile, "OLYMPUS C5050Z ", {1.533f, 1, 1.88f}, "OLYMPUS OPTICAL CO.,LTD\nC5050Z\n"},
    {"Nucore", NucoreFile, "Nucore RAW ", {1, 1, 1}, ""},
    {"Phase One", PhaseOneFile, "Phase One LightPhase ", {1.331f, 1, 1.154f}, ""},
    {"Sony", SonyFile, "SONY DSC-F828 ", {}, "SONY\nDSC-F828\n"},
    {"Pentax packed 12-bit", PentaxOptioFile, "Pentax Optio S ", {1.506f, 1, 1.152f}, ""},
    {"Contax packed 12-bit", ContaxFile, "CONTAX N DIGITAL ", {1.366f, 1, 1.251f}, ""},
    {"Casio packed 10-bit", CasioPacked10File, "Casio QV-5700 ", {1, 1, 1}, ""},
    {"Casio unpacked", CasioUnpackedFile, "Casio QV-4000 ", {1, 1, 1}, ""},
    {"Olympus unpacked", OlympusUnpackedFile, "OLYMPUS E-1 ", {1.57f, 1, 1.48f}, "OLYMPUS OPTICAL CO.,LTD\nE-1\n"},
    {"Pentax unpacked", PentaxUnpackedFile, "PENTAX *ist D ", {1.76f, 1.07f, 1}, "PENTAX Corporation\nPENTAX *ist D\n"},
    {"Konica", KonicaFile, "Konica Digital Camera KD-400Z ", {1.42f, 1, 1.25f}, "Konica\nDigital Camera KD-400Z\n"},
    {"Ixpress", IxpressFile, "Imacon Ixpress ", {1.963f, 1, 1.43f}, ""},
    {"Kodak DC120", KodakDc120File, "KODAK DC120 ", {1, 1, 1}, "KODAK\nDC120\n"},
    {"Kodak DC20", KodakDc20File, "Kodak DC20 ", {}, ""},
    {"Kodak DC25", KodakDc25File, "KODAK DC25 ", {}, "KODAK\nKODAK DC25\n"},
    {"Nikon fields", NikonE4300File, "NIKON E4300 ", {1, 1, 1}, ""},
    {"Nikon fields, four colours", NikonE990File, "NIKON E990 ", {}, ""},
    {"Nikon fields, E995", NikonE995File, "NIKON E995 ", {}, ""},
    {"Nikon compressed", NikonCompressedFile, "NIKON D1 ", {0.838f, 1, 1.095f}, "NIKON CORPORATION\nNIKON D1\n"},
    {"Nikon D100", NikonD100File, "NIKON D100 ", {2.374f, 1, 1.677f}, "NIKON CORPORATION\nNIKON D100\n"},
    {"Kodak 65000, luma and chroma", KodakYuvFile, "KODAK DC4800 ", {1, 1, 1}, "KODAK\nDC4800\n"},
    {"Kodak 65000", Kodak65000File, "KODAK DCS Pro 14n ", {1, 1.0323f, 1.258f}, "KODAK\nDCS Pro 14n\n"},
};

TEST(CameraRawLoaders, EachFamilyLeavesItsLayoutsSamples) {
    for (const Family& family : kFamilies) {
        const FamilyFile& file = family.build();
        EXPECT_TRUE(SameSamples(LoadedSamples(file.file), file)) << family.name;
        if (*family.exiftool) {
            EXPECT_EQ(Exiftool(file.file, {"Make", "Model"}, family.extension), family.exiftool) << family.name;
        }
        // Cut short, the data is damage; just short of half, since half a large DC20 is a small one.
        const std::string cut = file.file.substr(0, file.file.size() / 2 - 1);
        EXPECT_TRUE(LoadedSamples(cut).empty()) << family.name;
        RawRead read;
        EXPECT_FALSE(read.Read(cut)) << family.name;
    }
}

TEST(CameraRawLoaders, NikonStartingValuesAreUnsigned) {
    const FamilyFile file = NikonCompressedHighStartFile();
    EXPECT_TRUE(SameSamples(LoadedSamples(file.file), file));
}

TEST(CameraRawLoaders, EachFamilyDecodesToItsPatchesAt24And48Bits) {
    for (const Family& family : kFamilies) {
        const FamilyFile& file = family.build();
        for (bool deep : {false, true}) {
            RawRead read;
            ASSERT_TRUE(ReadAtDepth(read, file.file, deep)) << family.name;
            EXPECT_EQ(read.params.RAWCamera, family.camera);
            // Interpolation drops a border; a file without a colour filter keeps it.
            const int border = file.samples.size() == size_t(file.width) * file.height ? 1 : 0;
            EXPECT_EQ(read.bitmap.Size(), (TSize{file.width - 2 * border, file.height - 2 * border})) << family.name;
            EXPECT_EQ(read.bitmap.PixelFormat(), deep ? raRGB48 : ra24RGB);
            // Four-colour sensors pass through a matrix of their own; their samples are checked above.
            if (family.multipliers[1] == 0) continue;
            for (int q = 0; q < 4; ++q) {
                std::array<double, 3> expected, spread;
                for (int c = 0; c < 3; ++c) {
                    const double patch = file.patches[q][c] + file.dither / 2.0;
                    expected[c] = std::trunc(patch * file.scale * double{family.multipliers[c]});
                    spread[c] = file.dither / 2.0 / patch;
                }
                SCOPED_TRACE(family.name);
                ExpectRatios(PatchPixel(read, q), expected, spread);
            }
        }
    }
}

TEST(CameraRawLoaders, KonicaTakesTheCamerasBalanceFromItsBlock) {
    // The file's four values 300, 200, 100 and 100 give red 3 and blue 2; no white area gives a balance of its own.
    const FamilyFile& file = KonicaFile();
    RawRead read;
    read.params.RAWBrightness = 0.35;
    read.params.RAWCameraWhiteBalance = true;
    ASSERT_TRUE(read.Read(file.file));
    for (int q = 0; q < 4; ++q) {
        const Patches& p = kKodakPatches;
        ExpectRatios(PatchPixel(read, q), {p[q][0] * 16 * 3.0, p[q][1] * 16.0, p[q][2] * 16 * 2.0});
    }
}

using ColourMatrix = std::array<std::array<double, 4>, 3>;

/// A matrix given as the cameras' 32-bit constants.
ColourMatrix FromFloats(const std::array<std::array<float, 4>, 3>& values) {
    ColourMatrix matrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) matrix[r][c] = values[r][c];
    return matrix;
}

/// The matrix of a four-colour camera without one of its own: for each colour left out, the inverse of the other
/// three colours' responses to red, green and blue (by cofactors here), summed; each row then divided by its sum.
ColourMatrix ResponseMatrix() {
    constexpr float kResponse[4][3] = {
        {0.11f, 0.86f, 0.08f}, {0.5f, 0.29f, 0.51f}, {0.11f, 0.92f, 0.75f}, {0.81f, 0.98f, 0.08f}};
    ColourMatrix matrix{};
    for (int left_out = 0; left_out < 4; ++left_out) {
        std::array<std::array<double, 3>, 3> n;
        int colours[3];
        for (int c = 0, i = 0; c < 4; ++c) {
            if (c == left_out) continue;
            colours[i] = c;
            for (int k = 0; k < 3; ++k) n[i][k] = kResponse[c][k];
            ++i;
        }
        const auto minor = [&](int r, int c) {
            const int r0 = r == 0, r1 = r == 2 ? 1 : 2, c0 = c == 0, c1 = c == 2 ? 1 : 2;
            return n[r0][c0] * n[r1][c1] - n[r0][c1] * n[r1][c0];
        };
        const double det = n[0][0] * minor(0, 0) - n[0][1] * minor(0, 1) + n[0][2] * minor(0, 2);
        // The inverse's entry (j, i) is the cofactor of (i, j) over the determinant.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) matrix[j][colours[i]] += ((i + j) % 2 ? -1 : 1) * minor(i, j) / det;
    }
    for (auto& row : matrix) {
        const double sum = row[0] + row[1] + row[2] + row[3];
        for (double& value : row) value /= sum;
    }
    return matrix;
}

ColourMatrix Dc20Matrix() {
    constexpr float kA[3][4] = {
        {2.25f, 0.75f, -1.75f, -0.25f}, {-0.25f, 0.75f, 0.75f, -0.25f}, {-0.25f, -1.75f, 0.75f, 2.25f}};
    constexpr float kB[3][4] = {{1, 0, 0, 0}, {0, 0.5f, 0.5f, 0}, {0, 0, 0, 1}};
    std::array<std::array<float, 4>, 3> blend;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) blend[r][c] = kA[r][c] * 0.5f + 0.5f * kB[r][c];
    return FromFloats(blend);
}

const ColourMatrix kNikonCmyg = FromFloats({{{-1.93628f, 1.800443f, -1.448486f, 2.584324f},
                                             {1.405365f, -0.524955f, -0.28909f, 0.40868f},
                                             {-1.204965f, 1.082304f, 2.941367f, -1.818705f}}});
const ColourMatrix kSony = FromFloats({{{1.321918f, 0, 0.149829f, -0.471747f},
                                        {-0.288764f, 1.129213f, -0.486517f, 0.646067f},
                                        {0.061336f, -0.199343f, 1.138007f, 0}}});

struct FourColourFamily {
    const char* name;
    const FamilyFile& (*build)();
    std::array<float, 4> multipliers;
    /// The black that the masked sites give, in the scale of the loaded samples.
    int black;
    ColourMatrix matrix;
};

/// A patch's red, green and blue as the colour pipeline makes them: black taken away, the camera's multipliers,
/// clipping to white, then the matrix, clipped again.
std::array<double, 3> MatrixColour(const FourColourFamily& family, const std::array<int, 4>& patch, int scale) {
    const int white = 0x4000 - family.black;
    std::array<double, 4> scaled;
    for (int c = 0; c < 4; ++c)
        scaled[c] = std::clamp(std::trunc((patch[c] * scale - family.black) * double{family.multipliers[c]}), 0.0,
                               double(white));
    std::array<double, 3> rgb;
    for (int j = 0; j < 3; ++j) {
        double sum = 0;
        for (int c = 0; c < 4; ++c) sum += family.matrix[j][c] * scaled[c];
        rgb[j] = std::trunc(std::clamp(sum, 0.0, double(white)));
    }
    return rgb;
}

TEST(CameraRawLoaders, FourColourFilesDecodeToTheirMatrixColours) {
    const FourColourFamily families[] = {
        {"Canon PowerShot 600", CanonPs600File, {1.137f, 1.257f, 1, 1}, 320, ResponseMatrix()},
        {"Canon packed 10-bit", CanonA5File, {1.5842f, 1.2966f, 1.0419f, 1}, 320, ResponseMatrix()},
        {"Nikon interlaced", NikonInterlacedFile, {1.18193f, 1, 1.16452f, 1.1725f}, 0, kNikonCmyg},
        {"Nikon fields", NikonE990File, {1.196f, 1.246f, 1.018f, 1}, 0, kNikonCmyg},
        {"Nikon fields, E995", NikonE995File, {1.253f, 1.178f, 1, 1.035f}, 0, ResponseMatrix()},
        {"Sony", SonyFile, {1.512f, 1.02f, 1.405f, 1}, 256, kSony},
        {"Kodak DC20", KodakDc20File, {1, 1.179f, 1.209f, 1.036f}, 0, Dc20Matrix()},
        {"Kodak DC25", KodakDc25File, {1, 1, 1, 1}, 0, ResponseMatrix()},
    };
    for (const FourColourFamily& family : families) {
        const FamilyFile& file = family.build();
        for (bool deep : {false, true}) {
            RawRead read;
            ASSERT_TRUE(ReadAtDepth(read, file.file, deep)) << family.name;
            for (int q = 0; q < 4; ++q) {
                SCOPED_TRACE(testing::Message() << family.name << ", quadrant " << q << (deep ? ", 48 bits" : ""));
                // The matrix's 32-bit constants may leave a value one below the exact one before the output curve.
                const std::array<double, 3> expected = MatrixColour(family, file.patches[q], file.scale);
                std::array<double, 3> spread;
                for (int c = 0; c < 3; ++c) spread[c] = expected[c] > 0 ? 0.5 / expected[c] : 0;
                ExpectRatios(PatchPixel(read, q), expected, spread);
            }
        }
    }
}

constexpr Patches kFujiPatches{
    {{3000, 1200, 900, 0}, {1000, 3400, 1300, 0}, {800, 1500, 3200, 0}, {2400, 2400, 2400, 0}}};

TEST(CameraRawLoaders, FujiDiagonalsAreTurnedBack) {
    RawRead lit, dark;
    lit.params.RAWBrightness = dark.params.RAWBrightness = 0.3;
    ASSERT_TRUE(lit.Read(FujiFile(kFujiPatches)));
    EXPECT_EQ(lit.params.RAWCamera, "FUJIFILM FinePix S5000 ");
    // Twice the diagonal samples across, and about the rows of the file.
    EXPECT_EQ(lit.bitmap.Size(), (TSize{2850, 2154}));
    for (int q = 0; q < 4; ++q) {
        std::array<double, 3> expected;
        constexpr double kMultipliers[] = {1.639f, 1, 1.438f};
        for (int c = 0; c < 3; ++c) expected[c] = std::trunc((kFujiPatches[q][c] << 2) * kMultipliers[c]);
        ExpectRatios(PatchPixel(lit, q), expected);
    }
    // A black top row gives no geometry; the layout's corner gives the same.
    ASSERT_TRUE(dark.Read(FujiFile(kFujiPatches, /*black_top=*/true)));
    EXPECT_EQ(dark.bitmap.Size(), lit.bitmap.Size());
}

TEST(CameraRawLoaders, EachFujiLayoutIsTurnedBackToItsPatches) {
    struct Layout {
        const char* model;
        std::array<float, 3> multipliers;
        int scale, black;
    };
    const Layout layouts[] = {{"FinePix E550", {1.45f, 1, 1.25f}, 4, 0},
                              {"FinePix F700", {1.639f, 1, 1.438f}, 1, 0},
                              {"FinePixS2Pro", {1.424f, 1, 1.718f}, 4, 512}};
    for (const Layout& layout : layouts) {
        const std::string file = FujiFile(layout.model, kTwelveBitPatches);
        EXPECT_EQ(Exiftool(file, {"Make", "Model"}, "raf"), "FUJIFILM\n"s + layout.model + "\n");
        for (bool deep : {false, true}) {
            RawRead read;
            ASSERT_TRUE(ReadAtDepth(read, file, deep, 0.3)) << layout.model;
            EXPECT_EQ(read.params.RAWCamera, "FUJIFILM "s + layout.model + " ");
            for (int q = 0; q < 4; ++q) {
                std::array<double, 3> expected;
                for (int c = 0; c < 3; ++c)
                    expected[c] =
                        std::trunc((kTwelveBitPatches[q][c] * layout.scale - layout.black) * layout.multipliers[c]);
                SCOPED_TRACE(testing::Message() << layout.model << ", quadrant " << q << (deep ? ", 48 bits" : ""));
                ExpectRatios(PatchPixel(read, q), expected);
            }
        }
        RawRead cut;
        EXPECT_FALSE(cut.Read(file.substr(0, file.size() / 2))) << layout.model;
    }
}

}  // namespace
}  // namespace reelpost::image::test
