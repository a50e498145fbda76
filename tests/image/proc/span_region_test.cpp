#include "image/proc/span_region.h"

#include <gmock/gmock.h>

#include <random>

namespace reelpost::image {
namespace {

TEST(SpanRegion, HoldsWhatItsShapesCoverAndNothingElse) {
    // Rectangles against a pixel-by-pixel count, and the two ways of combining regions.
    std::minstd_rand random(5);
    const auto coordinate = [&](int size) { return int(random() % (size + 20)) - 10; };
    for (int round = 0; round < 50; ++round) {
        SpanRegion a(37, 23), b(37, 23);
        std::vector<TRect> in_a, in_b;
        for (int i = 0; i < 12; ++i) {
            const int l = coordinate(37), t = coordinate(23);
            const TRect rect{l, t, l + int(random() % 15), t + int(random() % 9)};
            (i % 2 ? in_b : in_a).push_back(rect);
            // Every third one is given with its edges the other way round, which covers the same pixels.
            if (i % 3 == 0) {
                (i % 2 ? b : a).AddRect({rect.Right, rect.Bottom, rect.Left, rect.Top});
                continue;
            }
            (i % 2 ? b : a).AddRect(rect);
        }
        const auto inside = [](const std::vector<TRect>& rects, int x, int y) {
            return std::ranges::any_of(
                rects, [&](const TRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; });
        };
        SpanRegion both = a, either = a;
        both.Intersect(b);
        either.ExclusiveOr(b);
        for (int y = -1; y <= 23; ++y) {
            for (int x = -1; x <= 37; ++x) {
                const bool on = x >= 0 && x < 37 && y >= 0 && y < 23;
                const bool ia = on && inside(in_a, x, y), ib = on && inside(in_b, x, y);
                ASSERT_EQ(a.Contains(x, y), ia) << x << "," << y;
                ASSERT_EQ(both.Contains(x, y), ia && ib);
                ASSERT_EQ(either.Contains(x, y), ia != ib);
            }
        }
    }
}

TEST(SpanRegion, FillsPolygonsByWindingAndSharesNoEdgePixel) {
    // Two triangles that halve a square cover it once; a star drawn twice around stays filled in the middle.
    SpanRegion first(8, 8), second(8, 8), both(8, 8);
    const TPoint upper[] = {{0, 0}, {8, 0}, {8, 8}}, lower[] = {{0, 0}, {8, 8}, {0, 8}};
    first.AddPolygon(upper);
    second.AddPolygon(lower);
    both.AddPolygon(upper);
    both.AddPolygon(lower);
    SpanRegion overlap = first;
    overlap.Intersect(second);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_TRUE(both.Contains(x, y));
            EXPECT_FALSE(overlap.Contains(x, y));
        }
    }
    SpanRegion star(20, 20);
    const TPoint pentagram[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    star.AddPolygon(pentagram);
    EXPECT_TRUE(star.Contains(10, 10));
    EXPECT_FALSE(star.Contains(0, 0));
}

TEST(SpanRegion, RoundsTheCornersOfARectangle) {
    SpanRegion region(20, 10);
    region.AddRoundRect({0, 0, 20, 10}, 8, 8);
    EXPECT_FALSE(region.Contains(0, 0));
    EXPECT_TRUE(region.Contains(10, 0));
    EXPECT_TRUE(region.Contains(0, 5));
    EXPECT_FALSE(region.Contains(19, 9));
    EXPECT_TRUE(region.Contains(19, 5));
}

}  // namespace
}  // namespace reelpost::image
