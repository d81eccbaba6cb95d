/*
 * Runs the conversion on outlines it cannot fill well and on hosts that miscount or fail, and
 * checks that it ends in triangles or in one definite error. The tests install a host, convert a
 * track, and then read the error record, the world's groups and its count or trace of calls. The
 * calls show how far the conversion got before it stopped. The miscounting classes and the
 * injected failures stand between the conversion and the reference host, so the conversion itself
 * runs unchanged.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/mdlMeshpatch.hpp"
#include "errors/error_record.hpp"
#include "host/framework/reference_host.hpp"
#include "tests/support/installed_host.hpp"
#include "tests/support/outlines.hpp"
#include "tests/support/small_stack.hpp"
#include "tests/support/surface_checks.hpp"

namespace zan {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Runs the conversion directly and hands its error back as a record. It needs an apartment context
// on the calling thread: without one, Services() itself raises error 91 and that record would come
// back instead. A conversion that succeeds marks the test as failed and returns an empty record.
ErrorRecord ConversionError(EntityHandle track) {
    try {
        ConvertTrackToPolygons(zan::Services(), track, zan::ShowInformationBox);
    } catch (...) {
        return CaughtError();
    }
    ADD_FAILURE() << "the conversion succeeded";
    return {};
}

// The group made for the track, which stays out of the world.
const host::Group& TheGroup(host::World& world) {
    // Tries the handles upwards from 1 and passes over the root group. Call it only after the
    // conversion has made its group, since the search has no upper end.
    EntityHandle handle = 1;
    while (!world.IsGroup(handle) || handle == world.RootGroup()) ++handle;
    return world.GetGroup(handle);
}

TEST(ConversionInput, TracksOfNoOrTwoPointsGiveAnEmptyGroup) {
    for (const std::vector<Vector3>& points : {std::vector<Vector3>{}, std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}}) {
        testing::InstalledHost host(points);
        const EntityHandle group = host.Convert();
        EXPECT_TRUE(host.World().GetGroup(group).Polygons.empty());
        // The points are still read, none or both, although no polygon comes of them.
        EXPECT_EQ(host.World().Calls().Count("GetTrackPoint"), static_cast<std::int64_t>(points.size()));
    }
}

TEST(ConversionInput, TrackOfOnePointDividesByZeroAfterReadingIt) {
    testing::InstalledHost host({{1, 2, 3}});
    const ErrorRecord error = ConversionError(host.Track());
    EXPECT_EQ(error.Number, rt::DivisionByZero);
    EXPECT_EQ(error.Description, "Division by zero");
    EXPECT_EQ(host.World().Calls().Count("GetTrackPoint"), 1);
    // The division fails before a vector is scaled, so the error comes from the conversion's own
    // arithmetic and not from the host.
    EXPECT_EQ(host.World().Calls().Count("ScaleVector"), 0);
    EXPECT_EQ(TheGroup(host.World()).Name, "Loop_2_Pols");
    EXPECT_TRUE(host.World().GroupsInWorld().empty());
}

TEST(ConversionInput, NoPointFitForATipEndsWithAClearError) {
    // The x of each point is unfit, being NaN, infinite or at least 1e31, so no point is left to
    // start from. The limit is exclusive: 1e31 itself must be refused.
    const std::vector<std::vector<Vector3>> tracks{
        {{kNaN, 0, 0}, {kNaN, 1, 0}, {kNaN, 1, 1}, {kNaN, 0, 1}},
        {{1e31, 0, 0}, {2e31, 0, 0}, {2e31, 1e31, 0}, {1e31, 1e31, 0}},
        {{kInf, 0, 0}, {kInf, 1, 0}, {-kNaN, 5, 0}, {kInf, 0, 1}},
    };
    for (const auto& points : tracks) {
        testing::InstalledHost host(points);
        const ErrorRecord error = ConversionError(host.Track());
        EXPECT_EQ(error.Number, rt::InvalidCall);
        EXPECT_EQ(error.Description, "Track point coordinates are not finite numbers below 1e31");
    }
}

// Points the triangulation can work with, or a clear error: never a hang.
TEST(ConversionInput, DegenerateOutlinesEndInTrianglesOrAClearError) {
    // Here some or all points are usable, so both outcomes are allowed. In the last outline
    // products such as 1e200 * 1e200 exceed the range of a double and become infinite, which later
    // comparisons have to survive.
    const std::vector<testing::Outline> outlines{
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
        {"there and back", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {1, 1, 0}}},
        {"all one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"repeated corner", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"one NaN point", {{0, 0, 0}, {4, 0, 0}, {kNaN, 2, 0}, {4, 4, 0}, {0, 4, 0}}},
        {"mostly NaN", {{0, 0, 0}, {kNaN, 0, 0}, {kNaN, 1, 0}, {kNaN, 2, 0}, {kNaN, 3, 0}}},
        {"huge but below 1e31", {{0, 0, 0}, {9e30, 0, 0}, {9e30, 9e30, 0}, {4e30, 1, 0}, {0, 9e30, 0}}},
        {"beyond double products", {{0, 0, 0}, {1e200, 0, 0}, {5, 1e200, 0}, {1, 2, 0}, {0, 1e200, 0}}},
    };
    for (const auto& outline : outlines) {
        SCOPED_TRACE(outline.name);
        testing::InstalledHost host(outline.points);
        try {
            const EntityHandle group = host.Convert();
            // Repeated points count in full: the six points of "repeated corner" must give 6 - 2 =
            // 4 triangles, though only four of them differ.
            EXPECT_EQ(testing::GroupTriangles(host.World(), group).size(), outline.points.size() - 2);
        } catch (...) {
            const ErrorRecord error = CaughtError();
            // An error is accepted only with this number; a failure of another kind still fails
            // the test.
            EXPECT_EQ(error.Number, rt::InvalidCall) << error.Description;
        }
    }
}

// A host whose track reports a count of its own.
class MiscountingServices : public host::ReferenceHostServices {
public:
    MiscountingServices(std::shared_ptr<host::World> world, std::int32_t count)
        : ReferenceHostServices(std::move(world)), count_(count) {}
    std::int32_t GetTrackPointCount(EntityHandle track) override {
        // The base is called for its record of the call, which the expected trace contains; its
        // result is dropped.
        ReferenceHostServices::GetTrackPointCount(track);
        return count_;
    }

private:
    std::int32_t count_;
};

class MiscountingFramework : public host::ReferenceFramework {
public:
    // The base class is initialised first, so it gets the world before the move into world_
    // empties the parameter.
    MiscountingFramework(std::shared_ptr<host::World> world, std::int32_t count)
        : ReferenceFramework(world), world_(std::move(world)), count_(count) {}
    std::shared_ptr<HostServices> CreateHostServices() override {
        // The services work on the test's own world, so the test can read there what the
        // conversion called.
        return std::make_shared<MiscountingServices>(world_, count_);
    }

private:
    std::shared_ptr<host::World> world_;
    std::int32_t count_;
};

TEST(ConversionInput, NegativePointCountIsRefusedBeforeAnythingIsRead) {
    auto world = std::make_shared<host::World>();
    const EntityHandle track = world->AddTrack("Loop", testing::Square().points, true);
    // The installed host's own track plays no part: the conversion is given the track of `world`,
    // which it reaches through this framework.
    testing::InstalledHost installed({}, "unused", std::make_shared<MiscountingFramework>(world, -4));
    // Tracing starts after the set-up, so that the trace holds the conversion's calls alone.
    world->Calls().SetTracing(true);

    const ErrorRecord error = ConversionError(track);
    EXPECT_EQ(error.Number, rt::SubscriptOutOfRange);
    EXPECT_EQ(error.Description, "The track reports a negative number of points (-4)");
    // The full trace shows the order: the group is created before the count is asked for, and
    // nothing follows the count.
    EXPECT_EQ(world->Calls().Trace(),
              (std::vector<std::string>{"GetTrackName(" + std::to_string(track) + ")", "CreateGroup(\"Loop_2_Pols\")",
                                        "GetTrackPointCount(" + std::to_string(track) + ")"}));
}

TEST(ConversionInput, PointTableTooLargeForMemoryIsOutOfMemory) {
    // Only a count above max_size is refused without an attempt to allocate. Below it the table
    // might really be allocated, and the result would depend on the machine's memory.
    if (std::numeric_limits<std::int32_t>::max() < std::vector<Vector3>().max_size())
        GTEST_SKIP() << "a 64-bit process can ask for the table; only a 32-bit one is refused outright";
    auto world = std::make_shared<host::World>();
    const EntityHandle track = world->AddTrack("Loop", testing::Square().points, true);
    testing::InstalledHost installed(
        {}, "unused", std::make_shared<MiscountingFramework>(world, std::numeric_limits<std::int32_t>::max()));
    EXPECT_EQ(ConversionError(track).Number, rt::OutOfMemory);
    EXPECT_EQ(world->Calls().Count("GetTrackPoint"), 0);
}

// Every host operation the conversion calls, failed at its first and at a later call.
class HostFailure : public ::testing::TestWithParam<const char*> {};

// The tip test asks the host only what our own arithmetic cannot tell: an
// angle seen from a point on a corner (two lobes meeting at a repeated
// point), a distance between two points equally near the tip.
std::vector<Vector3> OutlineCalling(const std::string& operation) {
    // Two diamonds share the corner (2, 0, 0), which appears at indices 2 and 6.
    if (operation == "GetAngleBetweenVectors")
        return {{0, 0, 0}, {1, -1, 0}, {2, 0, 0}, {3, -1, 0}, {4, 0, 0}, {3, 1, 0}, {2, 0, 0}, {1, 1, 0}};
    if (operation == "GetDistanceBetweenPoints") return testing::SixPointOutline().points;
    return testing::Dart().points;
}

// Counts the calls in an undisturbed run, which gives the number of the last call to fail. This
// relies on the same outline leading to the same calls each time.
int CallsInAWholeConversion(const char* operation) {
    testing::InstalledHost host(OutlineCalling(operation));
    host.Convert();
    return host.World().Calls().Count(operation);
}

TEST_P(HostFailure, EndsTheConversionWithThatErrorAndAddsNothing) {
    const int last = CallsInAWholeConversion(GetParam());
    // If the outline never led to this operation, there would be no call to fail and the test
    // would prove nothing.
    ASSERT_GT(last, 0);
    // For an operation called just once, both rounds fail the same call.
    for (const int call : {1, last}) {
        SCOPED_TRACE("call " + std::to_string(call));
        testing::InstalledHost host(OutlineCalling(GetParam()));
        auto& calls = host.World().Calls();
        // The cast keeps the bits, so the error number to expect is negative: -2147467259.
        const host::InjectedFailure failure{static_cast<std::int32_t>(0x80004005u), "Vantor.Injected",
                                            std::string("no ") + GetParam()};
        calls.FailOn(GetParam(), call, failure);
        calls.SetTracing(true);

        const ErrorRecord error = ConversionError(host.Track());
        EXPECT_EQ(error, (ErrorRecord{failure.HResult, failure.Source, failure.Description}));
        // back() on an empty trace is undefined, so this check must end the test first.
        ASSERT_FALSE(calls.Trace().empty());
        // The failed call is itself traced, and cutting at the bracket leaves the operation's
        // name: "CreateGroup(...)" becomes "CreateGroup".
        EXPECT_EQ(calls.Trace().back().substr(0, calls.Trace().back().find('(')), GetParam())
            << "nothing is called after the failure";
        EXPECT_TRUE(host.World().GroupsInWorld().empty());
    }
}

// An operation added here needs an outline in OutlineCalling that leads to it. The name also
// becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(ConversionInput, HostFailure,
                         ::testing::Values("GetTrackName", "CreateGroup", "GetTrackPointCount", "GetTrackPoint",
                                           "GetVectorBetweenPoints", "GetCrossProduct", "NormalizeVector",
                                           "AddToVector", "ScaleVector", "CopyVector", "GetAngleBetweenVectors",
                                           "GetDistanceBetweenPoints", "CreatePolygon", "AddPolygonVertex",
                                           "CompletePolygon", "AddPolygonToGroup", "GetFirstPolygonVertex",
                                           "GetPolygonVector4", "SetVertexVector4", "GetNextPolygonVertex"),
                         [](const auto& info) { return std::string(info.param); });

// A convex outline nests one level per ear in the nested form; here the
// conversion must not need more native stack for more points.
TEST(ConversionInput, LongConvexOutlineConvertsOnASmallStack) {
    // With 998 ears on 64 KiB, one nested level per ear would have only about 65 bytes to itself,
    // so recursion of that depth cannot fit.
    const auto outline = testing::ConvexOutline(1000);
    testing::InstalledHost host(outline.points);
    EntityHandle group = 0;
    testing::RunOnStackOf(64 * 1024, [&] {
        // Contexts belong to threads: without a lease here, the plug-in's state could not be
        // reached from this thread and would raise error 91.
        const ApartmentLease apartment;  // the thread's own
        group = host.Convert();
    });
    // The group holds two polygons for each of the 998 triangles, 1996 in all.
    EXPECT_EQ(host.World().GetGroup(group).Polygons.size(), 2u * (1000 - 2));
}

}  // namespace
}  // namespace zan
