#include <gmock/gmock.h>

#include <numbers>

#include "image/core/support/angles.h"
#include "image/core/support/hit_testing.h"
#include "image/core/support/placement.h"

namespace reelpost::image {
namespace {

using std::numbers::pi;
using testing::ElementsAre;

TEST(Placement, SnapsToTheNearestAxisOrDiagonal) {
    const TPoint anchor{7, 9};
    const std::pair<TPoint, TPoint> cases[] = {
        {{5, 100}, {0, 100}},   {{100, 5}, {100, 0}},   {{40, 50}, {50, 50}},  {{-40, -50}, {-40, -40}},
        {{-40, 50}, {-50, 50}}, {{50, -40}, {50, -50}}, {{-20, 0}, {-20, 20}}, {{20, 0}, {20, 0}},
    };
    for (const auto& [way, snapped] : cases) {
        TPoint point = anchor + way;
        SnapToAxisOrDiagonal(anchor, point);
        EXPECT_EQ(point - anchor, snapped) << way.X << ", " << way.Y;
    }
}

TEST(Placement, FitsSizesExactly) {
    const auto fitted = [](TSize size, TSize limit) {
        TSize result{-1, -1};
        FitSizeKeepAspect(size, limit, result);
        return result;
    };
    EXPECT_EQ(fitted({400, 200}, {100, 100}), (TSize{100, 50}));
    EXPECT_EQ(fitted({1, 1000}, {100, 100}), (TSize{1, 100}));
    EXPECT_EQ(fitted({0, 5}, {100, 100}), (TSize{-1, -1}));
    for (int side = 1; side < 500; ++side) EXPECT_EQ(fitted({side, side}, {120, 130}), (TSize{120, 120}));
}

TEST(Placement, SamplesCurvesAndTurnsPoints) {
    std::vector<TPoint> points(2);
    BezierCurvePoints({0, 0}, {0, 80}, {80, 80}, {80, 0}, points);
    EXPECT_THAT(points, ElementsAre(TPoint{40, 60}, TPoint{80, 0}));
    points = {{15, 5}};
    RotatePoints(points, {5, 5}, 90);
    EXPECT_THAT(points, ElementsAre(TPoint{5, -5}));
}

TEST(HitTesting, RectanglesIncludeTheirEdges) {
    const TRect frame{0, 0, 100, 100};
    EXPECT_TRUE(RectsOverlap({120, 120, 100, 100}, frame));
    EXPECT_FALSE(RectsOverlap({120, 120, 101, 100}, frame));
    EXPECT_EQ(RectContainment(frame, {10, 10, 100, 100}), rcInside);
    EXPECT_EQ(RectContainment(frame, {90, -10, 120, 20}), rcPartlyInside);
    EXPECT_EQ(RectContainment(frame, {-10, -10, 200, 200}), rcOutside);
    EXPECT_EQ(RectContainment(frame, {-10, 40, 200, 60}), rcOutside);
}

TEST(HitTesting, MeasuresDistances) {
    EXPECT_EQ(PointToSegmentDistance({3, 5}, {0, 0}, {10, 0}), 5);
    EXPECT_EQ(PointToSegmentDistance({13, 4}, {0, 0}, {10, 0}), 5);
    EXPECT_EQ(PointToSegmentDistance({60000, 0}, {0, 0}, {10, 0}), kFarAway);
    EXPECT_EQ(PointToSegmentDistance({100000, 3}, {0, 0}, {200000, 0}), 3);

    const std::vector<TPoint> corner{{10, 10}, {20, 10}, {20, 20}};
    const TViewMapping mapping{{10, 10}, {100, 200}, 2, 3};
    EXPECT_EQ(PointToPolylineDistance({124, 230}, corner, mapping), 4);
    EXPECT_EQ(PointToPolylineDistance({110, 215}, corner, mapping), 10) << "the line is not closed";
    EXPECT_EQ(PointToPolylineDistance({100, 200}, std::span(corner).first(1), mapping), kFarAway);
}

TEST(HitTesting, PolygonsLeaveOutTheirRightAndBottomEdges) {
    const std::vector<TPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const TPoint p : {TPoint{5, 5}, {0, 5}, {5, 0}}) EXPECT_TRUE(PointInPolygon(p, square));
    for (const TPoint p : {TPoint{10, 5}, {5, 10}, {-1, 5}}) EXPECT_FALSE(PointInPolygon(p, square));
    EXPECT_FALSE(PointInPolygon({0, 0}, {}));
    EXPECT_TRUE(PointInScaledPolygon({119, 5}, square, {{}, {100, 0}, 2, 1}));
}

TEST(Angles, CoverStraightAndReflexOnes) {
    EXPECT_DOUBLE_EQ(AngleBetweenVectors({0, 0}, {1, 0}, {1, 1}), pi / 2);
    EXPECT_EQ(AngleBetweenVectors({0, 0}, {3, 7}, {0, 0}), 0);

    EXPECT_EQ(SegmentAngle({0, 0}, {-4, 0}), pi);
    EXPECT_EQ(SegmentAngle({0, 0}, {0, 4}), 3 * pi / 2);
    EXPECT_DOUBLE_EQ(SegmentAngle({0, 0}, {1, -1}), pi / 4);
    EXPECT_EQ(SegmentAngle({5, 5}, {5, 5}), 0);

    EXPECT_EQ(PointTurnSide({0, 0}, {2, 0}, {1, 0}), 0);
    EXPECT_EQ(PointTurnSide({1, 0}, {0, 0}, {2, 0}), -1);

    EXPECT_DOUBLE_EQ(ThreePointAngle({10, 0}, {0, 0}, {0, -10}), pi / 2);
    EXPECT_DOUBLE_EQ(ThreePointAngle({10, 0}, {0, 0}, {0, 10}), 3 * pi / 2);
    EXPECT_EQ(ThreePointAngle({-3, -7}, {0, 0}, {6, 14}), pi);
}

}  // namespace
}  // namespace reelpost::image
