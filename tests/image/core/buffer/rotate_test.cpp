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

TEST(RotateNearest, TakesTheNearestPixelInEveryFormatAndLeavesTheAlphaOut) {
    constexpr int kWidth = 23, kHeight = 11;
    constexpr uint8_t kMarker = 77;
    // Each pixel tells where it lies. Source positions are truncated twice, so they may lie up to 2 pixels short.
    const TRasterBitmap places =
        Painted(kWidth, kHeight, [](int x, int y) { return MakeRGB(x * 10, y * 20, kMarker); });
    TRasterBitmap mapping;
    RotateNearest(places, mapping, 30, 1);
    ASSERT_EQ(SizeText(mapping.Size()), "24x20");
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    int mapped = 0;
    for (int y = 0; y < mapping.Height(); ++y) {
        for (int x = 0; x < mapping.Width(); ++x) {
            const TRGB place = mapping.GetPixelAsRGB(x, y);
            if (place.B != kMarker) continue;
            ++mapped;
            const double dx = x - (mapping.Width() - 1) / 2.0, dy = y - (mapping.Height() - 1) / 2.0;
            EXPECT_NEAR(place.R / 10, (kWidth - 1) / 2.0 + dx * c - dy * s, 2) << x << "," << y;
            EXPECT_NEAR(place.G / 20, (kHeight - 1) / 2.0 + dx * s + dy * c, 2) << x << "," << y;
        }
    }
    EXPECT_GT(mapped, kWidth * kHeight * 9 / 10);
    EXPECT_NE(mapping.GetPixelAsRGB(0, 0).B, kMarker);

    for (const TRasterPixelFormat format : kAllFormats) {
        SCOPED_TRACE(testing::Message() << "format " << +format);
        TRasterBitmap source = Converted(Waves(kWidth, kHeight), format);
        source.GetAlphaChannel();
        const auto expect_from = [&](const TRasterBitmap& target, auto place_of) {
            for (int y = 0; y < target.Height(); ++y) {
                for (int x = 0; x < target.Width(); ++x) {
                    if (const std::optional<TPoint> from = place_of(x, y)) {
                        ASSERT_EQ(target.GetPixelAsRGB(x, y), source.GetPixelAsRGB(from->X, from->Y)) << x << "," << y;
                    }
                }
            }
        };
        TRasterBitmap target;
        RotateNearest(source, target, 30, 1);
        EXPECT_EQ(target.PixelFormat(), format);
        EXPECT_FALSE(target.HasAlphaChannel());
        expect_from(target, [&](int x, int y) -> std::optional<TPoint> {
            const TRGB place = mapping.GetPixelAsRGB(x, y);
            if (place.B != kMarker) return std::nullopt;
            return TPoint{place.R / 10, place.G / 20};
        });

        RotateNearest(source, target, 90, 1);
        ASSERT_EQ(SizeText(target.Size()), SizeText({kHeight, kWidth}));
        expect_from(target, [](int x, int y) { return std::optional(TPoint{kWidth - 1 - y, x}); });
        RotateNearest(source, target, -90, 1);
        expect_from(target, [](int x, int y) { return std::optional(TPoint{y, kHeight - 1 - x}); });
        EXPECT_FALSE(target.HasAlphaChannel());
        EXPECT_TRUE(source.HasAlphaChannel());
    }
}

}  // namespace
}  // namespace reelpost::image
