#include "conversion/exact_orient.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace zan {
namespace {

constexpr double kUlpOfHalf = 0x1p-53;

int SignOf(int value) { return (value > 0) - (value < 0); }

TEST(ExactOrient, TurnsOfSimpleTriangles) {
    EXPECT_EQ(Orient({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_EQ(Orient({0, 0}, {0, 1}, {1, 0}), -1);
    EXPECT_EQ(Orient({0, 0}, {1, 1}, {3, 3}), 0);
    EXPECT_EQ(Orient({2, 2}, {2, 2}, {5, -1}), 0);
}

// Points a few ulps off the line y = x near (0.5, 0.5), seen against two far
// points on it: rounded arithmetic gets whole bands of these wrong.
TEST(ExactOrient, SideOfTheLineHoldsToTheLastUlp) {
    const PlanePoint q{12, 12};
    const PlanePoint r{24, 24};
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const PlanePoint p{0.5 + i * kUlpOfHalf, 0.5 + j * kUlpOfHalf};
            ASSERT_EQ(Orient(p, q, r), SignOf(j - i)) << "i = " << i << ", j = " << j;
            ASSERT_EQ(Orient(q, r, p), SignOf(j - i)) << "turn of the same three, rotated";
            ASSERT_EQ(Orient(q, p, r), -SignOf(j - i)) << "turn of the same three, swapped";
        }
}

TEST(ExactOrient, RoundingToZeroStillGivesTheSign) {
    // (1 + 2^-52)(1 - 2^-53) - 1 = 2^-53 - 2^-105 rounds to 0 in doubles.
    EXPECT_EQ(Orient({0, 0}, {1 + 0x1p-52, 1}, {1, 1 - 0x1p-53}), 1);
    EXPECT_EQ(Orient({0, 0}, {1, 1 - 0x1p-53}, {1 + 0x1p-52, 1}), -1);
}

TEST(ExactOrient, CrossOfTwoDifferences) {
    // (c - b) x (p - q) has the sign of (qx - qy) when c - b and p lie on y = x.
    const PlanePoint b{0.5, 0.5};
    const PlanePoint c{12, 12};
    const PlanePoint p{24, 24};
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            const PlanePoint q{0.5 + i * kUlpOfHalf, 0.5 + j * kUlpOfHalf};
            ASSERT_EQ(CrossSign(b, c, q, p), SignOf(i - j)) << "i = " << i << ", j = " << j;
        }
}

TEST(ExactOrient, NonFiniteCoordinatesHaveNoSide) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Orient({nan, 0}, {1, 0}, {0, 1}), 0);
    EXPECT_EQ(Orient({0, 0}, {inf, 0}, {0, inf}), 0);
    EXPECT_EQ(Orient({0, 0}, {1e300, 1e300}, {-1e300, 1e300}), 0) << "products overflow";
}

TEST(ExactOrient, RingAreaSign) {
    const std::vector<PlanePoint> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(RingAreaSign(square), 1);
    EXPECT_EQ(RingAreaSign(std::vector<PlanePoint>(square.rbegin(), square.rend())), -1);
    EXPECT_EQ(RingAreaSign(std::vector<PlanePoint>{{0, 0}, {1, 1}, {2, 2}, {1, 1}}), 0);
    EXPECT_EQ(RingAreaSign(std::vector<PlanePoint>{}), 0);

    // A sliver far from the origin whose area is far below the rounding of its terms.
    const double far = 0x1p40;
    EXPECT_EQ(RingAreaSign(std::vector<PlanePoint>{{far, far}, {far + 1, far + 1}, {far + 2, far + 2 + 0x1p-12}}), 1);
    EXPECT_EQ(RingAreaSign(std::vector<PlanePoint>{{far, far}, {far + 2, far + 2 + 0x1p-12}, {far + 1, far + 1}}), -1);
}

// Out along a path of points from 2^-500 to 2^500 and back the same way
// encloses nothing; a detour of 2^-600 on the last edge back encloses a
// sliver on its side. Many terms far apart in size, one tiny sum.
TEST(ExactOrient, RingAreaSignOfALongRingFarApartInSize) {
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> mantissa(1, 2);
    std::uniform_int_distribution<int> exponent(-500, 500);
    std::vector<PlanePoint> path{{0, 0}, {1, 0}};
    for (int k = 0; k < 2000; ++k)
        path.push_back({std::ldexp(mantissa(generator), exponent(generator)),
                        std::ldexp(mantissa(generator), exponent(generator))});
    std::vector<PlanePoint> ring = path;
    ring.insert(ring.end(), path.rbegin() + 1, path.rend() - 1);
    EXPECT_EQ(RingAreaSign(ring), 0);
    for (const int side : {1, -1}) {
        std::vector<PlanePoint> detour = ring;
        detour.push_back({0.5, side * 0x1p-600});
        EXPECT_EQ(RingAreaSign(detour), side);
    }
}

// Scaling every x, or every y, by a power of two scales each cross product by
// it and keeps every sign; scaled down to the subnormals, the products
// underflow, and their rounding is no longer relative to their size.
TEST(ExactOrient, SignsStayWhereTheProductsUnderflow) {
    struct Scale {
        const char* name;
        double x;
        double y;
    };
    const Scale scales[] = {
        {"x among the subnormals", 0x1p-1060, 1},
        {"both among the subnormals", 0x1p-1060, 0x1p-1062},
        {"products a few bits below the least subnormal", 0x1p-1060, 0x1p-17},
        {"x tiny, y large", 0x1p-1000, 0x1p600},
        {"y among the subnormals, x normal and small", 0x1p-500, 0x1p-1065},
    };
    std::mt19937 generator(11);
    std::uniform_int_distribution<int> coordinate(-31, 31);
    const auto point = [&] { return PlanePoint{double(coordinate(generator)), double(coordinate(generator))}; };
    for (int trial = 0; trial < 20000; ++trial) {
        const std::vector<PlanePoint> ring{point(), point(), point(), point(), point()};
        for (const Scale& scale : scales) {
            std::vector<PlanePoint> scaled;
            for (const PlanePoint& p : ring) scaled.push_back({p.x * scale.x, p.y * scale.y});
            ASSERT_EQ(Orient(scaled[0], scaled[1], scaled[2]), Orient(ring[0], ring[1], ring[2])) << scale.name;
            ASSERT_EQ(CrossSign(scaled[0], scaled[1], scaled[3], scaled[4]),
                      CrossSign(ring[0], ring[1], ring[3], ring[4]))
                << scale.name;
            ASSERT_EQ(ProperlyCross(scaled[0], scaled[1], scaled[2], scaled[3]),
                      ProperlyCross(ring[0], ring[1], ring[2], ring[3]))
                << scale.name;
            ASSERT_EQ(RingAreaSign(scaled), RingAreaSign(ring)) << scale.name;
        }
    }
}

TEST(ExactOrient, RingAreaSignOfATriangleIsItsTurn) {
    const PlanePoint q{12, 12};
    const PlanePoint r{24, 24};
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            const PlanePoint p{0.5 + i * kUlpOfHalf, 0.5 + j * kUlpOfHalf};
            ASSERT_EQ(RingAreaSign(std::vector<PlanePoint>{p, q, r}), SignOf(j - i));
        }
}

TEST(ExactOrient, DropAxisKeepsTheTurnSeenFromTheAxis) {
    const Vector3 p{1, 2, 3};
    EXPECT_EQ(DropAxis(p, 0).x, 2);
    EXPECT_EQ(DropAxis(p, 0).y, 3);
    EXPECT_EQ(DropAxis(p, 1).x, 3);
    EXPECT_EQ(DropAxis(p, 1).y, 1);
    EXPECT_EQ(DropAxis(p, 2).x, 1);
    EXPECT_EQ(DropAxis(p, 2).y, 2);
    // A counter-clockwise turn about each axis stays counter-clockwise.
    const Vector3 o{0, 0, 0};
    for (std::int32_t axis = 0; axis < 3; ++axis) {
        Vector3 e1{}, e2{};
        e1[(axis + 1) % 3] = 1;
        e2[(axis + 2) % 3] = 1;
        EXPECT_EQ(Orient(DropAxis(o, axis), DropAxis(e1, axis), DropAxis(e2, axis)), 1) << "axis " << axis;
    }
}

}  // namespace
}  // namespace zan
