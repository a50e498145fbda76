#include <gtest/gtest.h>

#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/media/bmp_reader.h"
#include "platform/base/zlib_stream.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::movie {
namespace {

TMemoryStream Saved(const TBMPReader& bitmap) {
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    stream.SetPosition(0);
    return stream;
}

TEST(BMPReader, DataShorterThanItsHeadersIsRefusedWhileShortPixelsAreKept) {
    TBMPReader bitmap;
    bitmap.SetSize(3, 2, 24);
    EXPECT_EQ(bitmap.RowStride(), 12);
    EXPECT_EQ(bitmap.RowPadding(), 3);
    bitmap.FillColor(0x112233);
    TMemoryStream whole = Saved(bitmap);
    const ByteSpan bytes = whole.Data();

    for (size_t cut : {0, 10, 30, 53}) {
        TMemoryStream part(Bytes(bytes.begin(), bytes.begin() + cut));
        TBMPReader loaded;
        EXPECT_THROW(loaded.LoadFromStream(part), EBMPError) << cut;
    }
    TMemoryStream short_pixels(Bytes(bytes.begin(), bytes.begin() + 54 + 12));
    TBMPReader loaded;
    loaded.LoadFromStream(short_pixels);
    EXPECT_EQ(loaded.GetPixelColor(0, 2), (TBGR{0x33, 0x22, 0x11}));
    EXPECT_EQ(loaded.GetPixelColor(1, 0), TBGR{});
}

TEST(BMPReader, RefusesHugeSizesBeforeAllocating) {
    TBMPReader bitmap;
    bitmap.SetSize(1, 1, 8);
    TMemoryStream file = Saved(bitmap);
    Bytes bytes(file.Data().begin(), file.Data().end());
    for (int i = 0; i < 4; ++i) bytes[18 + i] = 0xFF >> (i == 3);  // width 2^31 - 1
    TMemoryStream huge(bytes);
    EXPECT_THROW(bitmap.LoadFromStream(huge), EBMPError);
    // A depth no bitmap has, whose size would overflow a reckoning in 64 bits.
    bytes[28] = bytes[29] = 0xFF;
    TMemoryStream deep(bytes);
    EXPECT_THROW(bitmap.LoadFromStream(deep), EBMPError);
    // A picture of many megabytes from a file of a few bytes.
    TBMPReader large;
    large.SetSize(4000, 4000, 24);
    TMemoryStream saved = Saved(large);
    TMemoryStream headers_only(Bytes(saved.Data().begin(), saved.Data().begin() + 54));
    EXPECT_THROW(large.LoadFromStream(headers_only), EBMPError);
}

TEST(BMPReader, ColorCountCompactsThePaletteAndFollowsTheTransparentEntry) {
    TBMPReader bitmap;
    bitmap.SetSize(4, 1, 8);
    for (int i = 0; i < 256; ++i) bitmap.SetPaletteEntry(i, 0xFF000000 | i);
    bitmap.SetPaletteEntry(200, 0x00ABCDEF);
    for (int x = 0; x < 4; ++x) bitmap.SetPixelIndex(0, x, x % 2 == 0 ? 3 : 200);
    TMemoryStream file = Saved(bitmap);
    TBMPReader loaded;
    loaded.LoadFromStream(file);
    EXPECT_EQ(loaded.TransparentIndex(), 200);
    EXPECT_EQ(loaded.ColorCount(), 2);
    EXPECT_EQ(loaded.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(loaded.GetPixelIndex(0, 1), 1);
    EXPECT_EQ(loaded.TransparentIndex(), 1);

    // The image makes the renumbered entry transparent, not the one that now holds another colour.
    TMemoryStream again = Saved(bitmap);
    TFlashImage image(nullptr);
    image.LoadFromStream(again);
    EXPECT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetBitmap().PaletteEntry(0) >> 24, 255u);
    EXPECT_EQ(image.GetBitmap().PaletteEntry(1) >> 24, 0u);
}

TEST(BMPReader, ATransparentEntryThatNoPixelUsesLeavesThePicture) {
    TBMPReader bitmap;
    bitmap.SetSize(4, 1, 8);
    for (int i = 0; i < 5; ++i) bitmap.SetPaletteEntry(i, 0xFF000000 | i * 0x10);
    bitmap.SetPaletteEntry(3, 0x00333333);
    for (int x = 0; x < 4; ++x) bitmap.SetPixelIndex(0, x, x < 3 ? x : 4);
    TMemoryStream file = Saved(bitmap);
    TFlashImage image(nullptr);
    image.LoadFromStream(file);
    EXPECT_EQ(image.ColorCount(), 4);
    EXPECT_EQ(image.GetBitmap().TransparentIndex(), -1);
    EXPECT_FALSE(image.HasAlpha());
    // What was entry 4 now stands at 3, as opaque as it was.
    EXPECT_EQ(image.GetBitmap().PaletteEntry(3), 0xFF000040u);
}

TEST(FlashImage, TheWidestPicturesKeepTheirRowPadding) {
    TBMPReader bitmap;
    bitmap.SetSize(65535, 1, 8);
    bitmap.SetPixelIndex(0, 65534, 1);
    TFlashImage image(nullptr);
    image.LoadFromBitmap(bitmap);
    image.MakeLosslessData();
    image.GetDataStream().SetPosition(0);
    InflateStream inflate(image.GetDataStream());
    // Two palette entries of three bytes, then one row padded to 65536 indexes.
    const Bytes pixels = inflate.ReadUpTo(1 << 20);
    ASSERT_EQ(pixels.size(), 6u + 65536u);
    EXPECT_EQ(pixels[6 + 65534], 1);
}

TEST(BMPReader, OneBitPictureOfOneColourKeepsThatColour) {
    TBMPReader bitmap;
    bitmap.SetSize(20, 2, 1);
    EXPECT_EQ(bitmap.RowStride(), 4);
    bitmap.SetPaletteEntry(0, 0xFF000000);
    bitmap.SetPaletteEntry(1, 0xFF00FF00);
    bitmap.FillValue(1);
    EXPECT_EQ(bitmap.ColorCount(), 1);
    EXPECT_EQ(bitmap.GetPixelIndex(1, 19), 0);
    EXPECT_EQ(bitmap.GetPixelColor(1, 19), (TBGR{0, 0xFF, 0}));
}

TEST(BMPReader, ExpandsChannelsOfBitFields) {
    TBMPReader bitmap;
    bitmap.Setup(nullptr, 1, 5, 6, 5, 16, 1);
    bitmap.FillValue(0xFFFF);
    EXPECT_EQ(bitmap.GetPixelColor(0, 0), (TBGR{255, 255, 255}));
    bitmap.SetPixelColor(0, 0, 0x0000FF00);
    EXPECT_EQ(bitmap.GetPixelColor(0, 0), (TBGR{0, 255, 0}));
}

TEST(BMPReader, TakesEveryFormatOfAPlatformBitmap) {
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap bitmap(7, 3, format);
        if (format == pf8bit) {
            std::vector<TColor> palette(256);
            for (int i = 0; i < 256; ++i) palette[i] = RGB(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
            bitmap.SetPalette(palette);
        }
        for (int y = 0; y < 3; ++y) {
            std::vector<uint32_t> row(7);
            for (int x = 0; x < 7; ++x) row[x] = 0xFF000000 | uint32_t(x * 40) << 16 | uint32_t(y * 90) << 8 | 0x5A;
            bitmap.WriteArgb(0, y, row);
        }
        TBMPReader reader;
        reader.LoadFromHandle(bitmap);
        ASSERT_EQ(reader.Width(), 7);
        ASSERT_EQ(reader.RowCount(), 3);
        EXPECT_EQ(reader.BitCount(), bitmap.BitCount());
        for (int y = 0; y < 3; ++y) {
            std::vector<uint32_t> expected(7);
            bitmap.ReadArgb(0, y, expected);
            for (int x = 0; x < 7; ++x) {
                const TBGR color = reader.GetPixelColor(reader.RowFromTop(y), x);
                EXPECT_EQ(PackBGR(color), expected[x] & 0xFFFFFF) << format << " at " << x << ", " << y;
            }
        }
    }
    // Only a bitmap that says so has alpha in its fourth bytes.
    TBitmap drawn(2, 1, pf32bit);
    drawn.ScanLine(0)[3] = 0x7F;
    TBMPReader reader;
    reader.LoadFromHandle(drawn);
    EXPECT_FALSE(reader.HasAlpha());
    drawn.SetHasAlpha(true);
    reader.LoadFromHandle(drawn);
    EXPECT_TRUE(reader.HasAlpha());
}

TEST(BMPReader, AppliesItsPaletteToAPlatformBitmapOfTheSameDepth) {
    TBMPReader reader;
    reader.SetSize(2, 2, 4);
    for (int i = 0; i < 16; ++i) reader.SetPaletteEntry(i, 0xFF000000 | uint32_t(i) << 16 | 0x80 << 8 | 0x01);
    TBitmap section(2, 2, pf4bit);
    EXPECT_EQ(reader.ApplyPalette(section), 16);
    EXPECT_EQ(section.Palette()[9], RGB(9, 0x80, 0x01));
    TBitmap deeper(2, 2, pf8bit);
    EXPECT_EQ(reader.ApplyPalette(deeper), 0);
    TBitmap true_color(2, 2, pf24bit);
    EXPECT_EQ(reader.ApplyPalette(true_color), 0);
}

TEST(FlashImage, ThirtyTwoBitPicturesAreOpaqueUnlessTheMovieChecksAlpha) {
    TBMPReader bitmap;
    bitmap.SetSize(2, 1, 32);
    bitmap.FillColor32(0x00102030);
    bitmap.ScanLine(0)[3] = 0x80;
    for (bool check : {false, true}) {
        TFlashMovie movie(0, 0, 2, 1, 12, swf::scPix);
        movie.CheckImageAlpha = check;
        TFlashImage image(&movie);
        image.LoadFromBitmap(bitmap);
        image.MakeLosslessData();
        image.GetDataStream().SetPosition(0);
        InflateStream inflate(image.GetDataStream());
        const Bytes pixels = inflate.ReadBytes(8);
        EXPECT_EQ(pixels, check ? (Bytes{0x80, 0x10, 0x20, 0x30, 0, 0, 0, 0})
                                : (Bytes{255, 0x10, 0x20, 0x30, 255, 0x10, 0x20, 0x30}));
    }
}

TEST(FlashImage, AnAlphaChannelGivenForOnePictureDoesNotOutliveIt) {
    TBMPReader bitmap;
    bitmap.SetSize(2, 1, 32);
    bitmap.FillColor32(0x40102030);
    TBMPReader alpha;
    alpha.SetSize(2, 1, 8);
    TFlashMovie movie(0, 0, 2, 1, 12, swf::scPix);
    TFlashImage image(&movie);
    image.LoadFromBitmap(bitmap);
    image.SetAlphaFromBitmap(alpha);
    // The next picture's alpha bytes count as little as the movie says they do.
    image.LoadFromBitmap(bitmap);
    image.MakeLosslessData();
    image.GetDataStream().SetPosition(0);
    InflateStream inflate(image.GetDataStream());
    EXPECT_EQ(inflate.ReadBytes(4), (Bytes{255, 0x10, 0x20, 0x30}));
}

}  // namespace
}  // namespace reelpost::movie
