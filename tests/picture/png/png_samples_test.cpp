#include "picture/png_errors.h"
#include "picture/png_header_chunk.h"
#include "png_files.h"
#include "support/locations.h"

namespace reelpost::picture {
namespace {

/// Colour channels pass through the file's gamma, except those of grey with alpha, which the picture shows as stored.
Rgba WithGamma(Rgba pixels, ByteSpan file) {
    const int color_type = file[25];
    if (color_type == ctGreyAlpha) return pixels;
    const std::array<uint8_t, 256> gamma = GammaOf(file);
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % 4 != 3) pixels[i] = gamma[pixels[i]];
    }
    return pixels;
}

TEST(PngSamples, LoadAsImageMagickReadsThemOrFailWithAMessageOfTheirOwn) {
    const std::vector<Path> files = test::SampleFiles("png");
    if (files.empty()) GTEST_SKIP() << "no sample files";
    for (const Path& path : files) {
        SCOPED_TRACE(path.filename().string());
        TFileStream in(path, fmOpenRead);
        const Bytes file = in.ReadToEnd();
        const Rgba judged = JudgedPixels(file);
        TPNGPicture picture;
        TMemoryStream stream(file);
        try {
            picture.LoadFromStream(stream);
        } catch (const Exception& error) {
            // Damaged files are named so; ImageMagick may still read some of them.
            EXPECT_EQ(path.filename().string()[0], 'x') << error.what();
            EXPECT_NE(dynamic_cast<const EPngFailure<kPngInvalidIHDR>*>(&error) != nullptr ||
                          dynamic_cast<const EPNGInvalidFileHeader*>(&error) != nullptr ||
                          dynamic_cast<const EPngInvalidCRC*>(&error) != nullptr,
                      false)
                << error.what();
            continue;
        }
        ASSERT_FALSE(judged.empty());
        EXPECT_EQ(LargestDifference(PixelsOf(picture), WithGamma(judged, file)), 0);

        // Saved again, with the file's interlacing and chunks: the pixels come back through the inverse gamma
        // to the same displayed colours.
        const Bytes saved = Saved(picture);
        const std::string check = PngcheckSays(saved);
        EXPECT_THAT(check, testing::HasSubstr("No errors detected")) << check;
        EXPECT_EQ(LargestDifference(PixelsOf(picture), WithGamma(JudgedPixels(saved), saved)), 0);
    }
}

}  // namespace
}  // namespace reelpost::picture
