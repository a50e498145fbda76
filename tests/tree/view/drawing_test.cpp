#include <gtest/gtest.h>

#include <QCursor>
#include <set>

#include "platform/graphics/qt_bridge.h"
#include "tree/header/button_layout.h"
#include "tree/view/artwork.h"
#include "tree/view/blend.h"
#include "tree/view/shared_images.h"
#include "tree/view/wide_text.h"

namespace reelpost::tree {
namespace {

TBitmap Filled(uint32_t argb, int width = 1, int height = 1) {
    TBitmap bitmap(width, height);
    bitmap.SetHasAlpha(true);
    for (int y = 0; y < height; ++y) bitmap.WriteArgb(0, y, std::vector(width, argb));
    return bitmap;
}

uint32_t PixelOf(const TBitmap& bitmap, int x = 0, int y = 0) { return ToQImage(bitmap).pixel(x, y); }

TEST(Blend, WeighsIn256thsAndClampsTheBias) {
    const struct {
        TRowBlendMode mode;
        uint8_t alpha;
        int bias;
        uint32_t expected;
    } kCases[] = {
        {rbConstant, 0, 0, 0xFF00FA64},
        {rbConstant, 255, 0, 0x80FE0064},
        {rbConstant, 0, 20, 0xFF14FF78},
        {rbConstant, 0, -50, 0xCD00C832},
        {rbSourceAlpha, 0, 0, 0xBF7F7D64},
        {rbScaledSourceAlpha, 128, 0, 0xDF3FBB64},
        {rbColor, 128, RGB(200, 0, 50), 0x7F647D4B},
    };
    const TBitmap source = Filled(0x80FF0064);
    for (const auto& [mode, alpha, bias, expected] : kCases) {
        TBitmap target = Filled(0xFF00FA64);
        BlendRect(&source, target, target.Bounds(), {}, mode, alpha, bias);
        EXPECT_EQ(PixelOf(target), expected) << mode << ' ' << int{alpha} << ' ' << bias;
    }
}

TEST(Blend, StaysInsideBothBitmaps) {
    const TBitmap source = Filled(0xFFFFFFFF, 3, 3);
    TBitmap target = Filled(0xFF000000, 4, 4);
    BlendRect(&source, target, {-5, -5, 50, 50}, {-3, -7}, rbConstant, 128, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(PixelOf(target, i % 4, i / 4), i == 2 || i == 3 ? 0xFF7F7F7F : 0xFF000000) << i;
    }
}

TEST(WideText, IsShortenedToTheLongestPrefixThatFits) {
    const TCanvas canvas;
    const std::u16string text = u"Reel \U0001F39E number one";
    const int dots = canvas.TextWidth(u"...");
    EXPECT_EQ(ShortenWideText(canvas, text, dots), u"");
    EXPECT_EQ(ShortenWideText(canvas, text, dots + canvas.TextWidth(u"Reel")), u"Reel...");
    EXPECT_EQ(ShortenWideText(canvas, text, dots + canvas.TextWidth(u"Reel") - 1), u"Ree...");
    for (int width = 0; width < canvas.TextWidth(text); ++width) {
        EXPECT_TRUE(ToQString(ShortenWideText(canvas, text, width)).isValidUtf16()) << width;
    }
}

TEST(WideText, BreaksAtEveryKindOfLineEnd) {
    const TCanvas canvas;
    using namespace std::literals;
    const TRect rect = MeasureWideText(canvas, u"a\r\nwidest\rb\nc\u2028d\0\nunseen"sv, {5, 7, 6, 8}, {}, true);
    EXPECT_EQ(rect, TRect::At({5, 7}, {canvas.TextWidth(u"widest"), 5 * canvas.TextMetrics().Height}));
}

TEST(Artwork, EveryKindTellsTheCheckStatesApart) {
    for (TCheckImageKind kind :
         {ckLightCheck, ckDarkCheck, ckLightTick, ckDarkTick, ckFlat, ckXP, ckSystem, ckSystemFlat}) {
        const TImageList& list = *SharedImages::Get().CheckImages(kind);
        ASSERT_EQ(list.Count(), kCheckImageCount);
        std::set<std::string> different;
        for (int index : {0, 1, 5, 9, 13, 16, 17, 21}) {
            const QImage image = ToQImage(list.Image(index));
            different.emplace(reinterpret_cast<const char*>(image.bits()), image.sizeInBytes());
        }
        EXPECT_EQ(different.size(), 8u) << kind;
    }
    EXPECT_EQ(LoadTreeCursor("TREE_MOVENE", 2).hotSpot(), QPoint(16, 16));
    EXPECT_THROW(LoadTreeBitmap("TREE_MOVENE", 1), EResNotFound);
}

TEST(ButtonLayout, PlacesImageTextAndSortGlyph) {
    const struct {
        TAlignment alignment;
        TTreeHeaderColumnLayout layout;
        TBiDiMode mode;
        int width;
        int image_x, text_left, text_right, sort_x;
    } kCases[] = {
        {taLeftJustify, blGlyphLeft, bdLeftToRight, 200, 4, 23, 63, 66},
        {taLeftJustify, blGlyphRight, bdLeftToRight, 200, 47, 4, 44, 66},
        {taRightJustify, blGlyphLeft, bdLeftToRight, 200, 124, 143, 183, 186},
        {taRightJustify, blGlyphLeft, bdRightToLeft, 200, 17, 36, 76, 4},
        {taCenter, blGlyphLeft, bdLeftToRight, 200, 70, 89, 129, 132},
        {taCenter, blGlyphTop, bdLeftToRight, 200, 92, 75, 115, 118},
        {taLeftJustify, blGlyphLeft, bdLeftToRight, 60, 4, 23, 43, 46},
    };
    for (const auto& c : kCases) {
        const ButtonLayout layout = LayOutButton(
            {TSize{40, 12}, TSize{16, 16}, TSize{10, 10}, c.layout, c.alignment, c.mode, /*margin=*/4, /*spacing=*/3},
            {0, 0, c.width, 40});
        EXPECT_EQ(std::tuple(layout.ImagePos.X, layout.TextRect.Left, layout.TextRect.Right, layout.SortGlyphPos.X),
                  std::tuple(c.image_x, c.text_left, c.text_right, c.sort_x));
        EXPECT_EQ(layout.TextRect.Top, c.layout == blGlyphTop ? 23 : 14);
    }
}

}  // namespace
}  // namespace reelpost::tree
