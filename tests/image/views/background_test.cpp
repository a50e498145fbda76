#include <gmock/gmock.h>

#include "image/views/background.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::image {
namespace {

constexpr TColor kColor = RGB(10, 120, 200), kComplement = RGB(245, 135, 55), kUntouched = clFuchsia;

TColor PixelOf(const TBitmap& bitmap, TPoint point) {
    uint32_t argb = 0;
    bitmap.ReadArgb(point.X, point.Y, {&argb, 1});
    return RGB(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
}

/// Darker on the whole than the area's fill, which lies in its corner.
bool Darker(TColor color, TColor than) {
    return GetRValue(color) + GetGValue(color) + GetBValue(color) < GetRValue(than) + GetGValue(than) + GetBValue(than);
}

struct Probe {
    TPoint point;
    TColor expected;
};

struct StyleCase {
    const char* name;
    TRasterBackgroundStyle style;
    TColor color = kColor;
    TPixelFormat format = pf24bit;
    TRect image;
    std::vector<Probe> probes;
    std::vector<TPoint> darkened = {};
};

// The area is 40 x 40; the image, where a style needs one, lies from 10 to 30 both ways.
const StyleCase kStyles[] = {
    {"solid", rabsSolid, kColor, pf24bit, {}, {{{5, 5}, kColor}, {{39, 39}, kColor}}},
    {"chessboard on pixels starts with the colour",
     rabsChessboard,
     kColor,
     pf24bit,
     {},
     {{{0, 0}, kColor}, {{15, 15}, kColor}, {{16, 0}, kComplement}, {{0, 16}, kComplement}, {{16, 16}, kColor}}},
    {"chessboard with a brush starts with the complement",
     rabsChessboard,
     kColor,
     pf32bit,
     {},
     {{{0, 0}, kComplement}, {{15, 15}, kComplement}, {{16, 0}, kColor}, {{32, 32}, kComplement}}},
    {"diagonals in the complement",
     rabsDiagonals,
     clWhite,
     pf24bit,
     {},
     {{{5, 5}, clBlack}, {{34, 6}, clBlack}, {{5, 20}, clWhite}}},
    {"cropped has a sunken edge",
     rabsCropped,
     kColor,
     pf24bit,
     {10, 10, 30, 30},
     {{{2, 2}, clBtnFace}, {{20, 20}, clBtnFace}},
     {{8, 20}}},
    {"cropped without an edge for a thin image",
     rabsCropped,
     kColor,
     pf24bit,
     {10, 10, 11, 30},
     {{{8, 20}, clBtnFace}, {{2, 2}, clBtnFace}}},
    {"crop shadow right and below",
     rabsCropShadow,
     kColor,
     pf24bit,
     {10, 10, 30, 30},
     {{{2, 2}, kColor}},
     {{31, 20}, {20, 31}}},
    {"soft shadow around the image",
     rabsSoftShadow,
     kColor,
     pf24bit,
     {10, 10, 30, 30},
     {{{2, 2}, kColor}},
     {{31, 20}, {20, 31}}},
    {"soft shadow needs pixels",
     rabsSoftShadow,
     kColor,
     pf32bit,
     {10, 10, 30, 30},
     {{{2, 2}, kUntouched}, {{31, 20}, kUntouched}}},
    {"photo-like frames a chessboard",
     rabsPhotoLike,
     kColor,
     pf24bit,
     {10, 10, 30, 30},
     {{{2, 2}, 0xB0B0B0}, {{9, 9}, clBlack}, {{30, 20}, clBlack}, {{10, 10}, kColor}, {{26, 10}, kComplement}}},
};

class PatternedBackgrounds : public testing::TestWithParam<StyleCase> {};

TEST_P(PatternedBackgrounds, PaintTheirPattern) {
    const StyleCase& c = GetParam();
    TBitmap bitmap(40, 40, c.format);
    bitmap.Canvas().Brush = {.Color = kUntouched};
    bitmap.Canvas().FillRect(bitmap.Bounds());
    PaintBackgroundStyle(bitmap.Canvas(), c.style, c.color, bitmap.Bounds(), c.image, {});
    for (const auto& [point, expected] : c.probes)
        EXPECT_EQ(PixelOf(bitmap, point), ColorToRGB(expected)) << point.X << ", " << point.Y;
    const TColor fill = PixelOf(bitmap, {2, 2});
    for (const TPoint point : c.darkened)
        EXPECT_TRUE(Darker(PixelOf(bitmap, point), fill)) << point.X << ", " << point.Y;
}

INSTANTIATE_TEST_SUITE_P(, PatternedBackgrounds, testing::ValuesIn(kStyles), [](const auto& info) {
    std::string name = info.param.name;
    std::ranges::replace_if(
        name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

TEST(BackgroundStyles, GradientRunsFromTheColourDownToTheEndColour) {
    TBitmap bitmap(8, 64, pf24bit);
    PaintBackgroundStyle(bitmap.Canvas(), rabsGradient, clBlack, bitmap.Bounds(), {}, {.GradientEndColor = clWhite});
    int previous = -1;
    for (int y = 0; y < 64; ++y) {
        const int grey = GetRValue(PixelOf(bitmap, {4, y}));
        EXPECT_GE(grey, previous);
        previous = grey;
    }
    EXPECT_LT(GetRValue(PixelOf(bitmap, {4, 0})), 8);
    EXPECT_GT(GetRValue(PixelOf(bitmap, {4, 63})), 247);
}

TEST(BackgroundStyles, WallPaperLiesOverTheStyle) {
    TBitmap paper(4, 2, pf24bit);
    paper.Canvas().Brush = {.Color = clRed};
    paper.Canvas().FillRect({0, 0, 2, 2});
    paper.Canvas().Brush = {.Color = clBlue};
    paper.Canvas().FillRect({2, 0, 4, 2});
    TPicture picture;
    picture.Assign(paper);

    struct WallPaperCase {
        TRasterWallPaperStyle style;
        std::vector<Probe> probes;
    };
    const WallPaperCase cases[] = {
        {rawoNormal, {{{1, 1}, clRed}, {{3, 1}, clBlue}, {{5, 1}, kColor}, {{1, 3}, kColor}}},
        {rawoTile, {{{1, 1}, clRed}, {{5, 3}, clRed}, {{7, 39}, clBlue}, {{38, 20}, clBlue}}},
        {rawoStretch, {{{15, 30}, clRed}, {{25, 2}, clBlue}}},
    };
    for (const auto& [style, probes] : cases) {
        TBitmap bitmap(40, 40, pf24bit);
        PaintBackgroundStyle(bitmap.Canvas(), rabsSolid, kColor, bitmap.Bounds(), {},
                             {.WallPaper = &picture, .WallPaperStyle = style});
        for (const auto& [point, expected] : probes)
            EXPECT_EQ(PixelOf(bitmap, point), expected) << style << " at " << point.X << ", " << point.Y;
    }
}

}  // namespace
}  // namespace reelpost::image
