#include "image/core/filters/gaussian_blur.h"
#include "images.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

TEST(GaussianBlur, ComesCloseToImageMagicks) {
    TRasterBitmap image = Painted(40, 9, [](int x, int y) { return MakeRGB(x / 7 % 2 * 255, y / 3 % 2 * 255, x * y); });
    const std::string expected =
        test::OutputOf({"convert-im6", "-size", "40x9", "-depth", "8", "rgb:-", "-gaussian-blur", "12x2.5", "rgb:-"},
                       RGBBytesOf(image));
    GaussianBlur(image, 2.5);
    EXPECT_LT(MeanDifference(RGBBytesOf(image), expected), 0.7);
}

TEST(GaussianBlur, StaysInsideItsRectangle) {
    TRasterBitmap image = Levels({0, 255, 255, 90, 90}, ra8g);
    GaussianBlurGray8(image, 1, -5, 2, 5, 30);
    EXPECT_THAT(LevelsOf(image), testing::ElementsAre(0, 255, 255, 90, 90));
}

}  // namespace
}  // namespace reelpost::image
