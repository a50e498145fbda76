#include "app/widgets/png_image.h"

#include <gtest/gtest.h>

#include "platform/base/memory_stream.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::app {
namespace {

using test::OutputOf;

TMemoryStream StreamOf(const std::string& bytes) { return TMemoryStream(Bytes(bytes.begin(), bytes.end())); }

TEST(PngImage, SavedTranslucentPictureEqualsItsSource) {
    const std::string source = OutputOf({"convert-im6", "-size", "9x64", "gradient:#FF804001-#2040FFFE", "png32:-"});
    TGPPNGImage::Register();
    TPicture picture;
    auto stored = StreamOf("\x0BTGPPNGImage" + source);
    picture.ReadData(stored);
    ASSERT_EQ(picture.Height(), 64);
    TBitmap bitmap;
    bitmap.Assign(*picture.Graphic());
    TGPPNGImage copy;
    copy.Assign(bitmap);
    test::TempFolder folder;
    copy.SaveToFile(folder / "copy.png");
    EXPECT_EQ(OutputOf({"convert-im6", folder / "copy.png", "-depth", "8", "rgba:-"}),
              OutputOf({"convert-im6", "png:-", "-depth", "8", "rgba:-"}, source));
}

TEST(PngImage, ReadsBitmapsAndIsEmptiedByAnythingUndecodable) {
    const std::string bitmap = OutputOf({"convert-im6", "-size", "3x2", "xc:red", "-type", "TrueColor", "bmp3:-"});
    TGPPNGImage image;
    for (const std::string& bad : {std::string(), bitmap.substr(0, 13), bitmap.substr(0, 30), std::string(99, 'x')}) {
        auto good_stream = StreamOf(bitmap), bad_stream = StreamOf(bad);
        image.LoadFromStream(good_stream);
        EXPECT_EQ(image.Width(), 3);
        image.LoadFromStream(bad_stream);
        EXPECT_TRUE(image.Empty());
    }
}

TEST(PngImage, EnlargingLeavesOutTheLastSourcePixel) {
    TBitmap source(4, 4, pf24bit), target(16, 16, pf24bit);
    source.Canvas().Brush.Color = clRed;
    source.Canvas().FillRect({3, 0, 4, 4});
    TGPPNGImage image;
    image.Assign(source);
    image.Draw(target.Canvas(), {0, 0, 4, 4});
    EXPECT_EQ(target.Canvas().Pixel(3, 1), clRed);
    image.Draw(target.Canvas(), target.Bounds());
    EXPECT_LT(GetRValue(target.Canvas().Pixel(15, 8)), 128);
}

}  // namespace
}  // namespace reelpost::app
