#include "app/widgets/segment_progress_bar.h"

#include <gtest/gtest.h>

#include "app/widgets/hls.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::app {
namespace {

/// The middle line of the bar from its left or top: "#" for filled, "-" for inactive.
std::string Profile(TSegmentProgressBar& bar) {
    const QImage shot = bar.grab().toImage();
    std::string line;
    for (int i = 0; i < std::max(bar.width(), bar.height()); ++i) {
        const TColor color = ToColor(bar.Orientation() == boHorizontal ? shot.pixelColor(i, 8) : shot.pixelColor(8, i));
        line += color == clLime ? '#' : color == clGray ? '-' : ' ';
    }
    return line;
}

TEST(SegmentBar, PaintsBlocksInBothDirections) {
    TSegmentProgressBar bar;
    bar.resize(24, 16);
    bar.SetPosition(50);
    EXPECT_EQ(Profile(bar), "   ########             ");
    bar.SetLook({.showInactivePos = true});
    bar.SetBlockSize(4);
    bar.SetSpaceSize(1);
    EXPECT_EQ(Profile(bar), "   #### ###- ---- ---   ");
    bar.SetOrientation(boVertical);
    EXPECT_EQ(Profile(bar), "    ---- ---- ####      ");
    bar.SetOrientation(boHorizontal);
    bar.SetLook({.showFullBlock = true});
    EXPECT_EQ(Profile(bar), "   ####                 ");
}

TEST(SegmentBar, BarEndAndTextsFollowEveryChange) {
    TSegmentProgressBar bar;
    bar.resize(204, 16);
    bar.SetLook({.AutoCaption = true, .AutoHint = true, .ShowPosAsPct = true});
    bar.SetPosition(1);
    EXPECT_EQ(bar.BarEnd(), 5);
    bar.SetMaximum(8);
    EXPECT_EQ(bar.BarEnd(), 25);
    EXPECT_EQ(bar.Hint(), u"12.5 %");
    bar.SetPosition(99);
    EXPECT_EQ(bar.BarEnd(), 200);
    bar.SetPosition(-3);
    EXPECT_EQ(bar.Caption(), u"0%");
}

TEST(SegmentBar, ShadingKeepsTheHue) {
    TSegmentProgressBar bar;
    bar.SetLook({.barKind = bkCylinder, .barLook = blGlass, .startColor = clRed, .finalColor = clRed});
    bar.SetPosition(100);
    // The profile starts at a lightness of 165.
    EXPECT_EQ(ToColor(bar.grab().toImage().pixelColor(30, 3)), RGB(255, 96, 96));
    const Hls teal = ToHls(clTeal);
    EXPECT_EQ((std::array{teal.hue, teal.lightness, teal.saturation}), (std::array{120, 60, 240}));
}

}  // namespace
}  // namespace reelpost::app
