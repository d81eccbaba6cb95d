// The progress line's measure of the work: the share of the work, not of the
// triangles, since each cut looks at the whole outline it is cut from.
#include <gtest/gtest.h>

#include "tools/cli/progress_line.hpp"

namespace {

using meshpatch::ShareOfWorkDone;

TEST(ProgressMeasure, ShareOfTheWorkNotOfTheTriangles) {
    const long triangles = 998;
    // After t ears of an outline of n points, the cuts have looked at n, n - 1, ..., n - t + 1 points.
    for (long t : {0L, 100L, 480L, 900L, triangles}) {
        const double left = static_cast<double>(triangles - t);
        const double expected = 1.0 - (left * left) / (static_cast<double>(triangles) * triangles);
        EXPECT_DOUBLE_EQ(ShareOfWorkDone(triangles, t), expected) << t;
    }
    // Half the triangles are three quarters of the work.
    EXPECT_DOUBLE_EQ(ShareOfWorkDone(triangles, triangles / 2), 0.75);
}

TEST(ProgressMeasure, StaysBetweenNothingAndAll) {
    EXPECT_EQ(ShareOfWorkDone(1, 0), 0.0);
    EXPECT_EQ(ShareOfWorkDone(1, 1), 1.0);
    EXPECT_EQ(ShareOfWorkDone(0, 0), 1.0);
    EXPECT_EQ(ShareOfWorkDone(10, 12), 1.0);
    EXPECT_EQ(ShareOfWorkDone(10, -1), 0.0);
}

}  // namespace
