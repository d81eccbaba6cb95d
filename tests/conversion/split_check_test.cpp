// The split checks of the conversion itself.
#include "conversion/split_check.hpp"

#include <string>

#include <gtest/gtest.h>

namespace zan {
namespace {

struct SegmentCase {
    const char* name;
    Vector3 p;
    bool on;
};

class OnSegmentInSpace : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(OnSegmentInSpace, OnlyBetweenTheEndsOnTheLine) {
    EXPECT_EQ(LiesOnSegmentInSpace(GetParam().p, {0, 0, 0}, {2, 4, 6}), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(SplitCheck, OnSegmentInSpace,
                         ::testing::Values(SegmentCase{"middle", {1, 2, 3}, true},
                                           SegmentCase{"an_end", {2, 4, 6}, false},
                                           SegmentCase{"beyond", {3, 6, 9}, false},
                                           SegmentCase{"on_the_line_seen_along_z_only", {1, 2, 3.5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tip (0, 0) above the far side from (2, -6) to (10, 2), on the line
// y = x - 8: a point lies deeper as y - x grows, so a box's deepest corner
// is its corner (low.x, high.y). The deepest so far is (6, -1), at y - x = -7
// and 37 from the tip squared.
struct BoxCase {
    const char* name;
    PlanePoint low;
    PlanePoint high;
    bool mayLieAsDeep;
};

class BoxAgainstTheDeepest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxAgainstTheDeepest, MayHoldAPointAsDeepOnlyWhereOneCouldLie) {
    const PlanePoint b{2, -6};
    const PlanePoint c{10, 2};
    const PlanePoint a{0, 0};
    const int side = Orient(b, c, a);
    EXPECT_EQ(MayLieAsDeepInTip(b, c, a, side, {6, -1}, GetParam().low, GetParam().high), GetParam().mayLieAsDeep);
}

INSTANTIATE_TEST_SUITE_P(
    SplitCheck, BoxAgainstTheDeepest,
    ::testing::Values(BoxCase{"deeper_at_one_corner_only", {5, -3}, {7, -1.5}, true},
                      BoxCase{"every_corner_shallower", {7, -3}, {8, -2}, false},
                      BoxCase{"as_deep_and_nearer", {4, -3}, {4, -3}, true},
                      BoxCase{"as_deep_and_farther", {8, 1}, {8, 1}, false},
                      BoxCase{"as_deep_and_as_near", {1, -6}, {1, -6}, true},
                      BoxCase{"deeper_by_a_hair_and_far", {8, 0x1.0000000000001p0}, {8, 0x1.0000000000001p0}, true},
                      BoxCase{"as_deep_at_a_corner_nearer_elsewhere", {5, -2.5}, {6, -2}, true},
                      BoxCase{"as_deep_at_a_corner_and_all_farther", {6.5, -2}, {7, -0.5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zan
