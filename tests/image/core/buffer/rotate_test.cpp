#include "image/core/transform/rotate.h"

#include "image/core/transform/crop.h"
#include "images.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

std::string MiddleOf(TRasterBitmap image) {
    const int x = image.Width() / 2, y = image.Height() / 2;
    CropBitmap(image, x - 15, y - 15, x + 14, y + 14);
    return RGBBytesOf(image);
}

TEST(Rotate, EveryMethodComesCloseToImageMagick) {
    const struct {
        TRasterPixelFormat format;
        bool antialias;
        TAntialiasMode mode;
    } methods[] = {{ra24RGB, false, amShear},
                   {ra24RGB, true, amShear},
                   {ra24RGB, true, amBilinear},
                   {ra24RGB, true, amBicubic},
                   {raRGB48, false, amShear}};
    for (const int angle : {30, -20, 200}) {
        const std::string expected =
            test::OutputOf({"convert-im6", "-size", "100x60", "-depth", "8", "rgb:-", "-rotate", std::to_string(-angle),
                            "+repage", "-gravity", "center", "-crop", "30x30+0+0", "rgb:-"},
                           RGBBytesOf(Waves(100, 60)));
        for (const auto [format, antialias, mode] : methods) {
            SCOPED_TRACE(testing::Message() << angle << " degrees, format " << +format << ", mode " << +mode);
            TRasterBitmap image = Converted(Waves(100, 60), format);
            image.GetAlphaChannel();
            RotateBitmap(image, angle, antialias, mode, clRed);
            EXPECT_LT(MeanDifference(MiddleOf(TRasterBitmap(image)), expected), 8);
            const double radians = angle * M_PI / 180;
            EXPECT_NEAR(image.Width(), 100 * std::abs(std::cos(radians)) + 60 * std::abs(std::sin(radians)), 4);
            EXPECT_EQ(image.GetPixelAsRGB(0, 0), MakeRGB(255, 0, 0));
            EXPECT_EQ(image.GetAlphaPixel(0, 0), 0);
            EXPECT_EQ(image.GetAlphaPixel(image.Width() / 2, image.Height() / 2), 255);
        }
    }
}

TEST(Rotate, RightAnglesAndCropsAreExactInEveryFormatAndLocation) {
    for (const TRasterPixelFormat format : kAllFormats) {
        for (const TRasterLocation location : {raMemory, raFile, raTBitmap}) {
            if (location == raTBitmap && BitCountOf(format) > 8 && format != ra24RGB) continue;
            SCOPED_TRACE(testing::Message() << "format " << +format << " in " << +location);
            const TRasterBitmap source = Converted(Waves(41, 13), format);
            TRasterBitmap image(source);
            if (location == raFile) image.MemoryThreshold = 0;
            image.SetLocation(location);
            image.SetAlphaPixel(37, 2, 7);

            RotateBitmap(image, 450, true, amBicubic, clRed);
            CropBitmap(image, 2, 3, 11, 32);
            const auto expected = Painted(10, 30, [&](int x, int y) { return source.GetPixelAsRGB(37 - y, x + 2); });
            EXPECT_TRUE(RGBBytesOf(image) == RGBBytesOf(expected));
            EXPECT_EQ(image.GetAlphaPixel(0, 0), 7);
            EXPECT_EQ(image.Location(), location);
        }
    }
}

TEST(Rotate, AlphaCoversExactlyThePixelsThatCameFromTheSource) {
    for (const TRasterPixelFormat format : {ra1g, ra8g, ra16g, ra24RGB, raRGB48}) {
        for (const TSize size : {TSize{1, 1}, TSize{40, 1}, TSize{23, 17}}) {
            SCOPED_TRACE(testing::Message() << "format " << +format << ", " << SizeText(size));
            TRasterBitmap image = Converted(Flat(size.Width, size.Height, kWhite), format);
            image.GetAlphaChannel();
            RotateBitmap(image, -33, false, amShear, clBlack);
            ASSERT_FALSE(image.HasNoImage());
            EXPECT_TRUE(RGBBytesOf(image) == RGBBytesOf(*image.AlphaChannel()));
        }
    }
}

}  // namespace
}  // namespace reelpost::image
