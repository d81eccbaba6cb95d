#include "conversion/facing_axis.hpp"

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/crossing_sweep.hpp"
#include "conversion/mdlMeshpatch.hpp"
#include "conversion/split_check.hpp"
#include "host/framework/reference_host.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/surface_checks.hpp"
#include "tests/support/reference_triangulation.hpp"

namespace zan {
namespace {

// Three corners turn one way and three the other: the unit normals cancel.
const std::vector<Vector3> kNotchInPlaneX{{0, 1281, 270}, {0, 1281, 495}, {0, 1100, 420},
                                          {0, 737, 420},  {0, 554, 481},  {0, 554, 270}};

TEST(FirstProperCrossing, NamesTheFirstPairOfEdgesInEdgeOrder) {
    // A bow tie crossing at (1, 1), then a square; edges 0 and 2 cross.
    const std::vector<PlanePoint> bow{{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    const auto crossing = FirstProperCrossing(bow);
    ASSERT_TRUE(crossing);
    EXPECT_EQ(crossing->first, 0u);
    EXPECT_EQ(crossing->second, 2u);
    // Seven crossings; the sweep meets others first, edge order picks (1, 3).
    const std::vector<PlanePoint> twice{{10, 0}, {10, 4}, {0, 0}, {5, 1}, {0, 3}, {9, 3}, {9, -1}, {1, 2}};
    const auto first = FirstProperCrossing(twice);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, 1u);
    EXPECT_EQ(first->second, 3u);
}

// The first crossing pair in edge order, from every pair.
std::optional<EdgeCrossing> FirstCrossingByPairs(const std::vector<PlanePoint>& ring) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (ProperlyCross(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n])) return EdgeCrossing{i, j};
    return std::nullopt;
}

// Rings that walk a few sites over and over repeat their edges many times,
// some written with -0: the first crossing is still the first pair of edges.
TEST(FirstProperCrossing, RingsRepeatingAFewPointsNameTheFirstPair) {
    const std::vector<PlanePoint> sites{{0, 0}, {-0.0, 4}, {4, 4}, {4, 0}, {2, -0.0}, {2, 0}, {1, 3}};
    std::mt19937 generator(11);
    for (int ring = 0; ring < 40; ++ring) {
        std::vector<PlanePoint> points;
        const std::size_t count = 3 + generator() % 40;
        for (std::size_t k = 0; k < count; ++k) points.push_back(sites[generator() % (3 + ring % 5)]);
        const auto expected = FirstCrossingByPairs(points);
        const auto crossing = FirstProperCrossing(points);
        ASSERT_EQ(crossing.has_value(), expected.has_value()) << "ring " << ring;
        if (!expected) continue;
        EXPECT_EQ(crossing->first, expected->first) << "ring " << ring;
        EXPECT_EQ(crossing->second, expected->second) << "ring " << ring;
    }
}

TEST(FirstProperCrossing, TouchingIsNoCrossing) {
    // Two lobes meeting at a repeated point; a point on another edge.
    EXPECT_FALSE(FirstProperCrossing(std::vector<PlanePoint>{{0, 0}, {2, -1}, {2, 1}, {0, 0}, {-2, 1}, {-2, -1}}));
    EXPECT_FALSE(FirstProperCrossing(std::vector<PlanePoint>{{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}));
    EXPECT_TRUE(IsCleanRing(std::vector<PlanePoint>{{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}));
}

// Every pair of edges: neighbours may share only their common point, others nothing.
bool MeetsNowhereByPairs(const std::vector<PlanePoint>& ring) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = ring[i];
        const PlanePoint& q = ring[(i + 1) % n];
        for (std::size_t j = i + 1; j < n; ++j) {
            const PlanePoint& r = ring[j];
            const PlanePoint& t = ring[(j + 1) % n];
            if (j == i + 1 || (i == 0 && j == n - 1)) {
                // Neighbours: the shared point, the far ends a and b.
                const PlanePoint& shared = j == i + 1 ? q : p;
                const PlanePoint& a = j == i + 1 ? p : q;
                const PlanePoint& b = j == i + 1 ? t : r;
                if (OnClosedSegment(shared, a, b) || OnClosedSegment(shared, b, a)) return false;
                continue;
            }
            if (ProperlyCross(p, q, r, t) || OnClosedSegment(p, q, r) || OnClosedSegment(p, q, t) ||
                OnClosedSegment(r, t, p) || OnClosedSegment(r, t, q))
                return false;
        }
    }
    return true;
}

// Rings on a small grid touch, overlap and repeat points often; the sweep
// must call simple exactly the rings that are.
TEST(IsSimpleRing, AgreesWithEveryPairOnRingsFullOfTouches) {
    std::mt19937 generator(7);
    int simple = 0;
    for (int k = 0; k < 20000; ++k) {
        std::vector<PlanePoint> ring(3 + generator() % 7);
        for (PlanePoint& p : ring) p = {static_cast<double>(generator() % 4), static_cast<double>(generator() % 4)};
        const bool expected = MeetsNowhereByPairs(ring);
        simple += expected;
        ASSERT_EQ(IsSimpleRing(ring), expected) << "ring " << k;
    }
    EXPECT_GT(simple, 100);
}

TEST(IsSimpleRing, SpikyStarIsSimple) {
    std::mt19937 generator(3);
    std::vector<PlanePoint> star;
    for (int i = 0; i < 2000; ++i) {
        const double angle = 6.283185307179586 * i / 2000;
        const double radius = i % 2 ? 1000.0 : 1.0 + generator() % 100;
        star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    EXPECT_TRUE(IsSimpleRing(star));
    EXPECT_FALSE(FirstProperCrossing(star));
    // A spike to the far side crosses the others.
    star[11] = {-star[11].x, -star[11].y};
    EXPECT_FALSE(IsSimpleRing(star));
    EXPECT_TRUE(FirstProperCrossing(star));
}

TEST(FirstProperCrossing, RingWithoutAreaIsNotClean) {
    EXPECT_FALSE(IsCleanRing(std::vector<PlanePoint>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_FALSE(IsCleanRing(std::vector<PlanePoint>{}));
}

TEST(FacingAxis, NewellNormalFacesThePlaneOfAnyFlatOutline) {
    EXPECT_EQ(NewellAxis(kNotchInPlaneX), 0);
    EXPECT_EQ(NewellAxis(std::vector<Vector3>{{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}}), 1);
    EXPECT_EQ(NewellAxis(std::vector<Vector3>{{5, 5, 0}, {6, 5, 0}, {6, 6, 0}}), 2);
}

struct ChoiceCase {
    const char* name;
    Vector3 unitNormalSum;
    std::int32_t sumAxis;
    std::int32_t chosen;
};

class AxisChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AxisChoice, KeepsTheSummedAxisWhereItServes) {
    EXPECT_EQ(ChooseFacingAxis(kNotchInPlaneX, GetParam().unitNormalSum, GetParam().sumAxis), GetParam().chosen);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(FacingAxis, AxisChoice,
                         ::testing::Values(ChoiceCase{"long_and_clean_stays", {1, 0, 0}, 0, 0},
                                           ChoiceCase{"half_long_stays", {0.5, 0, 0}, 0, 0},
                                           ChoiceCase{"short_sum_takes_the_area_axis", {0.49, 0, 0}, 2, 0},
                                           ChoiceCase{"cancelled_sum_takes_the_area_axis", {0, 0, 0}, 2, 0},
                                           ChoiceCase{"not_finite_takes_the_area_axis", {kNaN, 0, 0}, 2, 0},
                                           ChoiceCase{"long_but_seen_edge_on_takes_the_area_axis", {0, 0, 3}, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FacingAxis, NoCleanViewKeepsTheSummedAxis) {
    // A bow tie crossing itself in the plane Z = 0 looks no better along X or Y.
    const std::vector<Vector3> bow{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    EXPECT_EQ(ChooseFacingAxis(bow, {0, 0, 0}, 1), 1);
}

// The notch seen along X gets no triangle across its mouth; the host's calls
// are those the driver made before.
TEST(FacingAxis, BalancedOutlineInPlaneXIsFilledSeenAlongX) {
    const auto triangles = testing::ConvertedTriangles(kNotchInPlaneX);
    EXPECT_TRUE(testing::MeasureSurface(triangles, kNotchInPlaneX, 0).IsSound());

    testing::ArithmeticHost arithmetic;
    const auto before = SumCornerNormals(kNotchInPlaneX, arithmetic);
    EXPECT_EQ(before.axis, 2) << "the cancelled sum looked along Z";
    const auto plain = testing::CornersOf(
        testing::ReferenceTriangulation(kNotchInPlaneX, before.axis, arithmetic, testing::Checks::SplitCheck),
        kNotchInPlaneX);
    EXPECT_FALSE(testing::MeasureSurface(plain, kNotchInPlaneX, 0).IsSound());
}

}  // namespace
}  // namespace zan
