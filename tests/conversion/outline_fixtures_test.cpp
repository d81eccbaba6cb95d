#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/mdlMeshpatch.hpp"
#include "host/framework/reference_host.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/surface_checks.hpp"
#include "tests/support/test_names.hpp"
#include "tests/support/reference_triangulation.hpp"

namespace zan {
namespace {

using testing::Corners;
using testing::Outline;

// All outlines here lie in the plane Z = 0, so the conversion works on axis 2.
struct Surfaces {
    std::vector<Corners> converted;
    std::size_t polygons = 0;
    std::vector<Corners> plain;
};

Surfaces ConvertAndModel(const Outline& outline) {
    Surfaces surfaces;
    {
        testing::InstalledHost host(outline.points);
        const EntityHandle group = host.Convert();
        surfaces.converted = testing::GroupTriangles(host.World(), group);
        surfaces.polygons = host.World().GetGroup(group).Polygons.size();
    }
    testing::ArithmeticHost arithmetic;
    surfaces.plain = testing::CornersOf(testing::ReferenceTriangulation(outline.points, 2, arithmetic), outline.points);
    return surfaces;
}

bool CoversExactlyTheOutline(const std::vector<Corners>& triangles, const Outline& outline) {
    const double area = testing::OutlineArea(outline.points);
    return testing::CountOverlappingPairs(triangles) == 0 &&
           std::fabs(testing::CoveredArea(triangles) - area) <= 1e-9 * area;
}

class EarcutFixtures : public ::testing::TestWithParam<std::string> {};

TEST_P(EarcutFixtures, ConvertToTrianglesOfTheOutline) {
    const Outline outline = testing::EarcutFixture(GetParam());
    const std::size_t n = outline.points.size();
    const Surfaces surfaces = ConvertAndModel(outline);

    ASSERT_EQ(surfaces.converted.size(), n - 2);
    EXPECT_EQ(surfaces.polygons, 2 * (n - 2));
    for (const auto& triangle : surfaces.converted)
        for (const auto& corner : triangle)
            ASSERT_NE(std::find(outline.points.begin(), outline.points.end(), corner), outline.points.end());

    // Where every split of the unchecked triangulation was sound, nothing changes.
    if (CoversExactlyTheOutline(surfaces.plain, outline)) {
        EXPECT_EQ(surfaces.converted, surfaces.plain);
    }
    RecordProperty("overlaps", std::to_string(testing::CountOverlappingPairs(surfaces.converted)));
    RecordProperty("overlaps_plain", std::to_string(testing::CountOverlappingPairs(surfaces.plain)));
}

// Above this size an outline takes seconds in a debug build: those run as
// "Large/" tests, apart, so that a run can leave them out (ctest -E '^Large/').
constexpr std::size_t kLargeOutline = 2000;

INSTANTIATE_TEST_SUITE_P(Conversion, EarcutFixtures,
                         ::testing::ValuesIn(testing::EarcutFixtureNamesBySize(kLargeOutline, false)),
                         [](const auto& info) { return testing::TestName(info.param); });
INSTANTIATE_TEST_SUITE_P(Large, EarcutFixtures,
                         ::testing::ValuesIn(testing::EarcutFixtureNamesBySize(kLargeOutline, true)),
                         [](const auto& info) { return testing::TestName(info.param); });

// Outlines on which the unchecked triangulation splits across the outline.
std::vector<Outline> CrossedByUncheckedSplits() {
    return {testing::Comb(300, 0.05), testing::Wall(), testing::EarcutFixture("self-tangent-4"),
            testing::EarcutFixture("water-huge3")};
}

class CheckedSplits : public ::testing::TestWithParam<Outline> {};

TEST_P(CheckedSplits, LeaveNoTwoTrianglesOverlapping) {
    const Outline& outline = GetParam();
    const Surfaces surfaces = ConvertAndModel(outline);
    const double area = testing::OutlineArea(outline.points);

    EXPECT_GT(testing::CountOverlappingPairs(surfaces.plain), 0u) << "the outline shows the fault";
    EXPECT_EQ(surfaces.converted.size(), outline.points.size() - 2);
    EXPECT_EQ(testing::CountOverlappingPairs(surfaces.converted), 0u);
    EXPECT_NEAR(testing::CoveredArea(surfaces.converted), area, 1e-9 * area);
    RecordProperty("covered_ratio", std::to_string(testing::CoveredArea(surfaces.converted) / area));
    RecordProperty("covered_ratio_plain", std::to_string(testing::CoveredArea(surfaces.plain) / area));
}

INSTANTIATE_TEST_SUITE_P(Conversion, CheckedSplits, ::testing::ValuesIn(CrossedByUncheckedSplits()),
                         [](const auto& info) { return testing::TestName(info.param.name); });

TEST(Conversion, PointOutsideTheTipTriangleWithASoundDiagonalIsKept) {
    const Outline outline = testing::PointBeyondFarEdge();
    const Surfaces surfaces = ConvertAndModel(outline);
    EXPECT_EQ(surfaces.converted, surfaces.plain);
    EXPECT_TRUE(CoversExactlyTheOutline(surfaces.converted, outline));
    // The split along the diagonal from the tip (0, 0) to (10.003, 0) shows as a shared edge.
    const auto usesDiagonal = [&](const Corners& t) {
        return std::count(t.begin(), t.end(), outline.points[0]) == 1 &&
               std::count(t.begin(), t.end(), outline.points[4]) == 1;
    };
    EXPECT_EQ(std::count_if(surfaces.converted.begin(), surfaces.converted.end(), usesDiagonal), 2);
}

// Bent out of its plane, this outline has an ear that holds a point seen
// along Z, while that point, off the ear's plane, sees its corners under less
// than 359 degrees.
TEST(Conversion, EarOverAPointOffThePlaneIsSplitInstead) {
    const std::vector<Vector3> bent{{1.4, 5, 0.3},  {1.4, 1.8, 0.6},   {3.1, -5, 0.7},
                                    {0.4, -5, 0.1}, {-3.1, 1.8, -1.1}, {-3.1, 5, -0.7}};
    const auto converted = testing::ConvertedTriangles(bent);
    testing::ArithmeticHost arithmetic;
    const auto plain = testing::CornersOf(
        testing::ReferenceTriangulation(bent, 2, arithmetic, testing::Checks::SplitCheck), bent);

    EXPECT_GT(testing::CountOverlappingPairs(plain), 0u) << "the ear folds over point 2";
    EXPECT_TRUE(testing::MeasureSurface(converted, bent, 2).IsSound());
}

// A comb bent by 3 %: the ear at (-1, -1) runs along the gaps between the
// teeth at X = -0.4; once cut, the outline passes through them seen along Z,
// and the next tip there, (-0.4, 0.142857), is reflex.
TEST(Conversion, BentCombCutAlongItsGapsDoesNotFold) {
    const std::vector<Vector3> bent{{0.81736624847047867, -0.1428571428571429, 0.055894418385569675},
                                    {-0.40000000000000002, -0.1428571428571429, -0.033533436454666873},
                                    {-0.40000000000000002, 0.14285714285714279, -0.033533436454666873},
                                    {0.89171158070012368, 0.14285714285714279, 0.057780855337737427},
                                    {0.89171158070012368, 0.42857142857142849, 0.053096050741240935},
                                    {-0.40000000000000002, 0.42857142857142849, -0.030814584400281588},
                                    {-0.40000000000000002, 0.71428571428571419, -0.025597321656165916},
                                    {0.26338669862338032, 0.71428571428571419, 0.017448120977820551},
                                    {0.26338669862338032, 0.99999999999999989, 0.012477160244563384},
                                    {-1, 1, -0.032336930481244787},
                                    {-1, -1, -0.032336930481244787},
                                    {-0.16481918262507575, -1, -0.0079332999500340163},
                                    {-0.16481918262507575, -0.7142857142857143, -0.011093964858056932},
                                    {-0.40000000000000002, -0.7142857142857143, -0.025597321656165916},
                                    {-0.40000000000000002, -0.4285714285714286, -0.030814584400281588},
                                    {0.81736624847047867, -0.4285714285714286, 0.051362563904692959}};
    const auto converted = testing::ConvertedTriangles(bent);
    EXPECT_TRUE(testing::MeasureSurface(converted, bent, 2).IsSound());
}

// Rings that touch themselves at repeated points or at points on another
// edge, which the angle test and the split check alone filled with triangles
// outside the outline.
class TouchingOutlines : public ::testing::TestWithParam<std::string> {};

TEST_P(TouchingOutlines, FillsTheOutlineAndNothingElse) {
    const Outline outline = testing::EarcutFixture(GetParam());
    testing::ArithmeticHost arithmetic;
    const auto before = testing::CornersOf(
        testing::ReferenceTriangulation(outline.points, 2, arithmetic, testing::Checks::SplitCheck), outline.points);
    const auto converted = testing::ConvertedTriangles(outline.points);

    EXPECT_FALSE(testing::MeasureSurface(before, outline.points, 2).IsSound()) << "the outline shows the fault";
    EXPECT_TRUE(testing::MeasureSurface(converted, outline.points, 2).IsSound());
}

INSTANTIATE_TEST_SUITE_P(Conversion, TouchingOutlines,
                         ::testing::Values("hourglass", "issue149", "shared-points", "collinear-diagonal", "water2"),
                         [](const auto& info) { return testing::TestName(info.param); });

}  // namespace
}  // namespace zan
