#include "app/widgets/gauge_spin_edit.h"

#include <QSlider>

#include "platform/gui/clipboard.h"
#include "support/user_input.h"

namespace reelpost::app {
namespace {

using namespace test;

class SpinEdit : public testing::Test {
protected:
    SpinEdit() {
        edit.setFixedSize(206, 32);
        Activate(edit);
    }

    TGaugeSpinEdit edit;
};

TEST_F(SpinEdit, ReadsLooseTexts) {
    for (const auto& [unit, text, value] : {std::tuple{u"", u"12,5", 12.5},
                                            {u"", u"1 2", 12},
                                            {u"px", u"1 2", 1},
                                            {u"px", u"27px", 27},
                                            {u"", u",5", 0.5},
                                            {u"", u"1.2.3", 0}}) {
        edit.SetValueUnit(unit);
        edit.SetText(text);
        EXPECT_EQ(edit.Value(), value);
    }
}

TEST_F(SpinEdit, ReadsBackWhateverItWrites) {
    edit.SetMaxValue(0);
    edit.SetPrecision(-1);
    for (const char16_t* unit : {u"", u"E", u"m s"}) {
        edit.SetValueUnit(unit);
        for (const double value : {1.5e20, -2.5e-9, 270.0}) {
            edit.SetValue(value);
            EXPECT_DOUBLE_EQ(edit.Value(), value);
        }
    }
}

TEST_F(SpinEdit, StepsStopAtTheBoundsUnlessThoseAreEqual) {
    edit.SetValue(99.5);
    Press(Qt::Key_Up);
    EXPECT_EQ(edit.Text(), u"100.0");
    edit.SetMaxValue(0);
    edit.SetValue(5);
    QWidget& arrows = *edit.findChild<unicode::TUniUpDown*>();
    for (int y : {2, 2, arrows.height() - 3}) ClickOn(*arrows.childAt(5, y));
    EXPECT_EQ(edit.Value(), 6);
}

TEST_F(SpinEdit, TypingKeepsTheUnitAndLeavingClamps) {
    edit.SetPrecision(0);
    edit.SetValueUnit(u"%");
    edit.selectAll();
    Type("270");
    SetClipboardText(u"9");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), u"270 %");
    edit.clearFocus();
    EXPECT_EQ(edit.Text(), u"100 %");
}

TEST_F(SpinEdit, GaugeSetsTheValueAndGrowsFromItsCentre) {
    edit.SetGauge({.GaugeAroundCenter = 50, .IncrementGauge = 5, .GuageBeginColor = clRed, .GuageHeight = 4});
    QWidget& gauge = *edit.childAt(100, 27);
    ClickOn(gauge, {152, 2});
    EXPECT_EQ(edit.Value(), 75);
    const QImage strip = gauge.grab().toImage();
    for (int x : {50, 125, 175}) EXPECT_EQ(strip.pixelColor(x, 2) == Qt::red, x == 125);
}

TEST_F(SpinEdit, TrackBarFollowsTheMouseWhileTheButtonIsHeld) {
    QWidget& drop = *edit.findChild<unicode::TUniSpeedButton*>();
    QWidget& popup = *edit.findChild<QSlider*>()->window();
    for (const auto& [orientation, far] : {std::pair{trHorizontal, QPoint(300, 5)}, {trVertical, QPoint(5, -300)}}) {
        edit.SetTrackBarOrientation(orientation);
        edit.SetValue(40);
        QTest::mousePress(&drop, Qt::LeftButton, {}, {5, 5});
        EXPECT_TRUE(popup.isVisible());
        QTest::mouseMove(&drop, {5, 5});
        EXPECT_NEAR(edit.Value(), 40, 1.5);
        QTest::mouseMove(&drop, far);
        QTest::mouseRelease(&drop, Qt::LeftButton, {}, far);
        EXPECT_EQ(edit.Value(), 100);
        EXPECT_FALSE(popup.isVisible());
    }
}

}  // namespace
}  // namespace reelpost::app
