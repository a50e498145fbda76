#include "form_fixture.h"
#include "unicode/controls/containers.h"
#include "unicode/controls/edit.h"
#include "unicode/controls/glyph_buttons.h"
#include "unicode/controls/hot_keys.h"
#include "unicode/controls/label.h"
#include "unicode/controls/up_down.h"

namespace reelpost::unicode {
namespace {

using Buttons = FormFixture;

TEST(HotKeys, TheLastSingleMarkCounts) {
    for (const auto& [caption, position, plain] : {std::tuple{u"&Open &file", 8, u"Open file"},
                                                   {u"R&&D &plan", 7, u"R&D plan"},
                                                   {u"a&&b&", 0, u"a&b"},
                                                   {u"ファイル(&F)", 7, u"ファイル(F)"}}) {
        EXPECT_EQ(HotKeyPosition(caption), position);
        EXPECT_EQ(StripHotKeys(caption, false), plain);
    }
    EXPECT_EQ(StripHotKeys(u"ファイル(&F)...", true), u"ファイル...");
    EXPECT_TRUE(IsWideAccel(u'ф', u"&Файл"));
    EXPECT_TRUE(SameCaptionIgnoringCase(u"&Open", u"oP&en"));
    EXPECT_FALSE(SameCaptionExactly(u"&Open", u"oP&en"));
}

TEST_F(Buttons, EachControlAnswersItsHotKey) {
    auto& button = Add<TUniButton>(u"&Open &file");
    auto& speed = Add<TUniSpeedButton>(u"&Speed");
    auto& box = Add<TUniCheckBox>(u"&Жирный");
    auto& radio = Add<TUniRadioButton>(u"&Radio");
    auto& label = Add<TUniLabel>(u"&Name");
    auto& edit = Add<TUniEdit>();
    auto* inner = new TUniEdit(&Add<TUniGroupBox>(u"&Group"));
    button.OnClick = Logs("button");
    speed.OnClick = Logs("speed");
    label.SetFocusControl(&edit);
    Activate(form);

    for (Qt::Key key : {Qt::Key_O, Qt::Key_F, Qt::Key_S}) Press(key, Qt::AltModifier);
    speed.setEnabled(false);
    Press(Qt::Key_S, Qt::AltModifier);
    EXPECT_THAT(log, ElementsAre("button", "speed"));
    QTest::sendKeyEvent(QTest::Click, KeyTarget(), Qt::Key(u'Ж'), QString("ж"), Qt::AltModifier);
    EXPECT_TRUE(box.isChecked() && box.hasFocus());
    Press(Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(radio.isChecked() && radio.hasFocus());
    Press(Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(edit.hasFocus());
    Press(Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(inner->hasFocus());
}

TEST_F(Buttons, LabelsPanelsAndImagesCanBeClicked) {
    for (ClickableControl* control :
         std::initializer_list<ClickableControl*>{&Add<TUniLabel>(), &Add<TUniPanel>(), &Add<TUniImage>()}) {
        control->OnClick = Logs("click");
        ClickOn(*control);
        QTest::mouseClick(control, Qt::RightButton);
        EXPECT_THAT(TakeLog(), ElementsAre("click"));
    }
}

TEST_F(Buttons, EmptyLabelKeepsTheHeightOfALine) {
    const int line = Add<TUniLabel>(u"Text").sizeHint().height();
    EXPECT_EQ(Add<TUniLabel>().sizeHint().height(), line);
    EXPECT_EQ(Add<TUniLabel>(u"&").sizeHint().height(), line);
}

TEST(CanvasText, DisabledCaptionIsEmbossed) {
    TBitmap bitmap(60, 60, pf24bit);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font.Height = -50;
    DrawCaption(canvas, u"H", bitmap.Bounds(), {}, false);
    int x = 0;
    while (x < 60 && canvas.Pixel(x, 20) != ColorToRGB(clBtnShadow)) ++x;
    while (canvas.Pixel(x, 20) == ColorToRGB(clBtnShadow)) ++x;
    EXPECT_GT(GetGValue(canvas.Pixel(x, 20)), GetGValue(ColorToRGB(clBtnShadow)));
}

TEST(CanvasText, RightToLeftTextStartsItsOwnWidthFurtherOn) {
    TBitmap bitmap(100, 20);
    WideCanvasTextOut(bitmap.Canvas(), 5, 3, u"שלום", true);
    EXPECT_EQ(bitmap.Canvas().PenPos, (TPoint{6 + 2 * WideCanvasTextWidth(bitmap.Canvas(), u"שלום"), 3}));
}

TEST_F(Buttons, GroupKeepsOneButtonDown) {
    auto &a = Add<TUniSpeedButton>(u"a"), &b = Add<TUniSpeedButton>(u"b");
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    Activate(form);
    for (TUniSpeedButton* button : {&a, &b, &b}) ClickOn(*button);
    EXPECT_TRUE(!a.Down() && b.Down());
    b.AllowAllUp = true;
    ClickOn(b);
    EXPECT_FALSE(a.Down() || b.Down());
}

TEST_F(Buttons, GlyphStripHasAnImageForEachState) {
    constexpr uint32_t kImages[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    auto& button = Add<TUniSpeedButton>();
    button.SetGroupIndex(1);
    const auto shown = [&](int count) {
        TBitmap strip(16 * count, 16);
        for (int x = 0; x < strip.Width(); ++x) {
            for (int y = 0; y < 16; ++y) strip.WriteArgb(x, y, {&kImages[x / 16], 1});
        }
        button.SetGlyph(strip, count);
        return button.grab().toImage().pixel(button.rect().center());
    };
    Activate(form);
    EXPECT_EQ(shown(4), kImages[bsUp]);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(shown(4), kImages[bsDown]);
    EXPECT_EQ(shown(2), kImages[bsUp]);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(shown(4), kImages[bsExclusive]);
    button.setEnabled(false);
    EXPECT_EQ(shown(4), kImages[bsDisabled]);
}

TEST(GlyphLayout, SharesTheRoomBetweenMarginAndSpacing) {
    struct Case {
        GlyphArrangement arrangement;
        bool right_to_left;
        TPoint glyph, text;
    };
    for (const Case& c : {Case{{blGlyphLeft, -1, -1}, false, {14, 22}, {44, 24}},
                          {{blGlyphLeft, -1, 4}, false, {20, 22}, {40, 24}},
                          {{blGlyphLeft, 0, -1}, false, {0, 22}, {38, 24}},
                          {{blGlyphLeft, 2, 4}, true, {82, 22}, {38, 24}},
                          {{blGlyphBottom, 2, 4}, true, {42, 42}, {30, 25}}}) {
        const GlyphPlaces places =
            LayoutGlyphButton({0, 0, 100, 60}, {16, 16}, {40, 13}, c.arrangement, c.right_to_left);
        EXPECT_EQ(places.glyph, c.glyph);
        EXPECT_EQ(places.text.TopLeft(), c.text);
    }
}

TEST_F(Buttons, UpDownCountsFromWhatItsEditSays) {
    auto& edit = Add<TUniEdit>();
    auto& arrows = Add<TUniUpDown>();
    arrows.Increment = 5;
    arrows.SetAssociate(&edit);
    Activate(form);
    edit.selectAll();
    Type("97");
    Press(Qt::Key_Up);
    EXPECT_EQ(edit.Text(), u"100");
    ClickOn(*arrows.childAt(5, arrows.height() - 3));
    EXPECT_EQ(edit.Text(), u"95");
}

}  // namespace
}  // namespace reelpost::unicode
