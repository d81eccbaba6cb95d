// The progress line's measure of the work against what the conversion does.
#include <gtest/gtest.h>

#include "conversion/mdlMeshpatch.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/outlines.hpp"
#include "tools/progress_line.hpp"

namespace {

using meshpatch::ShareOfWorkDone;

// The model's count of point tests is the conversion's: three angles a test,
// r (r - 1) / 2 tests for an outline of r triangles cut ear by ear.
TEST(ProgressMeasure, CountsThePointTestsAConvexOutlineNeeds) {
    for (int n : {3, 4, 10, 57}) {
        zan::testing::InstalledHost host(zan::testing::ConvexOutline(n).points);
        zan::ConvertTrackToPolygons(host.Track());
        const long triangles = n - 2;
        EXPECT_EQ(host.World().Calls().Count("GetAngleBetweenVectors"), 3 * triangles * (triangles - 1) / 2) << n;
    }
}

TEST(ProgressMeasure, ShareOfTheWorkNotOfTheTriangles) {
    const long n = 1000, triangles = n - 2;
    // After t ears of an outline of n points, sum over m = n .. n - t + 1 of (m - 3) tests.
    for (long t : {0L, 100L, 480L, 900L, triangles}) {
        double tests = 0;
        for (long m = n; m > n - t; --m) tests += static_cast<double>(m - 3);
        const double total = static_cast<double>(triangles) * static_cast<double>(triangles - 1) / 2;
        EXPECT_DOUBLE_EQ(ShareOfWorkDone(triangles, t, tests), tests / total) << t;
    }
    // Half the triangles are three quarters of the work.
    EXPECT_GT(ShareOfWorkDone(triangles, triangles / 2, 0.75 * triangles * (triangles - 1) / 2), 0.74);
}

TEST(ProgressMeasure, ConversionsWithoutPointTests) {
    EXPECT_EQ(ShareOfWorkDone(1, 0, 0), 0.0);
    EXPECT_EQ(ShareOfWorkDone(1, 1, 0), 1.0);
    EXPECT_EQ(ShareOfWorkDone(0, 0, 0), 1.0);
    EXPECT_EQ(ShareOfWorkDone(10, 10, 36), 1.0);
}

}  // namespace
