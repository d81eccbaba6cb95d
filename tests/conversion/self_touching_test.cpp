#include "conversion/self_touching.hpp"

#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "conversion/split_check.hpp"

#include <gtest/gtest.h>

namespace zan {
namespace {

struct Case {
    std::string name;
    std::vector<Vector3> points;
    std::vector<std::uint8_t> touching;  // per place
};

std::vector<std::uint8_t> TouchingOf(const std::vector<Vector3>& points) {
    std::vector<std::int32_t> numbers(points.size());
    std::iota(numbers.begin(), numbers.end(), 1);
    const OutlinePlaces places(points, numbers, 2);
    const PlaceOrder order(places.plane, 2);
    PointIndex index(places.plane, places.indexed);
    return FindSelfTouching(places, order, index).touching;
}

// S = (0, 0), T = (10, 0) and U = (0, 10) are each visited twice; M = (0, 5)
// lies on the edge S -> U alone, after the edge S -> T from the same site.
const Vector3 kS{0, 0, 0}, kT{10, 0, 0}, kU{0, 10, 0}, kM{0, 5, 0}, kW{-5, 5, 0};

// (0, 5) on the edge from (0, 10) to (0, 0), which come after a zigzag that
// puts more places at x = 0 first.
std::vector<Vector3> BelowAZigzag() {
    std::vector<Vector3> points{{0, 5, 0}};
    for (const double y : {70.0, 60.0, 50.0, 40.0, 30.0, 20.0}) {
        points.push_back({-4, y, 0});
        points.push_back({0, y - 5, 0});
    }
    points.insert(points.end(), {{0, 10, 0}, {0, 0, 0}, {5, -2, 0}});
    return points;
}

TEST(SelfTouching, PlacesOfSharedSitesAndPointsOnOtherEdges) {
    const std::vector<Case> cases{
        {"a point on the far side of a square",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 0, 0}, {0, 10, 0}},
         {0, 0, 0, 1, 0}},
        {"petals at one point",
         {{0, 0, 0}, {9, -1, 0}, {9, 1, 0}, {0, 0, 0}, {-1, 9, 0}, {1, 9, 0}},
         {1, 0, 0, 1, 0, 0}},
        {"a point on an edge between shared sites after another from the same site",
         {kS, kT, kS, kU, kT, kM, kU, kW},
         {1, 1, 1, 1, 1, 1, 1, 0}},
        {"the same with the edge to the point's site walked the other way",
         {kS, kT, kS, kT, kU, kS, kM, kU, kW},
         {1, 1, 1, 1, 1, 1, 1, 1, 0}},
        // The searches along x: places alone there coincide with none, an
        // edge's slab reaches over the runs of its ends' coordinates.
        {"a site of -0 beside +0, no other place at 0 along the search axis",
         {{-0.0, 5, 0}, {6, 0, 0}, {7, 3, 0}, {0.0, 5, 0}, {3, 9, 0}},
         {1, 0, 0, 1, 0}},
        {"a point on an edge along the search axis, before both its ends in place order",
         {{0, 5, 0}, {5, 12, 0}, {0, 10, 0}, {0, 0, 0}, {5, -2, 0}},
         {1, 0, 0, 0, 0}},
        {"the same below a zigzag of more places at the edge's coordinate",
         BelowAZigzag(),
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(TouchingOf(c.points), c.touching) << c.name;
}

// The places touching as a look at every pair of places and every edge
// finds them.
std::vector<std::uint8_t> TouchingByEveryPair(const std::vector<Vector3>& points) {
    const std::size_t n = points.size();
    std::vector<std::uint8_t> expected(n, 0);
    for (std::size_t p = 0; p < n; ++p)
        for (std::size_t q = 0; q < n; ++q) {
            const bool sameSite = q != p && points[q] == points[p];
            const bool onEdge = q != p && (q + 1) % n != p &&
                                LiesOnSegmentInSpace(points[p], points[q], points[(q + 1) % n]);
            if (sameSite || onEdge) expected[p] = 1;
        }
    return expected;
}

// Outlines on a coarse grid, with -0 beside +0 and a coordinate out of the
// index.
TEST(SelfTouching, AsALookAtEveryPlaceAndEdgeFindsThem) {
    std::mt19937_64 random(7);
    const std::vector<double> grid{0.0, -0.0, 1, 2, 3, 1e200};
    for (int round = 0; round < 200; ++round) {
        std::vector<Vector3> points(3 + random() % 30);
        for (Vector3& p : points)
            p = {grid[random() % grid.size()], grid[random() % (grid.size() - 1)], grid[random() % 3]};
        EXPECT_EQ(TouchingOf(points), TouchingByEveryPair(points)) << "round " << round;
    }
}

// A star of long thin spikes on whole numbers: most edges reach across many
// places, so the ring is swept for any meeting first.
std::vector<Vector3> SpikyStar() {
    constexpr int kSpikes = 120;
    std::vector<Vector3> points;
    for (int k = 0; k < kSpikes; ++k)
        for (const auto& [radius, turn] : {std::pair{100.0, k}, std::pair{10000.0, k}}) {
            const double angle = 2 * 3.14159265358979 * (turn + (radius > 100 ? 0.5 : 0.0)) / kSpikes;
            points.push_back({std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle)), 0});
        }
    return points;
}

// The point halfway along the edge from place `from` (whole numbers of even
// differences), at height z.
Vector3 Halfway(const std::vector<Vector3>& points, std::size_t from, double z) {
    const Vector3& p = points[from];
    const Vector3& q = points[(from + 1) % points.size()];
    return {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, z};
}

TEST(SelfTouching, OnSpikyOutlinesAsALookAtEveryPlaceAndEdgeFindsThem) {
    const std::vector<Vector3> star = SpikyStar();
    // The last edge from an inner corner to a tip whose differences are even:
    // the edges before it have asked the index enough for the sweep.
    std::size_t even = star.size() - 2;
    while (std::fmod(star[even + 1][0] - star[even][0], 2) != 0 || std::fmod(star[even + 1][1] - star[even][1], 2) != 0)
        even -= 2;
    const std::size_t far = (even + star.size() / 2) % star.size();
    const auto with = [&](std::size_t place, const Vector3& p) {
        std::vector<Vector3> points = star;
        points[place] = p;
        return points;
    };
    const std::vector<std::pair<std::string, std::vector<Vector3>>> cases{
        {"meeting itself nowhere", star},
        {"a far inner corner moved onto an edge", with(far, Halfway(star, even, 0))},
        {"the same above the edge: on it only seen along the axis", with(far, Halfway(star, even, 5))},
        {"a far inner corner moved onto another's place", with(far, star[even])},
        {"a far tip moved onto an inner corner seen along the axis", with(far + 1, {star[even][0], star[even][1], 5})},
    };
    for (const auto& [name, points] : cases) {
        const std::vector<std::uint8_t> expected = TouchingByEveryPair(points);
        EXPECT_EQ(TouchingOf(points), expected) << name;
    }
    EXPECT_EQ(TouchingByEveryPair(cases[1].second)[far], 1) << "the fixture puts a point on another edge";
}

}  // namespace
}  // namespace zan
