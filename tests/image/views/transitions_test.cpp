#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QScreen>
#include <QTest>

#include "image/views/image_view.h"
#include "image/views/thumbnails/image_multi_view.h"
#include "image_view_fixtures.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {
namespace {

int CountOf(const QImage& image, TColor color) {
    const QRgb wanted = ToQColor(color).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) | 0xff000000) == wanted;
    return count;
}

QImage Shot(QAbstractScrollArea& view) { return view.viewport()->grab().toImage(); }

/// What the display holds, without painting anew.
QImage OnScreen(QWidget& widget) { return widget.screen()->grabWindow(widget.winId()).toImage(); }

void ShowColor(TImageView& view, TColor color) {
    view.GetRasterBitmap()->Reallocate(120, 90, ra24RGB);
    view.GetRasterBitmap()->FillWithValue(color);
    view.Update();
}

TEST(ViewTransitions, AnImageViewFadesToItsNewPictureForTheDuration) {
    ShownView shown(120, 90);
    TImageView& view = *shown.view;
    ShowColor(view, clRed);
    view.PrepareTransition();
    ShowColor(view, clBlue);
    int stops = 0, blended = 0;
    std::vector<int> steps;
    view.SetOnTransitionStop([&](TComponent* sender) {
        EXPECT_EQ(sender, &view);
        ++stops;
    });
    view.SetOnTransitionStep([&](TComponent*, int step) {
        steps.push_back(step);
        // What the window shows now is the frame of the step before; a busy machine may skip any given step, so
        // any middle frame will do, as long as it shows neither picture whole.
        if (steps.size() > 1 && steps[steps.size() - 2] > 0 && steps[steps.size() - 2] < 1024 && blended == 0) {
            const QImage shot = Shot(view);
            if (CountOf(shot, clRed) + CountOf(shot, clBlue) < 120 * 90) blended = 1;
        }
    });
    QElapsedTimer clock;
    clock.start();
    view.RunTransition(rattCrossDissolve, 1000);
    ASSERT_TRUE(view.Transitions().Running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Transitions().Running(); }, 10000));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(std::ranges::is_sorted(steps));
    EXPECT_GT(blended, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountOf(Shot(view), clBlue) == 120 * 90; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(stops, 1);
}

TEST(ViewTransitions, StoppingOrResizingEndsATransitionOnTheNewPicture) {
    for (const bool resize : {false, true}) {
        SCOPED_TRACE(resize);
        ShownView shown(120, 90);
        TImageView& view = *shown.view;
        ShowColor(view, clRed);
        view.PrepareTransition();
        ShowColor(view, clBlue);
        int stops = 0, steps = 0;
        view.SetOnTransitionStop([&](TComponent*) { ++stops; });
        view.SetOnTransitionStep([&](TComponent*, int) { ++steps; });
        view.RunTransition(rattLeftRight2, 60000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps >= 3; }, 10000));
        resize ? view.resize(130, 100) : view.Transitions().Stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Transitions().Running(); }, 5000));
        EXPECT_EQ(stops, 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return CountOf(Shot(view), clBlue) == 120 * 90; }, 5000));
        const int steps_at_stop = steps;
        QTest::qWait(30);
        EXPECT_EQ(steps, steps_at_stop);
    }
}

TEST(ViewTransitions, AThumbnailViewPlaysThroughItsTransitions) {
    TImageMultiView view;
    view.Configure({.DisplayMode = mdSingle, .TransitionEffect = rattCrossDissolve, .TransitionDuration = 300});
    for (const auto& [color, delay] : {std::pair{clRed, 10}, std::pair{clBlue, 60000}}) {
        TRasterBitmap image(40, 30, ra24RGB);
        image.FillWithValue(color);
        const int index = view.AppendImage();
        view.SetImage(index, image);
        view.SetImageDelayTime(index, delay);
    }
    view.resize(200, 160);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // What the window shows once each transition is over.
    std::vector<std::pair<int, int>> red_and_blue;
    view.Transitions().OnTransitionStop = [&](TComponent* sender) {
        EXPECT_EQ(sender, &view);
        // A paint would show the image after it: the frame index moves on as soon as an image is shown.
        const QImage shot = OnScreen(view);
        red_and_blue.emplace_back(CountOf(shot, clRed), CountOf(shot, clBlue));
    };
    QElapsedTimer clock;
    clock.start();
    view.SetPlaying(true);
    EXPECT_TRUE(view.Transitions().Running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return red_and_blue.size() == 2; }, 10000));
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_GT(red_and_blue[0].first, 500);
    EXPECT_EQ(red_and_blue[0].second, 0);
    EXPECT_EQ(red_and_blue[1].first, 0);
    EXPECT_GT(red_and_blue[1].second, 500);
    view.SetPlaying(false);
    EXPECT_FALSE(view.Transitions().Running());
    QTest::qWait(30);
    EXPECT_EQ(red_and_blue.size(), 2u);
}

}  // namespace
}  // namespace reelpost::image
