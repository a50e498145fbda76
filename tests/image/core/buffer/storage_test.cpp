#include "image/core/buffer/dib_bitmap.h"
#include "image/core/buffer/platform_bitmaps.h"
#include "image/core/image_list/virtual_image_list.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/transform/crop.h"
#include "images.h"
#include "platform/graphics/canvas.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

bool PlatformHolds(TRasterPixelFormat format) {
    return BitCountOf(format) <= 8 || format == ra24RGB || format == ra32RGB;
}

/// The stored bytes of one pixel, or its bit.
std::string PixelAt(const TRasterBitmap& image, int x, int y) {
    const uint8_t* row = image.RowPointer(y);
    if (image.PixelFormat() == ra1g) return TestBitMSB(row, x) ? "1" : "0";
    const int size = image.BitCount() / 8;
    return std::string(reinterpret_cast<const char*>(row) + x * size, size);
}

/// Every format in every location that holds it must behave as it does in memory.
class EveryStorage : public testing::TestWithParam<std::tuple<TRasterPixelFormat, TRasterLocation>> {
protected:
    void SetUp() override {
        reference =
            Converted(Painted(13, 7, [](int x, int y) { return MakeRGB(x * 19, y * 37 + x, x * y * 9); }), format);
        for (int x = 0; x < 13; ++x) reference.SetAlphaPixel(x, x % 7, x * 10);
        threshold.emplace(MemoryThresholdOverride, location == raFile ? 0 : -1);
        image = Empty();
        image.Assign(reference);
        ASSERT_EQ(image.Location(), location == raTBitmap && !PlatformHolds(format) ? raMemory : location);
    }

    TRasterBitmap Empty() const {
        TRasterBitmap empty;
        empty.SetLocation(location);
        return empty;
    }

    const TRasterPixelFormat format = std::get<0>(GetParam());
    const TRasterLocation location = std::get<1>(GetParam());
    std::optional<ScopedSetting<int64_t>> threshold;
    TRasterBitmap reference, image;
};

TEST_P(EveryStorage, CopiesAndMovesKeepEverything) {
    EXPECT_TRUE(BitmapsEqual(image, reference));
    TRasterBitmap copy = Empty(), moved;
    copy.Assign(image);
    copy.MoveContentTo(moved);
    EXPECT_TRUE(BitmapsEqual(moved, reference));
    EXPECT_TRUE(copy.HasNoImage() && !copy.HasAlphaChannel());
    moved.MemoryThreshold = 1 << 20;
    moved.SetLocation(raMemory);
    moved.SetRowAlignment(8);
    EXPECT_EQ(moved.RowLength(), (13 * BitCountOf(format) + 7) / 8);
    EXPECT_TRUE(BitmapsEqual(moved, reference));
}

TEST_P(EveryStorage, ConvertsToEveryFormat) {
    for (const TRasterPixelFormat target : kAllFormats) {
        SCOPED_TRACE(+target);
        TRasterBitmap converted = Empty();
        converted.Assign(image);
        converted.ChangePixelFormat(target);
        EXPECT_EQ(converted.PixelFormat(), target);
        EXPECT_TRUE(converted.HasAlphaChannel());
        EXPECT_TRUE(BitmapsEqual(converted, Converted(TRasterBitmap(reference), target)));
    }
}

TEST_P(EveryStorage, ResizingKeepsPixelsPaletteAndAlpha) {
    image.ResizeCanvas(20, 4, 1, 77, rhCenter, rvBottom);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 13; ++x) {
            ASSERT_EQ(image.GetPixelAsRGB(x + 3, y), reference.GetPixelAsRGB(x, y + 3));
            ASSERT_EQ(image.GetAlphaPixel(x + 3, y), reference.GetAlphaPixel(x, y + 3));
        }
    }
    reference.FillWithValue(1);
    EXPECT_EQ(image.GetPixelAsRGB(2, 0), reference.GetPixelAsRGB(0, 0));
    EXPECT_EQ(image.GetPixelAsRGB(16, 3), reference.GetPixelAsRGB(0, 0));
    EXPECT_EQ(image.GetAlphaPixel(19, 3), 77);

    image.SetWidth(0);
    image.SetWidth(5);
    EXPECT_TRUE(image.IsAllZero());
    EXPECT_EQ(image.AlphaChannel()->Size(), (TSize{5, 4}));
}

TEST_P(EveryStorage, CropsKeepPixelsPaletteAndAlpha) {
    const TRasterLocation before = image.Location();
    // Two columns lie beyond the right edge.
    CropBitmap(image, 3, 2, 14, 5);
    ASSERT_EQ(SizeText(image.Size()), "12x4");
    EXPECT_EQ(image.PixelFormat(), format);
    EXPECT_EQ(image.Location(), before);
    EXPECT_THAT(image.Palette(), testing::ElementsAreArray(reference.Palette()));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(PixelAt(image, x, y), PixelAt(reference, x + 3, y + 2)) << x << ',' << y;
            ASSERT_EQ(image.GetAlphaPixel(x, y), reference.GetAlphaPixel(x + 3, y + 2)) << x << ',' << y;
        }
    }
    reference.FillWithValue(0);
    EXPECT_EQ(image.GetPixelAsRGB(11, 3), reference.GetPixelAsRGB(0, 0));
    EXPECT_EQ(image.GetAlphaPixel(11, 3), 0);
}

TEST_P(EveryStorage, ImageListKeepsPixelsPaletteAndAlpha) {
    test::TempFolder folder;
    ScopedSetting<Path> temp_folder(ImageTempFolder, folder.Root());
    TRasterVirtualImageList list("LIST");
    const TImageHandle handle = list.AddBitmap(image);
    ASSERT_NE(handle, TImageHandle::kNone);
    EXPECT_EQ(list.GetImagePixelFormat(handle), format);
    EXPECT_THAT(list.GetImagePalette(handle), testing::ElementsAreArray(reference.Palette()));

    TRasterBitmap* lent = list.GetBitmap(handle);
    ASSERT_NE(lent, nullptr);
    EXPECT_TRUE(BitmapsEqual(*lent, reference));
    lent->SetAlphaPixel(0, 0, 3);
    reference.SetAlphaPixel(0, 0, 3);
    list.ReleaseBitmap(lent, true);
    lent = list.GetBitmap(handle);
    EXPECT_TRUE(BitmapsEqual(*lent, reference));
    list.ReleaseBitmap(lent, false);
}

TEST_P(EveryStorage, MovesOverlappingRegions) {
    image.MoveRegion(1, 0, 9, 4, 3, 2, 0);
    for (int y = 0; y <= 4; ++y) {
        for (int x = 1; x <= 9; ++x) ASSERT_EQ(image.GetPixelAsRGB(x + 2, y + 2), reference.GetPixelAsRGB(x, y));
    }
    EXPECT_EQ(image.GetPixelAsRGB(12, 6), reference.GetPixelAsRGB(12, 6));
    reference.FillWithValue(0);
    EXPECT_EQ(image.GetPixelAsRGB(9, 1), reference.GetPixelAsRGB(0, 0));
}

TEST_P(EveryStorage, RawRecordRestoresEverything) {
    image.DisplayMax = 0.5;
    image.ChannelOffsets = {1, -2, 3, 4};
    TRasterBitmap read = Empty();
    ASSERT_TRUE(read.ReadRawImage(image.WriteRawImage()));
    EXPECT_TRUE(BitmapsEqual(read, reference));
    EXPECT_TRUE(static_cast<DisplaySettings&>(read) == image);
}

TEST_P(EveryStorage, DrawsItsColours) {
    TRasterBitmap screen = Empty();
    screen.Reallocate(26, 14, ra24RGB);
    image.StretchDrawToRasterBitmap(screen, screen.Bounds(), image.Bounds(),
                                    {.UseAlpha = false, .RowDuplication = true});
    const auto doubled = [&](int x, int y) { return reference.GetPixelAsRGB(x / 2, y / 2); };
    EXPECT_TRUE(BitmapsEqual(screen, Painted(26, 14, doubled)));
}

INSTANTIATE_TEST_SUITE_P(, EveryStorage,
                         testing::Combine(testing::ValuesIn(kAllFormats),
                                          testing::Values(raMemory, raFile, raTBitmap)));

TEST(Storage, ThresholdChoosesBetweenMemoryAndFile) {
    ScopedSetting threshold(MemoryThresholdOverride, 1000);
    TRasterBitmap small(10, 10, ra24RGB);
    EXPECT_EQ(small.Location(), raMemory);
    EXPECT_EQ(small.RowPointer(0), small.RowPointer(9) + 9 * 32);
    EXPECT_EQ(TRasterBitmap(20, 20, ra24RGB).Location(), raFile);

    test::FileSizeLimit full_disk(100);
    EXPECT_EQ(TRasterBitmap(20, 20, ra24RGB).Location(), raMemory);
}

TEST(Storage, AllocateKeepsAnUnchangedImageAndReportsFailure) {
    TRasterBitmap image(4, 4, ra8g);
    image.SetPixelByte(1, 1, 9);
    ASSERT_TRUE(image.Allocate(4, 4, ra8g));
    EXPECT_EQ(image.GetPixelByte(1, 1), 9);
    image.Assign(TRasterBitmap(image));
    ASSERT_TRUE(image.Allocate(4, 4, ra8g));
    EXPECT_TRUE(image.IsAllZero());

    for (const TSize size : {TSize{0, 10}, TSize{32768, 21846}, TSize{INT32_MAX, INT32_MAX}}) {
        EXPECT_FALSE(image.Allocate(size.Width, size.Height, ra24RGB));
        EXPECT_EQ(image.Size(), TSize{});
        EXPECT_EQ(image.PixelFormat(), ra24RGB);
    }
    image.SetLocation(raTBitmap);
    EXPECT_FALSE(image.Allocate(4, 4, ra32f));
    ASSERT_TRUE(image.Allocate(4, 4, ra16g));
    EXPECT_EQ(image.PixelFormat(), ra8g);
}

TEST(Storage, FailedOperationsLeaveTheImageAsItWas) {
    TRasterBitmap image = Converted(Waves(8, 8), raCMYK);
    image.SetAlphaPixel(1, 1, 5);
    const TRasterBitmap before(image);
    EXPECT_THAT([&] { image.GetPlatformCanvas(); },
                testing::ThrowsMessage<EInvalidOperation>("raCMYK pixel format not allowed when Location=raTBitmap"));
    EXPECT_THROW(image.SetSize(30000, 30000), EOutOfResources);
    EXPECT_THROW(image.RowPointer(8), EInvalidOperation);
    EXPECT_TRUE(BitmapsEqual(image, before));
}

TEST(Storage, PinnedRowsOfAFileSurviveOtherRows) {
    ScopedSetting threshold(MemoryThresholdOverride, 0);
    TRasterBitmap image(4, 4, ra8g);
    uint8_t* pinned = image.MapRowPersistent(1);
    image.SetPixelByte(0, 1, 7);
    image.SetPixelByte(0, 2, 8);
    pinned[1] = 9;
    image.UnmapRow(1);
    EXPECT_THAT(LevelsOf(image, 1), ElementsAre(7, 9, 0, 0));

    image.Access = kReadOnly;
    image.SetPixelByte(0, 3, 1);
    image.UnmapAllRows();
    EXPECT_EQ(image.GetPixelByte(0, 3), 0);
}

TEST(Storage, WrappedBitmapAndImageFollowEachOther) {
    TBitmap bitmap(4, 2, pf24bit);
    {
        TRasterBitmap image;
        image.WrapPlatformBitmap(&bitmap);
        image.GetAlphaChannel();
        bitmap.SetSize(6, 3);
        image.GetPlatformCanvas().SetPixel(5, 2, clLime);
        EXPECT_EQ(image.GetPixelAsRGB(5, 2), MakeRGB(0, 255, 0));
        EXPECT_EQ(image.AlphaChannel()->Size(), (TSize{6, 3}));
        image.ChangePixelFormat(ra8g);
    }
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    EXPECT_EQ(bitmap.Canvas().Pixel(5, 2), RGB(181, 181, 181));
}

TEST(Storage, WrappedMemoryIsBottomUp) {
    alignas(4) uint8_t block[8] = {};
    TRasterBitmap image;
    image.WrapMemoryBlock(block, 3, 2, ra8p);
    image.SetPixelByte(1, 0, 5);
    EXPECT_EQ(block[5], 5);
    EXPECT_EQ(image.PaletteCount(), 256);
}

TEST(Exchange, ReadsEveryPlatformFormat) {
    const struct {
        TPixelFormat format;
        Bytes row;
        TRasterPixelFormat becomes;
        TRGB second_pixel;
    } cases[] = {
        {pf1bit, {0x40}, ra8p, MakeRGB(0, 0, 255)},
        {pf4bit, {0x12}, ra8p, MakeRGB(0, 255, 0)},
        {pf8bit, {0, 2}, ra8p, MakeRGB(0, 255, 0)},
        {pf15bit, {0, 0, 0xFF, 0x7F}, ra24RGB, MakeRGB(248, 248, 248)},
        {pf16bit, {0, 0, 0xFE, 0xFF}, ra24RGB, MakeRGB(248, 252, 240)},
        {pf32bit, {0, 0, 0, 0, 1, 2, 3, 4}, ra32RGB, MakeRGB(3, 2, 1)},
    };
    for (const auto& test : cases) {
        TBitmap bitmap(2, 1, test.format);
        bitmap.SetPalette(std::array{clRed, clBlue, clLime});
        std::ranges::copy(test.row, bitmap.ScanLine(0));
        TRasterBitmap image(2, 1, ra8p);
        image.SetPaletteEntry(200, kWhite);
        image.Assign(bitmap);
        EXPECT_EQ(image.PixelFormat(), test.becomes) << test.format;
        EXPECT_EQ(image.GetPixelAsRGB(1, 0), test.second_pixel) << test.format;
        EXPECT_EQ(image.GetPaletteEntry(200), kBlack) << test.format;
    }
}

TEST(Exchange, MasksAndDibBitmaps) {
    TRasterMask mask;
    Levels({0, 90, 255}).CopyToMask(mask);
    TRasterBitmap image;
    image.CopyFromMask(&mask);
    EXPECT_EQ(image.PixelFormat(), ra8g);
    EXPECT_THAT(LevelsOf(image), ElementsAre(0, 90, 255));

    TRasterDibbitmap dib;
    EXPECT_FALSE(dib.Allocate(2, 1, ra8g));
    ASSERT_TRUE(dib.Allocate(2, 1, ra24RGB));
    dib.Canvas().SetPixel(1, 0, clLime);
    image.CopyFromDibBitmap(dib);
    EXPECT_THAT(LevelsOf(image), ElementsAre(0, 255));
}

TEST(Exchange, PlatformBitmapCopiesKeepTheirColourTable) {
    TBitmap source(3, 2, pf8bit);
    const std::vector<TColor> colors{clRed, clLime, clBlue};
    source.SetPalette(colors);
    source.ScanLine(1)[2] = 2;
    TBitmap target(5, 5, pf24bit);
    CopyTBitmap(source, target);
    EXPECT_EQ(target.PixelFormat(), pf8bit);
    EXPECT_EQ(target.Palette(), source.Palette());
    EXPECT_EQ(target.Canvas().Pixel(2, 1), clBlue);

    CopyTBitmap(TBitmap(0, 0, pf4bit), target);
    EXPECT_EQ(std::tuple(target.Width(), target.Height(), target.PixelFormat()), std::tuple(1, 1, pf4bit));
}

TEST(Regions, CopiesAreClipped) {
    const auto copied = [](int source_x, int target_x, int width) {
        TRasterBitmap target(4, 1, ra8g);
        Levels({1, 2, 3, 4, 5}, ra8g).CopyRegionTo(target, source_x, 0, target_x, 0, width, 1);
        return LevelsOf(target);
    };
    EXPECT_THAT(copied(0, -3, 5), ElementsAre(4, 5, 0, 0));
    EXPECT_THAT(copied(1, 2, INT32_MAX), ElementsAre(0, 0, 2, 3));
    for (const TPoint outside : {TPoint{5, 0}, TPoint{0, 4}, TPoint{-3, 0}, TPoint{0, -3}, TPoint{0, INT32_MIN}})
        EXPECT_THAT(copied(outside.X, outside.Y, 3), testing::Each(0));
}

TEST(Regions, AlphaIsCombinedMergedAndTracked) {
    TRasterBitmap image = Flat(2, 1, MakeRGB(200, 100, 50)), other = Flat(2, 1, kBlack);
    EXPECT_TRUE(image.GetAlphaChannel()->Full);
    EXPECT_EQ(image.GetAlphaChannel()->GetAlphaChannel(), nullptr);
    image.GetAlphaChannel()->FillRegion(-5, -5, 1000, 1000, 0);
    EXPECT_FALSE(image.GetAlphaChannel()->Full);

    other.GetAlphaChannel()->FillWithValue(128);
    for (const TPoint outside : {TPoint{2, 0}, TPoint{0, 1}, TPoint{-2, 0}})
        other.CombineAlphaRegionTo(image, 0, 0, outside.X, outside.Y, 2, 1);
    EXPECT_THAT(LevelsOf(*image.AlphaChannel()), testing::Each(0));
    other.CombineAlphaRegionTo(image, 0, 0, 1, 0, 9, 9);
    image.RemoveAlphaChannel(true, clBlack);
    EXPECT_EQ(image.GetPixelRGB(0, 0), kBlack);
    EXPECT_EQ(image.GetPixelRGB(1, 0), MakeRGB(100, 50, 25));
}

TEST(Equality, LooksAtFormatAndPaletteButNotPadding) {
    TRasterBitmap a(3, 1, ra1g), b(3, 1, ra1g);
    b.RowPointer(0)[0] = 0x1F;
    EXPECT_TRUE(BitmapsEqual(a, b));
    b.RowPointer(0)[0] = 0x20;
    EXPECT_FALSE(BitmapsEqual(a, b));

    TRasterBitmap black(1, 1, ra8p), white(1, 1, ra8p);
    white.SetPaletteEntry(0, kWhite);
    EXPECT_FALSE(BitmapsEqual(black, white));
    EXPECT_FALSE(BitmapsEqual(TRasterBitmap(1, 1, ra24RGB), TRasterBitmap(1, 1, raCIELab)));
}

TEST(RawRecord, HasTheStoredLayout) {
    TRasterBitmap image = Painted(1, 2, [](int, int y) { return MakeRGB(1, 2, 3 + y); });
    image.DisplayMax = 1;
    image.Contrast = -2;
    image.SetAlphaPixel(0, 1, 9);
    EXPECT_EQ(image.WriteRawImage(),
              HexToBytes("5241535445524249544D4150 00000000 00000000 01000000 02000000 05 00 00010000"
                         "0000000000000000 000000000000F03F 00000000000000000000000000000000 00 FEFFFFFF 20000000"
                         "03020100 04020100 01 FFFFFFFF 09FFFFFF 00"));
    EXPECT_EQ(TRasterBitmap().WriteRawImage().size(), 76u);
}

TEST(RawRecord, DamageIsRefusedAndChangesNothing) {
    TRasterBitmap source = Waves(3, 2), image = Levels({1, 2});
    source.SetAlphaPixel(0, 0, 1);
    const Bytes record = source.WriteRawImage();
    for (size_t size = 0; size < record.size(); ++size) EXPECT_FALSE(image.ReadRawImage(ByteSpan(record).first(size)));

    // Tag, version, palette count, width, height, format, alignment.
    const std::pair<int, uint8_t> damages[] = {{11, 'Q'},  {15, 0x80}, {19, 0x7F}, {19, 0xFF}, {23, 0x7F},
                                               {27, 0x80}, {28, 11},   {71, 0},    {74, 0x40}};
    for (const auto& [position, value] : damages) {
        Bytes damaged = record;
        damaged[position] = value;
        EXPECT_FALSE(image.ReadRawImage(damaged)) << position;
    }
    EXPECT_TRUE(BitmapsEqual(image, Levels({1, 2})));
}

}  // namespace
}  // namespace reelpost::image
