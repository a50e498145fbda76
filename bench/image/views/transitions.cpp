// How long one step of each transition takes on a full HD frame, against a plain copy of that frame, and how that
// time grows with the frame.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "image/core/buffer/raster_bitmap.h"
#include "image/proc/extra_transitions.h"
#include "image/proc/offscreen_transition_host.h"
#include "image/proc/transition_effects.h"
#include "support/comparison.h"

#include <benchmark/benchmark.h>

namespace reelpost::image {
namespace {

constexpr int kDuration = 102400;  // a clock of 100 ms per step gives the step exactly
constexpr int kRounds = 7;

TBitmap Photograph(int width, int height, int seed) {
    TBitmap bitmap(width, height, pf24bit);
    std::minstd_rand random(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int grain = random() % 8;
            row[3 * x] = uint8_t((x * 255 / width) ^ grain);
            row[3 * x + 1] = uint8_t((y * 255 / height) ^ grain);
            row[3 * x + 2] = uint8_t((x + y + seed * 50) / 12);
        }
    }
    return bitmap;
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Pictures {
    Pictures(int width, int height)
        : source(Photograph(width, height, 1)), target(Photograph(width, height, 2)), copy(width, height, pf24bit) {
        pan_zoom.CopyFromPlatformBitmap(target);
    }
    TBitmap source, target, copy;
    TRasterBitmap pan_zoom;
};

/// Pushes the pictures out of the caches, so that every size is timed from memory as a frame is met in a run.
void EvictCaches() {
    // Read, not written: large writes may bypass the caches and leave them as they were.
    static const std::vector<uint64_t> scratch((96 << 20) / 8, 1);
    uint64_t sum = 0;
    for (size_t i = 0; i < scratch.size(); i += 8) sum += scratch[i];
    benchmark::DoNotOptimize(sum);
}

/// The best time of a step near the middle of a running transition, and the best time of copying the frame's rows,
/// taken in turn with it.
std::pair<double, double> StepAndCopy(TRasterTransitionType type, Pictures& pictures) {
    OffscreenTransitionHost host;
    host.KeepFrames = false;
    TRasterTransitionEffects engine(host);
    engine.PanZoomImage = &pictures.pan_zoom;
    const int w = pictures.source.Width(), h = pictures.source.Height();
    engine.PanZoomFrom = {-w / 4, -h / 4, w, h};
    engine.PanZoomTo = {w / 4, h / 4, w / 2, h / 2};
    engine.Start(type, kDuration, pictures.source, pictures.target);
    // The step drawn at a tick is the one that the tick before computed.
    host.Tick();
    host.Now = 100 * 512;
    host.Tick();
    double step = 1e9, copy = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        host.Now = 100 * (513 + round);
        EvictCaches();
        step = std::min(step, Seconds([&] { host.Tick(); }));
        EvictCaches();
        copy = std::min(copy, Seconds([&] {
                            // Row by row, as a blit copies.
                            TBitmap& to = pictures.copy;
                            const TBitmap& from = pictures.source;
                            for (int y = 0; y < to.Height(); ++y)
                                std::memcpy(to.ScanLine(y), from.ScanLine(y), to.RowLength());
                        }));
    }
    return {step, copy};
}

bool IsWipeOrSlide(int value) {
    const std::string_view name = Effects[value - 1].Name;
    return name.find("Wipe") != name.npos || name.find("Slide") != name.npos;
}

struct Figures {
    double worst_wipe_or_slide = 0, worst_growth = 0;
    int worst_wipe_value = 0, worst_growth_value = 0;
};

Figures Measure() {
    // Both sizes lie beyond the caches, as a whole frame does.
    Pictures large(1920, 1080), larger(3840, 2160);
    Figures figures;
    std::printf("%5s %-46s %10s %10s\n", "value", "transition", "x copy", "x linear");
    for (int value = rattCrossDissolve; value <= rattPanZoom; ++value) {
        const auto type = static_cast<TRasterTransitionType>(value);
        const auto [step, copy] = StepAndCopy(type, large);
        const auto [larger_step, larger_copy] = StepAndCopy(type, larger);
        // Four times the pixels should take as much longer as a copy of them does, which is linear by its nature.
        const double growth = (larger_step / larger_copy) / (step / copy);
        const std::string_view name = value == rattPanZoom ? "Pan and Zoom" : Effects[value - 1].Name;
        std::printf("%5d %-46.*s %10.2f %10.2f\n", value, int(name.size()), name.data(), step / copy, growth);
        if (value < rattPanZoom && IsWipeOrSlide(value) && step / copy > figures.worst_wipe_or_slide) {
            figures.worst_wipe_or_slide = step / copy;
            figures.worst_wipe_value = value;
        }
        if (growth > figures.worst_growth) {
            figures.worst_growth = growth;
            figures.worst_growth_value = value;
        }
    }
    std::printf("slowest wipe or slide: %d; least linear: %d\n", figures.worst_wipe_value, figures.worst_growth_value);
    return figures;
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) {
    using namespace reelpost;
    std::optional<image::Figures> figures;
    const auto measured = [&]() -> image::Figures& { return figures ? *figures : figures.emplace(image::Measure()); };
    return bench::RunComparisons(
        argc, argv,
        {
            {"the slowest step of a wipe or slide on 1920 x 1080, against copying the frame", 3,
             [&] { return measured().worst_wipe_or_slide; }},
            {"the least linear step: its growth from 1920 x 1080 to 3840 x 2160, against a copy's", 1.5,
             [&] { return measured().worst_growth; }},
        });
}
