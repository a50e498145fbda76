#include <gmock/gmock.h>

#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "image/views/desktop.h"
#include "image/views/palette_dialog.h"
#include "image/views/raster_view.h"
#include "image/views/scroll_bars.h"
#include "platform/graphics/qt_bridge.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

struct PaletteDialog : testing::Test {
    void SetUp() override {
        std::vector<TRGB> colors;
        for (int i = 0; i < 40; ++i) colors.push_back(MakeRGB(i * 6, 100, 7));
        dialog.SetPalette(colors);
    }

    /// Runs the dialog while `user` works it.
    bool Execute(const std::function<void()>& user) {
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            user();
        });
        return dialog.Execute();
    }

    void MoveTo(int x, int y) { QTest::mouseMove(dialog.windowHandle(), {x, y}); }
    void ClickAt(int x, int y) { QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, {x, y}); }
    TColor ColorAt(int x, int y) { return ToColor(dialog.grab().toImage().pixelColor(x, y)); }

    TImagePaletteDialog dialog;
};

TEST_F(PaletteDialog, AnswersTheColourThatTheRealMouseClicks) {
    EXPECT_TRUE(Execute([&] {
        const QPoint at = dialog.mapToGlobal(QPoint(17, 17));
        test::OutputOf({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    }));
    EXPECT_EQ(dialog.SelectedColor(), RGB(33 * 6, 100, 7));
    test::OutputOf({"xdotool", "mousemove", "0", "0"});
}

TEST_F(PaletteDialog, HighlightsOnlyCellsAndCanBeCancelled) {
    EXPECT_FALSE(Execute([&] {
        ClickAt(140, 20);
        ClickAt(513, 5);
        EXPECT_TRUE(dialog.isVisible());
        MoveTo(32, 0);
        MoveTo(300, 100);
        EXPECT_EQ(dialog.SelectedIndex(), 1);
        EXPECT_EQ(ColorAt(17, 1), clBlack);
        EXPECT_EQ(ColorAt(31, 15), clBlack);
        EXPECT_EQ(ColorAt(30, 14), RGB(6, 100, 7));
        EXPECT_EQ(ColorAt(33, 1), clWhite);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    EXPECT_FALSE(Execute([&] { QTest::mouseClick(&dialog.CancelButton(), Qt::LeftButton); }));
    EXPECT_EQ(dialog.SelectedColor(), clNone);
}

TEST(ScrollBars, StopAPageShortOfTheRangeInWhicheverOrderTheyAreSet) {
    TCustomControl control;
    const auto last_position = [&] {
        ScrollBarSetPosition(control, sbVertical, 100000);
        return control.ScrollPosition(sbVertical);
    };
    ScrollBarSetRange(control, sbVertical, 0, 999);
    ScrollBarSetPage(control, sbVertical, 5000);
    EXPECT_EQ(last_position(), 0);
    ScrollBarSetPage(control, sbVertical, 100);
    EXPECT_EQ(last_position(), 900);
    ScrollBarSetRange(control, sbVertical, 0, 499);
    EXPECT_EQ(last_position(), 400);
}

TEST(Desktop, FindsAnOwnersWindowWithoutCreatingIt) {
    TCustomControl control;
    const TComponent& component = control.AddComponent<TComponent>().AddComponent<TComponent>();
    EXPECT_EQ(OwnerWindowHandle(&component), 0u);
    control.show();
    EXPECT_EQ(OwnerWindowHandle(&component), control.winId());
}

struct PlainView : TRasterView {
    void LockUpdate() override {}
    int UnlockUpdate() override { return 0; }
    int UnlockUpdateNoRefresh() override { return 0; }
    void Update() override {}
};

TEST(RasterView, KeepsAZeroResolutionOutAndTellsEachListenerOfItsEndWhileItStands) {
    auto view = std::make_unique<PlainView>();
    view->SetDpi(72, 96);
    view->SetDpi(0, 150);
    EXPECT_EQ(std::pair(view->DpiX(), view->DpiY()), std::pair(72, 150));

    std::vector<std::string> calls;
    const auto listener = [&](std::string name) {
        return [&, name, standing = QPointer<QWidget>(view.get())](bool destroying) {
            calls.push_back(name + (destroying ? (standing ? " end" : " end too late") : ""));
        };
    };
    const int twice = view->AddBitmapChangeListener(listener("a"));
    view->AddBitmapChangeListener(listener("b"));
    const int again = view->AddBitmapChangeListener(listener("a"));
    view->CallBitmapChangeListeners();
    view->RemoveBitmapChangeListener(twice);
    view->RemoveBitmapChangeListener(12345);
    view->CallBitmapChangeListeners();
    view->RemoveBitmapChangeListener(again);
    view->AddBitmapChangeListener(listener("c"));
    view->AddBitmapChangeListener(listener("d"));
    view.reset();
    EXPECT_THAT(calls, ElementsAre("a", "b", "a", "b", "a", "b end", "c end", "d end"));
}

TEST(RasterView, ListenersThatChangeTheListDuringACallLeaveTheRestOfItIntact) {
    PlainView view;
    std::vector<std::string> calls;
    int second = -1, self = -1;
    self = view.AddBitmapChangeListener([&](bool destroying) {
        if (destroying) return;
        calls.push_back("first");
        // Removing the next one, removing itself and adding another, in one call.
        view.RemoveBitmapChangeListener(std::exchange(second, -1));
        view.RemoveBitmapChangeListener(self);
        view.AddBitmapChangeListener([&, text = std::string(64, 'x')](bool destroying) {
            if (!destroying) calls.push_back("added " + std::to_string(text.size()));
        });
    });
    second = view.AddBitmapChangeListener([&](bool) { calls.push_back("second"); });
    view.AddBitmapChangeListener([&](bool destroying) {
        if (!destroying) calls.push_back("third");
    });
    view.CallBitmapChangeListeners();
    view.CallBitmapChangeListeners();
    EXPECT_THAT(calls, ElementsAre("first", "third", "third", "added 64"));
}

TEST(RasterView, DrawsItsBorderByStyleAndCtl3D) {
    PlainView view;
    EXPECT_EQ(std::pair(view.BorderStyle(), view.Ctl3D()), std::pair(bsSingle, true));
    EXPECT_EQ(view.frameStyle(), QFrame::StyledPanel | QFrame::Sunken);
    view.SetCtl3D(false);
    EXPECT_EQ(view.frameStyle(), QFrame::Box | QFrame::Plain);
    view.SetBorderStyle(bsNone);
    EXPECT_EQ(view.frameStyle(), QFrame::NoFrame);
    view.SetCtl3D(true);
    EXPECT_EQ(view.frameStyle(), QFrame::NoFrame);
}

}  // namespace
}  // namespace reelpost::image
