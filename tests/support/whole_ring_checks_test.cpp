// The reference model's split checks, which walk the whole ring: the
// comparisons of the conversion with the model trust them.
#include "tests/support/whole_ring_checks.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/outlines.hpp"

namespace zan {
namespace {

using namespace testing;

std::vector<PlanePoint> Ring(const testing::Outline& outline) {
    std::vector<PlanePoint> ring;
    for (const auto& p : outline.points) ring.push_back(DropAxis(p, 2));
    return ring;
}

// Tip (0, 0) of a wide triangle towards (10, 10) and (10, -10), then `inner`,
// then the far side closing the ring.
std::vector<PlanePoint> TipAndInner(std::vector<PlanePoint> inner) {
    std::vector<PlanePoint> ring{{0, 0}, {10, -10}};
    ring.insert(ring.end(), inner.begin(), inner.end());
    ring.push_back({10, 10});
    return ring;
}

TEST(WholeRingChecks, DiagonalBehindAWallIsRefused) {
    const auto ring = Ring(testing::Wall());
    const TipCorner tip{0, 13, 1};
    EXPECT_FALSE(IsDiagonalInside(ring, tip, 4)) << "(2.5, 0) lies behind the wall at X = 2";
    EXPECT_EQ(DeepestPointInTip(ring, tip), 9u) << "(2, -1.95), the wall's foot, sees the tip";
    EXPECT_TRUE(IsDiagonalInside(ring, tip, 9));
}

TEST(WholeRingChecks, PointBeyondTheFarEdgeWithAClearDiagonalIsKept) {
    const auto ring = Ring(testing::PointBeyondFarEdge());
    EXPECT_TRUE(IsDiagonalInside(ring, {0, 7, 1}, 4));
}

TEST(WholeRingChecks, DiagonalLeavingAReflexTipOutwardsIsRefused) {
    // A U open at the top: the tip (1, 1) is reflex, (2, 3) lies across the gap.
    const std::vector<PlanePoint> ring{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    const TipCorner tip{5, 4, 6};
    EXPECT_FALSE(IsDiagonalInside(ring, tip, 3));
    EXPECT_TRUE(IsDiagonalInside(ring, tip, 0));
    EXPECT_TRUE(IsDiagonalInside(ring, tip, 1));
}

TEST(WholeRingChecks, DiagonalFromAStraightTipGoesToTheInsideSide) {
    const std::vector<PlanePoint> ring{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_TRUE(IsDiagonalInside(ring, {1, 0, 2}, 3));
    // Walked the other way round the inside lies on the same side.
    const std::vector<PlanePoint> reversed{{0, 2}, {2, 2}, {2, 0}, {1, 0}, {0, 0}};
    EXPECT_TRUE(IsDiagonalInside(reversed, {3, 2, 4}, 1));
}

TEST(WholeRingChecks, TurningSenseOfTheRingDecidesTheInside) {
    // The same U walked clockwise: the angle at the tip is the same region.
    const std::vector<PlanePoint> ring{{0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}, {0, 0}};
    const TipCorner tip{2, 1, 3};
    EXPECT_FALSE(IsDiagonalInside(ring, tip, 4));
    EXPECT_TRUE(IsDiagonalInside(ring, tip, 7));
}

TEST(WholeRingChecks, DiagonalCrossingAnEdgeIsRefused) {
    // A spike from the far side reaches across the line from the tip to (8, 0).
    const auto ring = TipAndInner({{12, -3}, {3, 0.5}, {12, -2.5}, {8, 0}, {12, 3}});
    EXPECT_FALSE(IsDiagonalInside(ring, {0, 7, 1}, 5));
    EXPECT_TRUE(IsDiagonalInside(ring, {0, 7, 1}, 3));
}

struct DeepestCase {
    const char* name;
    std::vector<PlanePoint> inner;
    std::optional<std::size_t> deepest;
};

class DeepestPoint : public ::testing::TestWithParam<DeepestCase> {};

TEST_P(DeepestPoint, IsFarthestFromTheFarEdgeThenNearestThenFirst) {
    const auto ring = TipAndInner(GetParam().inner);
    EXPECT_EQ(DeepestPointInTip(ring, {0, ring.size() - 1, 1}), GetParam().deepest);
}

INSTANTIATE_TEST_SUITE_P(WholeRingChecks, DeepestPoint,
                         ::testing::Values(DeepestCase{"none_inside", {{20, -10}, {20, 10}}, std::nullopt},
                                           DeepestCase{"farthest_from_far_edge", {{6, 1}, {3, 0.5}, {5, -2}}, 3},
                                           DeepestCase{"equal_depth_nearer_wins", {{4, 3}, {4, 0}}, 3},
                                           DeepestCase{"equal_depth_and_distance_first_wins", {{5, 1}, {5, -1}}, 2},
                                           DeepestCase{"border_counts", {{9, 9}, {3, -3}, {20, 0}}, 3},
                                           DeepestCase{"outside_near_the_border_does_not", {{3, 3.001}, {6, 0}}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WholeRingChecks, FlatTipTriangleHoldsOnlyPointsOnItsSegments) {
    const std::vector<PlanePoint> ring{{0, 0}, {5, 0}, {3, 0}, {3, 1}, {-5, 0}};
    EXPECT_EQ(DeepestPointInTip(ring, {0, 4, 1}), 2u);
    const std::vector<PlanePoint> offLine{{0, 0}, {5, 0}, {3, 1}, {-5, 0}};
    EXPECT_EQ(DeepestPointInTip(offLine, {0, 3, 1}), std::nullopt);
}

struct EarCase {
    const char* name;
    std::vector<PlanePoint> inner;
    bool entered;
};

class EarEntered : public ::testing::TestWithParam<EarCase> {};

// The ear (10, 10), (0, 0), (10, -10); its far side is X = 10.
TEST_P(EarEntered, ByAPointInsideOrOnTheFarSideOrAnEdgeGoingIn) {
    const auto ring = TipAndInner(GetParam().inner);
    EXPECT_EQ(OutlineEntersEar(ring, {0, ring.size() - 1, 1}), GetParam().entered);
}

INSTANTIATE_TEST_SUITE_P(
    WholeRingChecks, EarEntered,
    ::testing::Values(EarCase{"nothing_near", {{20, -10}, {20, 10}}, false},
                      EarCase{"point_inside", {{20, -10}, {5, 1}, {20, 10}}, true},
                      EarCase{"point_on_the_far_side_leading_away", {{20, -10}, {10, 0}, {20, 10}}, false},
                      EarCase{"point_beyond_the_far_side", {{20, -10}, {10.5, 0}, {20, 10}}, false},
                      EarCase{"edge_across_the_far_side", {{20, -10}, {9, -9.5}, {20, -9}, {20, 10}}, true},
                      EarCase{"repeated_corner_leading_away", {{20, -10}, {10, -10}, {20, -5}, {20, 10}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WholeRingChecks, FlatEarIsNeverEntered) {
    const std::vector<PlanePoint> ring{{0, 0}, {5, 0}, {3, 0}, {3, 1}, {-5, 0}};
    EXPECT_FALSE(OutlineEntersEar(ring, {0, 4, 1}));
}

// ---- Outlines that touch themselves. Sites name the place of each position.

TEST(WholeRingChecks, CopyThatShutsTheEarOfAPinchedTip) {
    // What is left of earcut's hourglass: (7, 15) twice, the slit down to
    // (7, 13) and the sliver out to (17, 17); the copy at 2 is reflex, and
    // the ear at the tip lies outside it.
    const std::vector<PlanePoint> ring{{7, 15}, {7, 13}, {7, 15}, {17, 17}};
    const std::vector<std::int32_t> sites{0, 1, 0, 3};
    EXPECT_EQ(CopyShuttingTheEar(ring, sites, {0, 3, 1}), 2u);
    EXPECT_EQ(CopyShuttingTheEar(ring, std::vector<std::int32_t>{0, 1, 2, 3}, {0, 3, 1}), std::nullopt)
        << "the same points, not the same place in space";
}

TEST(WholeRingChecks, BridgeToAHoleDoesNotPinch) {
    // A square with a square hole bridged from (-1, 0): both copies of the
    // bridge's ends are convex, and the ear at the outer copy stands.
    const std::vector<PlanePoint> ring{{-1, 0},   {-0.5, 0}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}, {-0.5, -0.5},
                                       {-0.5, 0}, {-1, 0},   {-1, -1},    {1, -1},    {1, 1},      {-1, 1}};
    const std::vector<std::int32_t> sites{0, 1, 2, 3, 4, 5, 1, 0, 8, 9, 10, 11};
    EXPECT_EQ(CopyShuttingTheEar(ring, sites, {0, 11, 1}), std::nullopt);
    EXPECT_TRUE(IsDiagonalInsideAtPinches(ring, sites, {0, 11, 1}, 3));
}

TEST(WholeRingChecks, ReflexTipWithACopySplitsThere) {
    // Two lobes meeting at (0, 0), left after both ears: slivers only.
    const std::vector<PlanePoint> ring{{0, 0}, {-1, 1}, {0, 0}, {1, 1}};
    const std::vector<std::int32_t> sites{0, 1, 0, 3};
    EXPECT_TRUE(IsReflexTip(ring, {0, 3, 1}));
    EXPECT_EQ(CopyShuttingTheEar(ring, sites, {0, 3, 1}), 2u);
    // A copy next to the tip is no split.
    const std::vector<PlanePoint> repeated{{0, 0}, {0, 0}, {-1, 1}, {1, 1}};
    EXPECT_EQ(CopyShuttingTheEar(repeated, std::vector<std::int32_t>{0, 0, 2, 3}, {0, 3, 1}), std::nullopt);
}

TEST(WholeRingChecks, DiagonalToACopyArrivesInsideItsOwnAngle) {
    // The bridged square again, from its corner (-1, 1): (-0.5, 0) at 1 opens
    // up and left, its copy at 6 down and left.
    const std::vector<PlanePoint> ring{{-1, 0},   {-0.5, 0}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}, {-0.5, -0.5},
                                       {-0.5, 0}, {-1, 0},   {-1, -1},    {1, -1},    {1, 1},      {-1, 1}};
    const std::vector<std::int32_t> sites{0, 1, 2, 3, 4, 5, 1, 0, 8, 9, 10, 11};
    EXPECT_TRUE(IsDiagonalToATouchingPoint(ring, {11, 10, 0}, 1));
    EXPECT_FALSE(IsDiagonalToATouchingPoint(ring, {11, 10, 0}, 6));
    EXPECT_TRUE(IsDiagonalInsideAtPinches(ring, sites, {11, 10, 0}, 6)) << "neither end's copies are reflex";
}

TEST(WholeRingChecks, DiagonalAlongAnEdgeToAPointOnItLeavesNoPartTurningBack) {
    // The tip (0, 0) sees (8, 0) on its side to (10, 0), from where a loop
    // turning against the ring goes up to (8, 3): earcut's collinear-diagonal
    // in small. Along the side nothing is crossed, but the loop split off
    // turns the other way.
    const std::vector<PlanePoint> ring{{8, 0}, {8, 3}, {10, 0}, {0, 0}, {0, -5}, {12, -5}, {12, -1}};
    const TipCorner tip{3, 2, 4};
    EXPECT_TRUE(IsDiagonalInside(ring, tip, 0)) << "the outline shows the fault";
    EXPECT_FALSE(IsDiagonalToATouchingPoint(ring, tip, 0));
    EXPECT_TRUE(IsDiagonalToATouchingPoint(ring, tip, 6));
}

}  // namespace
}  // namespace zan
