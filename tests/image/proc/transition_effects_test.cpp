#include "image/proc/transition_effects.h"

#include <gmock/gmock.h>

#include <map>
#include <set>

#include "image/core/buffer/raster_bitmap.h"
#include "image/proc/extra_transitions.h"
#include "image/proc/offscreen_transition_host.h"
#include "platform/base/component.h"
#include "platform/graphics/canvas.h"

namespace reelpost::image {
namespace {

/// The engine's view, with a lime background.
struct RecordingHost : OffscreenTransitionHost {
    RecordingHost() : OffscreenTransitionHost(clLime) {}
};

/// Every pixel differs between the two pictures, and from the lime background.
TBitmap Picture(int width, int height, bool second) {
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t r = uint8_t(x * 251 / width), g = uint8_t(y * 251 / height);
            row[3 * x] = second ? 200 : 10;
            row[3 * x + 1] = second ? uint8_t(255 - g) : g;
            row[3 * x + 2] = second ? uint8_t(x ^ y) : r;
        }
    }
    return bitmap;
}

std::vector<uint8_t> Pixels(const TBitmap& bitmap) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        pixels.insert(pixels.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + 3 * bitmap.Width());
    return pixels;
}

bool Same(const TBitmap& a, const TBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && Pixels(a) == Pixels(b);
}

// With this duration a clock of 100 ms per step gives the step exactly.
constexpr int kDuration = 102400;

struct TransitionRun {
    RecordingHost host;
    TRasterTransitionEffects engine{host};

    TransitionRun(TRasterTransitionType type, int width, int height) {
        engine.UpdateViewOnStop = true;
        engine.Start(type, kDuration, Picture(width, height, false), Picture(width, height, true));
    }
    /// The frame drawn for `step`, after the one for step 0.
    const TBitmap& FrameAt(int step) {
        host.Tick();
        host.Now = 100 * step;
        host.Tick();
        host.Tick();
        return host.Shown;
    }
};

struct Outcome {
    bool first_is_source, last_is_target, middle_differs, ends_on_target;
    std::vector<uint8_t> middle;
};

Outcome RunThrough(TRasterTransitionType type, int width, int height) {
    const TBitmap source = Picture(width, height, false), target = Picture(width, height, true);
    Outcome outcome{};
    {
        TransitionRun run(type, width, height);
        run.host.Tick();
        outcome.first_is_source = Same(run.host.Shown, source);
        const TBitmap& middle = run.FrameAt(512);
        outcome.middle_differs = !Same(middle, source) && !Same(middle, target);
        outcome.middle = Pixels(middle);
    }
    // Logarithmic timing reaches the last step before the duration is over, so that its frame is drawn.
    TransitionRun run(type, width, height);
    run.engine.Timing = rattLogarithmic;
    run.host.Tick();
    run.host.Now = kDuration * 99 / 100;
    run.host.Tick();
    run.host.Tick();
    EXPECT_EQ(run.engine.Step(), 1024);
    outcome.last_is_target = Same(run.host.Shown, target);
    run.host.Now = kDuration;
    run.host.Tick();
    outcome.ends_on_target = Same(run.host.Shown, target) && !run.engine.Running();
    return outcome;
}

TEST(TransitionEffects, EveryTransitionRunsFromTheFirstPictureToTheSecond) {
    // Drawn so: a fade in starts from the background and a fade out ends on it; a red line stands at the edge that
    // a wipe starts from; random points and boxes rarely cover every pixel; the sweeps leave their last sector
    // open; some copies stretch a picture by a pixel or two, or shift it, even at the end.
    const std::set<int> first_differs{rattFadeIn, rattLeftRight2, rattUpDown2};
    const std::set<int> last_differs_large{rattFadeOut,
                                           rattRightLeft2,
                                           rattDownUp2,
                                           rattExpandInFromSides,
                                           rattExpandInFromTopAndBottom,
                                           rattQuartersExpandToCenter,
                                           rattQuartersSlideInToCenter,
                                           rattSweepClockwise,
                                           rattSweepCounterClockwise};
    std::map<std::vector<uint8_t>, std::vector<int>> middles;
    for (const TSize size : {TSize{20, 20}, TSize{320, 240}}) {
        for (int value = rattCrossDissolve; value < rattPanZoom; ++value) {
            SCOPED_TRACE(testing::Message() << value << " at " << size.Width);
            const auto type = static_cast<TRasterTransitionType>(value);
            const Outcome outcome = RunThrough(type, size.Width, size.Height);
            EXPECT_EQ(outcome.first_is_source, !first_differs.contains(value));
            EXPECT_TRUE(outcome.ends_on_target);
            if (size.Width == 320) {
                if (value != rattRandomPoints && value != rattRandomBoxes) {
                    EXPECT_EQ(outcome.last_is_target, !last_differs_large.contains(value));
                }
                EXPECT_TRUE(outcome.middle_differs);
                middles[outcome.middle].push_back(value);
            }
        }
    }
    // Drawn alike at the half: a centred rectangle, turned by half a turn; the next picture sliding in over a still
    // one; a first push from the first picture; bars and crisscrosses whose first set is complete.
    std::set<std::set<int>> alike;
    for (const auto& [pixels, values] : middles)
        if (values.size() > 1) alike.insert({values.begin(), values.end()});
    const std::set<std::set<int>> expected{
        {rattCenter1, rattRotationalRectangle},
        {rattMoveRightLeft2, rattSlideInFromRight},
        {rattMoveRightLeft1, rattPushLeftAndSlideOut},
        {rattMoveLeftRight1, rattPushRightAndSlideOut},
        {rattMoveDownUp1, rattPushUpAndSlideOut},
        {rattMoveUpDown1, rattPushDownAndSlideOut},
        {rattBarsInFromLeft, rattBarsInFromRight, rattBarsLeftThenRight, rattBarsRightThenLeft},
        {rattBarsFromTop, rattBarsFromBottom, rattBarsTopThenBottom, rattBarsBottomThenTop},
        {rattCrisscrossWipeFromTopLeft, rattCrisscrossWipeFromTopRight, rattCrisscrossWipeFromBottomLeft,
         rattCrisscrossWipeFromBottomRight, rattCrisscrossWipeBounceFromTopLeft, rattCrisscrossWipeBounceFromTopRight,
         rattCrisscrossWipeBounceFromBottomLeft, rattCrisscrossWipeBounceFromBottomRight,
         rattCrisscrossWipeFromBottomLeftTopRight},
    };
    EXPECT_EQ(alike, expected);
}

TEST(TransitionEffects, TimingCurvesGiveTheirSteps) {
    struct Case {
        TRasterTransitionTiming timing;
        uint32_t elapsed;
        int step;
    };
    for (const Case c : {Case{rattLinear, 500, 512}, Case{rattExponential, 0, 6}, Case{rattExponential, 500, 82},
                         Case{rattExponential, 999, 998}, Case{rattLogarithmic, 10, 85},
                         Case{rattLogarithmic, 100, 556}, Case{rattLogarithmic, 500, 886},
                         Case{rattLogarithmic, 999, 1024}, Case{rattLogarithmic, 0, 0}, Case{rattLogarithmic, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.timing) << " at " << c.elapsed);
        RecordingHost host;
        TRasterTransitionEffects engine(host);
        engine.Timing = c.timing;
        engine.Start(rattCrossDissolve, 1000, Picture(4, 4, false), Picture(4, 4, true));
        host.Now = c.elapsed;
        host.Tick();
        EXPECT_EQ(engine.Step(), c.step);
    }
}

TEST(TransitionEffects, StartAndStopKeepTheirPromises) {
    RecordingHost host;
    TRasterTransitionEffects engine(host);
    int stops = 0;
    std::vector<int> steps;
    engine.OnTransitionStop = [&](TComponent* sender) {
        EXPECT_EQ(sender, host.TransitionSender());
        ++stops;
    };
    engine.OnTransitionStep = [&](TComponent*, int step) { steps.push_back(step); };
    EXPECT_EQ(host.Interval, 1);
    EXPECT_FALSE(host.TimerEnabled);

    // Idle, or asked for nothing: no lock, no event.
    engine.Stop();
    engine.Start(rattNone, 1000, Picture(8, 6, false), Picture(8, 6, true));
    engine.Start(rattPanZoom, 1000, Picture(8, 6, false), Picture(8, 6, true));
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(host.Locks, 0);
    EXPECT_FALSE(engine.Running());

    host.Now = 4000000000u;  // the tick count wraps around during the run
    engine.Start(rattCrossDissolve, 1000, Picture(8, 6, false), Picture(8, 6, true));
    EXPECT_TRUE(engine.Running());
    EXPECT_TRUE(host.TimerEnabled);
    EXPECT_EQ(host.Locks, 1);
    EXPECT_EQ(engine.FrameWidth(), 8);
    EXPECT_EQ(engine.Frame().Height(), 6);
    host.Tick();
    host.Now += 500;
    host.Tick();
    host.Tick();
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 512}));

    engine.Stop();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(host.Locks, 0);
    EXPECT_EQ(host.Updates, 0);
    EXPECT_FALSE(host.TimerEnabled);
    EXPECT_EQ(engine.Frame().Width(), 1);
    EXPECT_EQ(engine.Source().Width(), 1);
    const int frames = host.Frames;
    host.Tick();
    engine.Stop();
    EXPECT_EQ(host.Frames, frames);
    EXPECT_EQ(stops, 1);
}

TEST(TransitionEffects, AZeroDurationEndsAtTheFirstTick) {
    RecordingHost host;
    TRasterTransitionEffects engine(host);
    engine.UpdateViewOnStop = true;
    int stops = 0;
    engine.OnTransitionStop = [&](TComponent*) { ++stops; };
    engine.Start(rattCrossDissolve, 0, Picture(8, 6, false), Picture(8, 6, true));
    host.Tick();
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(host.Updates, 1);
    EXPECT_TRUE(Same(host.Shown, Picture(8, 6, true)));
    EXPECT_EQ(engine.Step(), 0);
}

TEST(TransitionEffects, FadeOutThenInMeetsTheBackgroundHalfway) {
    const auto frame = [](TRasterTransitionType type, int step) {
        TransitionRun run(type, 16, 12);
        return run.FrameAt(step);
    };
    EXPECT_TRUE(Same(frame(rattFadeOutIn, 511), frame(rattFadeOut, 1022)));
    EXPECT_TRUE(Same(frame(rattFadeOutIn, 512), frame(rattFadeIn, 0)));
    TBitmap lime = frame(rattFadeIn, 0);
    EXPECT_EQ(lime.Canvas().Pixel(3, 3), clLime);
}

TEST(TransitionEffects, IncrementalDrawingsGoOnFromThePreviousTick) {
    // Random points add nothing while the step stays; a push moves the picture again.
    for (const auto& [type, moves] : {std::pair{rattRandomPoints, false}, std::pair{rattPushLeftAndSlideOut, true},
                                      std::pair{rattPushAndSqueezeDown, true}}) {
        SCOPED_TRACE(int(type));
        TransitionRun run(type, 64, 48);
        const TBitmap once = run.FrameAt(300);
        run.host.Tick();
        EXPECT_EQ(!Same(once, run.host.Shown), moves);
    }
}

TEST(TransitionEffects, PanAndZoomCutsTheRectangleOnEverySide) {
    TRasterBitmap image;
    image.Reallocate(100, 50, ra24RGB);
    image.FillWithValue(clRed);
    const auto first_frame = [&](const TRect& rect) {
        RecordingHost host;
        TRasterTransitionEffects engine(host);
        engine.PanZoomImage = &image;
        engine.PanZoomFrom = engine.PanZoomTo = rect;
        engine.Start(rattPanZoom, 1000, Picture(40, 20, false), Picture(40, 20, false));
        host.Tick();
        return host.Shown;
    };
    TBitmap inside = first_frame({10, 10, 50, 30});
    EXPECT_EQ(inside.Canvas().Pixel(0, 0), clRed);
    EXPECT_EQ(inside.Canvas().Pixel(39, 19), clRed);
    // Leaving on the right or at the bottom cuts as leaving on the left or at the top does: the cut part is shown
    // whole, centred on the background.
    for (const TRect rect :
         {TRect{-20, 10, 20, 30}, TRect{80, 10, 120, 30}, TRect{10, -10, 50, 10}, TRect{10, 40, 50, 60}}) {
        SCOPED_TRACE(rect.Left);
        TBitmap cut = first_frame(rect);
        EXPECT_EQ(cut.Canvas().Pixel(20, 10), clRed);
        const bool wide = rect.Top >= 0 && rect.Bottom <= 50;
        EXPECT_EQ(cut.Canvas().Pixel(wide ? 0 : 20, wide ? 10 : 0), clLime);
    }
}

TEST(TransitionEffects, TheTableNamesEveryTransition) {
    EXPECT_EQ(Effects.front().Name, "Cross Fade");
    EXPECT_EQ(Effects[rattExpandFromRight - 1].Name, "Expand from Right");
    EXPECT_EQ(Effects.back().Name, "Rectangles from the Bottom");
    for (size_t i = 0; i < Effects.size(); ++i) {
        EXPECT_FALSE(Effects[i].Name.empty());
        EXPECT_EQ(Effects[i].Proc != nullptr, i + 1 > rattCenterZoom2);
    }
}

TEST(TransitionEffects, ExtentsFollowTheLongerSide) {
    const TransitionExtents landscape = ExtentsFromPercent({0, 0, 320, 240}, 1, 50);
    EXPECT_EQ(landscape.X, 160);
    EXPECT_EQ(landscape.Y, 120);
    EXPECT_EQ(landscape.S, 4);
    const TransitionExtents portrait = ExtentsFromPercent({0, 0, 30, 200}, 1, 25);
    EXPECT_EQ(portrait.Y, 50);
    EXPECT_EQ(portrait.X, 8);  // 7.5 rounds away from zero
    EXPECT_EQ(portrait.S, 2);
    EXPECT_EQ(ExtentsFromPercent({0, 0, 20, 20}, 1, 50).S, 1);
}

}  // namespace
}  // namespace reelpost::image

namespace reelpost::image {
namespace {

TEST(TransitionEffects, RandomCountsRoundTheirHalvesToEven) {
    // Each count falls exactly on a half, which a product taken in another order misses by a hair.
    struct Count {
        int step, width, height, points, boxes;
    };
    for (const Count row : {Count{224, 90, 64, 24, 24}, Count{624, 40, 64, 84, 84}, Count{1008, 120, 1, 662, 6},
                            Count{224, 24, 240, 7, 24}, Count{0, 90, 64, 0, 0}, Count{1024, 90, 64, 512, 512}}) {
        EXPECT_EQ(RandomPointsCount(row.step, row.width), row.points) << row.step << " " << row.width;
        EXPECT_EQ(RandomBoxesCount(row.step, row.width, row.height), row.boxes) << row.step << " " << row.width;
    }
}

}  // namespace
}  // namespace reelpost::image
