#include <gmock/gmock.h>

#include "image/core/mask/raster_mask.h"
#include "picture_text.h"

namespace reelpost::image {
namespace {

TRasterMask MaskOver(TSize size, int bits, const TRect& area) {
    TRasterMask mask(size.Width, size.Height, bits);
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) mask.SetPixel(x, y, bits == 1 ? 1 : 200);
    }
    return mask;
}

const Legend kLegend{{clWhite, '.'}, {clRed, 'r'}, {clBlue, 'b'}, {clBlack, '#'}, {RGB(97, 97, 97), 'g'}};

TEST(MaskDrawing, OutlinesTheZoomedBorderInMovingDashes) {
    for (const int bits : {1, 8}) {
        const TRasterMask mask = MaskOver({6, 5}, bits, {2, 2, 5, 4});
        TBitmap view = WhiteBitmap(11, 8);
        mask.DrawOutline(view.Canvas(), {0, 0, 3, 3}, {0, 0, 1, 1}, 0, clRed, clBlue);
        mask.DrawOutline(view.Canvas(), {1, 0, 11, 8}, {1, 1, 6, 5}, -3, clRed, clBlue);
        EXPECT_EQ(PictureText(view, kLegend),
                  "...........\n"
                  "...........\n"
                  "...bbrrrr..\n"
                  "...b....b..\n"
                  "...r....b..\n"
                  "...rrrbbb..\n"
                  "...........\n"
                  "...........\n");
    }
}

TEST(MaskDrawing, DrawsNoBorderWhereTheViewCutsTheSelection) {
    TBitmap view = WhiteBitmap(5, 5);
    MaskOver({20, 5}, 1, {0, 1, 13, 4}).DrawOutline(view.Canvas(), view.Bounds(), {9, 0, 14, 5}, 0, clBlack, clBlack);
    EXPECT_EQ(PictureText(view, kLegend), ".....\n.###.\n...#.\n.###.\n.....\n");
}

TEST(MaskDrawing, InvertsUnderOneBitMasksOnly) {
    TBitmap view = WhiteBitmap(7, 4);
    const TRect target{1, 0, 7, 4}, source{9, 1, 12, 3};
    const TRasterMask mask = MaskOver({12, 4}, 1, {10, 2, 12, 4});
    mask.DrawInverted(view.Canvas(), target, source);
    MaskOver({12, 4}, 8, {0, 0, 12, 4}).DrawInverted(view.Canvas(), target, source);
    EXPECT_EQ(PictureText(view, kLegend), ".......\n.......\n...####\n...####\n");
    mask.DrawInverted(view.Canvas(), target, source);
    EXPECT_EQ(PictureText(view, kLegend), PictureText(WhiteBitmap(7, 4), kLegend));
}

TEST(MaskDrawing, MarksTheOuterAreaWithinTheBitmap) {
    TBitmap view = WhiteBitmap(6, 3);
    TRasterMask(5, 5, 1).MarkOuterArea(view, view.Bounds(), {0, 0, 5, 5});
    MaskOver({5, 5}, 1, {0, 0, 2, 5}).MarkOuterArea(view, {-2, 1, 8, 11}, {0, 0, 5, 5});
    EXPECT_EQ(PictureText(view, kLegend), "......\n..g.g.\n...g.g\n");
}

}  // namespace
}  // namespace reelpost::image
