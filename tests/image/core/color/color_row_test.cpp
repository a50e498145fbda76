#include "image/core/color/color_row.h"
#include "image/core/color/hsl.h"

#include <gmock/gmock.h>

#include <sstream>

#include "image/core/settings.h"
#include "platform/base/file_stream.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

const Path kProfiles = "/usr/share/color/icc";
const Path kWideRGB = kProfiles / "compatibleWithAdobeRGB1998.icc";
const Path kPress = kProfiles / "ghostscript/default_cmyk.icc";

TRasterICC Loaded(const Path& path) {
    TRasterICC profile;
    path == "*sRGB" ? profile.LoadSRGBProfile() : profile.LoadFromBuffer(ReadFileBytes(path));
    return profile;
}

/// Colours as `transicc` takes and gives them.
using Color = std::vector<double>;

Bytes Encode(const Color& color, TColorModel model) {
    Bytes bytes;
    for (const double value : color) {
        switch (model) {
            case cmBGR: bytes.insert(bytes.begin(), std::lround(value)); break;
            case cmCMYK: bytes.push_back(255 - std::lround(value * 2.55)); break;
            case cmInkCMYK: bytes.push_back(std::lround(value * 2.55)); break;
            case cmCIELab: bytes.push_back(std::lround(bytes.empty() ? value * 2.55 : value)); break;
            // A wrong byte order would read these as nearly black.
            case cmRGB48: bytes.insert(bytes.end(), {0, uint8_t(value)}); break;
            case cmRGB48BigEndian: bytes.insert(bytes.end(), {uint8_t(value), 0}); break;
            default: bytes.push_back(std::lround(value));
        }
    }
    return bytes;
}

Color Transicc(const Path& from, const Path& to, const Color& color) {
    std::string input;
    for (const double value : color) input += std::to_string(value) + " ";
    std::istringstream output(
        test::OutputOf({"transicc", "-n", "-t0", "-i" + from.string(), "-o" + to.string()}, input + "\n"));
    Color result;
    for (double value; output >> value;) result.push_back(std::clamp(value, 0.0, 255.0));
    return result;
}

TEST(IccProfile, AgreesWithTransiccInEveryLayout) {
    const std::vector<Color> rgb{{0, 0, 0}, {255, 255, 255}, {180, 110, 70}, {90, 120, 200}};
    const std::vector<Color> inks{{0, 0, 0, 0}, {20, 60, 80, 0}, {60, 20, 0, 40}};
    const struct {
        Path from;
        TColorModel input;
        std::vector<Color> colors;
        Path to = "*sRGB";
        TColorModel output = cmBGR;
    } cases[] = {
        {kWideRGB, cmRGB, rgb},
        {kWideRGB, cmBGR, rgb},
        {kWideRGB, cmRGB48, rgb},
        {kWideRGB, cmRGB48BigEndian, rgb},
        {kPress, cmCMYK, inks},
        {kPress, cmInkCMYK, inks},
        {kProfiles / "Gray.icc", cmGray, {{0}, {100}, {255}}},
        {kProfiles / "LCMSLABI.ICM", cmCIELab, {{60, 0, 0}, {60, -20, 30}, {40, 25, -35}}},
        {"*sRGB", cmBGR, rgb, kPress, cmCMYK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.string() + " as model " + std::to_string(c.input));
        Bytes input, expected;
        for (const Color& color : c.colors) {
            std::ranges::copy(Encode(color, c.input), std::back_inserter(input));
            std::ranges::copy(Encode(Transicc(c.from, c.to, color), c.output), std::back_inserter(expected));
        }
        const Bytes untouched = input;
        Bytes output(c.colors.size() * (c.output == cmBGR ? 3 : 4));
        ASSERT_TRUE(Loaded(c.from).TransformPixels(Loaded(c.to), c.input, c.output, 0, 0, input.data(), output.data(),
                                                   c.colors.size()));
        ASSERT_EQ(output.size(), expected.size());
        for (size_t i = 0; i < output.size(); ++i) EXPECT_NEAR(output[i], expected[i], 2) << "byte " << i;
        EXPECT_EQ(input, untouched);
    }
}

TEST(IccProfile, DeclinesWhatItCannotConvert) {
    TRasterICC wide = Loaded(kWideRGB), broken;
    broken.LoadFromBuffer(Bytes(200, 1));
    const TRasterICC srgb = Loaded("*sRGB");
    const Bytes input(6, 99);
    Bytes output(6, 7);
    const auto convert = [&](TRasterICC& from, TColorModel input_model, TColorModel output_model) {
        return from.TransformPixels(srgb, input_model, output_model, 0, 0, input.data(), output.data(), 1);
    };
    EXPECT_FALSE(convert(wide, cmBGR, cmGray));
    EXPECT_FALSE(convert(wide, cmBGR, cmCMYK));
    EXPECT_FALSE(convert(wide, cmCMYK, cmBGR));
    EXPECT_FALSE(convert(wide, cmYCbCr, cmBGR));
    EXPECT_FALSE(convert(broken, cmBGR, cmBGR));
    EXPECT_EQ(output, Bytes(6, 7));
    wide.FreeTransform();
    EXPECT_FALSE(wide.Applied);
    EXPECT_EQ(broken.ProfileBytes().size(), 200u);
}

TEST(IccProfile, FollowsAChangeOfTarget) {
    TRasterICC wide = Loaded(kWideRGB);
    const Bytes input{70, 110, 180};
    Bytes output(3);
    ASSERT_TRUE(wide.TransformPixels(Loaded("*sRGB"), cmBGR, cmBGR, 0, 0, input.data(), output.data(), 1));
    EXPECT_GT(output[2], 190);
    ASSERT_TRUE(wide.TransformPixels(Loaded(kWideRGB), cmBGR, cmBGR, 0, 0, input.data(), output.data(), 1));
    EXPECT_NEAR(output[2], 180, 1);
}

TEST(IccProfile, KeepsItsBytesAndTexts) {
    const TRasterICC profile = Loaded(kWideRGB);
    EXPECT_EQ(profile.DescText() + "\n" + profile.CprtText() + "\n",
              test::OutputOf({"exiftool", "-s3", "-ProfileDescription", "-ProfileCopyright", kWideRGB}));

    TMemoryStream saved;
    profile.SaveToStream(saved, false);
    saved.SetPosition(0);
    EXPECT_EQ(saved.ReadBytes(saved.ReadValue<int32_t>()), ReadFileBytes(kWideRGB));

    // The tag table promises more than there is.
    TRasterICC cut = profile;
    cut.LoadFromBuffer(cut.ProfileBytes().first(140));
    EXPECT_EQ(cut.DescText(), "");
}

Bytes Converted(Bytes source, TColorModel from, TColorModel to, size_t size, TColorProfiles* profiles = nullptr) {
    Bytes target(size, 0xEE);
    ConvertColorRow(std::as_const(source).data(), from, target.data(), to, 2, profiles);
    return target;
}

TEST(ColorRow, ConvertsByFormula) {
    const struct {
        TColorModel from, to;
        const char *source, *target;
    } cases[] = {
        {cmRGB, cmBGR, "010203 040506", "030201 060504"},
        {cmBGR, cmBGR, "010203 040506", "010203 040506"},
        {cmBGR, cmCMYK, "000000 0000FF", "00000001 FF0000FF"},
        {cmBGR, cmCIELab, "FFFFFF 000000", "FF0000 000000"},
        {cmBGR, cmGray, "FFFFFF 0000C8", "FF 2A"},
        {cmCMYK, cmBGR, "FF0000FF FFFFFF80", "0000FF 808080"},
        {cmInkCMYK, cmBGR, "00FFFF00 0000007F", "0000FF 808080"},
        {cmCIELab, cmBGR, "FF0000 000000", "FFFFFF 000000"},
        {cmRGB48, cmBGR, "0A010B020C03 0D040E050F06", "030201 060504"},
        {cmRGB48BigEndian, cmBGR, "010A020B030C 040D050E060F", "030201 060504"},
        {cmYCbCr, cmBGR, "808080 FF00FF", "808080 1CD0FF"},
        {cmGray, cmBGR, "01 02", "EEEEEE EEEEEE"},
    };
    for (const auto& c : cases) {
        const Bytes target = HexToBytes(c.target);
        EXPECT_EQ(Converted(HexToBytes(c.source), c.from, c.to, target.size()), target) << c.source;
    }

    Bytes ink{0, 255, 255, 0}, red(3);
    ConvertColorRow(ink.data(), cmInkCMYK, red.data(), cmBGR, 1);
    EXPECT_THAT(red, ElementsAre(0, 0, 255));
    EXPECT_THAT(ink, ElementsAre(255, 0, 0, 255));
}

struct ManagedColorRow : testing::Test {
    void TearDown() override { ColorManagementEnabled = false; }
    Bytes Row() { return Converted(row, cmBGR, cmBGR, 6, &profiles); }

    const Bytes row{70, 110, 180, 0, 0, 0};
    TColorProfiles profiles;
};

TEST_F(ManagedColorRow, UsesTheImagesProfileUntilItIsApplied) {
    profiles.GetImageICCProfile() = Loaded(kWideRGB);
    profiles.GetDefaultICCProfile().LoadSRGBProfile();
    EXPECT_EQ(Row(), row);
    EXPECT_FALSE(profiles.OutputICCProfile);

    ColorManagementEnabled = true;
    EXPECT_THAT(Converted(row, cmBGR, cmGray, 2, &profiles), ElementsAre(121, 0));
    EXPECT_GT(Row()[2], 190);
    EXPECT_GT(Row()[2], 190);
    profiles.ImageICCProfile->FreeTransform();
    EXPECT_EQ(Row(), row);
}

TEST_F(ManagedColorRow, FallsBackOnTheDefaultProfileAlsoInACopy) {
    ColorManagementEnabled = true;
    profiles.GetImageICCProfile();
    EXPECT_EQ(Row(), row);
    profiles.GetDefaultICCProfile() = Loaded(kWideRGB);
    const Bytes converted = Row();
    EXPECT_GT(converted[2], 190);
    profiles = TColorProfiles(profiles);
    EXPECT_EQ(Row(), converted);
}

TEST(Hsl, FollowsTheFormulasAndComesBackExactly) {
    const auto hsl_of = [](TRGB color) {
        const THSL hsl = RGBToHSL(color);
        return std::vector{hsl.H, hsl.S, hsl.L};
    };
    using testing::DoubleEq;
    EXPECT_THAT(hsl_of(MakeRGB(255, 0, 0)), ElementsAre(0, 1, 0.5));
    EXPECT_THAT(hsl_of(MakeRGB(0, 0, 255)), ElementsAre(DoubleEq(2.0 / 3), 1, 0.5));
    EXPECT_THAT(hsl_of(MakeRGB(255, 0, 128)), ElementsAre(DoubleEq(1 - 128.0 / 255 / 6), 1, 0.5));
    EXPECT_THAT(hsl_of(MakeGray(128)), ElementsAre(0, 0, DoubleEq(128.0 / 255)));
    EXPECT_THAT(hsl_of(MakeRGB(200, 100, 100)), ElementsAre(0, DoubleEq(100.0 / 210), DoubleEq(150.0 / 255)));

    EXPECT_EQ(HSLToRGB({0, 1, 0.5}), MakeRGB(255, 0, 0));
    EXPECT_EQ(HSLToRGB({4.0 / 3, 1, 0.5}), MakeRGB(0, 255, 0));
    EXPECT_EQ(HSLToRGB({-1.0 / 3, 1, 0.5}), MakeRGB(0, 0, 255));
    EXPECT_EQ(HSLToRGB({0.7, 0, 0.2}), MakeGray(51));
    EXPECT_EQ(HSLToRGB({0.7, 3, 2}), kWhite);
    for (int r = 0; r < 256; r += 17) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 51) ASSERT_EQ(HSLToRGB(RGBToHSL(MakeRGB(r, g, b))), MakeRGB(r, g, b));
        }
    }
}

}  // namespace
}  // namespace reelpost::image
