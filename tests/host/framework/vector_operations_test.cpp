// The vector arithmetic the conversion relies on, including zero vectors and
// results written over an argument.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "host/framework/reference_host.hpp"

namespace {

using zan::Vector3;

// The world is empty, since the arithmetic needs no tracks, groups or polygons.
class VectorOperations : public ::testing::Test {
protected:
    host::ReferenceHostServices services{std::make_shared<host::World>()};
};

struct BinaryCase {
    Vector3 a, b, expected;
};

TEST_F(VectorOperations, VectorBetweenPointsIsSecondMinusFirst) {
    // The last expected value is written as subtractions because the comparison is exact: in
    // doubles, 0.4 - 0.1 is not the same number as 0.3.
    const BinaryCase cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {{1, 2, 3}, {0, 0, 0}, {-1, -2, -3}},
        {{5, 5, 5}, {5, 5, 5}, {0, 0, 0}},
        {{0.1, 0.2, 0.3}, {0.4, 0.4, 0.4}, {0.4 - 0.1, 0.4 - 0.2, 0.4 - 0.3}},
    };
    for (const auto& c : cases) {
        // Starting from nines exposes a component that the call fails to write.
        Vector3 result{9, 9, 9};
        services.GetVectorBetweenPoints(c.a, c.b, result);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(VectorOperations, CrossProductFollowsTheRightHandRule) {
    // Swapping the arguments turns the sign, as the first two cases show. The last one works out
    // as (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    const BinaryCase cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{2, 0, 0}, {4, 0, 0}, {0, 0, 0}},  // parallel
        {{0, 0, 0}, {1, 2, 3}, {0, 0, 0}}, {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const auto& c : cases) {
        Vector3 result{9, 9, 9};
        services.GetCrossProduct(c.a, c.b, result);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(VectorOperations, CrossProductMayWriteOverAnArgument) {
    Vector3 a{1, 0, 0};
    const Vector3 b{0, 1, 0};
    // The result must be complete before it is stored. Writing x = 0 into a first would make z =
    // 0*1 - 0*0 = 0 instead of 1.
    services.GetCrossProduct(a, b, a);
    EXPECT_EQ(a, (Vector3{0, 0, 1}));
}

TEST_F(VectorOperations, NormalizeGivesUnitLengthAndLeavesZeroAsItIs) {
    struct Case {
        Vector3 source, expected;
    };
    // Squaring 1e-200 would give 0 and squaring 1e200 infinity in a double, so the length cannot
    // come from a plain sum of squares.
    const Case cases[] = {
        {{3, 0, 4}, {0.6, 0, 0.8}},
        {{0, -2, 0}, {0, -1, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-200, 0, 0}, {1, 0, 0}},                                       // no underflow of the squared length
        {{1e200, 1e200, 0}, {1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0}},  // nor overflow
    };
    for (const auto& c : cases) {
        Vector3 result{9, 9, 9};
        services.NormalizeVector(c.source, result);
        // A tolerance is needed because values such as 1 / sqrt(2) have no exact double.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(result[i], c.expected[i], 1e-15) << "component " << i;
    }
}

TEST_F(VectorOperations, NormalizeInPlace) {
    Vector3 v{0, 3, 4};
    // The length, 5 here, has to be taken from the old components before any is overwritten.
    services.NormalizeVector(v, v);
    EXPECT_DOUBLE_EQ(v[1], 0.6);
    EXPECT_DOUBLE_EQ(v[2], 0.8);
}

TEST_F(VectorOperations, AngleInDegreesAndNaNForAZeroVector) {
    struct Case {
        Vector3 u, v;
        double degrees;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90}, {{1, 0, 0}, {1, 0, 0}, 0},       {{1, 0, 0}, {-3, 0, 0}, 180},
        {{1, 1, 0}, {1, 0, 0}, 45}, {{1, 1e-9, 0}, {1, 1e-9, 0}, 0},  // rounding past 1 is clamped, not NaN
    };
    for (const auto& c : cases) EXPECT_NEAR(services.GetAngleBetweenVectors(c.u, c.v), c.degrees, 1e-12);
    // A zero vector on either side has no direction. The result is checked apart from the table
    // because NaN is not near any number.
    EXPECT_TRUE(std::isnan(services.GetAngleBetweenVectors({0, 0, 0}, {1, 0, 0})));
    EXPECT_TRUE(std::isnan(services.GetAngleBetweenVectors({1, 0, 0}, {0, 0, 0})));
}

TEST_F(VectorOperations, DistanceIsEuclidean) {
    // The points differ by (3, 4, 0), which gives exactly 5.
    EXPECT_EQ(services.GetDistanceBetweenPoints({1, 1, 1}, {4, 5, 1}), 5.0);
    EXPECT_EQ(services.GetDistanceBetweenPoints({2, 2, 2}, {2, 2, 2}), 0.0);
}

TEST_F(VectorOperations, AddScaleAndCopyWorkInPlace) {
    Vector3 v{1, 2, 3};
    services.AddToVector(v, {10, 20, 30});
    EXPECT_EQ(v, (Vector3{11, 22, 33}));
    // The vector is its own addend, so each component must be doubled once: 11, 22, 33 become 22,
    // 44, 66.
    services.AddToVector(v, v);
    EXPECT_EQ(v, (Vector3{22, 44, 66}));
    services.ScaleVector(v, 0.5);
    EXPECT_EQ(v, (Vector3{11, 22, 33}));

    Vector3 destination{};
    services.CopyVector(destination, v);  // destination first
    EXPECT_EQ(destination, v);
}

TEST_F(VectorOperations, ScaleByInfinityGivesNonFiniteComponentsWithoutFailing) {
    Vector3 v{1, 0, -1};
    // Zero times infinity is NaN, while 1 and -1 become infinities of either sign, both of which
    // isinf accepts.
    services.ScaleVector(v, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isinf(v[0]));
    EXPECT_TRUE(std::isnan(v[1]));
    EXPECT_TRUE(std::isinf(v[2]));
}

}  // namespace
