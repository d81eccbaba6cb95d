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

}  // namespace
}  // namespace zan
