// The conversion's triangulation against the plain model of it that asks the
// host about every point of every tip test: the same triangles in the same
// order and the same errors, on the reference host and on hosts whose angles
// and distances are off by what the conversion allows, where a question the
// conversion did not ask could have changed the answer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/facing_axis.hpp"
#include "conversion/mdlMeshpatch.hpp"
#include "conversion/tip_filter.hpp"
#include "errors/error_record.hpp"
#include "host/framework/reference_host.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/perturbed_host.hpp"
#include "tests/support/surface_checks.hpp"
#include "tests/support/test_names.hpp"
#include "tests/support/reference_triangulation.hpp"

namespace zan {
namespace {

using testing::Outline;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The reference host, and one off by what the conversion allows.
constexpr std::uint64_t kReferenceHost = 0;
constexpr std::uint64_t kPerturbedHost = 1;

// ---- Generated outlines: shape x seed.

class Noise {
public:
    explicit Noise(unsigned seed) : engine_(seed) {}
    // Uniform in [lo, hi), the same on every standard library.
    double Between(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(engine_() >> 11) * 0x1p-53; }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }

private:
    std::mt19937_64 engine_;
};

std::vector<Vector3> Circle(int n, double radius, Noise& noise, double jitter) {
    std::vector<Vector3> points;
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * i / n;
        const double r = radius * (1 + noise.Between(-jitter, jitter));
        points.push_back({r * std::cos(angle), r * std::sin(angle), 0});
    }
    return points;
}

std::vector<Vector3> Zigzag(Noise& noise) {
    const int teeth = 5 + static_cast<int>(noise.Below(40));
    std::vector<Vector3> points;
    for (int i = 0; i <= 2 * teeth; ++i)
        points.push_back({static_cast<double>(i), i % 2 ? noise.Between(1, 3) : 0.0, 0});
    points.push_back({2.0 * teeth, -2, 0});
    points.push_back({0, -2, 0});
    return points;
}

// Random points joined in random order: edges that cross.
std::vector<Vector3> Scribble(Noise& noise) {
    std::vector<Vector3> points(8 + noise.Below(30));
    for (auto& p : points) p = {noise.Between(0, 10), noise.Between(0, 10), 0};
    return points;
}

// A square with runs of points along its sides.
std::vector<Vector3> CollinearRuns(Noise& noise) {
    const int perSide = 2 + static_cast<int>(noise.Below(10));
    const Vector3 corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    std::vector<Vector3> points;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < perSide; ++k) {
            const Vector3& p = corners[side];
            const Vector3& q = corners[(side + 1) % 4];
            const double t = static_cast<double>(k) / perSide;
            points.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]), 0});
        }
    return points;
}

// A notch whose point sees the tip triangle's corners under 359 degrees to
// within 1e-7, so that a host's rounding decides whether it lies inside.
std::vector<Vector3> OnTheThreshold(Noise& noise) {
    const double h = 10 * std::tan(0.25 * std::numbers::pi / 180) + noise.Between(-4e-9, 4e-9);
    return {{0, 0, 0}, {10, -10, 0}, {20, -10, 0}, {10 + h, 0, 0}, {20, 10, 0}, {10, 10, 0}};
}

// Two points inside the tip triangle, mirror images, at the same distance
// from the tip: a host's rounding of the distances decides which is nearer.
std::vector<Vector3> MirroredPoints(Noise& noise) {
    const double y = noise.Between(0.2, 1.5);
    const double x = noise.Between(2, 4);
    return {{0, 0, 0}, {6, -3, 0}, {x, -y, 0}, {x + 1, 0, 0}, {x, y, 0}, {6, 3, 0}};
}

std::vector<Vector3> WithRepeatedPoints(std::vector<Vector3> points, Noise& noise) {
    for (int k = 0; k < 3; ++k) {
        const std::size_t at = noise.Below(points.size());
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), points[at]);
    }
    return points;
}

std::vector<Vector3> Reversed(std::vector<Vector3> points) {
    std::reverse(points.begin(), points.end());
    return points;
}

std::vector<Vector3> Scaled(std::vector<Vector3> points, double factor) {
    for (auto& p : points)
        for (double& x : p) x *= factor;
    return points;
}

std::vector<Vector3> WithOddPoint(std::vector<Vector3> points, Noise& noise, double value) {
    points[noise.Below(points.size())][noise.Below(3)] = value;
    return points;
}

// Kinds beside the shared generated ones: cocircular, zigzag, self-crossing,
// collinear runs, a point at the tip test's threshold, two points equally
// near the tip, repeated points, petals meeting at one point, one triangle's
// corners over and over, coordinates huge, tiny or not finite.
Outline Generated(const std::string& shape, unsigned seed) {
    Noise noise(seed);
    const auto convex = [&] { return Circle(8 + static_cast<int>(noise.Below(60)), 100, noise, 0.0); };
    const auto star = [&] { return testing::FlatShapes(seed).front().points; };
    std::vector<Vector3> points;
    if (shape == "convex")
        points = convex();
    else if (shape == "noisy-circle")
        points = Circle(20 + static_cast<int>(noise.Below(60)), 50, noise, 0.05);
    else if (shape == "zigzag")
        points = Zigzag(noise);
    else if (shape == "scribble")
        points = Scribble(noise);
    else if (shape == "collinear-runs")
        points = CollinearRuns(noise);
    else if (shape == "on-the-threshold")
        points = OnTheThreshold(noise);
    else if (shape == "mirrored-points")
        points = MirroredPoints(noise);
    else if (shape == "pinwheel")
        points = testing::Pinwheel(9 + 3 * static_cast<int>(noise.Below(10))).points;
    else if (shape == "repeated-triangle")
        points = testing::RepeatedTriangle(6 + 3 * static_cast<int>(noise.Below(10))).points;
    else if (shape == "repeated-points")
        points = WithRepeatedPoints(star(), noise);
    else if (shape == "huge")
        points = Scaled(star(), 1e140);
    else if (shape == "beyond-squares")
        points = Scaled(star(), 1e160);
    else if (shape == "tiny")
        points = Scaled(star(), 1e-150);
    else if (shape == "nan")
        points = WithOddPoint(star(), noise, kNaN);
    else if (shape == "infinite")
        points = WithOddPoint(convex(), noise, -kInf);
    else
        throw std::invalid_argument(shape);
    return {shape + "_" + std::to_string(seed), std::move(points)};
}

// ---- Running both.

struct Run {
    bool failed = false;
    std::vector<testing::Corners> triangles;
    int tipCalls = 0;
};

int TipTestCalls(const host::CallMonitor& calls) {
    return calls.Count("GetVectorBetweenPoints") + calls.Count("GetAngleBetweenVectors") +
           calls.Count("GetDistanceBetweenPoints");
}

// The plug-in's triangulation of points 1..n against `axis`.
Run Converted(const std::vector<Vector3>& points, std::int32_t axis, std::uint64_t seed) {
    auto world = std::make_shared<host::World>();
    const auto host = testing::ReferenceOrPerturbedHost(world, seed);
    const EntityHandle group = host->CreateGroup("Outline_2_Pols");
    BiLinkList outline(ShowInformationBox);
    for (std::size_t k = 1; k <= points.size(); ++k) outline.Append(static_cast<std::int32_t>(k));
    world->Calls().ResetCounts();
    Run run;
    try {
        TriangulatePolygon(*host, points, outline, group, {axis, IsCleanRing(ProjectedRing(points, axis))});
    } catch (const ZanError& error) {
        EXPECT_EQ(error.Record().Number, rt::InvalidCall) << error.Record().Description;
        run.failed = true;
    }
    run.triangles = testing::GroupTriangles(*world, group);
    run.tipCalls = TipTestCalls(world->Calls());
    return run;
}

Run Modelled(const std::vector<Vector3>& points, std::int32_t axis, std::uint64_t seed) {
    auto world = std::make_shared<host::World>();
    const auto host = testing::ReferenceOrPerturbedHost(world, seed);
    Run run;
    try {
        run.triangles = testing::CornersOf(testing::ReferenceTriangulation(points, axis, *host, testing::Checks::Every),
                                           points);
    } catch (const std::domain_error&) {
        run.failed = true;
    }
    run.tipCalls = TipTestCalls(world->Calls());
    return run;
}

// Against each axis in turn, or only the one the driver would take for a
// flat outline in the plane Z = 0; both on the same host.
void ExpectSameTriangulation(const std::vector<Vector3>& points, std::uint64_t host, std::int32_t firstAxis = 0) {
    for (std::int32_t axis = firstAxis; axis < 3; ++axis) {
        SCOPED_TRACE("axis " + std::to_string(axis));
        const Run converted = Converted(points, axis, host);
        const Run everyPoint = Modelled(points, axis, host);
        EXPECT_EQ(converted.failed, everyPoint.failed);
        if (everyPoint.failed) continue;
        EXPECT_TRUE(testing::SameTriangles(converted.triangles, everyPoint.triangles));
        EXPECT_LE(converted.tipCalls, everyPoint.tipCalls);
    }
}

// ---- The table.

const char* const kKinds[] = {"convex",          "noisy-circle", "zigzag",           "scribble", "collinear-runs",
                              "repeated-points", "huge",         "beyond-squares",   "tiny",     "nan",
                              "infinite",        "pinwheel",     "repeated-triangle"};
constexpr unsigned kSeeds = 4;
// The kinds that a host's rounding decides, small, on more seeds.
const char* const kRoundingKinds[] = {"on-the-threshold", "mirrored-points"};
constexpr unsigned kRoundingSeeds = 32;

// The shared flat and self-touching shapes as they are, clockwise, in the
// other axis planes, turned and bent; then the kinds above.
std::vector<Outline> GeneratedOutlines() {
    std::vector<Outline> outlines;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        auto shapes = testing::FlatShapes(seed);
        for (auto& shape : testing::SelfTouchingShapes(seed)) shapes.push_back(std::move(shape));
        for (const Outline& flat : shapes) {
            const std::string name = flat.name + "_" + std::to_string(seed);
            outlines.push_back({name, flat.points});
            outlines.push_back({name + "_clockwise", Reversed(flat.points)});
            outlines.push_back({name + "_in_x", testing::InAxisPlane(flat, 0).points});
            outlines.push_back({name + "_in_y", testing::InAxisPlane(flat, 1).points});
            outlines.push_back({name + "_turned", testing::Rotated(flat, seed).points});
            outlines.push_back({name + "_bent", testing::Bent(flat, 0.03).points});
        }
        for (const char* kind : kKinds) outlines.push_back(Generated(kind, seed));
    }
    for (unsigned seed = 1; seed <= kRoundingSeeds; ++seed)
        for (const char* kind : kRoundingKinds) outlines.push_back(Generated(kind, seed));
    return outlines;
}

// The model asks the host about every pair of points: outlines above these
// sizes take tens of seconds in a debug build and under the sanitizers, and
// run as "Large/" tests, apart, so that a run can leave them out
// (ctest -E '^Large/'); above the last, on axis 2 alone. The run on the
// perturbed host, once more for each, is "Large/" above a lower bound.
constexpr std::size_t kLargeOutline = 500;
constexpr std::size_t kLargeOnPerturbedHost = 50;
constexpr std::size_t kOneAxisOutline = 2000;

// On the reference host; on the perturbed one too when `perturbed` says so,
// where the conversion decides without the host and no host within what it
// allows could have answered otherwise.
void ExpectSameTriangulationOnHosts(const std::vector<Vector3>& points, bool perturbed) {
    const std::int32_t firstAxis = points.size() > kOneAxisOutline ? 2 : 0;
    ExpectSameTriangulation(points, kReferenceHost, firstAxis);
    if (perturbed) ExpectSameTriangulation(points, kPerturbedHost, firstAxis);
}

std::vector<Outline> GeneratedOutlinesBySize(std::size_t points, bool larger) {
    std::vector<Outline> outlines = GeneratedOutlines();
    std::erase_if(outlines, [&](const Outline& outline) { return (outline.points.size() > points) != larger; });
    return outlines;
}

class GeneratedOutline : public ::testing::TestWithParam<Outline> {};

TEST_P(GeneratedOutline, TriangulatesAsTheModelAskingEveryPoint) {
    const auto& points = GetParam().points;
    ExpectSameTriangulationOnHosts(points, points.size() <= kLargeOnPerturbedHost);
}

INSTANTIATE_TEST_SUITE_P(SameTriangles, GeneratedOutline, ::testing::ValuesIn(GeneratedOutlines()),
                         [](const auto& info) { return testing::TestName(info.param.name); });

// Two spikes of a square meet at a point inside its tip's ear, written once
// with z = 0 and once with z = -0: one site, so alike seen along the axis,
// but the host's answers about each are its own. The conversion splits at
// the very point the walk takes, sign and all, on hosts that tell the two
// apart.
TEST(SignedZeroSite, SplitsAtThePointTheWalkTakes) {
    for (const auto& [first, second] : {std::pair{0.0, -0.0}, std::pair{-0.0, 0.0}}) {
        const std::vector<Vector3> points{{0, 0, 0},  {10, 0, 0}, {10, 10, 0},    {6, 10, 0}, {3, 3, first},
                                          {5, 10, 0}, {4, 10, 0}, {3, 3, second}, {2, 10, 0}, {0, 10, 0}};
        for (std::uint64_t host = 1; host <= 8; ++host) {
            SCOPED_TRACE("first z " + std::to_string(first) + ", host " + std::to_string(host));
            const auto converted = Converted(points, 2, host);
            const auto everyPoint = Modelled(points, 2, host);
            ASSERT_EQ(converted.triangles.size(), everyPoint.triangles.size());
            for (std::size_t k = 0; k < converted.triangles.size(); ++k)
                EXPECT_EQ(std::memcmp(converted.triangles[k].data(), everyPoint.triangles[k].data(),
                                      sizeof(zan::testing::Corners)),
                          0)
                    << "triangle " << k;
        }
    }
}

// Flat outlines, touching and crossing themselves nowhere, where a check of
// a cut fires all the same: the conversion looks there and splits, or cuts
// the ear, where the model does.
TEST(SameTriangles, OnSimpleOutlinesWhereTheChecksOfACutFire) {
    // From the tip (0, 0) the nearest point inside, (10.003, 0), lies beyond
    // the far side x = 10 of its ear, in the lens the 359-degree sum adds; an
    // edge from (10.0005, -5) to (10.002, 5) crosses the diagonal there, with
    // no end in the ear: the ear is cut.
    const std::vector<Vector3> beyondTheFarSide{{0, 0, 0},      {10, -1, 0},    {10.0005, -5, 0}, {10.002, 5, 0},
                                                {10.004, 5, 0}, {10.003, 0, 0}, {10.004, -5, 0},  {30, -6, 0},
                                                {30, 8, 0},     {9, 8, 0},      {10, 1, 0}};
    // The nearest point inside, (5, 0), lies in the ear, at the tip of a spike
    // into a notch from the right; the notch's edge from (4, -3.5) to (4, 3.5)
    // crossing the diagonal has both ends deeper in the ear and farther from
    // the tip: the split goes to the first of them.
    const std::vector<Vector3> deeperInTheEar{{0, 0, 0},    {10, -10, 0}, {20, -10, 0}, {20, -4, 0},
                                              {4, -3.5, 0}, {4, 3.5, 0},  {6, 3.55, 0}, {5, 0, 0},
                                              {7, 3.58, 0}, {20, 4, 0},   {20, 10, 0},  {10, 10, 0}};
    // The nearest point inside, (5, 0.51), is the end of a finger from the
    // right just outside the tip's edge to (10, 1), in the lens the sum adds
    // there: no edge crosses the diagonal, but it leaves the tip outside its
    // angle, so the ear is cut.
    const std::vector<Vector3> besideTheTipsEdge{{0, 0, 0},    {10, -1, 0},  {30, -1, 0}, {30, 5, 0}, {20, 5, 0},
                                                 {5, 0.51, 0}, {20, 4.5, 0}, {25, 2, 0},  {10, 1, 0}};
    // The tip (-23.25, 1e31) is as far from (2.5, 6), inside its ear, as a
    // nearest search starts from: the tip test finds no point inside, but
    // the point is in the ear, and the split goes to it.
    const std::vector<Vector3> beyondTheSearch{{-23.25, 1e31, 0}, {-8, 0, 0}, {2.5, 6, 0}, {3.5, 6, 0}};
    for (const auto& [name, points] :
         {std::pair{"beyond the far side", &beyondTheFarSide}, std::pair{"deeper in the ear", &deeperInTheEar},
          std::pair{"beside the tip's edge", &besideTheTipsEdge}, std::pair{"beyond the search", &beyondTheSearch}})
        for (const std::uint64_t host : {kReferenceHost, kPerturbedHost}) {
            SCOPED_TRACE(std::string(name) + ", host " + std::to_string(host));
            ExpectSameTriangulation(*points, host, 2);
        }
}

// Small outlines that touch themselves, where the ear the tip test found
// empty, or its split checks found no split for, is entered all the same:
// the conversion looks at the whole ear there, and splits where the model
// does.
TEST(SameTriangles, WhereAnEarLeftEmptyIsEntered) {
    constexpr double kHuge = 1e120;  // beyond the coordinates trusted for area
    const struct {
        const char* name;
        std::vector<Vector3> points;
    } cases[] = {
        // The tip test finds a point inside, but no split it leads to is
        // sound: what enters the ear decides.
        {"a point inside, no split", {{1, 2, 0}, {1, 3, 0}, {2, 1, 0}, {0, 3, 0}, {1, 3, 0}}},
        {"another node at the tip's point", {{0, 2, 0}, {0, 1, 0}, {3, 1, 0}, {0, 2, 0}, {2, 2, 0}}},
        {"an edge across the tip's edge before it", {{1, 2, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}}},
        {"an edge across the tip's edge after it", {{2, 1, 0}, {0, 2, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0, 0}}},
        // Off the plane, a point inside the ear seen along the axis need not
        // be inside for the tip test.
        {"bent", {{4, 4, 0}, {3, 1, 0}, {4, 0, 0.25}, {0, 3, 0}}},
        {"huge", {{4 * kHuge, 2 * kHuge, 0}, {2 * kHuge, 3 * kHuge, 0}, {4 * kHuge, 4 * kHuge, 0}, {0, 4 * kHuge, 0}}},
        // (2.5, 6), inside the ear, is as far from the tip as a nearest
        // search starts from: the tip test finds no point inside.
        {"beyond the search", {{2.5, 6, 0}, {3.5, 6, 0}, {-23.25, 1e31, 0}, {-8, 0, 0}, {0.5, 0, 0}, {-8, -24, 0}}},
    };
    for (const auto& [name, points] : cases)
        for (const std::uint64_t host : {kReferenceHost, kPerturbedHost}) {
            SCOPED_TRACE(std::string(name) + ", host " + std::to_string(host));
            ExpectSameTriangulation(points, host, 2);
        }
}

// The outline with a long row of points added above it, across its extent
// along X, so that each of its tip tests finds more places across its region
// than it scans one by one and searches the index of sites instead.
std::vector<Vector3> WithRowAbove(std::vector<Vector3> points) {
    double low = points.front()[0];
    double high = low;
    double top = points.front()[1];
    for (const Vector3& p : points) {
        low = std::min(low, p[0]);
        high = std::max(high, p[0]);
        top = std::max(top, p[1]);
    }
    constexpr int kRow = 300;
    points.push_back({high + 0.5, top + 40, 0});
    for (int k = 0; k < kRow; ++k) points.push_back({high - k * (high - low) / kRow, top + 50 + k % 2, 0});
    points.push_back({low - 0.5, top + 40, 0});
    return points;
}

void ExpectSameTrianglesOnBothHosts(const std::vector<Vector3>& points) {
    for (const std::uint64_t host : {kReferenceHost, kPerturbedHost}) {
        SCOPED_TRACE("host " + std::to_string(host));
        const auto converted = Converted(points, 2, host);
        const auto everyPoint = Modelled(points, 2, host);
        ASSERT_FALSE(everyPoint.failed);
        EXPECT_FALSE(converted.failed);
        EXPECT_TRUE(testing::SameTriangles(converted.triangles, everyPoint.triangles));
    }
}

// A comb whose spine at X = 0 runs along Y, with teeth 1 wide and as far
// apart, from gaps at X = 1/64 out to X = 1/32: so thin that the tip tests
// along the spine pass points of the teeth outside their tip's angle, and
// the splits go to the deepest point of the ear, on its far side along the
// comb's back, where all lie as deep.
std::vector<Vector3> ThinComb(int teeth) {
    std::vector<Vector3> points{{0, 0, 0}};
    for (int i = 0; i < teeth; ++i) {
        const double y = 2.0 * i;
        points.push_back({1.0 / 32, y, 0});
        points.push_back({1.0 / 32, y + 1, 0});
        if (i + 1 < teeth) {
            points.push_back({1.0 / 64, y + 1, 0});
            points.push_back({1.0 / 64, y + 2, 0});
        }
    }
    points.push_back({0, 2.0 * teeth - 1, 0});
    return points;
}

// The deepest point of an ear, searched for through the index, by the
// walk's measure: farthest from the far side, then nearest the tip, then
// first in list order.
// - Along a thin comb's back the deepest point is the one nearest the tip of
//   the many as deep; a point of the back drawn in towards the spine by a
//   hair is deeper than all of them, however far from the tip.
// - The notch of "deeper in the ear" above, its edge moved to a hair deeper
//   than the nearest point (5, 0) in the ear, still crosses the diagonal:
//   the split goes to the first of its ends, as deep and as near. With a row
//   across the ear's extent far below it, so that the nodes deeper than
//   (5, 0) are searched for too.
// - The comb and the notch far out along the axis, where the index holds
//   none of their points: they are looked at all the same.
// - A pinwheel's petals leave from one point: nodes as deep and as near, of
//   which list order decides.
TEST(SameTriangles, SplitsAtTheDeepestPointOfAnEar) {
    std::vector<Vector3> comb = ThinComb(20);
    std::vector<Vector3> drawnIn = comb;
    drawnIn[32][0] = std::nextafter(drawnIn[32][0], 0.0);  // (1/64, 16)
    const double hair = std::nextafter(5.0, 0.0);
    std::vector<Vector3> notch{{0, 0, 0}, {10, -10, 0}, {10, -20, 0}};
    for (int k = 0; k < 300; ++k) notch.push_back({10 - k / 32.0, -30.0 - k % 2, 0});
    const std::vector<Vector3> rest{{0.25, -50, 0},  {20, -50, 0},   {20, -10, 0}, {20, -4, 0},
                                    {hair, -3.5, 0}, {hair, 3.5, 0}, {6, 3.55, 0}, {5, 0, 0},
                                    {7, 3.58, 0},    {20, 4, 0},     {20, 10, 0},  {10, 10, 0}};
    notch.insert(notch.end(), rest.begin(), rest.end());
    const auto farAlongTheAxis = [](std::vector<Vector3> points) {
        for (Vector3& p : points) p[2] = 1e200;
        return points;
    };
    std::vector<Vector3> combFarOut = farAlongTheAxis(comb);
    std::vector<Vector3> notchFarOut = farAlongTheAxis(notch);
    std::vector<Vector3> pinwheel = testing::Pinwheel(36).points;
    for (const auto& [name, points] : {std::pair{"comb's back", &comb}, std::pair{"one point drawn in", &drawnIn},
                                       std::pair{"comb far out", &combFarOut}, std::pair{"notch far out", &notchFarOut},
                                       std::pair{"notch a hair deeper", &notch}, std::pair{"pinwheel", &pinwheel}}) {
        SCOPED_TRACE(name);
        ExpectSameTrianglesOnBothHosts(*points);
    }
}

// Three spikes from the right meet at (0, 0), inside the first tip's
// triangle (5, -10), (-10, 0), (5, 10), nearest to its tip of all points;
// a zigzag of 300 points above the triangle, across its extent along X,
// sends the tip test through the index of sites.
std::vector<Vector3> SpikesMeetingInTheTipsTriangle() {
    std::vector<Vector3> points{{-10, 0, 0}, {5, 10, 0}};
    for (int k = 0; k < 300; ++k) points.push_back({4 - k * 13.0 / 300, 11.0 + k % 2, 0});
    const std::vector<Vector3> rest{{-9.5, 14, 0}, {10, 14, 0}, {10, 10, 0}, {0, 0, 0}, {10, 5, 0},   {10, 2, 0},
                                    {0, 0, 0},     {10, -2, 0}, {10, -5, 0}, {0, 0, 0}, {10, -10, 0}, {5, -10, 0}};
    points.insert(points.end(), rest.begin(), rest.end());
    return points;
}

// Points repeated up to four times on a small grid, and spikes meeting at
// one point. A site inside a tip's triangle, in a part whose list starts
// after some of its nodes, or whose nodes there come in another order in
// its corner groups, is judged once through the index, but the split goes
// to its node first in that part's list, as the walk finds it.
TEST(SiteThroughTheIndex, SplitsAtTheNodeFirstInThePartsList) {
    const std::vector<Vector3> grid{{2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}, {1, 1, 0},
                                    {0, 0, 0}, {2, 2, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0},
                                    {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}};
    {
        SCOPED_TRACE("grid");
        ExpectSameTrianglesOnBothHosts(WithRowAbove(grid));
    }
    SCOPED_TRACE("spikes");
    ExpectSameTrianglesOnBothHosts(SpikesMeetingInTheTipsTriangle());
}

// The signed-zero site above, searched through the index: -0 and +0 are one
// site but not alike, so each point is judged on its own.
TEST(SiteThroughTheIndex, JudgesEachPointOfASiteNotAlike) {
    for (const auto& [first, second] : {std::pair{0.0, -0.0}, std::pair{-0.0, 0.0}}) {
        SCOPED_TRACE("first z " + std::to_string(first));
        const std::vector<Vector3> points{{0, 0, 0},  {10, 0, 0}, {10, 10, 0},    {6, 10, 0}, {3, 3, first},
                                          {5, 10, 0}, {4, 10, 0}, {3, 3, second}, {2, 10, 0}, {0, 10, 0}};
        ExpectSameTrianglesOnBothHosts(WithRowAbove(points));
    }
}

// A pinwheel's hub splits off one petal after another, each set aside while
// the hub's part goes on, and far more places lie across its tip tests'
// regions than they look at one by one: they search the index, which leaves
// out the petals set aside but must keep the split's ends, and must take each
// petal back when it is taken up.
TEST(PartsSetAside, TriangulateAsTheModelWhereTheIndexLeftThemOut) {
    ExpectSameTriangulation(testing::Pinwheel(780).points, kReferenceHost, 2);
}

// One triangle's corners gone round `forward` times counter-clockwise and
// then `back` times clockwise, a ring of no area, but for the corner
// (1000, 0) moved along y by `first` on its first visit and along x by
// `last` on its last: by a few units in the last place, so that the parts it
// is cut into have areas far below their running sums' rounding bounds, of
// either sign or none.
std::vector<Vector3> LoopsOfOneTriangle(int forward, int back, double first, double last) {
    const Vector3 a{0, 0, 0};
    const Vector3 b{1000, 0, 0};
    const Vector3 c{0, 1000, 0};
    std::vector<Vector3> points;
    for (int k = 0; k < forward; ++k) points.insert(points.end(), {a, b, c});
    for (int k = 0; k < back; ++k) points.insert(points.end(), {a, c, b});
    points[1][1] += first;
    points.back()[0] += last;
    return points;
}

// The turning sense of such loops and of the parts they are cut into is the
// exact sign of their areas, none counting as counter-clockwise: tips reflex
// by it split at their sites' other nodes. Each part's exact area follows it
// through its ears and splits.
TEST(SameTriangles, OnLoopsWhoseAreaIsBelowItsRounding) {
    const struct {
        const char* name;
        std::vector<Vector3> points;
    } loops[] = {
        {"no area", LoopsOfOneTriangle(2, 2, 0, 0)},
        {"first moved down", LoopsOfOneTriangle(2, 2, -1e-12, 0)},
        {"first moved up", LoopsOfOneTriangle(2, 2, 1e-12, 0)},
        {"first up, last out", LoopsOfOneTriangle(2, 2, 1e-12, 1e-12)},
        {"three times round each way", LoopsOfOneTriangle(3, 3, -1e-12, 0)},
    };
    for (const auto& [name, points] : loops) {
        SCOPED_TRACE(name);
        ExpectSameTrianglesOnBothHosts(points);
    }
}

// Outlines on a small grid that come back to their points, where the checks
// at a site ask about each node's corner once for all the nodes of the part
// there that have the same corner (their neighbours at the same points):
// what they ask must be what the walk over every node finds.
TEST(SameTriangles, WhereNodesOfASiteShareTheirCorners) {
    // A tip reflex by the part's sense splits at the first other node of its
    // site, whatever its corner.
    const std::vector<Vector3> reflexTip{{1, 2, 0}, {2, 2, 0}, {1, 2, 0}, {2, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    // Nodes at a diagonal's end that come from the same point but go on to
    // others have corners of their own.
    const std::vector<Vector3> samePointBefore{{0, 2, 0}, {1, 1, 0}, {0, 2, 0}, {1, 1, 0}, {0, 2, 0}, {2, 2, 0}};
    // An ear cut gives its neighbours new corners.
    const std::vector<Vector3> afterAnEar{{1, 1, 0}, {2, 0, 0}, {1, 2, 0}, {1, 1, 0}, {1, 2, 0}, {1, 1, 0}, {1, 2, 0}};
    // A split moves the nodes of its smaller part to a part of their own.
    const std::vector<Vector3> movedBySplit{{1, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 2, 0}, {1, 2, 0},
                                            {1, 0, 0}, {1, 2, 0}, {2, 1, 0}, {1, 2, 0}};
    // A split gives its diagonal's ends new corners, in both parts.
    const std::vector<Vector3> afterASplit{{2, 0, 0}, {0, 1, 0}, {2, 2, 0}, {1, 1, 0}, {0, 1, 0},
                                           {2, 1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 2, 0}, {1, 0, 0},
                                           {1, 1, 0}, {2, 0, 0}, {0, 1, 0}, {2, 2, 0}, {0, 0, 0}};
    for (const auto& [name, points] :
         {std::pair{"reflex tip", &reflexTip}, std::pair{"same point before", &samePointBefore},
          std::pair{"after an ear", &afterAnEar}, std::pair{"moved by a split", &movedBySplit},
          std::pair{"after a split", &afterASplit}})
        for (const std::uint64_t host : {kReferenceHost, kPerturbedHost}) {
            SCOPED_TRACE(std::string(name) + ", host " + std::to_string(host));
            ExpectSameTriangulation(*points, host, 2);
        }
}

// A tip (0, 0) whose ear's corner (4, 4) comes again later in the list. That
// point's edge to (2, -6) crosses the ear's side to (4, -4) and enters the
// ear: the outline splits there. Listed the other way round the same point is
// at the tip's other neighbour's point. The tip's own neighbour at (4, 4)
// crossing that side the same way enters from no point of the ear: with only
// a corner's point in the ear whose edges leave it, the ear is cut.
TEST(SameTriangles, WhereAnEdgeFromACornersPointCrossesTheEar) {
    const std::vector<Vector3> fromTheCornersPoint{{0, 0, 0}, {4, -4, 0}, {6, -10, 0}, {2, -6, 0},
                                                   {4, 4, 0}, {10, 0, 0}, {4, 4, 0}};
    const std::vector<Vector3> otherWayRound = [&] {
        std::vector<Vector3> reversed{fromTheCornersPoint.front()};
        reversed.insert(reversed.end(), fromTheCornersPoint.rbegin(), fromTheCornersPoint.rend() - 1);
        return reversed;
    }();
    const std::vector<Vector3> fromTheCorner{{0, 0, 0},   {4, -4, 0}, {10, 0, 0}, {4, 4, 0},
                                             {6, -10, 0}, {2, -6, 0}, {4, 4, 0}};
    // The same with the far end of the crossing edge far below and many
    // thin petals from one point, a hub, after point `at`, their tips from
    // `tip` on along x by `step`: the edge is found from inside the ear's
    // angle at the hub.
    const auto withHub = [](std::vector<Vector3> points, std::size_t at, const Vector3& hub, const Vector3& tip,
                            double step) {
        for (Vector3& p : points)
            if (p[0] == 2 && p[1] == -6) p = {2, -600, 0};
        points[at] = hub;
        std::vector<Vector3> petals;
        for (int k = 0; k < 20; ++k) {
            petals.push_back({tip[0] + step * k, tip[1], 0});
            petals.push_back({tip[0] + step * k + step / 2, tip[1], 0});
            petals.push_back(hub);
        }
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at) + 1, petals.begin(), petals.end());
        return points;
    };
    const std::vector<Vector3> atTheCorner = withHub(fromTheCornersPoint, 6, {4, 4, 0}, {-600, -300, 0}, -2);
    const std::vector<Vector3> atTheCornerOtherWayRound = withHub(otherWayRound, 1, {4, 4, 0}, {-600, -300, 0}, -2);
    // Off the plane the hub at the corner's point seen along the axis is no
    // site of the corner's.
    const std::vector<Vector3> offThePlane = withHub(fromTheCornersPoint, 4, {4, 4, 1}, {-600, -300, 0}, -2);
    for (const auto& [name, points] :
         {std::pair{"from the corner's point", &fromTheCornersPoint}, std::pair{"other way round", &otherWayRound},
          std::pair{"from the corner", &fromTheCorner}, std::pair{"hub at the corner", &atTheCorner},
          std::pair{"hub at the corner, other way round", &atTheCornerOtherWayRound},
          std::pair{"hub off the plane", &offThePlane}}) {
        SCOPED_TRACE(name);
        ExpectSameTrianglesOnBothHosts(*points);
    }
}

class PerturbedHostOutline : public ::testing::TestWithParam<Outline> {};

TEST_P(PerturbedHostOutline, TriangulatesAsTheModelOnTheSameHost) {
    ExpectSameTriangulation(GetParam().points, kPerturbedHost);
}

INSTANTIATE_TEST_SUITE_P(Large, PerturbedHostOutline,
                         ::testing::ValuesIn(GeneratedOutlinesBySize(kLargeOnPerturbedHost, true)),
                         [](const auto& info) { return testing::TestName(info.param.name); });

class EarcutOutline : public ::testing::TestWithParam<std::string> {};

TEST_P(EarcutOutline, TriangulatesAsTheModelAskingEveryPoint) {
    const auto points = testing::EarcutFixture(GetParam()).points;
    ExpectSameTriangulationOnHosts(points, points.size() <= kLargeOnPerturbedHost || points.size() > kLargeOutline);
}

INSTANTIATE_TEST_SUITE_P(SameTriangles, EarcutOutline,
                         ::testing::ValuesIn(testing::EarcutFixtureNamesBySize(kLargeOutline, false)),
                         [](const auto& info) { return testing::TestName(info.param); });
INSTANTIATE_TEST_SUITE_P(Large, EarcutOutline,
                         ::testing::ValuesIn(testing::EarcutFixtureNamesBySize(kLargeOutline, true)),
                         [](const auto& info) { return testing::TestName(info.param); });

class PerturbedHostFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(PerturbedHostFixture, TriangulatesAsTheModelOnTheSameHost) {
    ExpectSameTriangulation(testing::EarcutFixture(GetParam()).points, kPerturbedHost);
}

// The fixtures above the perturbed host's bound that the SameTriangles/ run holds.
std::vector<std::string> MidsizeFixtures() {
    std::vector<std::string> names = testing::EarcutFixtureNamesBySize(kLargeOnPerturbedHost, true);
    const std::vector<std::string> large = testing::EarcutFixtureNamesBySize(kLargeOutline, true);
    std::erase_if(names,
                  [&](const std::string& name) { return std::find(large.begin(), large.end(), name) != large.end(); });
    return names;
}

INSTANTIATE_TEST_SUITE_P(Large, PerturbedHostFixture, ::testing::ValuesIn(MidsizeFixtures()),
                         [](const auto& info) { return testing::TestName(info.param); });

// Points the filter finds outside, near the triangle and far, see the corners
// under less than 359 degrees through the host's own arithmetic, those it
// finds inside under more, beyond the margin either way.
TEST(TipFilter, DecidesOnlyWhereTheHostsAngleSumIsBeyondTheMarginOf359Degrees) {
    testing::ArithmeticHost arithmetic;
    Noise noise(7);
    int leftOut = 0;
    int inside = 0;
    for (int k = 0; k < 20000; ++k) {
        const double spread = std::pow(10.0, noise.Between(-1, 3));
        const auto random = [&] {
            return Vector3{noise.Between(-1, 1), noise.Between(-1, 1), noise.Between(-0.1, 0.1)};
        };
        Vector3 corners[3] = {random(), random(), random()};
        if (k % 3 == 0)
            corners[2] = {(corners[0][0] + corners[1][0]) / 2, (corners[0][1] + corners[1][1]) / 2,
                          (corners[0][2] + corners[1][2]) / 2};  // no area
        Vector3 p = random();
        for (double& x : p) x *= spread;
        if (k % 2 == 1) {  // close to an edge, where the sum comes near 360 degrees
            const Vector3& e0 = corners[k % 3];
            const Vector3& e1 = corners[(k + 1) % 3];
            const double t = noise.Between(-0.1, 1.1);
            const double off = std::pow(10.0, noise.Between(-6, -1));
            for (std::size_t i = 0; i < 3; ++i) p[i] = e0[i] + t * (e1[i] - e0[i]) + off * noise.Between(-1, 1);
        }
        if (k % 4 == 3)  // all in the plane Z = 0
            for (Vector3* point : {&corners[0], &corners[1], &corners[2], &p}) (*point)[2] = 0;
        Vector3 to[3];
        for (int i = 0; i < 3; ++i) arithmetic.GetVectorBetweenPoints(p, corners[i], to[i]);
        const double sum = arithmetic.GetAngleBetweenVectors(to[0], to[1]) +
                           arithmetic.GetAngleBetweenVectors(to[1], to[2]) +
                           arithmetic.GetAngleBetweenVectors(to[2], to[0]);
        const TipVerdict verdict = TipFilter(corners[0], corners[1], corners[2]).Judge(p);
        if (verdict == TipVerdict::Outside) {
            ++leftOut;
            ASSERT_LT(sum, 359.0 - 9e-5);
        } else if (verdict == TipVerdict::Inside) {
            ++inside;
            ASSERT_GT(sum, 359.0 + 9e-5);
        }
    }
    EXPECT_GT(leftOut, 1000);
    EXPECT_GT(inside, 1000);
}

TEST(TipFilter, LeavesToTheHostThePointsItCannotMeasure) {
    const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    const auto judged = [](const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p) {
        return TipFilter(a, b, c).Judge(p);
    };
    for (const Vector3& p : {Vector3{kNaN, 50, 0}, Vector3{kInf, 0, 0}, Vector3{1e160, 0, 0}, a, b, c})
        EXPECT_EQ(judged(a, b, c, p), TipVerdict::Undecided);
    EXPECT_EQ(judged({kNaN, 0, 0}, b, c, {50, 50, 0}), TipVerdict::Undecided);
    EXPECT_EQ(judged({1e-160, 0, 0}, {0, 1e-160, 0}, {0, 0, 0}, {1e-158, 0, 0}), TipVerdict::Undecided);
    EXPECT_EQ(judged(a, b, c, {50, 50, 0}), TipVerdict::Outside);
    // Inside, on an edge, and where the host's product of two lengths nears overflow.
    EXPECT_EQ(judged(a, b, c, {0.25, 0.25, 0}), TipVerdict::Inside);
    EXPECT_EQ(judged(a, b, c, {0.5, 0, 0}), TipVerdict::Inside);
    EXPECT_EQ(judged({0, 0, 0}, {1e149, 0, 0}, {0, 1e149, 0}, {2.5e148, 2.5e148, 0}), TipVerdict::Inside);
    EXPECT_EQ(judged({-1e152, 0, 0}, {1e152, -1e152, 0}, {1e152, 1e152, 0}, {0, 0, 0}), TipVerdict::Undecided);
    // Beside the long edge, within the lens where the sum passes 359 degrees, and beyond it.
    EXPECT_EQ(judged(a, b, c, {0.5, 0.5 + 0.0015, 0}), TipVerdict::Inside);
    EXPECT_EQ(judged(a, b, c, {0.5, 0.5 + 0.01, 0}), TipVerdict::Outside);
}

// In the plane of the corners, every point the filter does not leave out lies
// within the bound that the tip test's search keeps to: on the inner side of
// each of its lines and in its box. The triangles are those where the bound
// is hardest to hold: a needle, whose inner rhombus corners reach past the
// other long edge, corners whose angle nears 180 degrees, a plain one, and
// corners on one line, two of them at one point as where petals meet a hub;
// the points are taken near the edges and the corners, where the sum passes
// 359 degrees.
TEST(TipFilter, BoundHoldsEveryPointNotLeftOutInTheCornersPlane) {
    struct Corners {
        const char* name;
        Vector3 a, b, c;
    };
    const Corners table[] = {
        {"plain", {0, 0, 0}, {10, 1, 0}, {3, 8, 0}},
        {"needle", {0, 0, 0}, {0.02, 0.05, 0}, {1000, 0.01, 0}},
        {"flat corner", {0, 0, 0}, {5, -0.02, 0}, {10, 0, 0}},
        {"flat corner, other way round", {0, 0, 0}, {5, 0.03, 0}, {10, 0, 0}},
        {"right", {0, 0, 0}, {4, 0, 0}, {0, 3, 0}},
        {"corners on one line", {0, 0, 0}, {4, 0.5, 0}, {10, 1.25, 0}},
        {"two corners at one point", {0, 0, 0}, {0, 0, 0}, {1000, 3, 0}},
    };
    Noise noise(11);
    for (const Corners& corners : table) {
        SCOPED_TRACE(corners.name);
        const Vector3 at[3] = {corners.a, corners.b, corners.c};
        const TipFilter filter(corners.a, corners.b, corners.c);
        ASSERT_EQ(filter.SharedAxis(), 2);
        ASSERT_TRUE(filter.HasBound());
        const double scale = std::hypot(corners.c[0] - corners.a[0], corners.c[1] - corners.a[1]);
        const double slack = 1e-9 * scale;
        int kept = 0;
        for (int k = 0; k < 60000; ++k) {
            Vector3 p{0, 0, 0};
            const Vector3& e0 = at[k % 3];
            const Vector3& e1 = at[(k + 1) % 3];
            const double off = scale * std::pow(10.0, noise.Between(-7, -1.5));
            const double turn = noise.Between(0, 2 * std::numbers::pi);
            const double t = k % 2 == 0 ? noise.Between(-0.05, 1.05) : 0.0;  // along an edge, or at a corner
            for (std::size_t i = 0; i < 2; ++i)
                p[i] = e0[i] + t * (e1[i] - e0[i]) + off * (i == 0 ? std::cos(turn) : std::sin(turn));
            if (filter.Judge(p) == TipVerdict::Outside) continue;
            ++kept;
            const PlanePoint q{p[0] - corners.a[0], p[1] - corners.a[1]};
            const PlaneBox& box = filter.BoundBox();
            ASSERT_TRUE(box.Widened(slack).Meets({q.x, q.y, q.x, q.y})) << p[0] << ", " << p[1];
            const auto holds = [&](const TipFilter::BoundSide& side) {
                return side.inward.x * q.x + side.inward.y * q.y >= -side.beyond - slack;
            };
            for (const TipFilter::BoundSide& side : filter.BoundSides())
                ASSERT_TRUE(holds(side)) << p[0] << ", " << p[1];
        }
        EXPECT_GT(kept, 1000);
    }
}

// The edge to the far corner passes within 1e-151 of the point, which the
// host sees inside; from the point both vectors' squares are finite, their
// cross product's is not.
TEST(TipFilter, KeepsAPointBesideAnEdgeReachingFarOut) {
    const Vector3 a{2.5, -11, 0}, b{1e154, 0, 0}, c{2, 15.75, 15.75}, p{15.75, 15.75, 15.75};
    testing::ArithmeticHost arithmetic;
    Vector3 to[3];
    for (int i = 0; i < 3; ++i) arithmetic.GetVectorBetweenPoints(p, std::array{a, b, c}[i], to[i]);
    const double sum = arithmetic.GetAngleBetweenVectors(to[0], to[1]) +
                       arithmetic.GetAngleBetweenVectors(to[1], to[2]) +
                       arithmetic.GetAngleBetweenVectors(to[2], to[0]);
    ASSERT_GT(sum, 359.0);
    EXPECT_NE(TipFilter(a, b, c).Judge(p), TipVerdict::Outside);
}

}  // namespace
}  // namespace zan
