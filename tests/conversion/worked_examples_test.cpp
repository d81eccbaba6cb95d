/*
 * Runs whole conversions against a test host and checks the triangles that come out, their order,
 * the name of their group and the exact sequence of host calls. Each conversion test builds its
 * own host from an outline, converts, then reads the world that the conversion wrote to. The call
 * tests switch tracing on before converting but finish their expected text afterwards, since the
 * handles in it are known only once the world has given them out. The choice of the dominant axis
 * is tested by itself, on plain vectors.
 */
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/facing_axis.hpp"
#include "conversion/mdlMeshpatch.hpp"
#include "host/framework/number_text.hpp"
#include "host/framework/reference_host.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/surface_checks.hpp"
#include "tests/support/test_names.hpp"

namespace zan {
namespace {

using testing::PointTriangle;

struct WorkedExample {
    testing::Outline outline;
    // Corners are point numbers counted from 1, and both the order of the triangles and the corner
    // each starts with matter. {4, 1, 2} on the square stands for points[3], points[0], points[1],
    // the tip being the middle one.
    std::vector<PointTriangle> triangles;
};

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, GiveTheirTrianglesInOrder) {
    const auto& example = GetParam();
    testing::InstalledHost host(example.outline.points);
    const EntityHandle group = host.Convert();

    EXPECT_EQ(host.World().GetGroup(group).Name, "Loop_2_Pols");
    EXPECT_FALSE(host.World().GetGroup(group).InWorld) << "adding it is the command's work";
    EXPECT_EQ(testing::GroupTriangles(host.World(), group),
              testing::CornersOf(example.triangles, example.outline.points));
    // One read per point over the whole run, so four for the square: a second pass over the track
    // would raise the count and fail here.
    EXPECT_EQ(host.World().Calls().Count("GetTrackPoint"), static_cast<std::int64_t>(example.outline.points.size()));
}

// An outline of n points gives n - 2 triangles: one for the triangle, two for the square, four for
// the six points. The squares in the other two planes expect the same numbers as the flat one, so
// the cutting must not depend on which axis the outline faces.
INSTANTIATE_TEST_SUITE_P(Conversion, WorkedExamples,
                         ::testing::Values(WorkedExample{testing::Triangle(), {{1, 2, 3}}},
                                           WorkedExample{testing::Square(), {{4, 1, 2}, {2, 3, 4}}},
                                           WorkedExample{testing::SquareInPlaneX(), {{4, 1, 2}, {2, 3, 4}}},
                                           WorkedExample{testing::SquareInPlaneY(), {{4, 1, 2}, {2, 3, 4}}},
                                           WorkedExample{testing::Dart(), {{3, 4, 1}, {1, 2, 3}}},
                                           WorkedExample{testing::SixPointOutline(),
                                                         {{5, 1, 3}, {3, 4, 5}, {5, 6, 1}, {1, 2, 3}}}),
                         [](const auto& info) { return testing::TestName(info.param.outline.name); });

TEST(Conversion, GroupIsNamedAfterTheTrack) {
    for (const std::string name : {"Loop", ""}) {
        testing::InstalledHost host(testing::Square().points, name);
        EXPECT_EQ(host.World().GetGroup(host.Convert()).Name, name + "_2_Pols");
    }
}

struct AxisCase {
    Vector3 v;
    std::int32_t axis;
};

TEST(Conversion, DominantAxisTiesGoToTheLaterAxis) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected axes fit one chain of strict comparisons of magnitudes: x wins only if above
    // both others, then y only if above z, and z takes the rest. So (2, 1, -2) ties x with z and
    // gives 2. A NaN fails each comparison it enters: (nan, 1, 0) falls through to y, while (1,
    // nan, 0) fails both steps and ends at z.
    const std::vector<AxisCase> cases{
        {{1, 1, 0}, 1},  {{1, 0, 1}, 2},  {{1, 1, 1}, 2},  {{0, 0, 0}, 2},   {{3, 1, 2}, 0},   {{-3, 1, 2}, 0},
        {{1, -3, 2}, 1}, {{0, 0, -1}, 2}, {{2, 1, -2}, 2}, {{nan, 1, 0}, 1}, {{1, nan, 0}, 2}, {{1, 0, nan}, 2},
    };
    for (const auto& [v, axis] : cases)
        EXPECT_EQ(GetDominantAxis(v), axis) << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
}

// The size is deduced, so the same function writes the six numbers of a vertex record and the
// plane of a polygon. Traces are compared as text, so the separators and number format here must
// match those of the trace.
template <std::size_t N>
std::string Text(const std::array<double, N>& values) {
    std::string text = "(";
    for (std::size_t i = 0; i < N; ++i) text += (i ? ", " : "") + host::ShortestText(values[i]);
    return text + ")";
}

// The calls that make one polygon, with the handles the world gave out.
void ExpectPolygonCalls(std::vector<std::string>& calls, const host::World& world, EntityHandle group,
                        EntityHandle polygon, const std::vector<Vector3>& corners) {
    // Needs a finished conversion, as the vertex handles and the plane are read back from the
    // world. A triangle accounts for 14 calls: eight up to reading its plane, then two for each of
    // its three vertices.
    const std::string p = std::to_string(polygon);
    calls.push_back("CreatePolygon()");
    for (const auto& c : corners)
        calls.push_back("AddPolygonVertex(" + p + ", " + Text(VertexRecord{c[0], c[1], c[2], 0.0, 0.0, 100.0}) + ")");
    calls.push_back("CompletePolygon(" + p + ")");
    calls.push_back("AddPolygonToGroup(" + p + ", " + std::to_string(group) + ")");
    calls.push_back("GetFirstPolygonVertex(" + p + ")");
    calls.push_back("GetPolygonVector4(" + p + ")");
    // The plane goes onto each vertex in turn, and the next vertex is asked for after the last one
    // too, which is how the walk finds its end.
    for (const VertexHandle v : world.GetPolygon(polygon).Vertices) {
        calls.push_back("SetVertexVector4(" + std::to_string(v) + ", " + Text(world.GetPolygon(polygon).Plane) + ")");
        calls.push_back("GetNextPolygonVertex(" + std::to_string(v) + ")");
    }
}

TEST(Conversion, CallsTheHostInOrderWithTheirArguments) {
    const auto square = testing::Square().points;
    testing::InstalledHost host(square);
    host.World().Calls().SetTracing(true);
    const EntityHandle group = host.Convert();

    const std::string t = std::to_string(host.Track());
    const auto& p = square;
    std::vector<std::string> expected{
        "CreateHostServices()",  // on first use
        "GetTrackName(" + t + ")",     "CreateGroup(\"Loop_2_Pols\")", "GetTrackPointCount(" + t + ")",
        "GetTrackPoint(" + t + ", 0)", "GetTrackPoint(" + t + ", 1)",  "GetTrackPoint(" + t + ", 2)",
        "GetTrackPoint(" + t + ", 3)",
        // Both corner normals are (0, 0, 1): no host could pick another axis,
        // so the host is not asked to sum them.
        // Tip 1 between 4 and 2; point 3 sees them under 180 degrees, so far
        // below 359 that the host is not asked: an ear.
    };
    // Two triangles make four polygons. Each odd one repeats the corners of the one before it with
    // the last two swapped, which turns it over: 4, 1, 2 is followed by 4, 2, 1.
    const auto& polygons = host.World().GetGroup(group).Polygons;
    // Has to stop the test on failure, because the lines below index up to polygons[3].
    ASSERT_EQ(polygons.size(), 4u);
    ExpectPolygonCalls(expected, host.World(), group, polygons[0], {p[3], p[0], p[1]});
    ExpectPolygonCalls(expected, host.World(), group, polygons[1], {p[3], p[1], p[0]});
    ExpectPolygonCalls(expected, host.World(), group, polygons[2], {p[1], p[2], p[3]});
    ExpectPolygonCalls(expected, host.World(), group, polygons[3], {p[1], p[3], p[2]});

    // Compares the full trace, so an extra, absent or moved call fails: 8 calls to open and read
    // the track, then 4 times 14, 64 in all.
    EXPECT_EQ(host.World().Calls().Trace(), expected);
}

// The dart's corners turn both ways and their normals cancel: the axis is
// the host's rounding to say, so the host sums them, once the points are
// read, corner by corner as the driver's loop adds them.
TEST(Conversion, HostSumsTheNormalsWhereTheirSumIsNoClearPick) {
    const auto dart = testing::Dart().points;
    testing::InstalledHost host(dart);
    host.World().Calls().SetTracing(true);
    host.Convert();

    // The sum is run again by itself in a second world, so that its trace holds the summing calls
    // and nothing else. Those calls then serve as the expected middle part of the conversion's
    // trace.
    auto world = std::make_shared<host::World>();
    host::ReferenceHostServices arithmetic(world);
    world->Calls().SetTracing(true);
    SumCornerNormals(dart, arithmetic);

    const std::string t = std::to_string(host.Track());
    std::vector<std::string> expected{"CreateHostServices()", "GetTrackName(" + t + ")", "CreateGroup(\"Loop_2_Pols\")",
                                      "GetTrackPointCount(" + t + ")"};
    for (std::size_t i = 0; i < dart.size(); ++i)
        expected.push_back("GetTrackPoint(" + t + ", " + std::to_string(i) + ")");
    const auto& sum = world->Calls().Trace();
    // For the dart's four points this is 3 edges, 2 corners of three calls and 3 for the facing:
    // 12.
    ASSERT_EQ(sum.size(), 4 * dart.size() - 4) << "an edge to each point, three calls a corner, three for the facing";
    expected.insert(expected.end(), sum.begin(), sum.end());
    const auto& trace = host.World().Calls().Trace();
    // Guards the range below, which would run past the end of a shorter trace. Only the first 20
    // calls are compared; what follows the sum is left open.
    ASSERT_GE(trace.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

}  // namespace
}  // namespace zan
