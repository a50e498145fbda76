#include "image/core/metadata/exif.h"
#include "images.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

TEST(ExifOrientation, EqualsImageMagicks) {
    const char* names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                           "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        TRasterBitmap image = Waves(70, 9);
        const std::string expected = test::OutputOf({"convert-im6", "-size", "70x9", "-depth", "8", "rgb:-", "-orient",
                                                     names[orientation - 1], "-auto-orient", "rgb:-"},
                                                    RGBBytesOf(image));
        ApplyExifOrientation(image, orientation);
        EXPECT_EQ(image.Width(), orientation < 5 ? 70 : 9);
        EXPECT_TRUE(RGBBytesOf(image) == expected) << orientation;
    }
}

TEST(ExifOrientation, ServesEveryFormatAndLocationWithAlpha) {
    for (const TRasterPixelFormat format : kAllFormats) {
        for (const TRasterLocation location : {raMemory, raFile, raTBitmap}) {
            if (location == raTBitmap && BitCountOf(format) > 8 && format != ra24RGB) continue;
            for (const int orientation : {3, 5, 8}) {
                SCOPED_TRACE(testing::Message() << "format " << +format << " in " << +location << ", " << orientation);
                TRasterBitmap image = Converted(Waves(70, 11), format);
                TRasterBitmap expected = Painted(70, 11, [&](int x, int y) { return image.GetPixelAsRGB(x, y); });
                if (location == raFile) image.MemoryThreshold = 0;
                image.SetLocation(location);
                image.SetAlphaPixel(69, 0, 7);

                ApplyExifOrientation(image, orientation);
                ApplyExifOrientation(expected, orientation);
                EXPECT_EQ(image.Location(), location);
                EXPECT_TRUE(RGBBytesOf(image) == RGBBytesOf(expected));
                EXPECT_EQ(image.GetAlphaPixel(0, orientation == 8 ? 0 : image.Height() - 1), 7);
                EXPECT_FALSE(image.AlphaChannel()->Full);
            }
        }
    }
}

}  // namespace
}  // namespace reelpost::image
