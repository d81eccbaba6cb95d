#include "conversion/self_touching.hpp"

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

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
    };
    for (const Case& c : cases) EXPECT_EQ(TouchingOf(c.points), c.touching) << c.name;
}

}  // namespace
}  // namespace zan
