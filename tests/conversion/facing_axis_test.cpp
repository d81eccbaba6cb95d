#include "conversion/facing_axis.hpp"

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/crossing_sweep.hpp"
#include "conversion/mdlMeshpatch.hpp"
#include "conversion/split_check.hpp"
#include "errors/error_record.hpp"
#include "host/framework/world.hpp"
#include "plugin/plugin_state.hpp"
#include "host/framework/reference_host.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/perturbed_host.hpp"
#include "tests/support/surface_checks.hpp"
#include "tests/support/reference_triangulation.hpp"

namespace zan {
namespace {

// Three corners turn one way and three the other: the unit normals cancel.
const std::vector<Vector3> kNotchInPlaneX{{0, 1281, 270}, {0, 1281, 495}, {0, 1100, 420},
                                          {0, 737, 420},  {0, 554, 481},  {0, 554, 270}};

TEST(FirstProperCrossing, NamesTheFirstPairOfEdgesInEdgeOrder) {
    // A bow tie crossing at (1, 1), then a square; edges 0 and 2 cross.
    const std::vector<PlanePoint> bow{{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    const auto crossing = FirstProperCrossing(bow);
    ASSERT_TRUE(crossing);
    EXPECT_EQ(crossing->first, 0u);
    EXPECT_EQ(crossing->second, 2u);
    // Seven crossings; the sweep meets others first, edge order picks (1, 3).
    const std::vector<PlanePoint> twice{{10, 0}, {10, 4}, {0, 0}, {5, 1}, {0, 3}, {9, 3}, {9, -1}, {1, 2}};
    const auto first = FirstProperCrossing(twice);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, 1u);
    EXPECT_EQ(first->second, 3u);
}

// A ring of 3 to 2 + sizes points on a 4 by 4 grid, where edges touch,
// share ends, overlap along lines, double back and have no length.
std::vector<PlanePoint> GridRing(std::mt19937& generator, unsigned sizes) {
    std::vector<PlanePoint> ring(3 + generator() % sizes);
    for (PlanePoint& p : ring) p = {static_cast<double>(generator() % 4), static_cast<double>(generator() % 4)};
    return ring;
}

// The first crossing pair in edge order, from every pair.
std::optional<EdgeCrossing> FirstCrossingByPairs(const std::vector<PlanePoint>& ring) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (ProperlyCross(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n])) return EdgeCrossing{i, j};
    return std::nullopt;
}

// Rings that walk a few sites over and over repeat their edges many times,
// some written with -0: the first crossing is still the first pair of edges.
TEST(FirstProperCrossing, RingsRepeatingAFewPointsNameTheFirstPair) {
    const std::vector<PlanePoint> sites{{0, 0}, {-0.0, 4}, {4, 4}, {4, 0}, {2, -0.0}, {2, 0}, {1, 3}};
    std::mt19937 generator(11);
    for (int ring = 0; ring < 40; ++ring) {
        std::vector<PlanePoint> points;
        const std::size_t count = 3 + generator() % 40;
        for (std::size_t k = 0; k < count; ++k) points.push_back(sites[generator() % (3 + ring % 5)]);
        const auto expected = FirstCrossingByPairs(points);
        const auto crossing = FirstProperCrossing(points);
        ASSERT_EQ(crossing.has_value(), expected.has_value()) << "ring " << ring;
        if (!expected) continue;
        EXPECT_EQ(crossing->first, expected->first) << "ring " << ring;
        EXPECT_EQ(crossing->second, expected->second) << "ring " << ring;
    }
}

// On a small grid edges touch, share ends, overlap along lines, double back
// and have no length: none of that is a crossing, and no crossing is missed.
TEST(SomeProperCrossing, AgreesWithEveryPairOnRingsFullOfTouches) {
    std::mt19937 generator(5);
    int crossing = 0;
    for (int k = 0; k < 20000; ++k) {
        const std::vector<PlanePoint> ring = GridRing(generator, 10);
        const bool expected = FirstCrossingByPairs(ring).has_value();
        const auto some = SomeProperCrossing(ring);
        ASSERT_EQ(some.has_value(), expected) << "ring " << k;
        if (!some) continue;
        ++crossing;
        const auto [i, j] = *some;
        const std::size_t n = ring.size();
        ASSERT_LT(i, j) << "ring " << k;
        EXPECT_TRUE(ProperlyCross(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n])) << "ring " << k;
    }
    EXPECT_GT(crossing, 1000);
    EXPECT_GT(20000 - crossing, 1000);
}

// Petals of three points leaving a hub and coming back to it; `moved`
// petals get their second point moved across a neighbour.
std::vector<PlanePoint> PinwheelRing(int petals, const std::vector<int>& moved) {
    std::vector<PlanePoint> ring;
    for (int k = 0; k < petals; ++k) {
        const double angle = 6.283185307179586 * k / petals;
        const double width = 3.141592653589793 / petals / 2;
        ring.push_back({0, 0});
        ring.push_back({1000 * std::cos(angle - width), 1000 * std::sin(angle - width)});
        ring.push_back({1000 * std::cos(angle + width), 1000 * std::sin(angle + width)});
    }
    for (const int k : moved) {
        const double angle = 6.283185307179586 * (k + 1.5) / petals;
        ring[3 * k + 1] = {900 * std::cos(angle), 900 * std::sin(angle)};
    }
    return ring;
}

// Where the edges' extents overlap so much that pairing them would take
// quadratic time (spokes from one hub, rings that repeat a few points), the
// first crossing in edge order is still the first pair.
TEST(FirstProperCrossing, ManyOverlappingEdgesNameTheFirstPair) {
    std::vector<std::pair<std::string, std::vector<PlanePoint>>> rings{
        {"pinwheel", PinwheelRing(300, {})},
        {"pinwheel_crossing_once", PinwheelRing(300, {170})},
        {"pinwheel_crossing_twice", PinwheelRing(300, {211, 40})},
        {"pinwheel_crossing_at_the_end", PinwheelRing(300, {298})},
    };
    std::mt19937 generator(13);
    for (int k = 0; k < 30; ++k) {
        std::vector<PlanePoint> ring(60 + generator() % 100);
        const auto side = static_cast<unsigned>(3 + k % 4);
        for (PlanePoint& p : ring)
            p = {static_cast<double>(generator() % side), static_cast<double>(generator() % side)};
        rings.emplace_back("grid " + std::to_string(k), std::move(ring));
    }
    for (const auto& [name, ring] : rings) {
        const auto expected = FirstCrossingByPairs(ring);
        EXPECT_EQ(IsCleanRing(ring), !expected && RingAreaSign(ring) != 0) << name;
        const auto crossing = FirstProperCrossing(ring);
        ASSERT_EQ(crossing.has_value(), expected.has_value()) << name;
        if (!expected) continue;
        EXPECT_EQ(crossing->first, expected->first) << name;
        EXPECT_EQ(crossing->second, expected->second) << name;
    }
}

TEST(FirstProperCrossing, TouchingIsNoCrossing) {
    // Two lobes meeting at a repeated point; a point on another edge.
    EXPECT_FALSE(FirstProperCrossing(std::vector<PlanePoint>{{0, 0}, {2, -1}, {2, 1}, {0, 0}, {-2, 1}, {-2, -1}}));
    EXPECT_FALSE(FirstProperCrossing(std::vector<PlanePoint>{{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}));
    EXPECT_TRUE(IsCleanRing(std::vector<PlanePoint>{{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}));
}

// Every pair of edges: neighbours may share only their common point, others nothing.
bool MeetsNowhereByPairs(const std::vector<PlanePoint>& ring) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = ring[i];
        const PlanePoint& q = ring[(i + 1) % n];
        for (std::size_t j = i + 1; j < n; ++j) {
            const PlanePoint& r = ring[j];
            const PlanePoint& t = ring[(j + 1) % n];
            if (j == i + 1 || (i == 0 && j == n - 1)) {
                // Neighbours: the shared point, the far ends a and b.
                const PlanePoint& shared = j == i + 1 ? q : p;
                const PlanePoint& a = j == i + 1 ? p : q;
                const PlanePoint& b = j == i + 1 ? t : r;
                if (OnClosedSegment(shared, a, b) || OnClosedSegment(shared, b, a)) return false;
                continue;
            }
            if (ProperlyCross(p, q, r, t) || OnClosedSegment(p, q, r) || OnClosedSegment(p, q, t) ||
                OnClosedSegment(r, t, p) || OnClosedSegment(r, t, q))
                return false;
        }
    }
    return true;
}

// Rings on a small grid touch, overlap and repeat points often; the sweep
// must call simple exactly the rings that are.
TEST(IsSimpleRing, AgreesWithEveryPairOnRingsFullOfTouches) {
    std::mt19937 generator(7);
    int simple = 0;
    for (int k = 0; k < 20000; ++k) {
        const std::vector<PlanePoint> ring = GridRing(generator, 7);
        const bool expected = MeetsNowhereByPairs(ring);
        simple += expected;
        ASSERT_EQ(IsSimpleRing(ring), expected) << "ring " << k;
    }
    EXPECT_GT(simple, 100);
}

TEST(IsSimpleRing, SpikyStarIsSimple) {
    std::mt19937 generator(3);
    std::vector<PlanePoint> star;
    for (int i = 0; i < 2000; ++i) {
        const double angle = 6.283185307179586 * i / 2000;
        const double radius = i % 2 ? 1000.0 : 1.0 + generator() % 100;
        star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    EXPECT_TRUE(IsSimpleRing(star));
    EXPECT_FALSE(FirstProperCrossing(star));
    // A spike to the far side crosses the others.
    star[11] = {-star[11].x, -star[11].y};
    EXPECT_FALSE(IsSimpleRing(star));
    EXPECT_TRUE(FirstProperCrossing(star));
}

// The one-pass tests may turn a ring away, but one they pass meets itself
// nowhere: a ring that winds twice, walks its corners twice or runs out and
// back along a line from its centre turns its every edge one way too.
TEST(WindsOnceAround, PassesOnlyRingsThatMeetThemselvesNowhere) {
    const auto regular = [](int n, int step, PlanePoint centre) {
        std::vector<PlanePoint> ring;
        for (int k = 0; k < n; ++k) {
            const double angle = 6.283185307179586 * k * step / n;
            ring.push_back({centre.x + 1000 * std::cos(angle), centre.y + 1000 * std::sin(angle)});
        }
        return ring;
    };
    // Spikes to a radius of 1000 from inner corners at 1, those on the right
    // twice as long: the kernel is small, around 0, the points' mean far off it.
    std::vector<PlanePoint> lopsided;
    for (int k = 0; k < 400; ++k) {
        const double angle = 6.283185307179586 * k / 400;
        const double radius = k % 2 == 0 ? 1.0 : std::cos(angle) > 0 ? 2000.0 : 1000.0;
        lopsided.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    std::vector<PlanePoint> spiral;
    for (int k = 0; k < 200; ++k) {
        const double angle = 0.1 * k;
        spiral.push_back({(100 + 20 * angle) * std::cos(angle), (100 + 20 * angle) * std::sin(angle)});
    }
    for (int k = 199; k >= 0; --k) {
        const double angle = 0.1 * k;
        spiral.push_back({(60 + 20 * angle) * std::cos(angle), (60 + 20 * angle) * std::sin(angle)});
    }
    const std::vector<PlanePoint> square{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    struct Case {
        std::string name;
        std::vector<PlanePoint> ring;
        bool aroundItsMean;
        bool aroundItsKernel;
    };
    const std::vector<Case> cases{
        {"a square", square, true, true},
        {"a square clockwise", {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}, true, true},
        {"a square with a corner in a side", {{-1, -1}, {0, -1}, {1, -1}, {1, 1}, {-1, 1}}, true, true},
        {"a triangle", {{0, 0}, {3, 0}, {0, 3}}, true, true},
        {"a thousand corners far from 0", regular(1000, 1, {1e6, -3e6}), true, true},
        {"a star of long spikes, its points' mean off its kernel", lopsided, false, true},
        {"a pentagram, winding twice", regular(5, 2, {0, 0}), false, false},
        {"a square walked twice",
         {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
         false,
         false},
        {"spikes out and back along a line through the centre",
         {{-2, -2}, {2, -2}, {2, 0}, {4, 0}, {2, 0}, {2, 2}, {-2, 2}, {-2, 0}, {-4, 0}, {-2, 0}},
         false,
         false},
        {"a corner at another's place", {{-1, -1}, {1, -1}, {1, 1}, {1, 1}, {-1, 1}}, false, false},
        {"points on a line", {{0, 0}, {1, 1}, {2, 2}}, false, false},
        {"a bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false, false},
        // Simple, but no point inside sees all of them.
        {"a horseshoe", {{0, 0}, {10, 0}, {10, 1}, {1, 1}, {1, 9}, {10, 9}, {10, 10}, {0, 10}}, false, false},
        {"a spiral band", spiral, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindsOnceAroundItsMean(c.ring), c.aroundItsMean) << c.name;
        EXPECT_EQ(WindsOnceAroundItsKernel(c.ring), c.aroundItsKernel) << c.name;
        if (c.aroundItsMean || c.aroundItsKernel) {
            EXPECT_TRUE(MeetsNowhereByPairs(c.ring)) << c.name;
        }
    }
    // Rings of a few corners at random angles and radii, and on a small grid.
    std::mt19937 generator(17);
    int aroundItsMean = 0;
    int aroundItsKernel = 0;
    for (int k = 0; k < 20000; ++k) {
        std::vector<PlanePoint> ring;
        if (k % 2) {
            ring = GridRing(generator, 7);
        } else {
            ring.resize(3 + generator() % 8);
            double angle = 0;
            for (PlanePoint& p : ring) {
                angle += 0.1 + 0.002 * (generator() % 1000);
                const double radius = 1 + generator() % 20;
                p = {radius * std::cos(angle), radius * std::sin(angle)};
            }
        }
        const bool mean = WindsOnceAroundItsMean(ring);
        const bool kernel = WindsOnceAroundItsKernel(ring);
        aroundItsMean += mean;
        aroundItsKernel += kernel;
        if (!mean && !kernel) continue;
        ASSERT_TRUE(MeetsNowhereByPairs(ring)) << "ring " << k;
        ASSERT_NE(RingAreaSign(ring), 0) << "ring " << k;
    }
    EXPECT_GT(aroundItsMean, 500);
    EXPECT_GT(aroundItsKernel, aroundItsMean);
}

// The choice says the outline meets itself nowhere only where its sweep
// found so, with exact signs: a ring may be clean and still touch itself.
TEST(FacingAxis, MeetsNowhereOnlyWhereEveryPairSaysSo) {
    std::mt19937 generator(5);
    std::vector<Vector3> star;
    for (int i = 0; i < 600; ++i) {
        const double angle = 6.283185307179586 * i / 600;
        const double radius = i % 2 ? 1000.0 : 1.0 + generator() % 100;
        star.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
    }
    const auto with = [&](std::size_t place, const Vector3& p) {
        std::vector<Vector3> points = star;
        points[place] = p;
        return points;
    };
    const auto scaled = [&](double factor) {
        std::vector<Vector3> points = star;
        for (Vector3& p : points) p = {p[0] * factor, p[1] * factor, 0};
        return points;
    };
    std::vector<Vector3> convex;
    for (int i = 0; i < 600; ++i) {
        const double angle = 6.283185307179586 * i / 600;
        convex.push_back({1000 * std::cos(angle), 1000 * std::sin(angle), 0});
    }
    std::vector<Vector3> scaledConvex = convex;
    for (Vector3& p : scaledConvex) p = {p[0] * 0x1p-420, p[1] * 0x1p-420, 0};
    std::vector<Vector3> twice = convex;
    twice.insert(twice.end(), convex.begin(), convex.end());
    struct Case {
        std::string name;
        std::vector<Vector3> points;
        bool clean;
        bool meetsNowhere;
    };
    const std::vector<Case> cases{
        {"a spiky star", star, true, true},
        {"a convex ring", convex, true, true},
        {"a convex ring walked twice", twice, true, false},
        {"a convex ring too small to sweep exactly", scaledConvex, true, false},
        {"an inner corner moved onto the next one's place", with(20, star[22]), true, false},
        {"a tip moved to the far side", with(11, {-star[11][0], -star[11][1], 0}), false, false},
        // Products of differences there are not all normal doubles.
        {"a spiky star too small to sweep exactly", scaled(0x1p-420), true, false},
    };
    for (const Case& c : cases) {
        const std::vector<PlanePoint> ring = ProjectedRing(c.points, 2);
        ASSERT_EQ(!FirstProperCrossing(ring), c.clean) << c.name;
        if (c.meetsNowhere) {
            ASSERT_TRUE(MeetsNowhereByPairs(ring)) << c.name;
        }
        const FacingAxis facing = ChooseFacing(c.points, {0, 0, 600}, 2);
        EXPECT_EQ(facing.axis, 2) << c.name;
        EXPECT_EQ(facing.clean, c.clean) << c.name;
        EXPECT_EQ(facing.meetsNowhere, c.meetsNowhere) << c.name;
    }
}

// Whichever way the choice looks at a clean ring (one pass around its
// middle, the pairs of edges, or the sweep), it says the ring meets itself
// nowhere exactly where every pair says so: on a small grid edges touch,
// share places, overlap and double back.
TEST(FacingAxis, CleanRingsMeetNowhereExactlyWhereEveryPairSaysSo) {
    std::mt19937 generator(23);
    int meeting = 0;
    int apart = 0;
    for (int k = 0; k < 20000; ++k) {
        const std::vector<PlanePoint> ring = GridRing(generator, 12);
        std::vector<Vector3> points;
        for (const PlanePoint& p : ring) points.push_back({p.x, p.y, 0});
        const FacingAxis facing = ChooseFacing(points, {0, 0, 600}, 2);
        if (!facing.clean) continue;
        const bool expected = MeetsNowhereByPairs(ring);
        (expected ? apart : meeting) += 1;
        ASSERT_EQ(facing.meetsNowhere, expected) << "ring " << k;
    }
    EXPECT_GT(meeting, 500);
    EXPECT_GT(apart, 500);
}

TEST(FirstProperCrossing, RingWithoutAreaIsNotClean) {
    EXPECT_FALSE(IsCleanRing(std::vector<PlanePoint>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_FALSE(IsCleanRing(std::vector<PlanePoint>{}));
}

TEST(FacingAxis, NewellNormalFacesThePlaneOfAnyFlatOutline) {
    EXPECT_EQ(NewellAxis(kNotchInPlaneX), 0);
    EXPECT_EQ(NewellAxis(std::vector<Vector3>{{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}}), 1);
    EXPECT_EQ(NewellAxis(std::vector<Vector3>{{5, 5, 0}, {6, 5, 0}, {6, 6, 0}}), 2);
}

struct ChoiceCase {
    const char* name;
    Vector3 unitNormalSum;
    std::int32_t sumAxis;
    std::int32_t chosen;
};

class AxisChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AxisChoice, KeepsTheSummedAxisWhereItServes) {
    EXPECT_EQ(ChooseFacingAxis(kNotchInPlaneX, GetParam().unitNormalSum, GetParam().sumAxis), GetParam().chosen);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(FacingAxis, AxisChoice,
                         ::testing::Values(ChoiceCase{"long_and_clean_stays", {1, 0, 0}, 0, 0},
                                           ChoiceCase{"half_long_stays", {0.5, 0, 0}, 0, 0},
                                           ChoiceCase{"short_sum_takes_the_area_axis", {0.49, 0, 0}, 2, 0},
                                           ChoiceCase{"cancelled_sum_takes_the_area_axis", {0, 0, 0}, 2, 0},
                                           ChoiceCase{"not_finite_takes_the_area_axis", {kNaN, 0, 0}, 2, 0},
                                           ChoiceCase{"long_but_seen_edge_on_takes_the_area_axis", {0, 0, 3}, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FacingAxis, NoCleanViewKeepsTheSummedAxis) {
    // A bow tie crossing itself in the plane Z = 0 looks no better along X or Y.
    const std::vector<Vector3> bow{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    EXPECT_EQ(ChooseFacingAxis(bow, {0, 0, 0}, 1), 1);
}

// The notch seen along X gets no triangle across its mouth; the host's calls
// are those the driver made before.
TEST(FacingAxis, BalancedOutlineInPlaneXIsFilledSeenAlongX) {
    const auto triangles = testing::ConvertedTriangles(kNotchInPlaneX);
    EXPECT_TRUE(testing::MeasureSurface(triangles, kNotchInPlaneX, 0).IsSound());

    testing::ArithmeticHost arithmetic;
    const auto before = SumCornerNormals(kNotchInPlaneX, arithmetic);
    EXPECT_EQ(before.axis, 2) << "the cancelled sum looked along Z";
    const auto plain = testing::CornersOf(
        testing::ReferenceTriangulation(kNotchInPlaneX, before.axis, arithmetic, testing::Checks::SplitCheck),
        kNotchInPlaneX);
    EXPECT_FALSE(testing::MeasureSurface(plain, kNotchInPlaneX, 0).IsSound());
}

// ---- The driver's sum of corner normals, ours where it is proven.

using HostMaker = std::function<std::unique_ptr<host::ReferenceHostServices>(const std::shared_ptr<host::World>&)>;

// A host that makes its own of a zero vector, as a host may: `unitOfZero`.
class ZeroNormalHost : public host::ReferenceHostServices {
public:
    ZeroNormalHost(std::shared_ptr<host::World> world, const Vector3& unitOfZero)
        : ReferenceHostServices(std::move(world)), unitOfZero_(unitOfZero) {}

    void NormalizeVector(const Vector3& source, Vector3& result) override {
        const bool zero = source[0] == 0 && source[1] == 0 && source[2] == 0;
        ReferenceHostServices::NormalizeVector(source, result);
        if (zero) result = unitOfZero_;
    }

private:
    Vector3 unitOfZero_;
};

struct TestHost {
    std::string name;
    HostMaker make;
};

// The reference host, hosts perturbed within the contract, and hosts that
// make a unit vector or NaN of a zero vector.
std::vector<TestHost> TestHosts(std::uint64_t perturbed) {
    std::vector<TestHost> hosts;
    for (std::uint64_t seed = 0; seed <= perturbed; ++seed)
        hosts.push_back({"host " + std::to_string(seed), [seed](const std::shared_ptr<host::World>& world) {
                             return testing::ReferenceOrPerturbedHost(world, seed);
                         }});
    for (const Vector3& unit : {Vector3{0, 1, 0}, Vector3{kNaN, kNaN, kNaN}})
        hosts.push_back({"zero to " + std::to_string(unit[1]), [unit](const std::shared_ptr<host::World>& world) {
                             return std::make_unique<ZeroNormalHost>(world, unit);
                         }});
    return hosts;
}

// The facing the driver would choose from the host's own sum.
FacingAxis HostsFacing(const std::vector<Vector3>& points, const HostMaker& make) {
    const auto host = make(std::make_shared<host::World>());
    const SummedNormals summed = SumCornerNormals(points, *host);
    return ChooseFacing(points, summed.unitNormalSum, summed.axis);
}

std::vector<Vector3> Scaled(std::vector<Vector3> points, double factor) {
    for (auto& p : points)
        for (double& x : p) x *= factor;
    return points;
}

// A long rectangle with points along one side: corners that do not turn,
// whose unit normals are the host's to say, outnumber those that do.
const std::vector<Vector3> kStraightRun{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0},
                                        {5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {0, 1, 0}};

// Points along a line in space, placed as the rounding of k (0.1, 0.2, 0.3)
// falls: nearly straight corners whose normals the rounding of each host
// turns every way, and which outweigh the two corners that turn.
std::vector<Vector3> RoundedLine() {
    std::vector<Vector3> points;
    for (int k = 0; k <= 24; ++k) points.push_back({0.1 * k, 0.2 * k, 0.3 * k});
    points.push_back({0, 1, 0});
    return points;
}

// Points along (1, 1, 1), bent by `bend` k^2 across it and leaning a little
// towards X: nearly straight corners whose unit normals, about (1, -1, 0),
// each host's rounding turns by up to 1e-4 within what it may; their sum
// faces X and Y nearly alike.
std::vector<Vector3> BentLine(double bend) {
    std::vector<Vector3> points;
    for (int k = 0; k <= 24; ++k) {
        const double d = 0.1 * k, w = bend * k * k;
        points.push_back({(d - w) * (1 + 1e-7), d - w, d + 2 * w});
    }
    const Vector3 last = points.back();
    points.push_back({last[0] - 1, last[1] - 1, last[2] + 2});
    return points;
}

// The shared shapes as they are, clockwise, in the other axis planes, turned
// and bent, on a few seeds; the straight run, the rounded and the bent lines;
// then the earcut fixtures.
std::vector<testing::Outline> FacingOutlines() {
    std::vector<testing::Outline> outlines;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        auto shapes = testing::FlatShapes(seed);
        for (auto& shape : testing::SelfTouchingShapes(seed)) shapes.push_back(std::move(shape));
        for (const auto& flat : shapes) {
            outlines.push_back(flat);
            outlines.push_back({flat.name + "_clockwise", {flat.points.rbegin(), flat.points.rend()}});
            outlines.push_back(testing::InAxisPlane(flat, 0));
            outlines.push_back(testing::InAxisPlane(flat, 1));
            outlines.push_back(testing::Rotated(flat, seed));
            outlines.push_back(testing::Bent(flat, 0.03));
        }
    }
    outlines.push_back({"straight_run", kStraightRun});
    outlines.push_back({"rounded_line", RoundedLine()});
    for (double bend : {1e-14, 1e-12}) outlines.push_back({"bent_line_" + std::to_string(bend), BentLine(bend)});
    for (const std::string& name : testing::EarcutFixtureNames()) outlines.push_back(testing::EarcutFixture(name));
    return outlines;
}

// Where our sum decides, every host, reference, perturbed or making its own
// of a zero vector, picks the same axis and finds the sum as long: the same
// facing as its own sum gives.
TEST(ProvenCornerNormals, FaceAsEveryHostsOwnSum) {
    std::size_t proven = 0;
    const auto outlines = FacingOutlines();
    for (const auto& outline : outlines)
        for (const TestHost& test : TestHosts(8)) {
            const auto host = test.make(std::make_shared<host::World>());
            const auto summed = ProvenCornerNormals(outline.points, *host);
            if (!summed) continue;
            ++proven;
            const FacingAxis ours = ChooseFacing(outline.points, summed->unitNormalSum, summed->axis);
            const FacingAxis hosts = HostsFacing(outline.points, test.make);
            EXPECT_EQ(ours.axis, hosts.axis) << outline.name << ", " << test.name;
            EXPECT_EQ(ours.clean, hosts.clean) << outline.name << ", " << test.name;
        }
    EXPECT_GT(proven, outlines.size() * TestHosts(8).size() * 3 / 4) << "the proof should serve most outlines";
}

struct EndToEnd {
    bool failed = false;
    std::vector<testing::Corners> triangles;
};

// The whole conversion of the track.
EndToEnd Converted(const std::vector<Vector3>& points, const HostMaker& make) {
    auto world = std::make_shared<host::World>();
    const auto host = make(world);
    const EntityHandle track = world->AddTrack("Loop", points, true);
    EndToEnd run;
    try {
        run.triangles = testing::GroupTriangles(*world, ConvertTrackToPolygons(*host, track, ShowInformationBox));
    } catch (const ZanError&) {
        run.failed = true;
    }
    return run;
}

// The triangulation on the facing that the host's own sum gives, on one host.
EndToEnd AsTheHostSums(const std::vector<Vector3>& points, const HostMaker& make) {
    auto world = std::make_shared<host::World>();
    const auto host = make(world);
    const EntityHandle group = host->CreateGroup("Loop_2_Pols");
    const SummedNormals summed = SumCornerNormals(points, *host);
    std::vector<std::int32_t> numbers(points.size());
    std::iota(numbers.begin(), numbers.end(), 1);
    EndToEnd run;
    try {
        TriangulatePointNumbers(*host, points, numbers, group, ChooseFacing(points, summed.unitNormalSum, summed.axis));
    } catch (const ZanError&) {
        run.failed = true;
    }
    run.triangles = testing::GroupTriangles(*world, group);
    return run;
}

// End to end, the triangles and errors of the conversion are those of one
// whose host summed the normals.
TEST(ProvenCornerNormals, ConversionGivesTheTrianglesOfTheHostsOwnSum) {
    for (const auto& outline : FacingOutlines())
        for (const TestHost& test : TestHosts(2)) {
            const EndToEnd converted = Converted(outline.points, test.make);
            const EndToEnd expected = AsTheHostSums(outline.points, test.make);
            EXPECT_EQ(converted.failed, expected.failed) << outline.name << ", " << test.name;
            if (converted.failed || expected.failed) continue;
            EXPECT_TRUE(testing::SameTriangles(converted.triangles, expected.triangles))
                << outline.name << ", " << test.name;
        }
}

// The host makes the unit normals that are its own to say, each from its own
// edges as the driver's loop makes them, and nothing of the sum.
TEST(ProvenCornerNormals, HostMakesOnlyTheNormalsItsOwnToSay) {
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        std::int64_t edges, corners;
    };
    const std::vector<Case> cases{
        {"straight_run", kStraightRun, 6, 5},
        {"repeated_point", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 3, 2},
        {"tiny", Scaled(testing::Square().points, 1e-150), 3, 2},
        {"huge", Scaled(testing::Square().points, 1e100), 3, 2},
    };
    for (const auto& c : cases) {
        testing::InstalledHost host(c.points);
        host.Convert();
        const auto& calls = host.World().Calls();
        EXPECT_EQ(calls.Count("GetCrossProduct"), c.corners) << c.name;
        EXPECT_EQ(calls.Count("NormalizeVector"), c.corners) << c.name;
        EXPECT_EQ(calls.Count("GetVectorBetweenPoints") - calls.Count("GetAngleBetweenVectors"), c.edges) << c.name;
        EXPECT_EQ(calls.Count("AddToVector") + calls.Count("ScaleVector") + calls.Count("CopyVector"), 0) << c.name;
    }
}

// A host call for a normal that is the host's own to say fails as the
// driver's loop would have it fail: the conversion ends with its error.
TEST(ProvenCornerNormals, FailingHostNormalEndsTheConversionWithItsError) {
    for (const char* operation : {"GetVectorBetweenPoints", "GetCrossProduct", "NormalizeVector"}) {
        testing::InstalledHost host(kStraightRun);
        const host::InjectedFailure failure{static_cast<std::int32_t>(0x80004005u), "Vantor.Injected",
                                            std::string("no ") + operation};
        host.World().Calls().FailOn(operation, 2, failure);
        try {
            host.Convert();
            ADD_FAILURE() << operation << " did not fail the conversion";
        } catch (const ZanError& error) {
            EXPECT_EQ(error.Record(), (ErrorRecord{failure.HResult, failure.Source, failure.Description})) << operation;
        }
        EXPECT_EQ(host.World().Calls().Count("CreatePolygon"), 0) << operation;
    }
}

// Near ties, and sums a host's own normal makes unbounded: the host sums the
// normals itself, corner by corner as the driver's loop does.
struct NearTie {
    const char* name;
    std::vector<Vector3> points;
    // Hosts within the contract pick differently here: asking is needed.
    bool hostsDisagree;
};

// A convex pentagon in the plane along (1, -(1 - t), 0) and Z: its normals
// face X and Y alike but for t, a few units in the last place.
std::vector<Vector3> AlmostDiagonal(double t) {
    std::vector<Vector3> points;
    for (const auto& [a, b] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {3.0, 2.0}, {1.0, 3.0}, {-0.5, 1.5}})
        points.push_back({a, -a * (1 - t), b});
    return points;
}

const std::vector<NearTie> kNearTies{
    {"diagonal", AlmostDiagonal(0), true},
    {"diagonal_but_for_two_units", AlmostDiagonal(0x1p-51), true},
    // Normals (0, 0, -1) and (0, -sqrt 15, 7) / 8: the sum 0.5 long.
    {"sum_half_long", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 8, std::sqrt(15.0)}}, true},
    {"dart_cancels", testing::Dart().points, false},
    {"notch_cancels", kNotchInPlaneX, false},
    {"not_finite", {{0, 0, 0}, {1, 0, 0}, {1, kNaN, 0}, {0, 1, 0}}, false},
    {"two_points", {{0, 0, 0}, {1, 0, 0}}, false},
};

class NearTies : public ::testing::TestWithParam<NearTie> {};

TEST_P(NearTies, AreSummedByTheHost) {
    const auto& points = GetParam().points;
    testing::InstalledHost host(points);
    try {
        host.Convert();
    } catch (const ZanError&) {
    }
    const auto& calls = host.World().Calls();
    const std::int64_t corners = points.size() < 2 ? 0 : static_cast<std::int64_t>(points.size()) - 2;
    EXPECT_EQ(calls.Count("AddToVector"), corners);
    EXPECT_EQ(calls.Count("ScaleVector"), 1);
    EXPECT_EQ(calls.Count("CopyVector"), 1);

    if (!GetParam().hostsDisagree) return;
    std::set<std::pair<std::int32_t, bool>> picks;
    for (std::uint64_t seed = 0; seed <= 32; ++seed) {
        const auto arithmetic = testing::ReferenceOrPerturbedHost(std::make_shared<host::World>(), seed);
        const SummedNormals summed = SumCornerNormals(points, *arithmetic);
        const Vector3& v = summed.unitNormalSum;
        picks.emplace(summed.axis, v[0] * v[0] + v[1] * v[1] + v[2] * v[2] >= 0.25);
    }
    EXPECT_GT(picks.size(), 1u) << "hosts within the contract should tell this one differently";
}

INSTANTIATE_TEST_SUITE_P(ProvenCornerNormals, NearTies, ::testing::ValuesIn(kNearTies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zan
